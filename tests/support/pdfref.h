// A page of a PDF against its reference picture in tests/fixtures/pdf: rendered by
// pdftoppm at 150 dpi, every pixel within a small tolerance of the reference's, so edges may
// shade a little differently but no glyph, line or colour may move or go missing. With
// KALDO_MKREF naming a folder, the page is written there as the reference instead (how the
// references were made: once, from the printer's drawing before text went as glyph runs).
#pragma once

#include <QImage>
#include <QString>

#include <cstdlib>
#include <string>

#include "support/pdf.h"

namespace kaldotest {

struct refpage {
  bool made = false;  // written as the reference: nothing compared
  long inked = 0;     // the reference's pixels that are not white
  long off = 0;       // pixels beyond the tolerance
  std::string why;    // why nothing could be compared
};

inline refpage pdfvsref(const std::string& pdf, int page, const std::string& name) {
  refpage r;
  pdfimg pg = pdfpage(pdf, page, 150);
  if (pg.rgb.empty()) {
    r.why = "page " + std::to_string(page) + " of " + pdf + " cannot be rendered";
    return r;
  }
  QImage got(pg.rgb.data(), pg.w, pg.h, pg.w * 3, QImage::Format_RGB888);
  if (const char* out = std::getenv("KALDO_MKREF")) {
    // A page of greys only is kept as one: a third of the bytes.
    bool grey = true;
    for (size_t i = 0; grey && i + 2 < pg.rgb.size(); i += 3)
      grey = pg.rgb[i] == pg.rgb[i + 1] && pg.rgb[i] == pg.rgb[i + 2];
    QImage keep = grey ? got.convertToFormat(QImage::Format_Grayscale8) : got;
    r.made = keep.save(QString::fromStdString(std::string(out) + "/" + name));
    if (!r.made) r.why = "cannot write " + name;
    return r;
  }
  QImage ref(QString::fromStdString(std::string(KALDO_SOURCE_DIR "/tests/fixtures/pdf/") + name));
  if (ref.size() != got.size()) {
    r.why = name + " is missing or of another size";
    return r;
  }
  ref = ref.convertToFormat(QImage::Format_RGB888);
  for (int y = 0; y < pg.h; ++y)
    for (int x = 0; x < pg.w; ++x) {
      unsigned long a = ref.pixel(x, y) & 0xFFFFFFul;
      r.inked += a != 0xFFFFFFul;
      r.off += !nearclr(a, pg.at(x, y), 48);
    }
  return r;
}

// In a test: the page matches its reference (or was written as one: the test is skipped).
#define EXPECT_PAGE_AS_REFERENCE(pdf, page, name, mininked)                              \
  do {                                                                                   \
    kaldotest::refpage r_ = kaldotest::pdfvsref(pdf, page, name);                        \
    if (r_.made) GTEST_SKIP() << "reference written: " << (name);                        \
    ASSERT_TRUE(r_.why.empty()) << r_.why;                                               \
    EXPECT_GT(r_.inked, (mininked)) << "the reference shows the page";                   \
    EXPECT_LE(r_.off, 40) << "pixels off " << (name) << ", of " << r_.inked << " inked"; \
  } while (0)

}  // namespace kaldotest
