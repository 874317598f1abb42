// The printer model the program is written against: printers named in WIN.INI as
// "device=driver,port", the DEVMODE a driver fills, the DEVNAMES block that names a printer,
// and the drivers' two entries, ExtDeviceMode and DeviceCapabilities.
//
// The platform has two drivers. KALDOPDF is the built-in PDF printer, always present: its
// port is "FILE:" (the job's output goes to a file named for the document, in the current
// folder) or a file path (the output goes there). KALDOCUPS drives every CUPS queue: the
// device name is the queue's name, the port "CUPS:". Every CUPS queue appears in WIN.INI
// [devices] as "queue=KALDOCUPS,CUPS:" beside the entries the file holds itself. Printers
// work at 1440 dots per inch, so a printer's device units are twips.
#pragma once

#include <string>
#include <vector>

#include "win16/forward.h"

namespace win {

struct DEVMODE {
  char dmDeviceName[32];
  WORD dmSpecVersion;
  WORD dmDriverVersion;
  WORD dmSize;
  WORD dmDriverExtra;
  DWORD dmFields;
  int16_t dmOrientation;
  int16_t dmPaperSize;
  int16_t dmPaperLength;  // tenths of a millimetre
  int16_t dmPaperWidth;
  int16_t dmScale;
  int16_t dmCopies;
  int16_t dmDefaultSource;
  int16_t dmPrintQuality;
  int16_t dmColor;
  int16_t dmDuplex;
  int16_t dmYResolution;
  int16_t dmTTOption;
};
static_assert(sizeof(DEVMODE) == 68);

// The header of a DEVNAMES block; the three names follow it, each zero-terminated, at the
// offsets (in bytes from the block's start) the header gives.
struct DEVNAMES {
  WORD wDriverOffset;
  WORD wDeviceOffset;
  WORD wOutputOffset;
  WORD wDefault;
};

inline constexpr DWORD DM_ORIENTATION = 0x0001;
inline constexpr DWORD DM_PAPERSIZE = 0x0002;
inline constexpr DWORD DM_PAPERLENGTH = 0x0004;
inline constexpr DWORD DM_PAPERWIDTH = 0x0008;
inline constexpr DWORD DM_SCALE = 0x0010;
inline constexpr DWORD DM_COPIES = 0x0100;
inline constexpr DWORD DM_DEFAULTSOURCE = 0x0200;
inline constexpr DWORD DM_PRINTQUALITY = 0x0400;
inline constexpr DWORD DM_COLOR = 0x0800;
inline constexpr DWORD DM_DUPLEX = 0x1000;
inline constexpr DWORD DM_YRESOLUTION = 0x2000;

inline constexpr int16_t DMORIENT_PORTRAIT = 1;
inline constexpr int16_t DMORIENT_LANDSCAPE = 2;

inline constexpr int16_t DMPAPER_LETTER = 1;
inline constexpr int16_t DMPAPER_TABLOID = 3;
inline constexpr int16_t DMPAPER_LEDGER = 4;
inline constexpr int16_t DMPAPER_LEGAL = 5;
inline constexpr int16_t DMPAPER_STATEMENT = 6;
inline constexpr int16_t DMPAPER_EXECUTIVE = 7;
inline constexpr int16_t DMPAPER_A3 = 8;
inline constexpr int16_t DMPAPER_A4 = 9;
inline constexpr int16_t DMPAPER_A5 = 11;
inline constexpr int16_t DMPAPER_B4 = 12;
inline constexpr int16_t DMPAPER_B5 = 13;
inline constexpr int16_t DMPAPER_ENV_10 = 20;
inline constexpr int16_t DMPAPER_ENV_DL = 27;
inline constexpr int16_t DMPAPER_ENV_C5 = 28;
inline constexpr int16_t DMPAPER_ENV_B5 = 34;
inline constexpr int16_t DMPAPER_ENV_MONARCH = 37;

inline constexpr int16_t DMBIN_ONLYONE = 1;
inline constexpr int16_t DMBIN_LOWER = 2;
inline constexpr int16_t DMBIN_MANUAL = 4;
inline constexpr int16_t DMBIN_AUTO = 7;

// ExtDeviceMode modes (0 asks for the size of the driver's DEVMODE).
inline constexpr UINT DM_UPDATE = 1;  // also keep the result as the printer's default
inline constexpr UINT DM_COPY = 2;    // fill the output DEVMODE
inline constexpr UINT DM_PROMPT = 4;  // let the user change it (not offered: fails)
inline constexpr UINT DM_MODIFY = 8;  // merge the input DEVMODE's fields first
inline constexpr UINT DM_OUT_BUFFER = DM_COPY;
inline constexpr UINT DM_IN_BUFFER = DM_MODIFY;

// DeviceCapabilities indexes.
inline constexpr UINT DC_PAPERS = 2;  // the paper codes (WORDs); the count without a buffer

// Printer drivers by name ("KALDOPDF" or "KALDOPDF.drv", any case); null for a driver the
// platform does not have.
struct PrinterDriver;
using HDRIVER = PrinterDriver*;
HDRIVER LoadPrinterDriver(const char* name);
void FreePrinterDriver(HDRIVER drv);  // nothing to free: the drivers are built in

// Without a mode: the bytes of the driver's DEVMODE. With DM_COPY: fills `out` with the
// printer's defaults (with DM_MODIFY, after merging the fields `in` names). IDOK, or a
// negative number when the printer or the request is unknown. DM_UPDATE changes nothing
// kept: every printer starts from its own defaults.
int ExtDeviceMode(HWND wnd, HDRIVER drv, DEVMODE* out, const char* device, const char* port, const DEVMODE* in,
                  const char* profile, UINT mode);
// DC_PAPERS: the paper codes into `out` (WORDs, when given) and their count. An unknown
// printer or index gives (DWORD)−1.
DWORD DeviceCapabilities(HDRIVER drv, const char* device, const char* port, UINT index, char* out, const DEVMODE* dm);

// Printer device contexts. CreateDC with "DISPLAY" gives a context on the screen; with a
// printer's driver, device and port (and a DEVMODE, or null for the printer's defaults) a
// printing context, whose drawing reaches paper between STARTDOC and ENDDOC. CreateIC
// gives an information context: the printer's metrics and fonts, with no printer needed
// and nothing printed. Both are deleted with DeleteDC; a job still open then is dropped.
// Device units are twips; the device origin is the top-left corner of the printable area.
HDC CreateDC(const char* drv, const char* dev, const char* port, const DEVMODE* dm);
HDC CreateIC(const char* drv, const char* dev, const char* port, const DEVMODE* dm);

// Printer escapes. NEXTBAND gives one band per page: the whole printable area, then an
// empty rectangle when the page is done (the abort procedure is asked then), then the
// next page's band. GETPHYSPAGESIZE and GETPRINTINGOFFSET fill a POINT.
inline constexpr int NEXTBAND = 3;
inline constexpr int SETABORTPROC = 9;
inline constexpr int STARTDOC = 10;
inline constexpr int ENDDOC = 11;
inline constexpr int GETPHYSPAGESIZE = 12;
inline constexpr int GETPRINTINGOFFSET = 13;
inline constexpr int SP_ERROR = -1;
inline constexpr int SP_APPABORT = -2;
// The abort procedure: nonzero goes on printing, 0 drops the job.
using ABORTPROC = BOOL (*)(HDC dc, int code);
// SETABORTPROC takes the ABORTPROC as `in`; STARTDOC the document's name (`count`
// characters); NEXTBAND a RECT to fill as `out`. >0 on success, SP_ERROR (or SP_APPABORT
// when the abort procedure dropped the job) on failure.
int Escape(HDC dc, int escape, int count, const void* in, void* out);

// Extra [devices] entries of WIN.INI: one "queue" → "KALDOCUPS,CUPS:" for every CUPS queue
// (Windows-1252 names). The profile reader calls it.
struct ProfileEntry {
  std::string key, value;
};
std::vector<ProfileEntry> cupsdevices();

}  // namespace win
