// The application font table: fonts shared by their attributes, made for the printer first
// and for the screen at the printer's character height, the page view's substitute for
// tiny type, the table's limit, the settings fonts and the deletion of entries.
#include "base/winfnt.h"

#include <gtest/gtest.h>

#include <string>

#include "base/winini.h"
#include "base/winmsr.h"
#include "base/winprt.h"
#include "document/docfix.h"
#include "support/apptest.h"
#include "win16/dc.h"
#include "win16/font.h"
#include "win16/gdi.h"
#include "win16/profile.h"
#include "win16/commdlg.h"
#include "win16/controls.h"
#include "win16/dialog.h"
#include "win16/msgbox.h"
#include "win16/message.h"
#include "win16/window.h"

namespace {

// Each test gets a 96-dpi screen, view mode 1, a printer context in app->hic and the printer's
// fonts listed, with the font table still empty, so the first font a test asks for has index 0.
class FontTable : public kaldotest::AppTest {
 protected:
  void SetUp() override {
    app->scrlpx = app->scrlpy = 96;
    ses->vwmod = 1;
    rstprtic(app);
    enuprtfnt(app);
  }
  // With 0 dellogfnt spares the five settings fonts, so the teardown passes 1. RestoreDC with -1
  // goes back to the last saved state and needs a live context, so it comes before DeleteDC.
  void TearDown() override {
    dellogfnt(app, 1);
    win::RestoreDC(app->hic, -1);
    win::DeleteDC(app->hic);
    fresiz(app, app->ininam);
  }
  // Reads back what a font was asked for. The structure starts zeroed, so a failed GetObject gives
  // zeros that the checks can tell from real attributes.
  win::LOGFONT logfont(win::HFONT f) {
    win::LOGFONT lf{};
    win::GetObject(f, sizeof lf, &lf);
    return lf;
  }
};

}  // namespace

TEST_F(FontTable, FontsAreSharedByTheirAttributes) {
  uint16_t a = fndfnt(app, "Arial", 10, 0, 400);
  EXPECT_EQ(fndfnt(app, "Arial", 10, 0, 400), a);
  uint16_t i = fndfnt(app, "Arial", 10, FNF_ITALIC, 400);
  uint16_t b = fndfnt(app, "Arial", 10, 0, 700);
  uint16_t l = fndfnt(app, "arial", 10, 0, 400);  // the face is compared as written
  EXPECT_NE(i, a);
  EXPECT_NE(b, a);
  EXPECT_NE(l, a);
  EXPECT_EQ(app->fntcnt, 4);
  // Without a face the answer is 1, although the plain Arial 10 sits at 0 and entry 1 is the
  // italic one: this is no match by attributes.
  EXPECT_EQ(fndcrefnt(app, nullptr, 10, 0, 400, 2, 0), 1);
  const fntent& e = app->fnttbl[a];
  EXPECT_STREQ(e.reqfac, "Arial");
  EXPECT_STREQ(e.relfac, "Arial");
  EXPECT_EQ(e.pts, 10);
  EXPECT_EQ(e.relpts, 10);
  EXPECT_EQ(e.cellhgt, 223);  // 200 twips of character height and Arial's leading
  EXPECT_EQ(e.prtasc, 181);
  EXPECT_NE(e.hprt, nullptr);
  EXPECT_NE(e.hscr, nullptr);
  EXPECT_EQ(e.hsub, nullptr);
  // The screen font is asked for at the printer font's character height.
  EXPECT_EQ(logfont(e.hscr).lfHeight, -200);
  // A negative lfHeight asks for character height without the leading, a positive one for the
  // whole cell. At 20 twips to the point, 10 points give -200.
  EXPECT_EQ(logfont(e.hprt).lfHeight, -200);
  EXPECT_TRUE(logfont(app->fnttbl[i].hprt).lfItalic);
}

TEST_F(FontTable, FacesTheprinterDoesNotListKeepThePitchAsked) {
  // The printer lists Arial, so the fixed pitch asked here gives way to the pitch and family the
  // printer reported.
  uint16_t a = fndcrefnt(app, "Arial", 12, 0, 400, win::FIXED_PITCH, 0);
  win::LOGFONT lf = logfont(app->fnttbl[a].hprt);
  EXPECT_EQ(lf.lfPitchAndFamily, win::VARIABLE_PITCH | win::FF_SWISS);  // the printer's
  uint16_t h = fndcrefnt(app, "Helv", 12, 0, 400, win::VARIABLE_PITCH | win::FF_SWISS, 0);
  lf = logfont(app->fnttbl[h].hprt);
  EXPECT_EQ(lf.lfPitchAndFamily, win::VARIABLE_PITCH | win::FF_SWISS);
  EXPECT_EQ(lf.lfCharSet, win::ANSI_CHARSET);
  // Helv's expected pitch equals Arial's, so only a roman family shows that the caller's value
  // really is passed through for an unlisted face.
  uint16_t c = fndcrefnt(app, "Tms Rmn", 12, 0, 400, win::VARIABLE_PITCH | win::FF_ROMAN, 0);
  EXPECT_EQ(logfont(app->fnttbl[c].hprt).lfPitchAndFamily, win::VARIABLE_PITCH | win::FF_ROMAN);
}

TEST_F(FontTable, TinyTypeGetsThePreviewFaceInThePageView) {
  // The key has to be written before the first subfnt call, because the substitute is made once
  // and then kept with its entry.
  win::WritePrivateProfileString("definer", "PreviewFont", "Courier New", "kaldo.ini");
  // At 96 dpi 2 points are under 3 pixels high, while 12 points are 16 pixels; only the first gets
  // a substitute.
  uint16_t tiny = fndfnt(app, "Arial", 2, 0, 400);
  uint16_t twelve = fndfnt(app, "Arial", 12, 0, 400);
  EXPECT_EQ(app->fnttbl[tiny].hsub, nullptr);  // looked for when the page view first needs it
  win::HFONT sub = subfnt(app, tiny);
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(subfnt(app, tiny), sub);  // made once
  win::LOGFONT lf = logfont(sub);
  EXPECT_STREQ(lf.lfFaceName, "Courier New");
  EXPECT_EQ(lf.lfCharSet, win::OEM_CHARSET);
  // The substitute changes the face and character set but keeps the height of the screen font it
  // stands in for.
  EXPECT_EQ(lf.lfHeight, logfont(app->fnttbl[tiny].hscr).lfHeight);
  EXPECT_EQ(subfnt(app, twelve), nullptr);
  EXPECT_EQ(ses->vwmod, 1);  // the zoom mode is put back
}

TEST_F(FontTable, TheSixtyFirstFontIsRefusedOnce) {
  // Each size is a new set of attributes and so a new entry: 1 point gets index 0 and 60 points
  // index 59, which fills the table.
  for (uint16_t p = 1; p <= 60; ++p) ASSERT_EQ(fndfnt(app, "Arial", p, 0, 400), p - 1);
  EXPECT_TRUE(t_.boxes().empty());
  // A refused request returns 0, which is also a valid index, here that of Arial 1 point. Callers
  // therefore get a usable font but cannot tell the refusal from the result.
  EXPECT_EQ(fndfnt(app, "Arial", 61, 0, 400), 0);
  EXPECT_EQ(fndfnt(app, "Arial", 62, 0, 400), 0);
  ASSERT_EQ(t_.boxes().size(), 1u);
  EXPECT_EQ(t_.boxes()[0].text, "Too many fonts requested!");
  // The search for an existing entry comes before the limit, so a full table still serves the
  // fonts it has.
  EXPECT_EQ(fndfnt(app, "Arial", 30, 0, 400), 29);  // existing ones are still found
}

TEST_F(FontTable, SettingsFontsAreTheFirstFiveAndSurviveThePartialDeletion) {
  // This flag makes the default face Arial; without it lodinifnt asks for Helv, as the next test
  // shows. It must be set before the fonts are loaded.
  app->wnd.appflg |= APF_WIN310;
  lodinifnt(app);
  ASSERT_EQ(app->fntcnt, 5);
  const fntent& st = app->fnttbl[0];
  EXPECT_STREQ(st.reqfac, "");  // screen only: never found
  EXPECT_STREQ(st.relfac, "Arial");
  EXPECT_EQ(st.hprt, nullptr);
  EXPECT_NE(st.hscr, nullptr);
  // Expected attributes in table order; the position in the table is what identifies a settings
  // font.
  struct {
    uint16_t pts, flg, weight;
  } want[5] = {{8, 0, 400}, {10, 0, 400}, {10, FNF_UNDER, 700}, {18, 0, 400}, {14, FNF_ITALIC, 400}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(app->fnttbl[i].pts, want[i].pts) << i;
    EXPECT_EQ(app->fnttbl[i].flg, want[i].flg) << i;
    EXPECT_EQ(app->fnttbl[i].weight, want[i].weight) << i;
  }
  // Entry 0 is also Arial 8, but its requested face is empty, so the search passes it by and adds
  // entry 5.
  EXPECT_EQ(fndfnt(app, "Arial", 8, 0, 400), 5);  // not the status font
  // Six more sizes, 20 to 25: 5 settings fonts + 1 + 6 make 12 entries.
  for (uint16_t p = 20; p < 26; ++p) fndfnt(app, "Arial", p, 0, 400);
  ASSERT_EQ(app->fntcnt, 12);
  dellogfnt(app, 0);
  EXPECT_EQ(app->fntcnt, 5);
  // The current font is an index, so after the deletion it must name an entry that was kept.
  EXPECT_EQ(app->curfnt, 1);
  // A freed slot holds no handle any more, so a deleted font cannot be picked up from it.
  EXPECT_EQ(app->fnttbl[5].hprt, nullptr);
  EXPECT_NE(app->fnttbl[1].hprt, nullptr);
  EXPECT_TRUE(t_.boxes().empty());
}

TEST_F(FontTable, SettingsFontsOfOlderWindowsAreHelv) {
  // Only the fourth entry takes its face from TitleFont; entry 1 keeps the default face.
  win::WritePrivateProfileString("definer", "TitleFont", "Times New Roman", "kaldo.ini");
  lodinifnt(app);
  EXPECT_STREQ(app->fnttbl[1].reqfac, "Helv");
  EXPECT_STREQ(app->fnttbl[3].reqfac, "Times New Roman");
}

TEST_F(FontTable, CurrentFontAndTextExtents) {
  // setcurfnt returns the colour, not the font's index; the index is left in app->curfnt.
  uint16_t clr = setcurfnt(app, "Arial", 12, 0, 700, 3, 1);
  EXPECT_EQ(clr, 3);
  EXPECT_EQ(app->curfnt, fndfnt(app, "Arial", 12, 0, 700));
  EXPECT_EQ(app->curclr, 3);
  int w, h;
  gettxtext(app, "The quick brown fox", &w, &h, app->curfnt);
  // The old font is selected back straight after measuring, because the teardown deletes the
  // table's fonts while this context still exists.
  win::HFONT old = win::SelectObject(app->hic, app->fnttbl[app->curfnt].hprt);
  win::SIZE prt;
  win::GetTextExtentPoint(app->hic, "The quick brown fox", 19, &prt);
  win::SelectObject(app->hic, old);
  // One pixel at 96 dpi is 1440 / 96 = 15 twips, so widths rounded to pixels cannot match exactly;
  // a twentieth is allowed.
  EXPECT_NEAR(w, prt.cx, prt.cx / 20);  // the 96-dpi screen's twips are near the printer's
  gettxtext(app, "The quick brown fox", &w, &h, -1);
  EXPECT_GT(w, 100);  // pixels in the system font
  EXPECT_LT(w, 250);
}

TEST_F(FontTable, SizeBoxOffersTheSizesOfTheCurrentFace) {
  app->sizbox = win::CreateWindow("ComboBox", "", win::WS_POPUP | win::CBS_DROPDOWN, 0, 0, 60, 200, nullptr, nullptr,
                                  nullptr, nullptr);
  // updsizbox takes the face from the current font, so that is set first.
  setcurfnt(app, "Times New Roman", 12, 0, 400, 0, 0);
  updsizbox(app, 1);
  EXPECT_EQ(fntsiz.cnt, 14);  // 6, 8, ... 32
  EXPECT_EQ(fntsiz.pts[0], 6);
  EXPECT_EQ(fntsiz.pts[13], 32);
  // The list runs 6, 8, 10, 12, so index 3 is 12 points: 12 * 20 = 240 twips, negative for
  // character height.
  EXPECT_EQ(fntsiz.lf[3].lfHeight, -240);
  EXPECT_STREQ(fntsiz.lf[3].lfFaceName, "Times New Roman");
  EXPECT_EQ(win::SendMessage(app->sizbox, win::CB_GETCOUNT, 0, 0), 14);
  // CB_GETLBTEXT takes no buffer size, so the buffer must be large enough for the longest entry.
  char t[8];
  win::SendMessage(app->sizbox, win::CB_GETLBTEXT, 0, reinterpret_cast<win::LPARAM>(t));
  EXPECT_STREQ(t, " 6");
  // A face the printer does not have keeps its name alone.
  fntsizlst l;
  getfntsiz(app, &l, "Helv", 0);
  EXPECT_EQ(l.cnt, 0);
  EXPECT_STREQ(l.lf[0].lfFaceName, "Helv");
  // The box belongs to this test alone, so the handle is cleared along with the window.
  win::DestroyWindow(app->sizbox);
  app->sizbox = nullptr;
}

TEST_F(FontTable, FormatCharacterDialogStartsFromTheTypingFontAndMakesTheChoiceCurrent) {
  using namespace win;
  app->wnd.stsbar = kaldotest::plainwindow("status");
  setcurfnt(app, "Arial", 10, 0, 400, 0, 0);
  struct seen {
    std::string face, style, size, status;
    // IsDlgButtonChecked returns 0, 1 or 2, so 9 shows that the dialog was never read.
    UINT underline = 9;
    uint16_t hlpid = 0;
    bool stillup = false;
  };
  static seen s;
  // A static outlives the test body, so results of an earlier run in the same process are wiped
  // here.
  s = {};
  auto text = [](HWND dlg, int id) {
    char buf[64] = {};
    GetDlgItemText(dlg, id, buf, sizeof buf);
    return std::string(buf);
  };
  // Pass 0 records the starting values and tries a bad size. Pass 1 is reached only because that
  // OK did not close the dialog, and it makes the real choice.
  t_.dialogs([&](HWND dlg, int pass) {
    if (pass == 0) {
      s.face = text(dlg, cmb1), s.style = text(dlg, cmb2), s.size = text(dlg, cmb3);
      s.underline = IsDlgButtonChecked(dlg, chx2);
      s.hlpid = app->hlpid;
      // The status window keeps a pointer to its text in its extra bytes. The text is copied while
      // the dialog is up, since the pointer is 0 again afterwards.
      s.status = reinterpret_cast<const char*>(GetWindowLongPtr(app->wnd.stsbar, 0));
      // A size that is no number keeps the dialog up.
      SetDlgItemText(dlg, cmb3, "big");
      SendDlgItemMessage(dlg, IDOK, BM_CLICK, 0, 0);
    } else if (pass == 1) {
      s.stillup = IsWindow(dlg);
      // With -1 the search starts at the top of the list.
      SendDlgItemMessage(dlg, cmb1, CB_SELECTSTRING, WPARAM(-1), reinterpret_cast<LPARAM>("Times New Roman"));
      SendDlgItemMessage(dlg, cmb2, CB_SETCURSEL, 3, 0);  // Bold Italic
      SetDlgItemText(dlg, cmb3, "12");
      CheckDlgButton(dlg, chx2, BST_CHECKED);
      SendDlgItemMessage(dlg, cmb4, CB_SETCURSEL, 9, 0);  // Red
      SendDlgItemMessage(dlg, IDOK, BM_CLICK, 0, 0);
    }
  });
  dlgfmtchr(app);
  EXPECT_EQ(s.face, "Arial");
  EXPECT_EQ(s.style, "Regular");
  EXPECT_EQ(s.size, "10");
  EXPECT_EQ(s.underline, 0u);
  EXPECT_EQ(s.hlpid, 400);
  EXPECT_EQ(s.status, "For Help on this dialog, press F1");
  EXPECT_TRUE(s.stillup);
  const fntent& f = app->fnttbl[app->curfnt];
  EXPECT_STREQ(f.reqfac, "Times New Roman");
  EXPECT_EQ(f.pts, 12);
  EXPECT_EQ(f.flg, FNF_ITALIC | FNF_UNDER);
  EXPECT_EQ(f.weight, 700);
  EXPECT_EQ(app->curclr, 9);
  EXPECT_EQ(app->hlpid, 0);
  EXPECT_EQ(GetWindowLongPtr(app->wnd.stsbar, 0), 0);

  // Cancel leaves the typing font and colour as they are.
  uint16_t cur = app->curfnt;
  t_.dialogs([](HWND dlg, int) { SendDlgItemMessage(dlg, IDCANCEL, BM_CLICK, 0, 0); });
  dlgfmtchr(app);
  EXPECT_EQ(app->curfnt, cur);
  EXPECT_EQ(app->curclr, 9);
  // With no one to answer it the dialog is not shown: it ends as Cancel.
  static bool shown;
  shown = false;
  t_.dialogs([](HWND dlg, int) {
    shown = true;
    SendDlgItemMessage(dlg, IDOK, BM_CLICK, 0, 0);
  });
  app->wnd.appflg |= APF_NOMSG;
  dlgfmtchr(app);
  app->wnd.appflg &= ~APF_NOMSG;
  EXPECT_FALSE(shown);
  EXPECT_EQ(app->curfnt, cur);
  DestroyWindow(app->wnd.stsbar);
  app->wnd.stsbar = nullptr;
}

namespace {
class FormatCharacter : public kaldotest::DocTest {};
}  // namespace

TEST_F(FormatCharacter, ASelectionStartsFromItsCommonFormatAndTakesTheChoice) {
  using namespace win;
  uint16_t plain = userealfonts();
  uint16_t bold = fndfnt(app(), "Arial", 10, 0, 700);
  pgh* p = txt(selmixed(plain, bold))->fstpgh;
  // The hook captures nothing, so what it reads has to go into statics; the question marks show
  // whether it ran.
  static std::string face, style, size;
  face = style = size = "?";
  setdialoghook([](HWND dlg, int pass) {
    if (pass) return;
    char buf[64];
    GetDlgItemText(dlg, cmb1, buf, sizeof buf), face = buf;
    GetDlgItemText(dlg, cmb2, buf, sizeof buf), style = buf;
    GetDlgItemText(dlg, cmb3, buf, sizeof buf), size = buf;
    SendDlgItemMessage(dlg, cmb1, CB_SELECTSTRING, WPARAM(-1), reinterpret_cast<LPARAM>("Courier New"));
    SetDlgItemText(dlg, cmb3, "14");
    SendDlgItemMessage(dlg, cmb4, CB_SETCURSEL, 12, 0);  // Blue
    SendDlgItemMessage(dlg, IDOK, BM_CLICK, 0, 0);
  });
  dlgfmtchr(app());
  // The hook is removed at once, so that it cannot answer a dialog opened later.
  setdialoghook(nullptr);
  EXPECT_EQ(face, "Arial");
  EXPECT_EQ(style, "Regular") << "mixed weights count as normal";
  EXPECT_EQ(size, "10");
  int blocks = 0;
  // The bold block must end at 400 too: the dialog opened on Regular, and OK applied that weight
  // to the whole selection.
  for (blk* k = p->fstblk; k; k = nxtblk(k), ++blocks) {
    const fntent& f = app()->fnttbl[k->fntidx];
    EXPECT_STREQ(f.reqfac, "Courier New");
    EXPECT_EQ(f.pts, 14);
    EXPECT_EQ(f.weight, 400);
    EXPECT_EQ(k->clr, 12);
  }
  // Without this a paragraph with no blocks would pass, as the loop would check nothing.
  EXPECT_GE(blocks, 1);
  clrsel(app());
}
