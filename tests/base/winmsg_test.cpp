// Texts, message boxes and internal errors: each message type shown for real with its
// buttons and icon and answered through the dialog hook, quiet and suppressed modes, stop
// messages for the client, the box's layout in dialog units, its Help button and status
// hint, the internal-error box, and a picture of a box.
#include "base/winmsg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "base/winlog.h"
#include "base/winstr.h"
#include "core/appctx.h"
#include "support/files.h"
#include "support/testapp.h"
#include "win16/controls.h"
#include "win16/dc.h"
#include "win16/dialog.h"
#include "win16/font.h"
#include "win16/help.h"
#include "win16/msgbox.h"
#include "win16/snapshot.h"
#include "win16/window.h"

using kaldotest::TestApp;
using namespace win;

namespace {

// A plain window class: a frame or status bar for the message layer to find.

std::string logtext() { return kaldotest::slurp("KALDOR0.log"); }

// The controls of a message box as the dialog hook finds them, in dialog units.
struct Layout {
  RECT box, text, icon;
  std::vector<std::pair<int, RECT>> buttons;  // id and rectangle, in slot order
  std::string iconname;
};

RECT dlu(HWND dlg, HWND c) {
  RECT r;
  GetWindowRect(c, &r);
  POINT o{0, 0};
  ClientToScreen(dlg, &o);
  RECT one{0, 0, 4, 8};
  MapDialogRect(dlg, &one);
  auto x = [&](int v) { return MulDiv(v - o.x, 4, one.right); };
  auto y = [&](int v) { return MulDiv(v - o.y, 8, one.bottom); };
  return RECT{x(r.left), y(r.top), x(r.right), y(r.bottom)};
}

Layout layout;
void measure(HWND dlg, int) {
  layout = Layout{};
  RECT client;
  GetClientRect(dlg, &client);
  RECT one{0, 0, 4, 8};
  MapDialogRect(dlg, &one);
  layout.box = RECT{0, 0, MulDiv(client.right, 4, one.right), MulDiv(client.bottom, 8, one.bottom)};
  for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    char cls[16], text[32];
    GetClassName(c, cls, sizeof cls);
    GetWindowText(c, text, sizeof text);
    if (std::string(cls) == "Button")
      layout.buttons.push_back({GetDlgCtrlID(c), dlu(dlg, c)});
    else if (GetDlgCtrlID(c) == 999)
      layout.text = dlu(dlg, c);
    else
      layout.icon = dlu(dlg, c), layout.iconname = text;
  }
  std::sort(layout.buttons.begin(), layout.buttons.end(),
            [](const auto& a, const auto& b) { return a.second.left < b.second.left; });
  EndDialog(dlg, IDOK);
}

// The width of a text in dialog units as msgboxdlg measures it.
int textdlu(const char* t) {
  HDC dc = GetDC(nullptr);
  int w = LOWORD(GetTextExtent(dc, t, int(std::strlen(t)) + 1));
  ReleaseDC(nullptr, dc);
  return w * 4 / LOWORD(GetDialogBaseUnits());
}

}  // namespace

TEST(MessageBoxes, EachTypeShowsItsButtonsAndIconAndGivesTheAnswer) {
  TestApp t;
  const struct {
    int type;
    UINT style;  // buttons and icon
    int answer;
  } cases[] = {
      {MSG_EXCL, MB_OK | MB_ICONEXCLAMATION, IDOK},          {MSG_YESNO, MB_YESNO | MB_ICONQUESTION, IDNO},
      {MSG_YNC, MB_YESNOCANCEL | MB_ICONQUESTION, IDCANCEL}, {MSG_STOP, MB_OK | MB_ICONSTOP, IDOK},
      {MSG_OKCAN, MB_OKCANCEL | MB_ICONQUESTION, IDCANCEL},
  };
  for (const auto& c : cases) {
    t.boxes().clear();
    t.answer(c.answer);
    EXPECT_EQ(dspmsg(t.app(), c.type, nullptr, S_NOTIMP, "Export"), c.answer) << c.type;
    ASSERT_EQ(t.boxes().size(), 1u) << c.type;
    const auto& b = t.boxes()[0];
    EXPECT_EQ(b.style, c.style) << c.type;  // the first button has the focus
    EXPECT_EQ(b.caption, "KALDO");
    EXPECT_EQ(b.text, "The Export feature has not been implemented yet.");
    EXPECT_EQ(b.id, S_NOTIMP);  // the help id while the box is up
  }
  EXPECT_EQ(t.app()->hlpid, 0);
  // A type outside 0-4 is shown as type 0, never read from beyond the table.
  t.boxes().clear();
  t.answer(IDOK);
  EXPECT_EQ(dspmsgtxt(t.app(), 7, nullptr, "odd"), IDOK);
  ASSERT_EQ(t.boxes().size(), 1u);
  EXPECT_EQ(t.boxes()[0].style, UINT(MB_OK | MB_ICONEXCLAMATION));
  // dspmsg turns line feeds into blanks; dspmsglog keeps them.
  t.boxes().clear();
  dspmsg(t.app(), MSG_EXCL, "Own", S_NOTIMP, "a\nb");
  dspmsglog(t.app(), MSG_EXCL, nullptr, S_NOTIMP, "a\nb");
  EXPECT_EQ(t.boxes()[0].text, "The a b feature has not been implemented yet.");
  EXPECT_EQ(t.boxes()[0].caption, "Own");
  EXPECT_EQ(t.boxes()[1].text, "The a\nb feature has not been implemented yet.");
}

TEST(MessageBoxes, QuietAndSuppressedModesGiveTheDefaultAnswers) {
  TestApp t;
  static std::vector<std::string> errors;
  errors.clear();
  t.app()->ntfcbk = [](uint16_t type, intptr_t, const char* text, uint16_t) -> int32_t {
    if (type == NTF_ERR) errors.push_back(text);
    return 0;
  };
  const int defaults[5] = {IDOK, IDYES, IDCANCEL, IDOK, IDOK};
  t.answer(IDNO);
  ::testing::internal::CaptureStderr();
  t.app()->cmdflg |= CMF_QUIET;
  for (int type = 0; type < 5; ++type) {
    t.boxes().clear();
    int got = dspmsgtxt(t.app(), type, nullptr, "quiet");
    if (type == MSG_YNC) {
      EXPECT_EQ(got, IDNO);  // still asked
      EXPECT_EQ(t.boxes().size(), 1u);
    } else {
      EXPECT_EQ(got, defaults[type]) << type;
      EXPECT_TRUE(t.boxes().empty()) << type;
    }
  }
  t.app()->cmdflg &= ~CMF_QUIET;
  t.app()->wnd.appflg |= APF_NOMSG;
  t.boxes().clear();
  for (int type = 0; type < 5; ++type) EXPECT_EQ(dspmsgtxt(t.app(), type, nullptr, "suppressed"), defaults[type]);
  dsptxtlog(t.app(), MSG_EXCL, nullptr, 0, "two\nlines\r\nand \xe9");
  EXPECT_TRUE(t.boxes().empty());
  // Every box no one saw is a line on stderr, in order; its line breaks are blanks.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "quiet\nquiet\nquiet\nquiet\n"
            "suppressed\nsuppressed\nsuppressed\nsuppressed\nsuppressed\ntwo lines  and \xc3\xa9\n");
  EXPECT_EQ(errors, (std::vector<std::string>{"quiet", "suppressed"}));
  EXPECT_STREQ(t.app()->lstres, "suppressed");
}

TEST(MessageBoxes, InternalErrorsAreTracedAndShownAsSystemError) {
  TestApp t;
  dspasrt(t.app(), "fresiz", 998, "winutl3");
  std::string tag(300, 'x');
  dspasrtf(t.app(), "%s!", 77, "eng", tag.c_str());
  dspasrtf(t.app(), nullptr, 5, "engexe");
  ASSERT_EQ(t.boxes().size(), 3u);
  EXPECT_EQ(t.boxes()[0].caption, "System Error");
  EXPECT_EQ(t.boxes()[0].style, MB_OK | MB_ICONSTOP);
  const char* lead =
      "Internal error.  Set CREATE BACKUP when SAVING on the OPTIONS menu.  Save all work and restart KALDO. (";
  EXPECT_EQ(t.boxes()[0].text, std::string(lead) + "winutl3: 998 fresiz)");
  EXPECT_EQ(t.boxes()[1].text, std::string(lead) + "eng: 77 " + std::string(255, 'x') + ")");
  EXPECT_EQ(t.boxes()[2].text, std::string(lead) + "engexe: 5 )");
  clslog(t.app());
  EXPECT_EQ(logtext().find(std::string(lead) + "winutl3: 998 fresiz)\n"), 0u);
}

// The same internal error (module and line) a 100th time in one run fails the run: the run
// driver's hook, once; with no one to answer, the program ends at once with a failure.
TEST(MessageBoxes, TheSameInternalErrorAHundredthTimeInARunFailsIt) {
  TestApp t;
  static int fails;
  fails = 0;
  t.app()->asrtfail = [](appctx*) { ++fails; };
  t.app()->cmdflg |= CMF_QUIET;  // no boxes to answer
  auto repeat = [&](int n, int line, const char* module = "qlwtxt") {
    for (int i = 0; i < n; ++i) dspasrt(t.app(), "Unterminated varref", line, module);
  };
  repeat(150, 1285);  // no run: nothing to fail
  EXPECT_EQ(fails, 0);
  t.app()->wnd.appflg |= APF_RUN;
  rstasrt(t.app());
  repeat(99, 1285);
  repeat(99, 1286);
  repeat(99, 1285, "qlwdsp");  // each module and line counts on its own
  EXPECT_EQ(fails, 0);
  repeat(1, 1285);
  EXPECT_EQ(fails, 1);
  repeat(50, 1285);
  EXPECT_EQ(fails, 1) << "once";
  rstasrt(t.app());  // the next run starts counting again
  repeat(99, 1286);
  EXPECT_EQ(fails, 1);
  t.app()->wnd.appflg |= APF_NOMSG;
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(repeat(1, 1286), ::testing::ExitedWithCode(EXIT_FAIL),
              "kaldorun: internal error qlwtxt: 1286 came 100 times: the run fails");
  t.app()->wnd.appflg &= ~(APF_RUN | APF_NOMSG);
  clslog(t.app());
}

TEST(MessageBoxes, StringTextsAndTheirFailures) {
  TestApp t;
  EXPECT_STREQ(lodresstr(t.app(), S_APPNAM), "KALDO");
  EXPECT_STREQ(lodresstr(t.app(), 65000), "Failed to load string 65000");
  EXPECT_STREQ(lodresstr2(t.app(), 65000), "");
  EXPECT_STREQ(lodresstr2(t.app(), S_BTNHLP), "&Help");
}

TEST(MessageBoxes, LayoutInDialogUnits) {
  TestApp t;
  setdialoghook(measure);
  // One slot set: 83 × 45, OK and Help at slots 1 and 2, 35 × 11 at y 28, text at 7, 13.
  msgboxdlg(t.app(), nullptr, "x", "", MB_OK);
  EXPECT_EQ(layout.box.right, 83);
  EXPECT_EQ(layout.box.bottom, 45);
  ASSERT_EQ(layout.buttons.size(), 2u);
  EXPECT_EQ(layout.buttons[0].first, IDOK);
  EXPECT_EQ(layout.buttons[1].first, 8);  // Help on every box
  EXPECT_EQ(layout.buttons[0].second.left, 4);
  EXPECT_EQ(layout.buttons[1].second.left, 44);
  EXPECT_EQ(layout.buttons[0].second.top, 28);
  EXPECT_EQ(layout.buttons[0].second.right - layout.buttons[0].second.left, 35);
  EXPECT_EQ(layout.text.left, 7);
  EXPECT_EQ(layout.text.top, 13);
  EXPECT_EQ(layout.text.bottom - layout.text.top, 8);

  // Four slots with an icon: 157 wide, the buttons 8 lower, the text at 30, the icon by name.
  msgboxdlg(t.app(), nullptr, "x", "", MB_ABORTRETRYIGNORE | MB_ICONHAND);
  EXPECT_EQ(layout.box.right, 157);
  EXPECT_EQ(layout.box.bottom, 45 + 8);
  ASSERT_EQ(layout.buttons.size(), 4u);
  EXPECT_EQ(layout.buttons[3].second.left, 120);
  EXPECT_EQ(layout.buttons[0].second.top, 36);
  EXPECT_EQ(layout.text.left, 30);
  EXPECT_EQ(layout.iconname, "hand");
  EXPECT_EQ(layout.icon.left, 7);

  // A long text is 240 wide and (width / 240 + 2) × 8 high; the box widens and its buttons
  // move right by half the difference and down by the extra height.
  std::string text;
  while (textdlu(text.c_str()) < 600) text += "many words ";
  int w = textdlu(text.c_str());
  msgboxdlg(t.app(), nullptr, text.c_str(), "", MB_OKCANCEL);
  int th = (w / 240 + 2) * 8;
  EXPECT_EQ(layout.text.right - layout.text.left, 240);
  EXPECT_EQ(layout.text.bottom - layout.text.top, th);
  int need = 240 + 21;
  EXPECT_EQ(layout.box.right, need);
  EXPECT_EQ(layout.box.bottom, 46 + th - 8);
  EXPECT_EQ(layout.buttons[0].second.left, 4 + (need - 120) / 2);
  EXPECT_EQ(layout.buttons[0].second.top, 28 + th - 8);

  // A long caption widens a one-slot box and the buttons stay centred.
  const char* cap = "A caption far wider than the box of a short message";
  HDC dc = GetDC(nullptr);
  int capw = (LOWORD(GetTextExtent(dc, cap, int(std::strlen(cap)))) + GetSystemMetrics(SM_CXSIZE) +
              2 * GetSystemMetrics(SM_CXDLGFRAME)) *
             4 / LOWORD(GetDialogBaseUnits());
  ReleaseDC(nullptr, dc);
  msgboxdlg(t.app(), nullptr, "x", cap, MB_OK);
  EXPECT_EQ(layout.box.right, capw);
  EXPECT_EQ(layout.buttons[0].second.left, 4 + (capw - 83) / 2);
  setdialoghook(nullptr);
}

// Whatever the text, its control holds all of its wrapped lines and the buttons lie below
// it: the height the layout rule gives is raised where the lines need more.
TEST(MessageBoxes, TheWholeTextIsShown) {
  TestApp t;
  static bool fits, below;
  setdialoghook([](HWND dlg, int) {
    HWND st = GetDlgItem(dlg, 999);
    RECT rc, need;
    GetClientRect(st, &rc);
    char text[600];
    GetWindowText(st, text, sizeof text);
    HDC dc = GetDC(st);
    SelectObject(dc, reinterpret_cast<HFONT>(SendMessage(st, WM_GETFONT, 0, 0)));
    need = RECT{0, 0, rc.right, 0};
    DrawText(dc, text, -1, &need, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS);
    ReleaseDC(st, dc);
    fits = need.bottom <= rc.bottom;
    RECT tr, br;
    GetWindowRect(st, &tr);
    GetWindowRect(GetDlgItem(dlg, IDOK), &br);
    below = br.top >= tr.bottom;
    EndDialog(dlg, IDOK);
  });
  std::string longwords;  // words nearly half a line long: one a line
  for (int i = 0; i < 8; ++i)
    longwords += std::string(i % 2 ? "Fxxxxxxxxxxxxxxxxxxxxxxxxxx" : "AGTSALESYEARTOTALCOMMISSION") + " ";
  const char* cases[] = {
      "Formula for 'AGTSALES' is not valid.",
      "The report could not be printed because the printer is not ready. Check that the printer is switched on "
      "and try again.",
      longwords.c_str(),
      "Internal error.\nSave all work\nand restart.\nLine four\nLine five\nLine six",
  };
  for (const char* c : cases) {
    fits = below = false;
    msgboxdlg(t.app(), nullptr, c, "", MB_OK | MB_ICONEXCLAMATION);
    EXPECT_TRUE(fits) << c;
    EXPECT_TRUE(below) << c;
  }
  setdialoghook(nullptr);
}

TEST(MessageBoxes, DefaultButtonFocusHelpHintBeepAndSession) {
  TestApp t;
  static appctx* app = t.app();
  app = t.app();
  t.app()->wnd.frmwnd = kaldotest::plainwindow("frame");
  t.app()->wnd.stsbar = kaldotest::plainwindow("status");
  t.app()->wnd.appflg |= APF_WIN310;
  static std::vector<UINT> beeps;
  beeps.clear();
  setbeephook([](UINT type) { beeps.push_back(type); });
  static std::vector<std::pair<UINT, DWORD>> helps;
  helps.clear();
  sethelphook([](const char*, UINT cmd, DWORD data) -> BOOL {
    helps.push_back({cmd, data});
    return FALSE;
  });
  trcflg = TRC_H;
  static std::string hint;
  static int focus = 0;
  static rptses other;
  setdialoghook([](HWND dlg, int pass) {
    if (pass == 0) {
      hint = reinterpret_cast<const char*>(GetWindowLongPtr(app->wnd.stsbar, 0));
      focus = GetDlgCtrlID(GetFocus());
      app->wnd.actses = &other;                    // something the box did changes the active session
      SendDlgItemMessage(dlg, 8, BM_CLICK, 0, 0);  // Help: the box stays
    } else {
      SendDlgItemMessage(dlg, IDNO, BM_CLICK, 0, 0);
    }
  });
  app->hlpid = 0;
  EXPECT_EQ(dspmsg(t.app(), MSG_YNC, nullptr, S_NOTIMP, "x"), IDNO);
  EXPECT_EQ(hint, "For Help on this message, press F1");
  EXPECT_EQ(GetWindowLongPtr(t.app()->wnd.stsbar, 0), 0);  // cleared after the box
  EXPECT_EQ(focus, IDYES);
  EXPECT_EQ(t.app()->wnd.actses, t.ses());
  EXPECT_EQ(beeps, std::vector<UINT>{MB_ICONQUESTION});
  EXPECT_EQ(helps, (std::vector<std::pair<UINT, DWORD>>{{HELP_CONTEXT, 10000 + 1319}}));
  clslog(t.app());
  EXPECT_NE(logtext().find("WinHelp: Command=1 ID=11319"), std::string::npos);

  // The default button by the style: the second one takes the focus.
  setdialoghook([](HWND dlg, int) {
    focus = GetDlgCtrlID(GetFocus());
    EndDialog(dlg, 0);
  });
  msgboxdlg(t.app(), nullptr, "x", "", MB_YESNOCANCEL | MB_DEFBUTTON2);
  EXPECT_EQ(focus, IDNO);
  msgboxdlg(t.app(), nullptr, "x", "", MB_OK | MB_DEFBUTTON2);
  EXPECT_EQ(focus, 8);
  // After Help, Enter answers with the default button: the focus went back to it from the
  // Help button the user clicked.
  setdialoghook([](HWND dlg, int pass) {
    if (pass == 0) {
      SetFocus(GetDlgItem(dlg, 8));
      SendDlgItemMessage(dlg, 8, BM_CLICK, 0, 0);
    } else if (pass == 1) {
      focus = GetDlgCtrlID(GetFocus());
      PostMessage(GetFocus(), WM_KEYDOWN, VK_RETURN, 0);
    }
  });
  EXPECT_EQ(msgboxdlg(t.app(), nullptr, "x", "", MB_YESNO | MB_DEFBUTTON2), IDNO);
  EXPECT_EQ(focus, IDNO);
  // Esc ends any box with Cancel (2).
  setdialoghook([](HWND, int) { PostMessage(GetFocus(), WM_KEYDOWN, VK_ESCAPE, 0); });
  EXPECT_EQ(msgboxdlg(t.app(), nullptr, "x", "", MB_OK), IDCANCEL);
  setdialoghook(nullptr);
  setbeephook(nullptr);
  sethelphook(nullptr);
  DestroyWindow(t.app()->wnd.frmwnd);
  DestroyWindow(t.app()->wnd.stsbar);
}

TEST(MessageBoxes, PictureOfABox) {
  TestApp t;
  static std::string saved;
  saved = std::string(KALDO_BINARY_DIR) + "/screenshots/msgbox.png";
  std::filesystem::create_directories(std::filesystem::path(saved).parent_path());
  std::filesystem::remove(saved);
  setdialoghook([](HWND dlg, int) {
    EXPECT_TRUE(SaveWindowImage(dlg, saved.c_str()));
    EndDialog(dlg, IDOK);
  });
  msgboxdlg(t.app(), nullptr,
            "The report could not be printed because the printer is not ready. Check that the printer is "
            "switched on and try again.",
            "KALDO", MB_OKCANCEL | MB_ICONEXCLAMATION);
  setdialoghook(nullptr);
  EXPECT_GT(std::filesystem::file_size(saved), 1000u);
}
