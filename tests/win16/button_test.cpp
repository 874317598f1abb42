// Buttons: the state rules of each kind, radio groups, clicks from Qt, disabled buttons.
#include <gtest/gtest.h>

#include <QAbstractButton>

#include "recorder.h"
#include "win16/controls.h"
#include "win16/window.h"
#include "win16/wndobj.h"

using namespace win;
using wintest::Parent;

namespace {

// The static y is shared by all tests and steps through 20, 40 and so on to 160, then 0. With a
// height of 18, nine buttons in a row do not overlap; the tenth lands on the first.
HWND button(Parent& p, int id, DWORD style, const char* text = "b") {
  static int y = 0;
  y = (y + 20) % 180;
  return p.make("button", style, text, id, 0, y, 80, 18);
}

// Gives the ids in the order of the log and does not clear it, so a later call returns the earlier
// clicks again.
std::vector<int> clicked() {
  std::vector<int> v;
  for (const auto& s : wintest::only(WM_COMMAND))
    if (HIWORD(DWORD(s.wp)) == BN_CLICKED) v.push_back(LOWORD(DWORD(s.wp)));
  return v;
}

}  // namespace

TEST(Button, EachKindChangesItsStateByItsOwnRule) {
  Parent p;
  const struct {
    DWORD style;
    std::vector<int> after;  // the state after each of three clicks
  } cases[] = {
      {BS_PUSHBUTTON, {0, 0, 0}},   {BS_CHECKBOX, {0, 0, 0}},  // only BM_SETCHECK changes it
      {BS_AUTOCHECKBOX, {1, 0, 1}}, {BS_AUTO3STATE, {1, 2, 0}},
      {BS_RADIOBUTTON, {0, 0, 0}},  {BS_AUTORADIOBUTTON, {1, 1, 1}},
  };
  int id = 10;
  for (const auto& c : cases) {
    // WS_GROUP makes each button start a group of its own, so the automatic radio button has no
    // neighbours to clear.
    HWND b = button(p, ++id, c.style | WS_GROUP);
    for (int i = 0; i < 3; ++i) {
      SendMessage(b, BM_CLICK, 0, 0);
      EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), c.after[i]) << c.style << " click " << i;
    }
    // Earlier clicks may still be in the log, so the last entry is the one compared.
    EXPECT_EQ(clicked().back(), id);
  }
  HWND tri = button(p, 30, BS_3STATE);
  SendMessage(tri, BM_SETCHECK, BST_INDETERMINATE, 0);
  EXPECT_EQ(SendMessage(tri, BM_GETCHECK, 0, 0), BST_INDETERMINATE);
  HWND two = button(p, 31, BS_CHECKBOX);
  SendMessage(two, BM_SETCHECK, BST_INDETERMINATE, 0);  // a two-state box has no third state
  EXPECT_EQ(SendMessage(two, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(SendMessage(button(p, 32, BS_GROUPBOX), WM_GETDLGCODE, 0, 0), LRESULT(DLGC_STATIC));
}

TEST(Button, AutomaticRadioButtonsClearTheirGroupOnly) {
  Parent p;
  // The group runs from one WS_GROUP to the next: a, b and c belong together, and other starts a
  // second group. Since other is clicked first, its check has to survive the clicks on a and c.
  HWND a = button(p, 1, BS_AUTORADIOBUTTON | WS_GROUP);
  HWND b = button(p, 2, BS_AUTORADIOBUTTON);
  HWND c = button(p, 3, BS_AUTORADIOBUTTON);
  HWND other = button(p, 4, BS_AUTORADIOBUTTON | WS_GROUP);
  SendMessage(other, BM_CLICK, 0, 0);
  SendMessage(a, BM_CLICK, 0, 0);
  SendMessage(c, BM_CLICK, 0, 0);
  EXPECT_EQ(SendMessage(a, BM_GETCHECK, 0, 0), 0);
  EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), 0);
  EXPECT_EQ(SendMessage(c, BM_GETCHECK, 0, 0), 1);
  EXPECT_EQ(SendMessage(other, BM_GETCHECK, 0, 0), 1);  // another group
}

TEST(Button, QtClicksNotifyThroughTheQueueAndDisabledButtonsStayQuiet) {
  Parent p;
  HWND b = button(p, 7, BS_AUTOCHECKBOX, "&Check");
  auto* q = qobject_cast<QAbstractButton*>(wndp(b)->widget.data());
  ASSERT_TRUE(q);
  EXPECT_EQ(q->text().toStdString(), "&Check");
  // The Qt click only queues its notification; drain runs the queue, after which the parent has
  // WM_COMMAND and the box is checked.
  q->click();
  EXPECT_TRUE(clicked().empty());  // not before the loop takes it
  wintest::drain();
  EXPECT_EQ(clicked(), std::vector<int>{7});
  EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), 1);
  EnableWindow(b, FALSE);
  EXPECT_FALSE(q->isEnabled());  // drawn greyed
  SendMessage(b, BM_CLICK, 0, 0);
  // The one click is still the Qt click from before; the disabled button added none.
  EXPECT_EQ(clicked().size(), 1u);
  SetWindowText(b, "Other");
  EXPECT_EQ(q->text().toStdString(), "Other");
}
