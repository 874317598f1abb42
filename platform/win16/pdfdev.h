// The paint device of the built-in PDF printer (inside platform/win16 only): a print job's
// painter draws on it and its engine writes the operators of each page into the PDF file
// itself (`pdfdoc.h`). Device units are the printer's (PRTDPI), from the paper's top-left
// corner.
//
// Text does not pass through the painter: the printer context hands each ExtTextOut's glyph
// run to `glyphs`, which writes it as one text object in a font whose widths are the
// advances the program measured at that size (a position correction only where the program
// spaced the text out). Shapes, lines,
// pictures and clips come through the painter as they are drawn; the engine keeps what the
// page's graphics state already holds and writes only what changes.
#pragma once

#include <QGlyphRun>
#include <QPaintDevice>
#include <QPageSize>
#include <QPageLayout>

#include <memory>

namespace win {

class pdfengine;

class pdfdevice : public QPaintDevice {
 public:
  // Writes to `fd` (the caller's, left open) pages of `page` in orientation `o`, at `dpi`
  // device units an inch.
  pdfdevice(int fd, const QPageSize& page, QPageLayout::Orientation o, const QString& title, int dpi);
  ~pdfdevice() override;
  QPaintEngine* paintEngine() const override;
  int metric(PaintDeviceMetric m) const override;

  // The page drawn so far is done; the next drawing begins a new one.
  void newpage();
  // Ends the document; false when the file could not be written whole. The painter must
  // have ended.
  bool finish();

  // One run of glyphs in colour `c`, `at` its origin on the baseline (device units, on the
  // painter's clip as it stands); `chars` the character each glyph shows and `widths` its
  // width in the font as the program measured it (device units; none: the face's own).
  void glyphs(const QGlyphRun& run, QPointF at, const QColor& c, const QString& chars, const QList<int>& widths);

 private:
  std::unique_ptr<pdfengine> engine_;
  int w_ = 0, h_ = 0;  // device units
  int dpi_ = 72;
};

// The page of the PDF printer in device units at `dpi`: the paper to its edge, in whole points.
QSize pdfpagesize(const QPageSize& page, QPageLayout::Orientation o, int dpi);

// The metrics of a printer's paint device of `w` × `h` device units at `dpi`.
int prtdevmetric(QPaintDevice::PaintDeviceMetric m, int w, int h, int dpi);

}  // namespace win
