// Printers over Qt print support (inside platform/win16 only): what a printer is set to by
// its driver, device, port and DEVMODE; its metrics, known without printing anything; and
// a print job that paints page after page into a PDF file (written by the platform's own
// PDF device, `pdfdev.h`) or a CUPS queue.
#pragma once

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>

#include <memory>
#include <string>
#include <string_view>

#include "win16/newfile.h"
#include "win16/pdfdev.h"
#include "win16/printer.h"

namespace win {

struct prtsetup {
  bool pdf = true;
  QString queue;     // the CUPS queue
  std::string port;  // the PDF printer's port (Windows-1252)
  QPageSize page{QPageSize::Letter};
  QPageLayout::Orientation orient = QPageLayout::Portrait;
  int copies = 1;
};

// The setup of a printer; false for a driver or device the platform does not have. A null
// DEVMODE gives the printer's defaults.
bool prtsetupfor(const char* drv, const char* dev, const char* port, const DEVMODE* dm, prtsetup* out);

// Device units are dots at PRTDPI: twips.
inline constexpr int PRTDPI = 1440;

struct prtmetrics {
  int physw = 0, physh = 0;      // the paper, in device units
  int offx = 0, offy = 0;        // the printable area's top-left corner on the paper
  int horzres = 0, vertres = 0;  // the printable area's size
};
prtmetrics metricsof(const prtsetup& s);

// The file a PDF job writes: the port when it is a file path (a DOS name), else the
// document's name (the title after its last ": ", without its extension) with ".pdf" in
// the current folder. UTF-8.
std::string pdfoutput(const prtsetup& s, std::string_view title);

// One print job. The painter's origin is the paper's top-left corner and its unit a device
// unit.
class prtjob {
 public:
  prtjob() = default;
  ~prtjob();
  prtjob(const prtjob&) = delete;
  prtjob& operator=(const prtjob&) = delete;

  // Opens the printer with the first page; false when it cannot be opened.
  bool start(const prtsetup& s, std::string_view title);
  QPainter* painter() { return &painter_; }
  bool newpage();
  // Ends the document: the PDF file is complete and in its place, the CUPS job sent.
  bool finish();
  // Drops the document: nothing is printed; a PDF file that was there stays as it was.
  void abort();
  bool active() const { return printer_ || pdf_; }
  // The PDF device the painter draws on; null for a CUPS job.
  pdfdevice* pdf() { return pdf_.get(); }

 private:
  std::unique_ptr<QPrinter> printer_;  // a CUPS job
  std::unique_ptr<pdfdevice> pdf_;     // a PDF job
  QPainter painter_;
  NewFile out_;  // the PDF file being written
};

}  // namespace win
