// Printer device contexts: an information context's metrics with no printer, printing
// through the escapes (one band per page, the abort procedure), fonts on the printer, and
// text placed in the PDF where the information context measured it.
#include "win16/printer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/cupsd.h"
#include "support/pdf.h"
#include "win16/dc.h"
#include "win16/font.h"
#include "win16/gdi.h"

using namespace win;
namespace fs = std::filesystem;

namespace {

HFONT arial(int twips, int weight = FW_NORMAL) {
  LOGFONT lf{};
  lf.lfHeight = -twips;
  lf.lfWeight = weight;
  std::strcpy(lf.lfFaceName, "Arial");
  return CreateFontIndirect(&lf);
}

int bands;  // the abort procedure's calls
BOOL goon(HDC, int) { return ++bands, TRUE; }
BOOL stop(HDC, int) { return ++bands, FALSE; }

// Prints the pages through the escapes as the printer output does; the last escape's
// result.
int printpages(HDC dc, const char* title, const std::vector<std::string>& pages, HFONT font) {
  Escape(dc, SETABORTPROC, 0, reinterpret_cast<const void*>(&goon), nullptr);
  if (Escape(dc, STARTDOC, int(std::strlen(title)), title, nullptr) <= 0) return SP_ERROR;
  HFONT old = SelectObject(dc, font);
  for (const std::string& text : pages) {
    RECT band;
    int rc = Escape(dc, NEXTBAND, 0, nullptr, &band);
    if (rc <= 0) return rc;
    EXPECT_EQ(band.right, GetDeviceCaps(dc, HORZRES));
    TextOut(dc, 1440, 1440, text.c_str(), int(text.size()));
    rc = Escape(dc, NEXTBAND, 0, nullptr, &band);
    if (rc <= 0) return rc;
    EXPECT_EQ(band.right - band.left, 0);  // the page is done
  }
  SelectObject(dc, old);
  return Escape(dc, ENDDOC, 0, nullptr, nullptr);
}

}  // namespace

TEST(PrinterDc, InformationContextKnowsThePrinterWithoutPrinting) {
  DEVMODE dm{};
  dm.dmFields = DM_ORIENTATION;
  dm.dmOrientation = DMORIENT_LANDSCAPE;
  HDC ic = CreateIC("KALDOPDF", "KALDO PDF", "FILE:", &dm);
  ASSERT_NE(ic, nullptr);
  EXPECT_EQ(GetDeviceCaps(ic, TECHNOLOGY), DT_RASPRINTER);
  EXPECT_EQ(GetDeviceCaps(ic, LOGPIXELSX), 1440);
  EXPECT_EQ(GetDeviceCaps(ic, LOGPIXELSY), 1440);
  EXPECT_EQ(GetDeviceCaps(ic, HORZRES), 15840);
  EXPECT_EQ(GetDeviceCaps(ic, VERTRES), 12240);
  POINT size, off{-1, -1};
  EXPECT_EQ(Escape(ic, GETPHYSPAGESIZE, 0, nullptr, &size), 1);
  EXPECT_EQ(Escape(ic, GETPRINTINGOFFSET, 0, nullptr, &off), 1);
  EXPECT_EQ(size.x, 15840);
  EXPECT_EQ(size.y, 12240);
  EXPECT_EQ(off.x, 0);
  EXPECT_EQ(off.y, 0);
  EXPECT_EQ(Escape(ic, STARTDOC, 4, "test", nullptr), SP_ERROR);  // nothing prints on it
  // 10 points measure as on the page: twips at 1440 per inch.
  HFONT f = arial(200);
  SelectObject(ic, f);
  SIZE ext;
  GetTextExtentPoint(ic, "The quick brown fox", 19, &ext);
  EXPECT_NEAR(ext.cx, 1790, 3);
  TEXTMETRIC tm;
  GetTextMetrics(ic, &tm);
  EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 200);
  DeleteDC(ic);
  DeleteObject(f);

  EXPECT_EQ(CreateIC("HPPCL5A", "HP LaserJet III", "LPT1:", nullptr), nullptr);
  HDC disp = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  ASSERT_NE(disp, nullptr);
  EXPECT_EQ(GetDeviceCaps(disp, TECHNOLOGY), DT_RASDISPLAY);
  EXPECT_EQ(Escape(disp, GETPHYSPAGESIZE, 0, nullptr, &size), SP_ERROR);
  DeleteDC(disp);
}

TEST(PrinterDc, PrintsTwoPagesWhereTheInformationContextMeasured) {
  const std::string first = "The quick brown fox", second = "jumps over the lazy dog";
  HFONT f = arial(240);  // 12 points
  HDC ic = CreateIC("KALDOPDF", "KALDO PDF", "FILE:", nullptr);
  SelectObject(ic, f);
  SIZE pre;
  GetTextExtentPoint(ic, "The quick brown ", 16, &pre);
  SelectObject(ic, GetStockFont(SYSTEM_FONT));
  DeleteDC(ic);

  HDC dc = CreateDC("KALDOPDF", "KALDO PDF", "FILE:", nullptr);
  ASSERT_NE(dc, nullptr);
  bands = 0;
  EXPECT_EQ(printpages(dc, "KALDO: BANDS.KDF", {first, second}, f), 1);
  EXPECT_EQ(bands, 2);  // asked once at the end of each page
  DeleteDC(dc);
  DeleteObject(f);

  ASSERT_TRUE(fs::exists("BANDS.pdf"));
  EXPECT_EQ(kaldotest::pdfinfo("BANDS.pdf", "Pages"), "2");
  EXPECT_EQ(kaldotest::pdfinfo("BANDS.pdf", "Page size"), "612 x 792 pts (letter)");
  std::vector<kaldotest::pdfword> words = kaldotest::pdfwords("BANDS.pdf");
  const kaldotest::pdfword* fox = nullptr;
  const kaldotest::pdfword* dog = nullptr;
  for (const auto& w : words) {
    if (w.text == "fox") fox = &w;
    if (w.text == "dog") dog = &w;
  }
  ASSERT_TRUE(fox && dog);
  EXPECT_EQ(fox->page, 1);
  EXPECT_EQ(dog->page, 2);
  // "fox" begins where the information context put the end of "The quick brown ".
  EXPECT_NEAR(fox->xmin, (1440 + pre.cx) / 20.0, 0.75);
}

TEST(PrinterDc, AbortProcedureDropsTheJob) {
  HDC dc = CreateDC("KALDOPDF", "KALDO PDF", "FILE:", nullptr);
  const char* title = "KALDO: STOPPED.KDF";
  Escape(dc, SETABORTPROC, 0, reinterpret_cast<const void*>(&stop), nullptr);
  ASSERT_GT(Escape(dc, STARTDOC, int(std::strlen(title)), title, nullptr), 0);
  RECT band;
  EXPECT_EQ(Escape(dc, NEXTBAND, 0, nullptr, &band), 1);
  TextOut(dc, 100, 100, "gone", 4);
  EXPECT_EQ(Escape(dc, NEXTBAND, 0, nullptr, &band), SP_APPABORT);
  EXPECT_EQ(Escape(dc, ENDDOC, 0, nullptr, nullptr), SP_ERROR);
  DeleteDC(dc);
  EXPECT_FALSE(fs::exists("STOPPED.pdf"));
  // A job never ended is dropped with its context.
  dc = CreateDC("KALDOPDF", "KALDO PDF", "FILE:", nullptr);
  title = "KALDO: LEFT.KDF";
  ASSERT_GT(Escape(dc, STARTDOC, int(std::strlen(title)), title, nullptr), 0);
  DeleteDC(dc);
  EXPECT_FALSE(fs::exists("LEFT.pdf"));
}

TEST(PrinterDc, EnumeratesFacesAndStyles) {
  HDC ic = CreateIC("KALDOPDF", "KALDO PDF", "FILE:", nullptr);
  struct seen {
    std::vector<std::string> faces;
    std::vector<int> weights;
    std::vector<BYTE> pitch;
  } s;
  auto collect = [](const LOGFONT* lf, const TEXTMETRIC*, int type, LPARAM data) -> int {
    auto* s = reinterpret_cast<seen*>(data);
    EXPECT_EQ(type, TRUETYPE_FONTTYPE);
    s->faces.push_back(lf->lfFaceName);
    s->weights.push_back(lf->lfWeight);
    s->pitch.push_back(lf->lfPitchAndFamily);
    return 1;
  };
  EXPECT_EQ(EnumFonts(ic, nullptr, collect, reinterpret_cast<LPARAM>(&s)), 1);
  ASSERT_GE(s.faces.size(), 4u);
  EXPECT_EQ(s.faces[0], "Arial");
  EXPECT_EQ(s.faces[1], "Courier New");
  EXPECT_EQ(s.faces[2], "Times New Roman");
  EXPECT_EQ(s.pitch[0], VARIABLE_PITCH | FF_SWISS);
  EXPECT_EQ(s.pitch[1], FIXED_PITCH | FF_MODERN);
  EXPECT_EQ(s.pitch[2], VARIABLE_PITCH | FF_ROMAN);
  s = {};
  EnumFonts(ic, "arial", collect, reinterpret_cast<LPARAM>(&s));
  EXPECT_GE(s.faces.size(), 2u);
  EXPECT_NE(std::find(s.weights.begin(), s.weights.end(), FW_BOLD), s.weights.end());
  s = {};
  EXPECT_EQ(EnumFonts(ic, "No Such Face", collect, reinterpret_cast<LPARAM>(&s)), 0);
  EXPECT_TRUE(s.faces.empty());
  // A procedure that answers 0 stops the enumeration.
  int calls = 0;
  EnumFonts(
      ic, nullptr,
      [](const LOGFONT*, const TEXTMETRIC*, int, LPARAM d) -> int { return ++*reinterpret_cast<int*>(d), 0; },
      reinterpret_cast<LPARAM>(&calls));
  EXPECT_EQ(calls, 1);
  DeleteDC(ic);
}

TEST(PrinterDc, CupsPrinterPrintsTwoPages) {
  kaldotest::CupsServer cups;
  if (!cups.ok()) GTEST_SKIP() << cups.why();
  HDC dc = CreateDC("KALDOCUPS", cups.queue().c_str(), "CUPS:", nullptr);
  ASSERT_NE(dc, nullptr);
  POINT size;
  Escape(dc, GETPHYSPAGESIZE, 0, nullptr, &size);
  EXPECT_EQ(size.x, 11900);  // the queue's A4, in whole points
  HFONT f = arial(240);
  EXPECT_EQ(printpages(dc, "KALDO: CUPS.KDF", {"First page", "Second page"}, f), 1);
  DeleteDC(dc);
  DeleteObject(f);
  fs::path pdf = cups.waitpdf(60);
  ASSERT_FALSE(pdf.empty()) << "cups-pdf wrote nothing";
  EXPECT_EQ(kaldotest::pdfinfo(pdf, "Pages"), "2");
}
