// The colour dialog answered as a user would, through the dialog hook: it opens on the
// caller's colour, a basic colour or typed parts give the result, a part beyond 255 beeps
// and keeps the dialog up, Cancel leaves the caller's colour.
#include "win16/commdlg.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "win16/controls.h"
#include "win16/dialog.h"
#include "win16/gdi.h"
#include "win16/msgbox.h"
#include "win16/window.h"

using namespace win;

namespace {

// The dialog hook is set once and forwards to this function, which the loop replaces for each
// case.
std::function<void(HWND, int)> answer;
int beeps = 0;

std::string itemtext(HWND dlg, int id) {
  char buf[64] = {};
  GetDlgItemText(dlg, id, buf, sizeof buf);
  return buf;
}

TEST(ColorDialog, OpensOnTheColourAndGivesTheChosenOne) {
  struct cas {
    const char* what;
    std::function<void(HWND, int)> act;  // pass 0 and on; OK or Cancel ends the dialog
    BOOL ok;
    COLORREF want;
    int beeps;
  };
  auto click = [](HWND dlg, int id) { SendDlgItemMessage(dlg, id, BM_CLICK, 0, 0); };
  const std::vector<cas> cases = {
      {"a basic colour from the list",
       [&](HWND dlg, int) {
         LRESULT i = SendDlgItemMessage(dlg, cmb1, CB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>("Red"));
         SendDlgItemMessage(dlg, cmb1, CB_SETCURSEL, WPARAM(i), 0);
         // CB_SETCURSEL sends no CBN_SELCHANGE, so the notification is sent by hand; the dialog
         // then copies the parts of Red into the edit fields.
         SendMessage(dlg, WM_COMMAND, MAKEWPARAM(cmb1, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(dlg, cmb1)));
         EXPECT_EQ(itemtext(dlg, edt1), "255");
         click(dlg, IDOK);
       },
       TRUE, RGB(255, 0, 0), 0},
      {"parts typed",
       [&](HWND dlg, int) {
         SetDlgItemText(dlg, edt1, "10");
         SetDlgItemText(dlg, edt2, "20");
         SetDlgItemText(dlg, edt3, "30");
         click(dlg, IDOK);
       },
       TRUE, RGB(10, 20, 30), 0},
      {"a part beyond 255 keeps the dialog up, then Cancel",
       [&](HWND dlg, int pass) {
         // Pass 0 types 300 and presses OK, which is refused with one beep. The hook then runs
         // again with the focus on the field at fault, and Cancel ends the dialog.
         if (pass == 0) {
           SetDlgItemText(dlg, edt2, "300");
           click(dlg, IDOK);
         } else {
           EXPECT_EQ(GetFocus(), GetDlgItem(dlg, edt2));
           click(dlg, IDCANCEL);
         }
       },
       FALSE, RGB(0, 0, 128), 1},
  };
  setbeephook([](UINT) { ++beeps; });
  setdialoghook([](HWND dlg, int pass) { answer(dlg, pass); });
  for (const cas& c : cases) {
    SCOPED_TRACE(c.what);
    beeps = 0;
    std::string cap, blue, basic;
    // On pass 0 the opening state is read before the case acts, because act changes the fields and
    // may end the dialog. The checks on these copies come after ChooseColor returns.
    answer = [&](HWND dlg, int pass) {
      if (pass == 0) {
        char buf[32] = {};
        GetWindowText(dlg, buf, sizeof buf);
        cap = buf;
        blue = itemtext(dlg, edt3);
        LRESULT i = SendDlgItemMessage(dlg, cmb1, CB_GETCURSEL, 0, 0);
        SendDlgItemMessage(dlg, cmb1, CB_GETLBTEXT, WPARAM(i), reinterpret_cast<LPARAM>(buf));
        basic = buf;
      }
      c.act(dlg, pass);
    };
    CHOOSECOLOR cc;
    // Blue 128 alone is the basic colour Navy, so the list and the third edit field can both be
    // checked against the opening colour.
    cc.rgbResult = RGB(0, 0, 128);
    cc.Flags = CC_RGBINIT;
    EXPECT_EQ(ChooseColor(&cc), c.ok);
    EXPECT_EQ(cc.rgbResult, c.want);
    EXPECT_EQ(cap, "Color");
    EXPECT_EQ(blue, "128") << "the parts of the colour it opens on";
    EXPECT_EQ(basic, "Navy");
    EXPECT_EQ(beeps, c.beeps);
  }
  setdialoghook(nullptr);
  setbeephook(nullptr);
  // The last lambda holds references to locals of the loop that are gone by now, so it must not be
  // called again.
  answer = nullptr;
}

}  // namespace
