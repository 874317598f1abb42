// The built-in PDF printer's own writer: a file qpdf finds sound, whose cross-reference
// table gives each object's place; a face drawn on several pages and sizes embedded once,
// its text extractable with the characters drawn; a picture drawn on every page written
// once; a file the disk refuses reported as failed; numbers in their short fixed form.
#include "win16/pdfdev.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QPainter>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/pdf.h"
#include "win16/dc.h"
#include "win16/font.h"
#include "win16/gdi.h"
#include "win16/pdfdoc.h"
#include "win16/printer.h"
#include "win16/qtapp.h"

using namespace win;
namespace fs = std::filesystem;

namespace {

// A file that can't be opened reads as an empty string, which callers take as a sign that no PDF
// was written.
std::string slurp(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The search goes on one character after each hit, so overlapping matches count too: "aa" is found
// twice in "aaa".
size_t count(const std::string& s, const std::string& what) {
  size_t n = 0;
  for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
  return n;
}

// Three pages through the printer's escapes, each with text of one face at two sizes.
void printfaces(const char* title) {
  // The document title decides the file: "KALDO: XREF.KDF" ends up as XREF.pdf in the current
  // folder, where the tests look for it.
  HDC dc = CreateDC("KALDOPDF", "KALDO PDF", "FILE:", nullptr);
  ASSERT_NE(dc, nullptr);
  ASSERT_GT(Escape(dc, STARTDOC, int(std::strlen(title)), title, nullptr), 0);
  // The texts are Windows-1252 bytes, \x80 being the euro sign. The second is split in two because
  // a hex escape takes every hex digit that follows, and the "e" would become part of \xDF.
  const char* lines[] = {"Caf\xE9 M\xFCller 1,234.56",
                         "Stra\xDF"
                         "e (net) 99%",
                         "Na\xEFve \x80 7.00"};
  for (const char* line : lines) {
    RECT band;
    // Each page takes two NEXTBAND calls: this one opens the band to draw in, the one after the
    // texts ends the page.
    ASSERT_EQ(Escape(dc, NEXTBAND, 0, nullptr, &band), 1);
    // At 1440 units to the inch these are 10 and 16 points. The texts start at y = 1440 + 200 * 4
    // = 2240 and 1440 + 320 * 4 = 2720, so the two sizes don't overlap.
    for (int twips : {200, 320}) {
      LOGFONT lf{};
      lf.lfHeight = -twips;
      std::strcpy(lf.lfFaceName, "Arial");
      HFONT f = CreateFontIndirect(&lf);
      HFONT old = SelectObject(dc, f);
      TextOut(dc, 1440, 1440 + twips * 4, line, int(std::strlen(line)));
      // The old font goes back first, since a font must not be deleted while a context has it
      // selected.
      SelectObject(dc, old);
      DeleteObject(f);
    }
    ASSERT_EQ(Escape(dc, NEXTBAND, 0, nullptr, &band), 1);
  }
  ASSERT_EQ(Escape(dc, ENDDOC, 0, nullptr, nullptr), 1);
  DeleteDC(dc);
}

}  // namespace

TEST(PdfWriter, CrossReferenceGivesEveryObjectsPlaceAndQpdfFindsTheFileSound) {
  printfaces("KALDO: XREF.KDF");
  std::string pdf = slurp("XREF.pdf");
  ASSERT_FALSE(pdf.empty());
  size_t sx = pdf.rfind("startxref\n");
  ASSERT_NE(sx, std::string::npos);
  // The 10 skips "startxref\n"; stoul then reads the offset and stops at the line end.
  size_t xref = std::stoul(pdf.substr(sx + 10));
  ASSERT_EQ(pdf.compare(xref, 5, "xref\n"), 0);
  // Past "xref\n" and the "0 " of the first object number, seven characters in all, stands the
  // count of entries, object 0 included.
  size_t objects = std::stoul(pdf.substr(xref + 7));
  size_t rows = pdf.find('\n', xref + 5) + 1;
  // Entry 0 is the head of the free list, with generation 65535; objects in use start at 1.
  EXPECT_EQ(pdf.compare(rows, 20, "0000000000 65535 f \n"), 0);
  for (size_t n = 1; n < objects; ++n) {
    // Rows are exactly 20 bytes, line end included, so row n is found by multiplication: ten
    // digits of offset, then the generation and the letter.
    std::string row = pdf.substr(rows + n * 20, 20);
    ASSERT_EQ(row.substr(10), " 00000 n \n") << n;
    size_t at = std::stoul(row.substr(0, 10));
    // " 0 obj" is six characters, so for object 12 the eight characters "12 0 obj" must stand at
    // the offset.
    EXPECT_EQ(pdf.compare(at, std::to_string(n).size() + 6, std::to_string(n) + " 0 obj"), 0) << "object " << n;
  }
  // The trailer right after the last row proves that the count and the row width are both right.
  EXPECT_EQ(pdf.compare(rows + objects * 20, 8, "trailer\n"), 0);
  // The space after the number keeps /Size 12 from matching /Size 120.
  EXPECT_NE(pdf.find("/Size " + std::to_string(objects) + " "), std::string::npos);
  // The checks above need no tool, so they have run even where this one skips.
  if (kaldotest::runcmd("command -v qpdf").empty()) GTEST_SKIP() << "qpdf is not installed (scripts/setup.sh)";
  // The exit code is echoed into the text to be checked with it; qpdf exits with 3 on mere
  // warnings, so rc=0 rules those out too.
  std::string check = kaldotest::runcmd("qpdf --check XREF.pdf 2>&1; echo rc=$?");
  EXPECT_NE(check.find("No syntax or stream encoding errors"), std::string::npos) << check;
  EXPECT_NE(check.find("rc=0"), std::string::npos) << check;
}

TEST(PdfWriter, AFaceOnSeveralPagesAndSizesIsEmbeddedOnceAndItsTextExtracts) {
  printfaces("KALDO: FACES.KDF");
  std::string pdf = slurp("FACES.pdf");
  // The space at the end keeps the page tree's "/Type /Pages" out of the count.
  EXPECT_EQ(count(pdf, "/Type /Page "), 3u);
  EXPECT_EQ(count(pdf, "/Subtype /Type0"), 2u) << "a font for each size";
  EXPECT_EQ(count(pdf, "/FontFile2"), 1u) << "over one embedded face";
  EXPECT_EQ(count(pdf, "/Type /FontDescriptor"), 1u);
  EXPECT_EQ(count(pdf, "/Resources 3 0 R"), 3u) << "the pages share one resource dictionary";
  std::string text = kaldotest::pdftext("FACES.pdf");
  // The extracted text is UTF-8, unlike the bytes drawn, and each line appears twice, once for
  // each size.
  for (const char* line : {"Caf\u00e9 M\u00fcller 1,234.56", "Stra\u00dfe (net) 99%", "Na\u00efve \u20ac 7.00"})
    EXPECT_EQ(count(text, line), 2u) << line << " in\n" << text;
  // The words lie where the program measured them: a larger size, a wider word.
  std::vector<kaldotest::pdfword> words = kaldotest::pdfwords("FACES.pdf");
  std::vector<const kaldotest::pdfword*> cafe;
  for (const auto& w : words)
    if (w.page == 1 && w.text == "Caf\u00e9") cafe.push_back(&w);
  ASSERT_EQ(cafe.size(), 2u);
  // 1440 units at 20 to the point put the left edge at 72 points, whatever the size.
  EXPECT_NEAR(cafe[0]->xmin, 72, 0.5);
  EXPECT_NEAR(cafe[1]->xmin, 72, 0.5);
  // The widths must differ as the sizes do: 320 / 200 = 1.6.
  EXPECT_NEAR((cafe[1]->xmax - cafe[1]->xmin) / (cafe[0]->xmax - cafe[0]->xmin), 1.6, 0.05);
}

TEST(PdfWriter, APictureOnEveryPageIsWrittenOnce) {
  ensureqtapp();
  int fd = ::open("PICTURE.pdf", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  QImage img(16, 8, QImage::Format_RGB32);
  img.fill(QColor(255, 0, 0));
  {
    pdfdevice dev(fd, QPageSize(QPageSize::Letter), QPageLayout::Portrait, "Picture", 1440);
    QPainter p(&dev);
    for (int page = 0; page < 3; ++page) {
      // The device begins with a page open, so three pages take two calls.
      if (page) dev.newpage();
      // The copy has pixels and a cache key of its own, so only equal contents can tell the device
      // that it is the same picture.
      QImage copy = img.copy();  // a picture made afresh for each page, as the printer does
      p.drawImage(QRect(1440, 1440, 1600, 800), copy);
    }
    // The painter must end before the device finishes the file; the block then destroys the device
    // while the descriptor is still open.
    p.end();
    ASSERT_TRUE(dev.finish());
  }
  ::close(fd);
  std::string pdf = slurp("PICTURE.pdf");
  EXPECT_EQ(count(pdf, "/Type /Page "), 3u);
  EXPECT_EQ(count(pdf, "/Subtype /Image"), 1u);
  for (int page = 1; page <= 3; ++page) {
    kaldotest::pdfimg pg = kaldotest::pdfpage("PICTURE.pdf", page);
    // The picture covers 1600 by 800 units, 80 by 40 points, from (72, 72). So 40 across and 20
    // down is its middle, and 85 across is 5 points past its right edge, on white paper.
    EXPECT_TRUE(kaldotest::nearclr(pg.at(72 + 40, 72 + 20), 0xFF0000)) << page;
    EXPECT_TRUE(kaldotest::nearclr(pg.at(72 + 85, 72 + 20), 0xFFFFFF)) << page;
  }
}

TEST(PdfWriter, AFileTheDiskRefusesIsReportedAsFailed) {
  ensureqtapp();
  // /dev/full opens like any file but refuses each write with "no space left", which gives a full
  // disk without filling one.
  int fd = ::open("/dev/full", O_WRONLY);
  if (fd < 0) GTEST_SKIP() << "no /dev/full";
  pdfdevice dev(fd, QPageSize(QPageSize::A4), QPageLayout::Landscape, "Full", 1440);
  QPainter p(&dev);
  p.fillRect(QRect(0, 0, 1000, 1000), Qt::blue);
  p.end();
  // The drawing calls report nothing; the result of finish is where the caller learns that the
  // file is bad.
  EXPECT_FALSE(dev.finish());
  ::close(fd);
}

TEST(PdfWriter, NumbersAreWrittenToTheThousandthWithoutTrailingZeros) {
  // Rounding comes before the zeros are cut: 999.9996 carries over to 1000, and -12.0704 becomes
  // -12.070 and then -12.07. A value that rounds to zero loses its sign, and 3e9 lies beyond a
  // 32-bit integer.
  const struct {
    double v;
    const char* text;
  } cases[] = {
      {0, "0"},
      {12, "12"},
      {-3, "-3"},
      {0.5, "0.5"},
      {0.05, "0.05"},
      {0.005, "0.005"},
      {-0.25, "-0.25"},
      {1234.5678, "1234.568"},
      {0.0004, "0"},
      {-0.0004, "0"},
      {-0.0006, "-0.001"},
      {999.9996, "1000"},
      {-12.0704, "-12.07"},
      {3e9, "3000000000"},
      {1e12 + 0.5, "1000000000000.5"},
  };
  for (const auto& c : cases) {
    // The "x" shows that pdfnum appends to the string and leaves what it held.
    std::string s = "x";
    pdfnum(s, c.v);
    EXPECT_EQ(s, std::string("x") + c.text) << c.v;
  }
}
