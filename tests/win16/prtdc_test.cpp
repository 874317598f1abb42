// Printer device contexts: an information context's metrics with no printer, printing
// through the escapes (one band per page, the abort procedure), fonts on the printer, and
// text placed in the PDF where the information context measured it, and a page of text
// cases that renders as its reference picture.
#include "win16/printer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/cupsd.h"
#include "support/pdf.h"
#include "support/pdfref.h"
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

HFONT face(const char* name, int twips, int weight, BYTE italic, BYTE underline, BYTE strike) {
  LOGFONT lf{};
  lf.lfHeight = -twips;
  lf.lfWeight = weight;
  lf.lfItalic = italic;
  lf.lfUnderline = underline;
  lf.lfStrikeOut = strike;
  std::strcpy(lf.lfFaceName, name);
  return CreateFontIndirect(&lf);
}

// One page of what a report's text asks of the printer: faces, styles and colours; the
// alignments; character spacing and justification; an opaque background; cells cut by
// their box (ETO_CLIPPED) or by the context's clip, and cells that fit; lines and boxes
// drawn between the texts with pens and brushes of their own.
void drawtextpage(HDC dc) {
  const char* line = "Sales \xE9t\xE9 M\xFCller 1,234.56 (AVATAR) fi & Co.";
  const int n = int(std::strlen(line));
  struct style {
    const char* face;
    int twips, weight;
    BYTE italic, underline, strike;
    COLORREF clr;
  };
  const style styles[] = {
      {"Arial", 200, FW_NORMAL, 0, 0, 0, RGB(0, 0, 0)},
      {"Arial", 240, FW_BOLD, 0, 0, 0, RGB(0, 0, 0)},
      {"Times New Roman", 220, FW_NORMAL, 1, 0, 0, RGB(0, 0, 255)},
      {"Courier New", 200, FW_NORMAL, 0, 1, 0, RGB(255, 0, 0)},
      {"Arial", 160, FW_NORMAL, 0, 0, 1, RGB(0, 128, 0)},
      {"Times New Roman", 360, FW_BOLD, 0, 0, 0, RGB(0, 0, 0)},
  };
  HFONT sys = SelectObject(dc, GetStockFont(SYSTEM_FONT));
  HPEN pen = CreatePen(PS_SOLID, 20, RGB(200, 0, 200));
  HBRUSH grey = CreateSolidBrush(RGB(192, 192, 192));
  HPEN oldpen = SelectObject(dc, pen);
  HBRUSH oldbr = SelectObject(dc, grey);
  SetBkMode(dc, TRANSPARENT);
  int y = 720;
  for (const style& s : styles) {
    HFONT f = face(s.face, s.twips, s.weight, s.italic, s.underline, s.strike);
    SelectObject(dc, f);
    SetTextColor(dc, s.clr);
    TextOut(dc, 720, y, line, n);
    y += s.twips * 2;
    Rectangle(dc, 720, y - 200, 1440, y - 100);  // a box between the lines
    SelectObject(dc, GetStockFont(SYSTEM_FONT));
    DeleteObject(f);
  }
  // Shapes whose pen or brush is the painter's own default: nothing of the box before them
  // may stay on.
  SelectObject(dc, GetStockBrush(HOLLOW_BRUSH));
  Ellipse(dc, 9000, 720, 11000, 1800);
  SelectObject(dc, GetStockPen(BLACK_PEN));
  Rectangle(dc, 9200, 2000, 10800, 2600);
  HBRUSH hatch = CreateHatchBrush(HS_DIAGCROSS, RGB(0, 0, 255));
  SelectObject(dc, hatch);
  Ellipse(dc, 9000, 2800, 11000, 3600);
  SelectObject(dc, pen);
  SelectObject(dc, grey);
  DeleteObject(hatch);
  HFONT f = face("Arial", 200, FW_NORMAL, 0, 0, 0);
  SelectObject(dc, f);
  SetTextColor(dc, RGB(0, 0, 0));
  // The alignments at one vertical line.
  MoveTo(dc, 6000, y);
  LineTo(dc, 6000, y + 1500);
  const UINT aligns[] = {TA_LEFT | TA_TOP, TA_RIGHT | TA_TOP, TA_CENTER | TA_BASELINE, TA_LEFT | TA_BOTTOM};
  for (UINT a : aligns) {
    SetTextAlign(dc, a);
    TextOut(dc, 6000, y + 300, "Aligned", 7);
    y += 360;
  }
  SetTextAlign(dc, TA_LEFT | TA_TOP);
  y += 200;
  // Spacing: extra units per character, then over the breaks.
  SetTextCharacterExtra(dc, 40);
  TextOut(dc, 720, y, line, n);
  SetTextCharacterExtra(dc, 0);
  y += 360;
  SetTextJustification(dc, 1200, 7);
  TextOut(dc, 720, y, line, n);
  SetTextJustification(dc, 0, 0);
  y += 360;
  // An opaque background, and an opaque box.
  SetBkMode(dc, OPAQUE);
  SetBkColor(dc, RGB(255, 255, 0));
  TextOut(dc, 720, y, line, n);
  SetBkMode(dc, TRANSPARENT);
  y += 360;
  RECT box{720, y, 6000, y + 300};
  ExtTextOut(dc, 900, y, ETO_OPAQUE, &box, line, UINT(n), nullptr);
  y += 500;
  // Cells of a table: each cut at its right edge, or fitting.
  const int colx[] = {720, 2880, 5040, 7200};
  const char* cells[] = {"Fits", "A text far too wide for its cell", "1,234,567.89", "Last cell, cut at the edge"};
  for (int row = 0; row < 3; ++row) {
    for (int c = 0; c < 4; ++c) {
      RECT cell{colx[c], y, colx[c] + 2000, y + 260};
      Rectangle(dc, cell.left, cell.top, cell.right, cell.bottom);
      ExtTextOut(dc, cell.left + 60, y + 20, ETO_CLIPPED, &cell, cells[c], UINT(std::strlen(cells[c])), nullptr);
    }
    y += 300;
  }
  y += 200;
  // The context's clip cuts a line that its cell would hold.
  int saved = SaveDC(dc);
  IntersectClipRect(dc, 720, y, 3600, y + 2000);
  TextOut(dc, 720, y, line, n);
  RECT wide{0, y + 300, 12000, y + 700};
  ExtTextOut(dc, 720, y + 300, ETO_CLIPPED, &wide, line, UINT(n), nullptr);
  RestoreDC(dc, saved);
  TextOut(dc, 720, y + 700, line, n);
  SelectObject(dc, sys);
  SelectObject(dc, oldpen);
  SelectObject(dc, oldbr);
  DeleteObject(f);
  DeleteObject(pen);
  DeleteObject(grey);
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

// The page of text cases against its reference: the same page as this printer drew it when
// each character was drawn by itself.
TEST(PrinterDc, TextPageRendersAsItsReference) {
  HDC dc = CreateDC("KALDOPDF", "KALDO PDF", "FILE:", nullptr);
  ASSERT_NE(dc, nullptr);
  const char* title = "KALDO: TEXTPAGE.KDF";
  ASSERT_GT(Escape(dc, STARTDOC, int(std::strlen(title)), title, nullptr), 0);
  RECT band;
  ASSERT_EQ(Escape(dc, NEXTBAND, 0, nullptr, &band), 1);
  drawtextpage(dc);
  ASSERT_EQ(Escape(dc, NEXTBAND, 0, nullptr, &band), 1);
  ASSERT_EQ(Escape(dc, ENDDOC, 0, nullptr, nullptr), 1);
  DeleteDC(dc);
  EXPECT_PAGE_AS_REFERENCE("TEXTPAGE.pdf", 1, "textpage.png", 20000);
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
