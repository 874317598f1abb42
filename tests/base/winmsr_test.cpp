// Measurements typed in dialogs, the zoom extent of the page view, grid snapping and the
// rectangle helpers, with the numbers the system is known by.
#include "base/winmsr.h"

#include <gtest/gtest.h>

#include <vector>

#include "document/docobj.h"
#include "support/testapp.h"
#include "base/winutl3.h"
#include "win16/controls.h"
#include "win16/dc.h"
#include "win16/dialog.h"
#include "win16/dlgtmpl.h"
#include "win16/printer.h"
#include "win16/window.h"

namespace {

class Measure : public ::testing::Test {
 protected:
  kaldotest::TestApp t_;
  appctx* app = t_.app();
  rptses* ses = t_.ses();
};

}  // namespace

TEST_F(Measure, TypedLengthsReadTheirUnitWord) {
  struct {
    const char* text;
    uint16_t unt;  // the report's unit: 0 inches, 1 centimetres
    int check;
    int32_t want;
  } cases[] = {
      {"1.5 in", 0, 1, 2160},   {"1.5in", 1, 1, 2160},
      {"1 inch", 1, 1, 1440},   {"2 inches", 1, 1, 2880},
      {"1 in.", 1, 1, 1440},    {"2 cm", 0, 1, 1134},
      {"2cm.", 0, 1, 1134},     {"10pt", 0, 1, 200},
      {"10 points", 0, 1, 200}, {"10 point", 0, 1, 200},
      {"10 pt.", 1, 1, 200},    {"1", 0, 1, 1440},
      {"1", 1, 1, 567},         {"1 mm", 0, 1, 1440},
      {"1 print", 1, 1, 567},   {"30 in", 0, 1, -1},
      {"30 in", 0, 0, 43200},   {"-1.5 in", 0, 1, -2160},
      {"-0.0003 in", 0, 1, 0},  {"22.75 in", 0, 1, 32760},
      {"  3 CM  ", 0, 1, 1701}, {"", 0, 1, 0},
  };
  for (auto& c : cases) {
    ses->unt = c.unt;
    EXPECT_EQ(cvtstrtwp(app, c.text, c.check), c.want) << '"' << c.text << "\" unit " << c.unt;
  }
}

TEST_F(Measure, WrittenLengthsReadBackUnchanged) {
  // The dialogs show lengths as "<number> in." or "<number> cm.".
  struct {
    const char* text;
    uint16_t unt;
    int32_t want;
  } cases[] = {{"1.00 in.", 1, 1440}, {"2.54 cm.", 0, 1440}, {"0.25 in.", 1, 360}};
  for (auto& c : cases) {
    ses->unt = c.unt;
    EXPECT_EQ(cvtstrtwp(app, c.text, 1), c.want) << c.text;
  }
}

TEST_F(Measure, ZoomExtentFitsThePageAndStaysInRange) {
  struct {
    uint16_t vwmod, wid, hgt, pagwid, lpx;
    int want;
  } cases[] = {
      {1, 600, 400, 12240, 96, 1440},     // normal view
      {3, 600, 0, 12240, 96, 5760},       // no client height yet
      {3, 600, 400, 12240, 96, 5760},     // MulDiv(1440, 12600, 400) = 45360
      {3, 4000, 9000, 12240, 96, 4512},   // 4536, to a multiple of 96
      {3, 9000, 9000, 12240, 96, 2208},   // 2016 is raised to 2160, then rounded
      {3, 4000, 9000, 12240, 120, 4560},  // 4536 to a multiple of 120
  };
  for (auto& c : cases) {
    ses->vwmod = c.vwmod, ses->vwwid = c.wid, ses->vwhgt = c.hgt, ses->pagwid = c.pagwid;
    app->scrlpx = c.lpx;
    EXPECT_EQ(getzomext(app), c.want) << c.wid << "x" << c.hgt;
  }
  app->wnd.actses = nullptr;
  EXPECT_EQ(getzomext(app), 1440);
}

TEST_F(Measure, PointsSnapToTheGridFromTheModesOrigin) {
  ses->snpstp = 90;
  int16_t x = 44, y = -46;
  snppnt(app, &x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, -90);
  x = 45, y = 135;
  snppnt(app, &x, &y);
  EXPECT_EQ(x, 90);
  EXPECT_EQ(y, 180);
  // Near the ends of the 16-bit range the nearest multiple inside it, never a wrapped one.
  ses->snpstp = 1440;
  x = 32767, y = -32768;
  snppnt(app, &x, &y);
  EXPECT_EQ(x, 31680);
  EXPECT_EQ(y, -31680);
  ses->snpstp = 90;

  ses->scrorgx = 1000, ses->scrorgy = 2000;
  ses->lftmrg = 1440, ses->topmrg = 720;
  docobj obj;
  obj.rct.lft = 100, obj.rct.top = 10;
  struct {
    int mode;
    lngpnt in, want;
  } cases[] = {
      {SNP_SCR, {1044, 1955}, {1000, 1910}},  // 44 → 0, −45 → −90
      {SNP_OBJ, {146, 54}, {190, 10}},        // 46 → 90, 44 → 0
      {SNP_MRG, {1440 + 135, 720 - 134}, {1440 + 180, 720 - 90}},
      {7, {44, 45}, {0, 90}},  // any other mode: origin 0
  };
  for (auto& c : cases) {
    lngpnt p = c.in;
    snpptl(app, &p, c.mode, &obj);
    EXPECT_EQ(p.x, c.want.x) << "mode " << c.mode;
    EXPECT_EQ(p.y, c.want.y) << "mode " << c.mode;
  }
  ses->snpstp = 0;
  lngpnt p{44, 46};
  snpptl(app, &p, SNP_SCR, nullptr);
  EXPECT_EQ(p.x, 44);
}

TEST_F(Measure, DragHandlesMoveTheirEdges) {
  struct {
    int hdl;
    lngrct want;
  } cases[] = {
      {0, {0, 5, 100, 100}}, {1, {0, 0, 100, 105}},  {2, {0, 0, 110, 100}}, {3, {10, 0, 100, 100}},
      {4, {0, 5, 110, 100}}, {5, {10, 5, 100, 100}}, {6, {0, 0, 110, 105}}, {7, {10, 0, 100, 105}},
  };
  for (auto& c : cases) {
    lngrct r;
    setrct(&r, 0, 0, 100, 100);
    rszrcthdl(&r, 10, 5, c.hdl);
    EXPECT_EQ(r.lft, c.want.lft) << c.hdl;
    EXPECT_EQ(r.top, c.want.top) << c.hdl;
    EXPECT_EQ(r.rgt, c.want.rgt) << c.hdl;
    EXPECT_EQ(r.btm, c.want.btm) << c.hdl;
  }
  lngrct r{10, 10, 20, 20};
  infrctxy(&r, 3, 4);
  EXPECT_EQ(r.lft, 7);
  EXPECT_EQ(r.top, 6);
  EXPECT_EQ(r.rgt, 23);
  EXPECT_EQ(r.btm, 24);
}

TEST_F(Measure, LengthsAreWrittenInTheReportsUnitAndReadBack) {
  struct {
    uint16_t unt;
    int32_t twips;
    uint16_t dec;
    const char* want;
  } cases[] = {{0, 31680, 2, "22 in."}, {1, 1440, 2, "2.54 cm."}, {0, 0, 2, "0 in."}, {0, 2000, 3, "1.388 in."}};
  for (auto& c : cases) {
    ses->unt = c.unt;
    char buf[64];
    fmttwp(app, c.twips, c.dec, buf);
    EXPECT_STREQ(buf, c.want);
    EXPECT_NEAR(cvtstrtwp(app, buf, 0), c.twips, 2) << buf;
  }
}

namespace {

win::HWND viewwindow() {
  static bool registered = false;
  if (!registered) {
    win::WNDCLASS wc;
    wc.lpfnWndProc = win::DefWindowProc;
    wc.lpszClassName = "MsrView";
    win::RegisterClass(&wc);
    registered = true;
  }
  return win::CreateWindow("MsrView", "", win::WS_POPUP | win::WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr, nullptr,
                           nullptr);
}

win::RECT updrect(win::HWND wnd) {
  win::RECT r;
  win::GetUpdateRect(wnd, &r, win::FALSE);
  return r;
}

}  // namespace

TEST_F(Measure, ContextsMapTwipsAtTheirResolutionOrTheZoom) {
  app->scrlpx = app->scrlpy = 96;
  ses->vwmod = 1;
  struct {
    uint16_t vwmod;
    int zoom;
    int x;  // device x of 1440 logical units
  } cases[] = {{1, 1, 96}, {1, 0, 96}, {3, 1, 24}, {3, 0, 96}};
  ses->vwwid = 600, ses->vwhgt = 400, ses->pagwid = 12240;  // page view extent 5760
  for (auto& c : cases) {
    ses->vwmod = c.vwmod;
    win::HDC dc = win::GetDC(nullptr);
    if (c.zoom)
      setdczom(app, dc);
    else
      setdctwp(app, dc);
    win::POINT p{1440, 2880};
    win::LPtoDP(dc, &p, 1);
    EXPECT_EQ(p.x, c.x) << c.vwmod << c.zoom;
    EXPECT_EQ(p.y, 2 * c.x);
    EXPECT_EQ(win::GetBkMode(dc), win::TRANSPARENT);
    lngpnt l;
    cvtptlog(app, dc, c.x, c.x, &l, 0);
    EXPECT_EQ(l.x, 1440);
    win::ReleaseDC(nullptr, dc);
  }
  // On a printer one twip is one device unit.
  win::HDC ic = win::CreateIC("KALDOPDF", "KALDO PDF", "FILE:", nullptr);
  setdctwp(app, ic);
  win::POINT p{1440, 77};
  win::LPtoDP(ic, &p, 1);
  EXPECT_EQ(p.x, 1440);
  EXPECT_EQ(p.y, 77);
  win::DeleteDC(ic);
  // A device point snaps to the grid from the scroll origin.
  ses->vwmod = 1;
  ses->snpstp = 90;
  ses->scrorgx = 30, ses->scrorgy = 0;
  win::HDC dc = win::GetDC(nullptr);
  setdczom(app, dc);
  lngpnt l;
  cvtptlog(app, dc, 10, 10, &l, 1);  // 150 twips each
  EXPECT_EQ(l.x, 120);
  EXPECT_EQ(l.y, 180);
  win::ReleaseDC(nullptr, dc);
}

TEST_F(Measure, InvalidatedAreasCoverElementsAndSections) {
  app->scrlpx = app->scrlpy = 96;
  ses->vwmod = 1;
  ses->vwwnd = viewwindow();
  win::UpdateWindow(ses->vwwnd);
  // A rectangle grows by two pixels on every side.
  lngrct r{1440, 1440, 2880, 2160};
  invrctwnd(app, ses->vwwnd, &r, 0);
  win::RECT u = updrect(ses->vwwnd);
  EXPECT_EQ(u.left, 94);
  EXPECT_EQ(u.top, 94);
  EXPECT_EQ(u.right, 194);
  EXPECT_EQ(u.bottom, 146);
  win::ValidateRect(ses->vwwnd, nullptr);
  // A line grows by 90 twips and its width, seen from the scroll origin.
  lindat lin;
  lin.wid = 30;
  docobj obj;
  obj.knd = OBJ_LIN << 8;
  obj.dat = &lin;
  obj.rct = {1560, 1560, 2880, 1560};
  ses->scrorgx = 0, ses->scrorgy = 0;
  invelmrct(app, &obj);
  u = updrect(ses->vwwnd);
  EXPECT_EQ(u.left, 94);  // (1560 − 120) / 15 − 2
  EXPECT_EQ(u.top, 94);
  EXPECT_EQ(u.right, 202);  // (2880 + 120) / 15 + 2
  win::ValidateRect(ses->vwwnd, nullptr);
  // The page body: left margin (or 0 with section dividers) to the right margin line.
  ses->lftmrg = 1440, ses->rgtedg = 4320, ses->topmrg = 720, ses->btmmrg = 720;
  ses->paghgtl = 5040;
  ses->vwflg[0] = 0;
  invsctara(app, nullptr);
  u = updrect(ses->vwwnd);
  EXPECT_EQ(u.left, 94);
  EXPECT_EQ(u.top, 46);
  EXPECT_EQ(u.right, 290);
  EXPECT_EQ(u.bottom, 290);
  win::ValidateRect(ses->vwwnd, nullptr);
  ses->vwflg[0] = VWF_SCTDIV;
  invsctara(app, nullptr);
  EXPECT_EQ(updrect(ses->vwwnd).left, 0);  // clipped to the window at −2
  win::DestroyWindow(ses->vwwnd);
}

namespace {

// A modeless dialog with an edit control (100), a list box (101) and a combo box (102).
win::HWND msrdialog() {
  std::vector<win::BYTE> t(512);
  size_t n = win::writedlghdr(t.data(), win::WS_POPUP, 3, 0, 0, 200, 120, "Measure");
  n += win::writedlgitem(t.data() + n, 4, 4, 80, 12, 100, win::WS_CHILD | win::WS_VISIBLE, win::DLGC_CLS_EDIT, nullptr,
                         "");
  n += win::writedlgitem(t.data() + n, 4, 20, 80, 60, 101, win::WS_CHILD | win::WS_VISIBLE, win::DLGC_CLS_LISTBOX,
                         nullptr, "");
  n += win::writedlgitem(t.data() + n, 90, 20, 80, 60, 102, win::WS_CHILD | win::WS_VISIBLE | win::CBS_DROPDOWN,
                         win::DLGC_CLS_COMBOBOX, nullptr, "");
  t.resize(n);
  return win::CreateDialogIndirectParam(
      nullptr, t, nullptr, [](win::HWND, win::UINT, win::WPARAM, win::LPARAM) -> win::LRESULT { return win::FALSE; },
      0);
}

}  // namespace

TEST_F(Measure, DialogLengthsAreCheckedAgainstTheirBounds) {
  win::HWND dlg = msrdialog();
  ASSERT_NE(dlg, nullptr);
  ses->unt = 0;
  struct {
    const char* text;
    int zero;
    int ok;
    uint16_t want;
  } cases[] = {
      {"1.5 in", 0, 1, 2160}, {"22 in", 0, 1, 31680}, {"22.3 in", 0, 0, 0}, {"0", 1, 1, 0},
      {"0", 0, 0, 0},         {"-1 in", 0, 0, 0},     {"30 in", 0, 0, 0},  // beyond 32767: −1, which no bound admits
  };
  for (auto& c : cases) {
    t_.boxes().clear();
    win::SetDlgItemText(dlg, 100, c.text);
    uint16_t v = 7;
    EXPECT_EQ(getdlgmsr(app, dlg, 100, 1, 31680, 1, c.zero, &v), c.ok) << c.text;
    if (c.ok) EXPECT_EQ(v, c.want) << c.text;
    EXPECT_EQ(t_.boxes().size(), c.ok ? 0u : 1u) << c.text;
  }
  win::SetDlgItemText(dlg, 100, "32000");
  t_.boxes().clear();
  uint16_t v;
  EXPECT_EQ(getdlgmsr(app, dlg, 100, 0, 31680, 1, 0, &v), 0);
  ASSERT_EQ(t_.boxes().size(), 1u);
  EXPECT_EQ(t_.boxes()[0].text, "The measurement must be between 0 in. and 22 in.");
  EXPECT_EQ(win::GetFocus(), win::GetDlgItem(dlg, 100));
  // Long bounds take lengths beyond the 16-bit range.
  win::SetDlgItemText(dlg, 100, "30 in");
  int32_t l;
  EXPECT_EQ(getdlgmsrl(app, dlg, 100, 0, 100000, 0, 0, &l), 1);
  EXPECT_EQ(l, 43200);
  // Plain integers.
  win::SetDlgItemText(dlg, 100, "12");
  int16_t i;
  EXPECT_EQ(getdlgint(app, dlg, 100, 1, 10, 1, &i), 0);
  EXPECT_EQ(t_.boxes().back().text, "The value must be between 1 and 10");
  EXPECT_EQ(getdlgint(app, dlg, 100, 1, 12, 0, &i), 1);
  EXPECT_EQ(i, 12);
  // A length shown in the report's unit reads back as itself.
  ses->unt = 1;
  setdlgtwp(app, dlg, 1440, 100, 2);
  char text[40];
  win::GetDlgItemText(dlg, 100, text, sizeof text);
  EXPECT_STREQ(text, "2.54 cm.");
  EXPECT_EQ(getdlgtwp(app, dlg, 100, 1), 1440);
  win::DestroyWindow(dlg);
}

TEST_F(Measure, PictureListsFillListAndComboBoxes) {
  win::HWND dlg = msrdialog();
  addfmtpic(app, "#,##0.000");
  filfmtlst(app, dlg, 101);
  filfmtlst(app, dlg, 102);
  EXPECT_EQ(win::SendDlgItemMessage(dlg, 101, win::LB_GETCOUNT, 0, 0), 28);
  EXPECT_EQ(win::SendDlgItemMessage(dlg, 102, win::CB_GETCOUNT, 0, 0), 28);
  char text[100];
  win::SendDlgItemMessage(dlg, 101, win::LB_GETTEXT, 0, reinterpret_cast<win::LPARAM>(text));
  EXPECT_STREQ(text, "General");
  win::SendDlgItemMessage(dlg, 101, win::LB_GETTEXT, 27, reinterpret_cast<win::LPARAM>(text));
  EXPECT_STREQ(text, "#,##0.000");
  win::DestroyWindow(dlg);
  frefmtlst(app);
}

TEST_F(Measure, ScrollRangesCountSteps) {
  app->scrlpx = app->scrlpy = 96;
  ses->vwmod = 1;
  ses->vwwnd = viewwindow();
  ses->pagwid = 12240;
  ses->paghgtl = 3600 + 3600;  // exactly 10 steps taller than the view
  ses->vwwid = 12240 - 3600, ses->vwhgt = 3600;
  setscrrng(app, ses->vwwid, ses->vwhgt);
  EXPECT_EQ(ses->vrtrng, 11);
  EXPECT_EQ(ses->hrzrng, 10);
  EXPECT_EQ(ses->hrzvis, 24);
  EXPECT_EQ(ses->vrtvis, 10);
  int lo, hi;
  win::GetScrollRange(ses->vwwnd, win::SB_VERT, &lo, &hi);
  EXPECT_EQ(hi, 11);
  setscrpos(ses, 100, 1);  // clamped to the range
  EXPECT_EQ(ses->hrzpos, 9);
  EXPECT_EQ(ses->scrorgx, 9 * 360);
  EXPECT_EQ(ses->scredgx, 9 * 360 + ses->vwwid);
  ses->hrzrng = 200;
  setscrpos(ses, 100, 1);
  EXPECT_EQ(ses->scrorgx, 36000);
  setscrpos(ses, -5, 0);
  EXPECT_EQ(ses->vrtpos, 0);
  // A page that fits has no range; centring scrolls to the page's middle.
  ses->vwwid = 20000, ses->vwhgt = 20000;
  setscrrng(app, 20000, 20000);
  EXPECT_EQ(ses->hrzrng, 0);
  EXPECT_EQ(ses->vrtrng, 0);
  ses->vwwid = 4000;
  ses->hrzrng = 50;
  ctrpaghrz(app);
  EXPECT_EQ(ses->hrzpos, (6120 - 2000) / 360);
  win::DestroyWindow(ses->vwwnd);
}

TEST_F(Measure, DragFeedbackFollowsTheSnappedPointAndErasesItself) {
  app->scrlpx = app->scrlpy = 96;  // 15 twips a pixel
  ses->vwmod = 1;
  ses->snpstp = 90;
  win::HWND wnd = viewwindow();
  auto pixel = [&](int x, int y) {
    win::HDC dc = win::GetDC(wnd);
    win::COLORREF c = win::GetPixel(dc, x, y);
    win::ReleaseDC(wnd, dc);
    return c;
  };
  const win::COLORREF white = win::RGB(255, 255, 255), black = 0;
  win::HDC dc = win::GetDC(wnd);
  win::RECT all{0, 0, 400, 300};
  win::FillRect(dc, &all, win::GetStockBrush(win::WHITE_BRUSH));
  win::ReleaseDC(wnd, dc);

  // A move: the point snaps to (630, 450), the frame moves by (330, 150) from the start.
  const lngrct r{150, 150, 1500, 750};  // pixels (10, 10) to (100, 50)
  const lngpnt old{300, 300};
  lngpnt pnt{620, 440};
  movdrgrct(app, wnd, &r, &old, &pnt, 0, 0);
  EXPECT_EQ(pnt.x, 630);
  EXPECT_EQ(pnt.y, 450);
  EXPECT_EQ(pixel(32, 40), black);  // the left edge, moved
  EXPECT_EQ(pixel(60, 20), black);  // the top edge
  EXPECT_EQ(pixel(10, 30), white);  // nothing where the rectangle started
  movdrgrct(app, wnd, &r, &old, &pnt, 0, 0);
  EXPECT_EQ(pixel(32, 40), white) << "drawn again, the frame is gone";
  EXPECT_EQ(pixel(60, 20), white);

  // A resize at handle 6 moves the right and bottom edges only.
  app->edt.drghdl = 6;
  movdrgrct(app, wnd, &r, &old, &pnt, 0, DRG_RSZ);
  EXPECT_EQ(pixel(10, 30), black);
  EXPECT_EQ(pixel(121, 40), black);
  EXPECT_EQ(pixel(50, 59), black);
  EXPECT_EQ(pixel(99, 30), white);
  movdrgrct(app, wnd, &r, &old, &pnt, 0, DRG_RSZ);
  EXPECT_EQ(pixel(121, 40), white);

  // With an off-screen image the image is inverted onto the window, twice erases it.
  win::HDC img = win::CreateCompatibleDC(nullptr);
  win::HBITMAP bmp = win::CreateCompatibleBitmap(img, 4, 4);
  win::HBITMAP oldbmp = win::SelectObject(img, bmp);
  win::RECT four{0, 0, 4, 4};
  win::FillRect(img, &four, win::GetStockBrush(win::WHITE_BRUSH));
  app->edt.drgdc = img;
  const lngrct ir{0, 0, 60, 60};
  const lngpnt at{0, 0};
  lngpnt same{0, 0};
  movdrgrct(app, wnd, &ir, &at, &same, 0, DRG_IMG);
  EXPECT_EQ(pixel(3, 3), black);
  EXPECT_EQ(pixel(4, 4), white);
  movdrgrct(app, wnd, &ir, &at, &same, 0, DRG_IMG);
  EXPECT_EQ(pixel(3, 3), white);
  app->edt.drgdc = nullptr;
  win::SelectObject(img, oldbmp);
  win::DeleteObject(bmp);
  win::DeleteDC(img);
  win::DestroyWindow(wnd);
}

TEST_F(Measure, BitmapsAreCopiedOrStretchedInLogicalUnits) {
  // A 4 × 2 bitmap, red on the left half, blue on the right.
  win::HDC src = win::CreateCompatibleDC(nullptr);
  win::HBITMAP bmp = win::CreateCompatibleBitmap(src, 4, 2);
  win::HBITMAP oldsrc = win::SelectObject(src, bmp);
  const win::COLORREF red = win::RGB(255, 0, 0), blue = win::RGB(0, 0, 255), white = win::RGB(255, 255, 255);
  win::HBRUSH rb = win::CreateSolidBrush(red), bb = win::CreateSolidBrush(blue);
  win::RECT l{0, 0, 2, 2}, r{2, 0, 4, 2};
  win::FillRect(src, &l, rb);
  win::FillRect(src, &r, bb);
  win::SelectObject(src, oldsrc);
  win::DeleteDC(src);

  win::HDC dst = win::CreateCompatibleDC(nullptr);
  win::HBITMAP canvas = win::CreateCompatibleBitmap(dst, 40, 40);
  win::HBITMAP olddst = win::SelectObject(dst, canvas);
  auto clear = [&] {
    win::SetMapMode(dst, win::MM_TEXT);
    win::RECT all{0, 0, 40, 40};
    win::FillRect(dst, &all, win::GetStockBrush(win::WHITE_BRUSH));
  };
  const struct {
    int32_t lft, top, wid, hgt, sx, sy;
    int stretch;
    struct {
      int x, y;
      win::COLORREF c;
    } px[3];
  } cases[] = {
      {2, 3, 0, 0, 0, 0, 0, {{2, 3, red}, {5, 4, blue}, {6, 3, white}}},           // the whole bitmap
      {10, 10, 2, 0, 2, 0, 0, {{10, 10, blue}, {11, 11, blue}, {12, 10, white}}},  // a part from (2, 0)
      {1, 1, 9, 9, 0, 0, 0, {{4, 2, blue}, {5, 1, white}, {1, 3, white}}},         // cut to the bitmap's size
      {0, 10, 8, 4, 0, 0, 1, {{3, 13, red}, {4, 10, blue}, {7, 13, blue}}},        // stretched to 8 × 4
  };
  for (const auto& c : cases) {
    clear();
    drwbmp(app, dst, bmp, c.lft, c.top, c.wid, c.hgt, c.sx, c.sy, c.stretch, 0);
    for (const auto& p : c.px) EXPECT_EQ(win::GetPixel(dst, p.x, p.y), p.c) << c.lft << " " << p.x << "," << p.y;
  }
  // Mapped in twips, the bitmap's 4 pixels are 60 twips and land as 4 pixels again.
  clear();
  setdctwp(app, dst);
  drwbmp(app, dst, bmp, 0, 0, 0, 0, 0, 0, 0, 2);
  win::SetMapMode(dst, win::MM_TEXT);
  EXPECT_EQ(win::GetPixel(dst, 3, 1), blue);
  EXPECT_EQ(win::GetPixel(dst, 4, 1), white);
  // Without a bitmap, a plain rectangle in the context's pen and brush.
  clear();
  drwbmp(app, dst, nullptr, 5, 5, 10, 10, 0, 0, 0, 0);
  EXPECT_EQ(win::GetPixel(dst, 5, 8), 0u);
  EXPECT_EQ(win::GetPixel(dst, 14, 8), 0u);
  EXPECT_EQ(win::GetPixel(dst, 8, 8), white);
  win::SelectObject(dst, olddst);
  win::DeleteObject(canvas);
  win::DeleteDC(dst);
  win::DeleteObject(bmp);
  win::DeleteObject(rb);
  win::DeleteObject(bb);
}
