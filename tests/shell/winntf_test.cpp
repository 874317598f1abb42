// Client notifications: the last result text, the error and event callbacks, the events of
// watched sections.
#include "shell/winntf.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/lst.h"
#include "base/winmsg.h"
#include "base/winutl3.h"
#include "core/rptses.h"
#include "document/docobj.h"
#include "document/qlwsct.h"
#include "document/qlwtxt.h"
#include "document/rptfix.h"
#include "document/txtobj.h"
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

namespace kaldotest {

// The section hook on a report read into a report window: the watched group footer keeps
// its field's text when placed and posts it when printed, cut so that the event holds 199
// characters; other sections post nothing.
class SectionEvent : public RptFile {};

TEST_F(SectionEvent, AWatchedSectionPostsItsKeptTextWithinTheEventsLength) {
  ASSERT_EQ(readfix("sections.kdf"), 1);
  notes.clear();
  app()->ntfcbk = record;
  docobj* gft = fndsct(app(), SCT_GFT, 1);
  docobj* bdy = fndsct(app(), SCT_BDY, 1);
  ASSERT_TRUE(gft && bdy);
  ses()->ntfknd = SCT_GFT;
  ses()->ntfgrp = 1;
  // The field's text as the page composer left it in the watched field's block.
  auto* f = crestrsiz<varblk>(app(), STR_VARBLK);
  f->val = cretxtnod(app(), "Downtown");
  sctrec(gft)->ownrec = f;
  pstsctevt(app(), bdy, 0);
  pstsctevt(app(), bdy, 1);
  EXPECT_TRUE(notes.empty());
  pstsctevt(app(), gft, 0);
  pstsctevt(app(), gft, 1);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].text, "Section.Complete.Group.Footer.1;Downtown");
  EXPECT_EQ(notes[0].wait, 1);
  // A text that would make the event 250 characters long.
  fresiz(app(), f->val);
  f->val = cretxtnod(app(), std::string(218, 'x').c_str());
  pstsctevt(app(), gft, 0);
  pstsctevt(app(), gft, 1);
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[1].text.size(), 199u);
  EXPECT_EQ(notes[1].text, "Section.Complete.Group.Footer.1;" + std::string(199 - 32, 'x'));
  app()->ntfcbk = nullptr;
  ses()->ntfknd = 0;
}

}  // namespace kaldotest
