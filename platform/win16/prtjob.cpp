// Printers over Qt print support.
#include "win16/prtjob.h"

#include <unistd.h>

#include <QPrinterInfo>

#include <cstdio>

#include "win16/ansi.h"
#include "win16/dosname.h"
#include "win16/qtapp.h"

namespace win {

namespace {

// A port that names a file, not a device ("FILE:", "LPT1:").
bool portisfile(std::string_view port) {
  if (port.empty() || port.back() == ':') return false;
  if (port.find_first_of("/\\") != std::string_view::npos) return true;
  return port.size() > 4 && lstrcmpi(std::string(port.substr(port.size() - 4)).c_str(), ".pdf") == 0;
}

// A CUPS queue's printer (the PDF printer is the platform's own PDF device).
std::unique_ptr<QPrinter> makeprinter(const prtsetup& s) {
  ensureqtapp();
  auto p = std::make_unique<QPrinter>(QPrinterInfo::printerInfo(s.queue), QPrinter::HighResolution);
  if (!p->isValid()) return nullptr;
  p->setResolution(PRTDPI);
  p->setFullPage(true);
  p->setPageSize(s.page);
  p->setPageOrientation(s.orient);
  p->setCopyCount(s.copies);
  return p;
}

}  // namespace

bool prtsetupfor(const char* drv, const char* dev, const char* port, const DEVMODE* dm, prtsetup* out) {
  HDRIVER h = LoadPrinterDriver(drv);
  DEVMODE cur;
  if (!h || ExtDeviceMode(nullptr, h, &cur, dev, port, dm, nullptr, dm ? DM_COPY | DM_MODIFY : DM_COPY) < 0)
    return false;
  prtsetup s;
  s.pdf = h == LoadPrinterDriver("KALDOPDF");
  if (!s.pdf) s.queue = QString::fromStdString(toutf8(dev));
  s.port = port ? port : "";
  QPageSize ps(QPageSize::id(cur.dmPaperSize));
  if (!ps.isValid() && cur.dmPaperWidth > 0 && cur.dmPaperLength > 0)
    ps = QPageSize(QSizeF(cur.dmPaperWidth / 10.0, cur.dmPaperLength / 10.0), QPageSize::Millimeter);
  if (ps.isValid()) s.page = ps;
  s.orient = cur.dmOrientation == DMORIENT_LANDSCAPE ? QPageLayout::Landscape : QPageLayout::Portrait;
  s.copies = cur.dmCopies > 0 ? cur.dmCopies : 1;
  *out = s;
  return true;
}

prtmetrics metricsof(const prtsetup& s) {
  prtmetrics m;
  if (s.pdf) {
    // The PDF printer prints to the paper's edge, in whole points: no printer object is
    // needed to know its page (making one loads Qt's print support plugin).
    QSize dev = pdfpagesize(s.page, s.orient, PRTDPI);
    m.physw = m.horzres = dev.width();
    m.physh = m.vertres = dev.height();
    return m;
  }
  std::unique_ptr<QPrinter> p = makeprinter(s);
  if (!p) return m;
  QRectF paper = p->paperRect(QPrinter::DevicePixel);
  m.physw = static_cast<int>(paper.width() + 0.5);
  m.physh = static_cast<int>(paper.height() + 0.5);
  // A real printer cannot print to the paper's edge: its smallest margins are the offset.
  QMarginsF mm = p->pageLayout().minimumMargins();
  double f = PRTDPI / 72.0;
  if (p->pageLayout().units() == QPageLayout::Millimeter) f = PRTDPI / 25.4;
  m.offx = static_cast<int>(mm.left() * f + 0.5);
  m.offy = static_cast<int>(mm.top() * f + 0.5);
  m.horzres = m.physw - m.offx - static_cast<int>(mm.right() * f + 0.5);
  m.vertres = m.physh - m.offy - static_cast<int>(mm.bottom() * f + 0.5);
  return m;
}

std::string pdfoutput(const prtsetup& s, std::string_view title) {
  if (portisfile(s.port)) return dosname(s.port);
  std::string name(title);
  size_t colon = name.rfind(": ");
  if (colon != std::string::npos) name.erase(0, colon + 2);
  size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  for (char& c : name)
    if (static_cast<unsigned char>(c) < 0x20 || std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos)
      c = '_';
  if (name.empty()) name = "untitled";
  return toutf8(name) + ".pdf";
}

prtjob::~prtjob() {
  if (active()) abort();
}

bool prtjob::start(const prtsetup& s, std::string_view title) {
  if (active()) return false;
  QString doc = QString::fromStdString(toutf8(title));
  if (s.pdf) {
    // The PDF is written beside its file and takes its place only when the job ends well.
    if (!OpenNewFile(pdfoutput(s, title), &out_, true)) return false;
    ensureqtapp();
    QPageSize page = s.page;
    pdf_ = std::make_unique<pdfdevice>(out_.fd, page, s.orient, doc, PRTDPI);
    if (!painter_.begin(pdf_.get())) {
      pdf_.reset();
      DiscardNewFile(&out_);
      return false;
    }
    return true;
  }
  printer_ = makeprinter(s);
  if (!printer_) return false;
  printer_->setDocName(doc);
  if (!painter_.begin(printer_.get())) {
    printer_.reset();
    return false;
  }
  return true;
}

bool prtjob::newpage() {
  if (pdf_) {
    pdf_->newpage();
    return true;
  }
  return active() && printer_->newPage();
}

bool prtjob::finish() {
  if (!active()) return false;
  bool ok = painter_.end();
  if (pdf_) ok = pdf_->finish() && ok;
  printer_.reset();
  pdf_.reset();
  if (!ok)
    DiscardNewFile(&out_);
  else if (!out_.path.empty())
    ok = CommitNewFile(&out_);
  out_ = NewFile{};
  return ok;
}

void prtjob::abort() {
  if (!active()) return;
  if (printer_) printer_->abort();
  if (painter_.isActive()) painter_.end();
  printer_.reset();
  pdf_.reset();
  DiscardNewFile(&out_);
  out_ = NewFile{};
}

}  // namespace win
