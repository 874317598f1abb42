// The platform's message box: the buttons, icon and default button of each style, answered
// through the dialog hook; the test hook in front of it; beeps.
#include "win16/msgbox.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "win16/controls.h"
#include "win16/dialog.h"
#include "win16/window.h"

using namespace win;

namespace {

// Opens real message boxes and answers them from a dialog hook, which notes the buttons, icon,
// texts and focus before it clicks a button. The hook fills one shared record and reads the button
// to press from a shared variable, so a test sets that variable before each MessageBox call and
// reads the record after it. Beeps go to a hook of their own, and a last hook answers in place of
// the box.
struct Seen {
  std::vector<int> buttons;
  bool icon = false;
  std::string text, caption;
  int focus = 0;
} seen;

int answer = 0;

void inspect(HWND dlg, int) {
  // Starts afresh, so that an icon or button of the previous box cannot pass for one of this box.
  seen = Seen{};
  for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    char cls[16], buf[128];
    GetClassName(c, cls, sizeof cls);
    GetWindowText(c, buf, sizeof buf);
    std::string k = cls;
    if (k == "Button") seen.buttons.push_back(GetDlgCtrlID(c));
    // The low five bits of a static control's style give its kind, which tells the icon from the
    // text.
    if (k == "Static" && (GetWindowLong(c, GWL_STYLE) & 0x1F) == SS_ICON)
      seen.icon = SendMessage(c, STM_GETICON, 0, 0) != 0;
    else if (k == "Static")
      seen.text = buf;
  }
  char cap[64];
  GetWindowText(dlg, cap, sizeof cap);
  seen.caption = cap;
  seen.focus = GetDlgCtrlID(GetFocus());
  // The click ends the box, so everything must be read before it.
  SendDlgItemMessage(dlg, answer, BM_CLICK, 0, 0);
}

}  // namespace

TEST(MessageBox, EachStyleShowsItsButtonsAndGivesTheAnswer) {
  setdialoghook(inspect);
  // Static, so that the lambda can reach it without a capture.
  static std::vector<UINT> beeps;
  setbeephook([](UINT t) { beeps.push_back(t); });
  const struct {
    UINT style;
    std::vector<int> buttons;
    int answer, focus;
  } cases[] = {
      {MB_OK, {IDOK}, IDOK, IDOK},
      {MB_OKCANCEL | MB_ICONQUESTION, {IDOK, IDCANCEL}, IDCANCEL, IDOK},
      {MB_YESNOCANCEL | MB_DEFBUTTON2 | MB_ICONEXCLAMATION, {IDYES, IDNO, IDCANCEL}, IDNO, IDNO},
      {MB_YESNO | MB_ICONSTOP | MB_SYSTEMMODAL, {IDYES, IDNO}, IDYES, IDYES},
      {MB_RETRYCANCEL | MB_DEFBUTTON3, {IDRETRY, IDCANCEL}, IDRETRY, IDCANCEL},  // past the last: the last
      {MB_ABORTRETRYIGNORE | MB_ICONASTERISK, {IDABORT, IDRETRY, IDIGNORE}, IDIGNORE, IDABORT},
  };
  for (const auto& c : cases) {
    answer = c.answer;
    EXPECT_EQ(MessageBox(nullptr, "Some text", "Title", c.style), c.answer) << c.style;
    auto want = c.buttons;
    // Both lists are sorted because only the set of buttons is compared, not their order in the
    // window.
    std::sort(seen.buttons.begin(), seen.buttons.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(seen.buttons, want) << c.style;
    // The bits 0xF0 of the style select the icon, and a style with none of them must show none.
    EXPECT_EQ(seen.icon, (c.style & 0xF0) != 0) << c.style;
    EXPECT_EQ(seen.focus, c.focus) << c.style;
    EXPECT_EQ(seen.text, "Some text");
    EXPECT_EQ(seen.caption, "Title");
  }
  answer = IDOK;
  MessageBox(nullptr, "x", nullptr, MB_OK);
  EXPECT_EQ(seen.caption, "Error");  // the platform's caption
  // One beep for each box, the one without a caption included.
  EXPECT_EQ(beeps.size(), std::size(cases) + 1);
  EXPECT_EQ(beeps[1], MB_ICONQUESTION);

  setmessageboxhook([](HWND, const char* text, const char*, UINT) { return std::string(text) == "hooked" ? 42 : 0; });
  // The dialog hook would still answer IDOK, so 42 shows that this hook came first.
  EXPECT_EQ(MessageBox(nullptr, "hooked", nullptr, MB_OK), 42);
  setmessageboxhook(nullptr);
  setdialoghook(nullptr);
  setbeephook(nullptr);
}
