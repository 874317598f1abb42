// Dialogs: templates and dialog units, the modal loop with the test hook, owner disabling,
// nested modal dialogs, the dialog keys, modeless dialogs and the dialog-item helpers.
#include "win16/dialog.h"

#include <gtest/gtest.h>

#include <string>

#include "recorder.h"
#include "win16/controls.h"
#include "win16/msgbox.h"
#include "win16/window.h"

using namespace win;
using wintest::item;

namespace {

// The dialogs here are real ones, made from a template in memory and worked without a user. The
// modal loop calls the function given to setdialoghook with the dialog and a pass number counted
// from 0, and that function plays the user by clicking, setting texts or posting keys. formproc
// copies the controls into the global result on OK, and the tests read it once the dialog call has
// returned. The hook and result outlive a test, so a test that sets the hook takes it off again,
// and result is reset before a dialog that uses it.
constexpr DWORD kdlg = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
constexpr DWORD kpush = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;

// A name-and-age form: two labelled edits, a check box, a disabled edit, OK (default),
// Cancel and a button with a mnemonic.
std::vector<BYTE> form() {
  // The items stand in tab order: from 101, Tab goes to 102, passes over the disabled 103 and
  // stops at 104. Each gives x, y, width and height in dialog units, then id, style, class and
  // text.
  return wintest::dialog(
      kdlg, 160, 90, "Person",
      {
          {4, 4, 40, 8, 200, WS_VISIBLE | SS_LEFT, DLGC_CLS_STATIC, "&Name:"},
          {50, 4, 100, 12, 101, WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, DLGC_CLS_EDIT, ""},
          {50, 20, 100, 12, 102, WS_VISIBLE | WS_TABSTOP | WS_BORDER, DLGC_CLS_EDIT, "30"},
          {50, 36, 100, 12, 103, WS_VISIBLE | WS_TABSTOP | WS_DISABLED | WS_BORDER, DLGC_CLS_EDIT, ""},
          {4, 52, 100, 10, 104, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, DLGC_CLS_BUTTON, "&Married"},
          {4, 70, 40, 14, IDOK, kpush | BS_DEFPUSHBUTTON, DLGC_CLS_BUTTON, "OK"},
          {50, 70, 40, 14, IDCANCEL, kpush, DLGC_CLS_BUTTON, "Cancel"},
          {96, 70, 40, 14, 105, kpush, DLGC_CLS_BUTTON, "&Help"},
      },
      8, "Helv");
}

// An age of -1 and an empty name show that OK was not reached.
struct Result {
  std::string name;
  int age = -1;
  bool married = false;
  std::vector<int> commands;
  LPARAM param = 0;
} result;

LRESULT formproc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG:
      result.param = lp;
      // TRUE leaves the focus to the dialog manager, which gives it to the first tab stop; the
      // focus checks on 101 rest on this.
      return TRUE;
    case WM_COMMAND: {
      int id = LOWORD(DWORD(wp));
      // Edits send WM_COMMAND too, with codes such as EN_CHANGE in the high word. Without this
      // test, setting or typing a text would be listed among the commands.
      if (HIWORD(DWORD(wp)) != BN_CLICKED) return FALSE;
      result.commands.push_back(id);
      if (id == IDOK) {
        char buf[64];
        GetDlgItemText(dlg, 101, buf, sizeof buf);
        result.name = buf;
        BOOL ok;
        result.age = int(GetDlgItemInt(dlg, 102, &ok, FALSE));
        result.married = IsDlgButtonChecked(dlg, 104) == BST_CHECKED;
        // The controls are read before this, as their windows are gone by the time the dialog call
        // returns.
        EndDialog(dlg, IDOK);
      } else if (id == IDCANCEL) {
        EndDialog(dlg, IDCANCEL);
      }
      return TRUE;
    }
    default:
      return FALSE;
  }
}

// The recorder class keeps the messages its windows receive, which lets a test look for those a
// dialog sends to its owner.
HWND owner() {
  HWND o = CreateWindow(wintest::recorder(), "owner", WS_OVERLAPPEDWINDOW, 20, 20, 400, 300, nullptr, nullptr, nullptr,
                        nullptr);
  ShowWindow(o, SW_SHOW);
  return o;
}

// Posts a key to the control with the focus, as Qt input does.
void key(int vk) { PostMessage(GetFocus(), WM_KEYDOWN, WPARAM(vk), 0); }

}  // namespace

TEST(Dialog, TemplateMakesItsControlsInDialogUnits) {
  static HWND seen = nullptr;
  result = Result{};
  setdialoghook([](HWND dlg, int) {
    seen = dlg;
    char cls[16];
    GetClassName(GetDlgItem(dlg, 101), cls, sizeof cls);
    EXPECT_STREQ(cls, "Edit");
    char cap[16];
    GetWindowText(dlg, cap, sizeof cap);
    EXPECT_STREQ(cap, "Person");
    // The edit lies at (50, 4) dialog units of the client area, 100 × 12 big.
    RECT want{50, 4, 150, 16};
    MapDialogRect(dlg, &want);
    RECT got;
    GetWindowRect(GetDlgItem(dlg, 101), &got);
    POINT o{0, 0};
    // GetWindowRect answers in screen coordinates, so the client area's origin is taken off before
    // the comparison.
    ClientToScreen(dlg, &o);
    EXPECT_EQ(got.left - o.x, want.left);
    EXPECT_EQ(got.top - o.y, want.top);
    EXPECT_EQ(got.right - got.left, want.right - want.left);
    // The template's 160 × 90 units measure the client area; caption and frame come on top of
    // them.
    RECT client;
    GetClientRect(dlg, &client);
    RECT all{0, 0, 160, 90};
    MapDialogRect(dlg, &all);
    EXPECT_EQ(client.right, all.right);
    EXPECT_EQ(client.bottom, all.bottom);
    // The first tab stop has the focus; "30" came from the template.
    EXPECT_EQ(GetFocus(), GetDlgItem(dlg, 101));
    EXPECT_EQ(GetDlgItemInt(dlg, 102, nullptr, FALSE), 30u);
    EXPECT_EQ(SendMessage(dlg, DM_GETDEFID, 0, 0), LRESULT(MAKELONG(IDOK, DC_HASDEFID)));
    // The click reaches formproc as IDCANCEL and ends the dialog within this first pass.
    SendDlgItemMessage(dlg, IDCANCEL, BM_CLICK, 0, 0);
  });
  EXPECT_EQ(DialogBoxIndirectParam(nullptr, form(), nullptr, formproc, 77), IDCANCEL);
  setdialoghook(nullptr);
  EXPECT_EQ(result.param, 77);
  EXPECT_FALSE(IsWindow(seen));
  // Three bytes are too few for a template header. A dialog that cannot be made gives -1, as does
  // a resource name that is not found.
  EXPECT_EQ(DialogBoxIndirect(nullptr, std::vector<BYTE>{1, 2, 3}, nullptr, formproc), -1);
  EXPECT_EQ(DialogBox(nullptr, "NOSUCH", nullptr, formproc), -1);
}

TEST(Dialog, HookAnswersByControlIdsWhileTheOwnerIsDisabled) {
  wintest::reset();
  result = Result{};
  HWND o = owner();
  static HWND own = o;
  // The static's initialiser runs once per process, so a repeated run of this test needs the
  // assignment to get its new owner.
  own = o;
  setdialoghook([](HWND dlg, int pass) {
    EXPECT_FALSE(IsWindowEnabled(own));
    EXPECT_EQ(pass, 0);
    SetDlgItemText(dlg, 101, "Gr\xe9goire");
    SetDlgItemInt(dlg, 102, 42, FALSE);
    // The click turns the automatic check box from clear to checked, which formproc reads when OK
    // is pressed.
    SendDlgItemMessage(dlg, 104, BM_CLICK, 0, 0);
    SendDlgItemMessage(dlg, IDOK, BM_CLICK, 0, 0);
  });
  EXPECT_EQ(DialogBoxIndirect(nullptr, form(), o, formproc), IDOK);
  setdialoghook(nullptr);
  EXPECT_EQ(result.name, "Gr\xe9goire");
  EXPECT_EQ(result.age, 42);
  EXPECT_TRUE(result.married);
  EXPECT_TRUE(IsWindowEnabled(o));
  EXPECT_EQ(GetActiveWindow(), o);
  // The modal loop sends WM_ENTERIDLE to the owner when its queue is empty, with MSGF_DIALOGBOX to
  // say that a dialog is waiting.
  auto idle = wintest::only(WM_ENTERIDLE);
  ASSERT_FALSE(idle.empty());
  EXPECT_EQ(idle[0].wp, WPARAM(MSGF_DIALOGBOX));
  DestroyWindow(o);
}

TEST(Dialog, KeysMoveTheFocusAndPressButtons) {
  result = Result{};
  static std::vector<std::string> focus;
  focus.clear();
  setdialoghook([](HWND dlg, int pass) {
    auto here = [&] { return GetDlgCtrlID(GetFocus()); };
    // Each pass checks what the key posted in the pass before has done, then posts the next.
    // Posted keys are handled only after the hook returns, so one pass cannot do both for the same
    // key.
    switch (pass) {
      case 0:
        EXPECT_EQ(here(), 101);
        key(VK_TAB);  // to 102; 103 is disabled
        break;
      case 1:
        EXPECT_EQ(here(), 102);
        key(VK_TAB);
        break;
      case 2:
        EXPECT_EQ(here(), 104);
        PostMessage(GetFocus(), WM_SYSCHAR, 'h', 0);  // Alt+H presses "&Help"
        break;
      case 3:
        EXPECT_EQ(result.commands, std::vector<int>{105});
        SetFocus(GetDlgItem(dlg, 101));
        // 'm' is the mnemonic of "&Married". Were it taken as one here, 104 would join the
        // commands and the name would stay empty.
        PostMessage(GetFocus(), WM_CHAR, 'm', 0);  // an edit types the letter, no mnemonic
        break;
      case 4:
        EXPECT_EQ(result.commands.size(), 1u);
        key(VK_RETURN);  // the default button
        break;
    }
  });
  EXPECT_EQ(DialogBoxIndirect(nullptr, form(), nullptr, formproc), IDOK);
  EXPECT_EQ(result.name, "m");
  EXPECT_EQ(result.commands, (std::vector<int>{105, IDOK}));

  result = Result{};
  setdialoghook([](HWND, int pass) {
    // Only the first pass posts the key, so one Escape alone has to end the dialog.
    if (pass == 0) key(VK_ESCAPE);
  });
  EXPECT_EQ(DialogBoxIndirect(nullptr, form(), nullptr, formproc), IDCANCEL);

  // Enter on a push button with the focus presses that button.
  result = Result{};
  setdialoghook([](HWND dlg, int pass) {
    if (pass == 0) {
      // Cancel is not the template's default button. IDCANCEL as the result therefore shows that
      // the focus decides, not DM_GETDEFID's answer.
      SetFocus(GetDlgItem(dlg, IDCANCEL));
      key(VK_RETURN);
    }
  });
  EXPECT_EQ(DialogBoxIndirect(nullptr, form(), nullptr, formproc), IDCANCEL);
  setdialoghook(nullptr);
}

TEST(Dialog, NestedModalDialogsEachRunTheirOwnLoop) {
  static std::vector<std::string> trace;
  trace.clear();
  // The inner dialog ends with 7 and the outer with 3, so a result handed to the wrong loop would
  // show.
  static DLGPROC inner = [](HWND dlg, UINT msg, WPARAM wp, LPARAM) -> LRESULT {
    if (msg == WM_COMMAND && LOWORD(DWORD(wp)) == IDOK) {
      trace.push_back("inner ends");
      EndDialog(dlg, 7);
      return TRUE;
    }
    return FALSE;
  };
  static DLGPROC outer = [](HWND dlg, UINT msg, WPARAM wp, LPARAM) -> LRESULT {
    if (msg != WM_COMMAND) return FALSE;
    if (LOWORD(DWORD(wp)) == 105) {
      trace.push_back("inner starts");
      // This runs inside the outer dialog's WM_COMMAND, which does not return until the inner one
      // has ended. With dlg as its owner, the outer dialog is disabled for that time and enabled
      // again afterwards.
      int r = DialogBoxIndirect(nullptr, form(), dlg, inner);
      trace.push_back("inner gave " + std::to_string(r));
      EXPECT_TRUE(IsWindowEnabled(dlg));
      return TRUE;
    }
    if (LOWORD(DWORD(wp)) == IDOK) {
      EndDialog(dlg, 3);
      return TRUE;
    }
    return FALSE;
  };
  static HWND first = nullptr;
  first = nullptr;
  // One hook serves both loops and tells the dialogs apart by the handle kept in first. If it is
  // called for the outer dialog again, neither branch applies and nothing is clicked twice.
  setdialoghook([](HWND dlg, int) {
    if (!first) {
      first = dlg;
      trace.push_back("outer up");
      SendDlgItemMessage(dlg, 105, BM_CLICK, 0, 0);  // runs the inner dialog inside this call
      trace.push_back("outer back");
      SendDlgItemMessage(dlg, IDOK, BM_CLICK, 0, 0);
    } else if (dlg != first) {
      EXPECT_FALSE(IsWindowEnabled(first));
      trace.push_back("inner up");
      SendDlgItemMessage(dlg, IDOK, BM_CLICK, 0, 0);
    }
  });
  EXPECT_EQ(DialogBoxIndirect(nullptr, form(), nullptr, outer), 3);
  setdialoghook(nullptr);
  EXPECT_EQ(trace, (std::vector<std::string>{"outer up", "inner starts", "inner up", "inner ends", "inner gave 7",
                                             "outer back"}));
}

TEST(Dialog, ADialogNobodyAnswersEndsWithCancel) {
  static int passes = 0;
  passes = 0;
  setdialoghook([](HWND, int) { ++passes; });
  EXPECT_EQ(DialogBoxIndirect(nullptr, form(), nullptr, [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return FALSE; }),
            IDCANCEL);
  setdialoghook(nullptr);
  // The loop gives up after 50 calls of the hook and answers IDCANCEL, so a test that forgets to
  // end its dialog does not hang.
  EXPECT_EQ(passes, 50);
}

TEST(Dialog, ADialogEndedWhileItIsMadeEndsAtOnce) {
  static int passes = 0;
  passes = 0;
  setdialoghook([](HWND, int) { ++passes; });
  auto proc = [](HWND dlg, UINT msg, WPARAM, LPARAM) -> LRESULT {
    // WM_INITDIALOG comes before the modal loop starts, so the result 5 has to be kept until the
    // call returns it.
    if (msg == WM_INITDIALOG) EndDialog(dlg, 5);
    return TRUE;
  };
  EXPECT_EQ(DialogBoxIndirect(nullptr, form(), nullptr, proc), 5);
  setdialoghook(nullptr);
  EXPECT_EQ(passes, 0) << "its loop never ran";
}

TEST(Dialog, ModelessDialogsRunThroughTheProgramsLoop) {
  result = Result{};
  HWND dlg = CreateDialogIndirectParam(nullptr, form(), nullptr, formproc, 5);
  ASSERT_TRUE(dlg);
  EXPECT_FALSE(IsWindowVisible(dlg));  // the template has no WS_VISIBLE
  ShowWindow(dlg, SW_SHOW);
  EXPECT_EQ(GetFocus(), GetDlgItem(dlg, 101));
  PostMessage(GetFocus(), WM_KEYDOWN, VK_TAB, 0);
  MSG m;
  // IsDialogMessage handles the Tab itself and returns TRUE; such a message must not be dispatched
  // a second time. The loop ends when the queue is empty.
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
    if (!IsDialogMessage(dlg, &m)) {
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
  EXPECT_EQ(GetDlgCtrlID(GetFocus()), 102);
  // The range runs from 104 to 104, so the one button is checked and no other is cleared.
  CheckRadioButton(dlg, 104, 104, 104);
  EXPECT_EQ(IsDlgButtonChecked(dlg, 104), UINT(BST_CHECKED));
  // Blanks around the number are skipped, and the minus sign counts because the last argument asks
  // for a signed value.
  SetDlgItemText(dlg, 102, " -12 ");
  BOOL ok;
  EXPECT_EQ(int(GetDlgItemInt(dlg, 102, &ok, TRUE)), -12);
  EXPECT_TRUE(ok);
  // A letter after the digits makes the whole text fail. Only ok tells this, as 0 can also be a
  // valid number.
  SetDlgItemText(dlg, 102, "12a");
  GetDlgItemInt(dlg, 102, &ok, TRUE);
  EXPECT_FALSE(ok);
  EXPECT_EQ(GetDlgItem(dlg, 999), nullptr);
  // An id without a control gives 0 here and a null handle from GetDlgItem.
  EXPECT_EQ(SendDlgItemMessage(dlg, 999, WM_USER, 0, 0), 0);
  EXPECT_FALSE(EndDialog(GetDlgItem(dlg, 101), 1));  // not a dialog
  // A modeless dialog has no loop for EndDialog to stop, so its program destroys it.
  DestroyWindow(dlg);
}
