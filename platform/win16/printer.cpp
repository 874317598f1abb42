// The platform's printer drivers: the built-in PDF printer and the CUPS queues Qt finds.
#include "win16/printer.h"

#include <QPageSize>
#include <QPrinterInfo>

#include <cstring>

#include "win16/ansi.h"

namespace win {

// Gives out two static objects whose addresses serve as the driver handles, so the calls that take
// a handle choose their branch by comparing pointers. ExtDeviceMode and DeviceCapabilities first
// check the handle and device name together, then build their answer from the built-in paper table
// or from what Qt reports about the queue. Nothing is kept between calls: the queue is looked up
// again whenever it is needed, and settings start from fresh defaults.
struct PrinterDriver {
  enum Kind { Pdf, Cups } kind;
};

namespace {

PrinterDriver pdfdrv{PrinterDriver::Pdf};
PrinterDriver cupsdrv{PrinterDriver::Cups};

bool sameword(const char* a, const char* b) { return lstrcmpi(a, b) == 0; }

// The paper sizes of the PDF printer.
constexpr int16_t kpdfpapers[] = {
    DMPAPER_LETTER, DMPAPER_LEGAL,  DMPAPER_EXECUTIVE, DMPAPER_STATEMENT,   DMPAPER_TABLOID, DMPAPER_LEDGER,
    DMPAPER_A3,     DMPAPER_A4,     DMPAPER_A5,        DMPAPER_B4,          DMPAPER_B5,      DMPAPER_ENV_10,
    DMPAPER_ENV_DL, DMPAPER_ENV_C5, DMPAPER_ENV_B5,    DMPAPER_ENV_MONARCH,
};

QPrinterInfo cupsqueue(const char* device) {
  if (!device || !*device) return {};
  return QPrinterInfo::printerInfo(QString::fromStdString(toutf8(device)));
}

// The PDF printer accepts any non-empty name, while a queue must be one Qt finds. The entry points
// check this first because defaults copies the name without testing for null.
bool known(HDRIVER drv, const char* device) {
  if (drv == &pdfdrv) return device && *device;
  if (drv == &cupsdrv) return !cupsqueue(device).isNull();
  return false;
}

std::vector<int16_t> papers(HDRIVER drv, const char* device) {
  if (drv == &pdfdrv) return {std::begin(kpdfpapers), std::end(kpdfpapers)};
  std::vector<int16_t> out;
  for (const QPageSize& ps : cupsqueue(device).supportedPageSizes()) {
    // windowsId gives 0 for a size that has no Windows code; such sizes are left out, and a code
    // shared by several sizes is listed once.
    int16_t code = static_cast<int16_t>(ps.windowsId());
    if (code > 0 && std::find(out.begin(), out.end(), code) == out.end()) out.push_back(code);
  }
  return out;
}

// Sets the paper code and its size (portrait, tenths of a millimetre).
void setpaper(DEVMODE* dm, int16_t code) {
  dm->dmPaperSize = code;
  QPageSize ps(QPageSize::id(code));
  // An unknown code is still stored, but the width and length keep their earlier values.
  if (!ps.isValid()) return;
  QSizeF mm = ps.size(QPageSize::Millimeter);
  // Adding 0.5 rounds to the nearest tenth: A4, 210 × 297 mm, becomes 2100 × 2970.
  dm->dmPaperWidth = static_cast<int16_t>(mm.width() * 10 + 0.5);
  dm->dmPaperLength = static_cast<int16_t>(mm.height() * 10 + 0.5);
}

void defaults(HDRIVER drv, const char* device, DEVMODE* dm) {
  std::memset(dm, 0, sizeof *dm);
  // The copy stops at 31 characters, so the last byte, zeroed above, still ends a longer name.
  std::strncpy(dm->dmDeviceName, device, sizeof dm->dmDeviceName - 1);
  dm->dmSpecVersion = 0x30A;
  dm->dmDriverVersion = 0x100;
  dm->dmSize = sizeof(DEVMODE);
  // The paper's length and width follow its code: a change of dmPaperSize alone is a new
  // paper.
  dm->dmFields =
      DM_ORIENTATION | DM_PAPERSIZE | DM_SCALE | DM_COPIES | DM_DEFAULTSOURCE | DM_PRINTQUALITY | DM_YRESOLUTION;
  dm->dmOrientation = DMORIENT_PORTRAIT;
  int16_t paper = DMPAPER_LETTER;
  if (drv == &cupsdrv) {
    int16_t d = static_cast<int16_t>(cupsqueue(device).defaultPageSize().windowsId());
    // A queue whose default size has no Windows code stays on Letter.
    if (d > 0) paper = d;
  }
  setpaper(dm, paper);
  dm->dmScale = 100;
  dm->dmCopies = 1;
  dm->dmDefaultSource = drv == &pdfdrv ? DMBIN_ONLYONE : DMBIN_AUTO;
  dm->dmPrintQuality = 1440;
  dm->dmYResolution = 1440;
}

void merge(DEVMODE* dm, const DEVMODE* in) {
  DWORD f = in->dmFields;
  if (f & DM_ORIENTATION) dm->dmOrientation = in->dmOrientation;
  // This comes before the length and width because setpaper overwrites both. A4 with
  // DM_PAPERLENGTH and a length of 2000 ends as 2100 wide and 2000 long.
  if (f & DM_PAPERSIZE) setpaper(dm, in->dmPaperSize);
  if (f & DM_PAPERLENGTH) dm->dmPaperLength = in->dmPaperLength;
  if (f & DM_PAPERWIDTH) dm->dmPaperWidth = in->dmPaperWidth;
  if (f & DM_SCALE) dm->dmScale = in->dmScale;
  if (f & DM_COPIES) dm->dmCopies = in->dmCopies;
  if (f & DM_DEFAULTSOURCE) dm->dmDefaultSource = in->dmDefaultSource;
  if (f & DM_PRINTQUALITY) dm->dmPrintQuality = in->dmPrintQuality;
  if (f & DM_COLOR) dm->dmColor = in->dmColor;
  if (f & DM_DUPLEX) dm->dmDuplex = in->dmDuplex;
  if (f & DM_YRESOLUTION) dm->dmYResolution = in->dmYResolution;
}

}  // namespace

HDRIVER LoadPrinterDriver(const char* name) {
  if (!name) return nullptr;
  std::string n = name;
  // "KALDOPDF.DRV" is cut from 12 characters to 8; a bare ".drv" is left whole and matches no
  // driver.
  if (n.size() > 4 && sameword(n.c_str() + n.size() - 4, ".drv")) n.resize(n.size() - 4);
  if (sameword(n.c_str(), "KALDOPDF")) return &pdfdrv;
  if (sameword(n.c_str(), "KALDOCUPS")) return &cupsdrv;
  return nullptr;
}

// Intentionally empty: the drivers are built in, so nothing was loaded.
void FreePrinterDriver(HDRIVER) {}

int ExtDeviceMode(HWND, HDRIVER drv, DEVMODE* out, const char* device, const char* port, const DEVMODE* in, const char*,
                  UINT mode) {
  if (!known(drv, device)) return -1;
  if (mode == 0) return sizeof(DEVMODE);
  if (mode & DM_PROMPT) return -1;
  if ((mode & DM_MODIFY) && !in) return -1;
  // Built in a local copy, so `in` and `out` may be the same block: the input is read in full
  // before the output is written.
  DEVMODE dm;
  defaults(drv, device, &dm);
  if (mode & DM_MODIFY) merge(&dm, in);
  if (mode & DM_COPY) {
    if (!out) return -1;
    *out = dm;
  }
  return 1;  // IDOK
}

DWORD DeviceCapabilities(HDRIVER drv, const char* device, const char*, UINT index, char* out, const DEVMODE*) {
  if (!known(drv, device) || index != DC_PAPERS) return DWORD(-1);
  std::vector<int16_t> list = papers(drv, device);
  // No buffer size is passed in, so the caller asks for the count first with a null `out`. The PDF
  // printer's 16 codes need 32 bytes.
  if (out) std::memcpy(out, list.data(), list.size() * sizeof(int16_t));
  return DWORD(list.size());
}

std::vector<ProfileEntry> cupsdevices() {
  std::vector<ProfileEntry> out;
  for (const QString& q : QPrinterInfo::availablePrinterNames())
    out.push_back({fromutf8(q.toStdString()), "KALDOCUPS,CUPS:"});
  return out;
}

}  // namespace win
