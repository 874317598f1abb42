// Client notifications: the last result text, the error and event callbacks.
#include "shell/winntf.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/winmsg.h"
#include "support/testapp.h"

using kaldotest::TestApp;

namespace {

struct note {
  uint16_t type;
  intptr_t data;
  std::string text;
  uint16_t wait;
};
std::vector<note> notes;

int32_t record(uint16_t type, intptr_t data, const char* text, uint16_t wait) {
  notes.push_back({type, data, text ? text : "", wait});
  return 77;
}

}  // namespace

TEST(Notifications, ErrorsAreStoredAndPostedEventsOnlyPosted) {
  TestApp t;
  notes.clear();
  // Without a callback: errors are stored, events dropped.
  EXPECT_EQ(psterrtxt(t.app(), "first"), 1);
  EXPECT_STREQ(t.app()->lstres, "first");
  EXPECT_EQ(t.app()->lstresflg, 1);
  pstevttxt(t.app(), "Report.Opened", 0);
  pstevttxt(nullptr, "Report.Opened", 0);

  t.app()->ntfcbk = record;
  t.app()->ntfdat = 5;
  EXPECT_EQ(psterrtxt(t.app(), "second"), 77);
  EXPECT_STREQ(t.app()->lstres, "second");
  pstevttxt(t.app(), "Report.Complete", 1);
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[0].type, NTF_ERR);
  EXPECT_EQ(notes[0].data, 5);
  EXPECT_EQ(notes[0].text, "second");
  EXPECT_EQ(notes[0].wait, 0);
  EXPECT_EQ(notes[1].type, NTF_EVT);
  EXPECT_EQ(notes[1].text, "Report.Complete");
  EXPECT_EQ(notes[1].wait, 1);
}

TEST(Notifications, StopMessagesReachTheClientEvenWhenSkipped) {
  TestApp t;
  notes.clear();
  t.app()->ntfcbk = record;
  t.app()->wnd.appflg |= APF_NOMSG;
  EXPECT_EQ(dspmsg(t.app(), MSG_STOP, nullptr, S_NOTIMP, "x"), 1);
  EXPECT_EQ(dspmsg(t.app(), MSG_EXCL, nullptr, S_NOTIMP, "y"), 1);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].text, "The x feature has not been implemented yet.");
  EXPECT_STREQ(t.app()->lstres, "The x feature has not been implemented yet.");
  EXPECT_TRUE(t.boxes().empty());
}
