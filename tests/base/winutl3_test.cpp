// The guarded heap (guard words, forced failures by number, the out-of-memory box and its
// reserve) and the checks of variable names.
#include "base/winutl3.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <filesystem>
#include <fstream>

#include "base/hep.h"
#include "base/winmsg.h"
#include "document/datobj.h"
#include "document/docobj.h"
#include "document/docfix.h"
#include "win16/profile.h"
#include "support/allocsweep.h"
#include "support/testapp.h"
#include "win16/controls.h"
#include "win16/dialog.h"
#include "win16/msgbox.h"
#include "win16/window.h"

using kaldotest::TestApp;

namespace {

// Adds the two live counts of the heap, so that a block is noticed under whichever of them it is
// kept. Tests compare the sum before and after to find leaks.
unsigned liveblocks() {
  hepsts s = gethepsts();
  return s.livblk + s.livglb;
}

}  // namespace

TEST(GuardedHeap, ZeroSizedBlockAndZeroFill) {
  TestApp t;
  unsigned before = liveblocks();
  auto* e = static_cast<unsigned char*>(malsiz(t.app(), 0));
  ASSERT_TRUE(e);
  uint16_t lead, trail;
  // A block's size stands as a 16-bit word directly before and directly after its data. With no
  // data the trailing word sits at e itself, and both words are 0. memcpy is used because the
  // trailing word may lie at an odd address.
  std::memcpy(&lead, e - 2, 2);
  std::memcpy(&trail, e, 2);
  EXPECT_EQ(lead, 0);
  EXPECT_EQ(trail, 0);
  auto* p = static_cast<unsigned char*>(malsiz(t.app(), 333));
  for (int i = 0; i < 333; ++i) ASSERT_EQ(p[i], 0);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u);  // records of pointers need it
  fresiz(t.app(), e);
  fresiz(t.app(), p);
  // Freeing null does nothing: the live count stays the same and no box appears.
  fresiz(t.app(), nullptr);
  EXPECT_EQ(liveblocks(), before);
  EXPECT_TRUE(t.boxes().empty());
}

TEST(GuardedHeap, WritePastTheEndIsCaughtAndBlockKept) {
  TestApp t;
  auto* p = static_cast<char*>(malsiz(t.app(), 21));
  unsigned before = liveblocks();
  p[21] = 'X';  // the first byte behind the data is the guard word
  // fresiz compares the guard words before it frees; on a mismatch it shows the error box and
  // leaves the block allocated.
  fresiz(t.app(), p);
  ASSERT_EQ(t.boxes().size(), 1u);
  EXPECT_EQ(t.boxes()[0].caption, "System Error");
  EXPECT_NE(t.boxes()[0].text.find("(winutl3: 998 fresiz)"), std::string::npos);
  // The kept text is itself a live block, so it has to go before the counts are compared.
  fresiz(t.app(), t.app()->lstres);  // the stop text kept for the client
  t.app()->lstres = nullptr;
  EXPECT_EQ(liveblocks(), before);  // a damaged block never goes back to the suballocator
  // The guard word holds the size, and its low byte, 21, comes first in memory. Writing it back
  // makes the guard match again, so this fresiz really frees the block and the count drops by one.
  p[21] = 21;                       // repair and free for real
  fresiz(t.app(), p);
  EXPECT_EQ(liveblocks(), before - 1);
}

// An internal array sized by its count passes the 16-bit blocks; it is guarded and freed
// like any block, and never resized.
TEST(GuardedHeap, ArraysSizedByTheirCountPassSixtyFourKilobytes) {
  TestApp t;
  unsigned before = liveblocks();
  // 20000 pointers of 8 bytes are 160000 bytes, well beyond what a 16-bit size word can express.
  const uint32_t n = 20000;
  auto** a = static_cast<void**>(malary(t.app(), n, sizeof(void*)));
  ASSERT_TRUE(a);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 8, 0u);
  for (uint32_t i = 0; i < n; ++i) ASSERT_EQ(a[i], nullptr) << i;
  a[n - 1] = a;
  // relsiz refuses such an array with null and an error box. The array itself stays valid and is
  // used further below.
  EXPECT_EQ(relsiz(t.app(), a, 16), nullptr);
  ASSERT_EQ(t.boxes().size(), 1u);
  EXPECT_NE(t.boxes()[0].text.find("(winutl3: 1001 relsiz)"), std::string::npos);
  // Flipping one bit damages the guard without the test having to know its value; flipping the
  // same bit again later restores it exactly.
  reinterpret_cast<char*>(a + n)[0] ^= 1;  // the guard behind the data
  fresiz(t.app(), a);
  ASSERT_EQ(t.boxes().size(), 2u);
  EXPECT_NE(t.boxes()[1].text.find("(winutl3: 998 fresiz)"), std::string::npos);
  fresiz(t.app(), t.app()->lstres);  // the stop text kept for the client
  t.app()->lstres = nullptr;
  EXPECT_EQ(liveblocks(), before + 1) << "a damaged block is kept";
  reinterpret_cast<char*>(a + n)[0] ^= 1;
  fresiz(t.app(), a);
  EXPECT_EQ(liveblocks(), before);
}

TEST(GuardedHeap, ResizeKeepsDataAndZeroFillsGrowth) {
  TestApp t;
  auto* p = static_cast<char*>(malsiz(t.app(), 5));
  std::memcpy(p, "abcde", 5);
  // Growing may move the block, so the old pointer must be replaced by the result. Shrinking below
  // keeps the leading bytes.
  p = static_cast<char*>(relsiz(t.app(), p, 40000));
  ASSERT_TRUE(p);
  EXPECT_EQ(std::memcmp(p, "abcde", 5), 0);
  for (int i = 5; i < 40000; ++i) ASSERT_EQ(p[i], 0) << i;  // the old guard word is gone too
  p = static_cast<char*>(relsiz(t.app(), p, 3));
  EXPECT_EQ(std::memcmp(p, "abc", 3), 0);
  fresiz(t.app(), p);
  EXPECT_TRUE(t.boxes().empty());
}

// With alcnum at n the nth allocation fails; with alcrep set too, so do those after it. Number 0
// with repeat therefore fails from the start, and 0 without repeat switches the forcing off.
TEST(GuardedHeap, ForcedFailureByNumberAndFromNumberOn) {
  struct {
    int32_t num;
    bool repeat;
    const char* expect;  // outcome of allocations 1..6: s = success, f = failure
  } cases[] = {
      {3, false, "ssfsss"},
      {3, true, "ssffff"},
      {0, true, "ffffff"},  // /N without /A
      {0, false, "ssssss"},
  };
  for (const auto& c : cases) {
    // A new TestApp for each case starts the allocation counter afresh, so the six tries below are
    // numbers 1 to 6.
    TestApp t;
    t.app()->alcnum = c.num;
    t.app()->alcrep = c.repeat;
    unsigned before = liveblocks();
    std::string got;
    std::vector<void*> blocks;
    for (int i = 0; i < 6; ++i) {
      void* p = i % 2 ? malary(t.app(), 4, 4) : malsiz(t.app(), 16);  // arrays count alike
      got += p ? 's' : 'f';
      if (p) blocks.push_back(p);
    }
    EXPECT_EQ(got, c.expect) << c.num << c.repeat;
    EXPECT_EQ(t.app()->alccnt, 6u);  // failures count too
    size_t fails = std::count(got.begin(), got.end(), 'f');
    // Each failed allocation shows its own out-of-memory box.
    EXPECT_EQ(t.boxes().size(), fails);
    for (void* p : blocks) fresiz(t.app(), p);
    EXPECT_EQ(liveblocks(), before);  // a forced failure gave back what it took
  }
}

TEST(GuardedHeap, ResizeIsNotCountedButCanBeForcedToFail) {
  TestApp t;
  t.app()->alcnum = 3;
  void* a = malsiz(t.app(), 8);
  void* b = malsiz(t.app(), 8);
  ASSERT_TRUE(a && b);
  a = relsiz(t.app(), a, 100);  // the counter stands at 2
  EXPECT_TRUE(a);
  EXPECT_EQ(malsiz(t.app(), 8), nullptr);  // the third fails; the counter is now 3
  std::memset(b, 'q', 8);
  // relsiz does not advance the counter but does compare it with alcnum. The counter was 2 at the
  // resize above, which passed; the failed third allocation left it at 3, so this one fails. The
  // old block keeps its data and still has to be freed.
  EXPECT_EQ(relsiz(t.app(), b, 100), nullptr);
  EXPECT_EQ(static_cast<char*>(b)[7], 'q');  // still usable
  EXPECT_EQ(t.app()->alccnt, 3u);
  fresiz(t.app(), b);
  fresiz(t.app(), a);
}

TEST(GuardedHeap, OutOfMemoryBoxGivesBackReserveAndNamesCauses) {
  TestApp t;
  // The text is loaded while memory can still be had, so that dspnomem has it ready when an
  // allocation fails.
  lodnomemtxt(t.app());
  memrsv = malsiz(t.app(), MEMRSVSIZ);
  ASSERT_TRUE(memrsv);
  // Each of these two flags adds one sentence to the end of the message, naming a likely use of
  // memory.
  t.ses()->rptflg = RSF_SUMHDR | RSF_RANK;
  dspnomem(t.app());
  // dspnomem frees the reserve and clears the global pointer, so the memory is available while the
  // box is up.
  EXPECT_EQ(memrsv, nullptr);
  ASSERT_EQ(t.boxes().size(), 1u);
  const auto& box = t.boxes()[0];
  EXPECT_EQ(box.text,
            "Unable to allocate memory. Set CREATE BACKUP when SAVING option on \n"
            "the OPTIONS menu. Save all work. Close unneeded windows. Summary function in header. Rank used.");
  EXPECT_EQ(box.style & 0xF0, 0x10u);  // stop icon
  EXPECT_TRUE(box.style & 0x1000);     // system modal
  t.ses()->rptflg = 0;
  dspnomem(t.app());  // the reserve is gone; the same text without causes
  EXPECT_EQ(t.boxes()[1].text.find(" Rank used."), std::string::npos);
  // With no one to answer it the box gives way: its text goes to stderr as one line.
  t.app()->wnd.appflg |= APF_NOMSG;
  ::testing::internal::CaptureStderr();
  dspnomem(t.app());
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Unable to allocate memory. Set CREATE BACKUP when SAVING option on  "
            "the OPTIONS menu. Save all work. Close unneeded windows.\n");
  // The message that went to stderr adds no box but is still counted in nomemcnt.
  EXPECT_EQ(t.boxes().size(), 2u);
  EXPECT_EQ(t.app()->nomemcnt, 3u);
}

TEST(GuardedHeap, OutOfMemoryBoxIsShownWithoutTheAllocatorThatFailed) {
  TestApp t;
  lodnomemtxt(t.app());
  win::setmessageboxhook(nullptr);  // the platform's real box
  static std::string text, caption;
  static unsigned allocs = 0;
  static TestApp* tt = &t;
  // A static's initializer runs once; the assignment makes tt follow this run's t when the test is
  // repeated in one process.
  tt = &t;
  t.dialogs([](win::HWND dlg, int) {
    // The counter is read while the box is open. If building the box had asked the guarded heap
    // for memory, it would stand higher than the one failed request.
    allocs = tt->app()->alccnt;
    for (win::HWND c = win::GetWindow(dlg, win::GW_CHILD); c; c = win::GetWindow(c, win::GW_HWNDNEXT)) {
      char cls[16], buf[300];
      win::GetClassName(c, cls, sizeof cls);
      win::GetWindowText(c, buf, sizeof buf);
      // The low five bits of the style give the kind of static control; leaving out the icon
      // leaves the message text.
      if (std::string(cls) == "Static" && (win::GetWindowLong(c, win::GWL_STYLE) & 0x1F) != win::SS_ICON) text = buf;
    }
    char cap[32];
    win::GetWindowText(dlg, cap, sizeof cap);
    caption = cap;
    // The box is modal, so malsiz below does not return until OK has been pressed.
    win::SendDlgItemMessage(dlg, win::IDOK, win::BM_CLICK, 0, 0);
  });
  // From now on every allocation fails: the box must not need one.
  t.app()->alcnum = int32_t(t.app()->alccnt + 1);
  // Together with alcnum, set to the next number, this makes the next request and those after it
  // fail.
  t.app()->alcrep = 1;
  unsigned before = t.app()->alccnt;
  EXPECT_EQ(malsiz(t.app(), 10), nullptr);
  EXPECT_EQ(allocs, before + 1);  // only the failed request was counted
  EXPECT_EQ(t.app()->alccnt, before + 1);
  EXPECT_EQ(text.rfind("Unable to allocate memory.", 0), 0u);
  EXPECT_EQ(caption, "Error");
  t.app()->alcnum = 0;
  t.app()->alcrep = 0;
}

// The sweep the tests of whole operations use (support/allocsweep.h) finds each kind of
// fault at the allocation that causes it.
TEST(GuardedHeap, AllocationSweepNamesTheLeakTheCrashAndTheHangOfTheirAllocation) {
  TestApp t;
  appctx* app = t.app();
  kaldotest::allocsweep s;
  s.app = app;
  s.seconds = 2;
  // The four allocations each meet a different fate when they fail: the first returns cleanly, the
  // second leaks a, the third aborts and the fourth waits for ever. With no failure the run frees
  // its blocks and returns 4.
  s.run = [app](long) {
    void* a = malsiz(app, 8);
    if (!a) return 0;
    void* b = malsiz(app, 8);
    if (!b) return 1;  // forgets a
    void* c = malsiz(app, 8);
    if (!c) std::abort();
    void* d = malsiz(app, 8);
    while (!d) ::pause();
    for (void* p : {a, b, c, d}) fresiz(app, p);
    return 4;
  };
  // n is the number of the failing allocation, 0 for the run without one. An empty string means
  // the result is accepted, so here just the undisturbed run has to give 4.
  s.check = [](long n, int r) { return n == 0 && r != 4 ? "gave " + std::to_string(r) : ""; };
  // Allocation 1 is listed as known to fail although it passes. The sweep reports that as a fault
  // too, so an outdated entry does not go unnoticed.
  s.known = {{1, "a fault since mended"}};
  kaldotest::sweepres r = kaldotest::runsweep(s);
  EXPECT_EQ(r.count, 4);
  EXPECT_EQ(r.faults, (std::vector<std::string>{
                          "allocation 1: known to fail (a fault since mended), but passes",
                          "allocation 2: 1 blocks left allocated",
                          "allocation 3: crashed (Aborted)",
                          "allocation 4: did not end within 2 s",
                      }));
  EXPECT_EQ(app->alcnum, 0) << "the parent's counter is left alone";
  // This run allocates nothing, so its wrong result in the undisturbed pass is the one fault left
  // to report.
  s.run = [](long) { return 3; };
  EXPECT_EQ(kaldotest::runsweep(s).faults, std::vector<std::string>{"no allocation failing: gave 3"});
}

TEST(GuardedHeap, RequestTooLargeForSizeWordsFails) {
  TestApp t;
  // The two guard words take 4 bytes: 65531 + 4 = 65535 still fits in 16 bits, 65532 + 4 does not.
  EXPECT_EQ(malsiz(t.app(), 65532), nullptr);
  EXPECT_EQ(t.boxes().size(), 1u);
  void* p = malsiz(t.app(), 65531);
  EXPECT_TRUE(p);
  fresiz(t.app(), p);
}

// chknam first trims trailing blanks in the caller's buffer, then tests the name and shows a box
// that says why it is refused. A leading underscore and accented letters are allowed; an inner
// blank or a leading digit is not.
TEST(Names, IdentifierRulesReservedWordsAndSystemNames) {
  TestApp t;
  struct {
    const char* name;
    int valid;
    unsigned msg;  // 0 = no message
    const char* after;
  } cases[] = {
      {"Amount_2 ", 1, 0, "Amount_2"},
      {"2Amount", 0, S_BADNAM, "2Amount"},
      {"Net Total", 0, S_BADNAM, "Net Total"},
      {"_PageNumber", 1, 0, "_PageNumber"},
      {"_date", 1, 0, "_date"},
      {"sum", 0, S_RSVWRD, "sum"},
      {"Caf\xe9", 1, 0, "Caf\xe9"},
      {"", 0, S_BADNAM, ""},
  };
  for (const auto& c : cases) {
    // The cases share one TestApp, so boxes left by an earlier case must not be counted here.
    t.boxes().clear();
    char buf[64];
    std::strcpy(buf, c.name);
    EXPECT_EQ(chknam(t.app(), buf), c.valid) << c.name;
    EXPECT_STREQ(buf, c.after);
    if (c.msg == S_BADNAM)
      EXPECT_NE(t.boxes().at(0).text.find("names must start with a letter"), std::string::npos);
    else if (c.msg == S_RSVWRD)
      EXPECT_EQ(t.boxes().at(0).text, "The name 'sum' is a reserved word");
    else
      EXPECT_TRUE(t.boxes().empty()) << c.name;
  }
  char quiet[] = "2x";
  EXPECT_EQ(chkidnam(t.app(), quiet, 0, 1), 0);
  char sum[] = "SUM";
  EXPECT_EQ(chkidnam(t.app(), sum, 0, 0), 1);  // without the reserved-word test
}

TEST(Names, GeneratedNamesSkipExistingVariables) {
  TestApp t;
  // A variable "field2" exists: the generator passes over it.
  docobj obj;
  datobj dat;
  std::strcpy(dat.nam, "FIELD2");
  obj.dat = &dat;
  // One object is both head and tail, which makes a list with a single variable.
  t.ses()->dathed = t.ses()->dattal = &obj;
  char a[32] = "Net Total";
  // mkdatnam returns 1 when it could keep the name, here with the blank turned into an underscore,
  // and 0 when it had to put a generated name in its place.
  EXPECT_EQ(mkdatnam(t.app(), a), 1);
  EXPECT_STREQ(a, "Net_Total");
  char b[32] = "2nd";
  EXPECT_EQ(mkdatnam(t.app(), b), 0);
  EXPECT_STREQ(b, "field1");
  char c[32] = "count";  // reserved
  EXPECT_EQ(mkdatnam(t.app(), c), 0);
  // The numbering goes on from the last generated name: field1 was given out above, field2 matches
  // FIELD2 ignoring case, so field3 is next.
  EXPECT_STREQ(c, "field3");
  EXPECT_EQ(fnddatobj(t.app(), "Field2"), &obj);
  EXPECT_EQ(fnddatobj(t.app(), nullptr), nullptr);
  // The object and its data were declared after t and are destroyed before it, so the session must
  // not still point to them when t goes.
  t.ses()->dathed = t.ses()->dattal = nullptr;
}

TEST(Characters, BlanksAndLowerCase) {
  char blanks[] = " \t\r\n ";
  // On a text of nothing but blanks skpspc stops at the terminator, so the result is an empty
  // string and not null.
  EXPECT_EQ(*skpspc(blanks), 0);
  EXPECT_STREQ(trmspc(blanks), "");
  char t[] = "  ab c \t\n";
  EXPECT_STREQ(skpspc(t), "ab c \t\n");
  // trmspc cuts the trailing blanks in the buffer itself and leaves the leading ones.
  EXPECT_STREQ(trmspc(t), "  ab c");
  EXPECT_EQ(skpspc(static_cast<char*>(nullptr)), nullptr);
  EXPECT_EQ(trmspc(nullptr), nullptr);
  EXPECT_EQ(chklwrchr("ABC"), 0);
  EXPECT_EQ(chklwrchr("AbC"), 1);
  // Accented letters count as well: \xe9 is the lower-case partner of \xc9.
  EXPECT_EQ(chklwrchr("\xc9\xe9"), 1);
}

TEST(Pictures, BuiltInListAndNamedCodes) {
  kaldotest::TestApp t;
  appctx* app = t.app();
  lodfmtpic(app);
  EXPECT_TRUE(t.boxes().empty());
  int n = 0;
  const fmtpic* last = nullptr;
  for (const fmtpic* p = app->fmtblt; p; p = p->nxt) ++n, last = p;
  EXPECT_EQ(n, 27);
  EXPECT_STREQ(app->fmtblt->txt, "General");
  EXPECT_STREQ(last->txt, "h:mm:ss.ssss AM/PM");
  EXPECT_EQ(app->fmtnamcnt, 7);
  struct {
    const char *pic, *want;
  } cases[] = {
      {"short date", "GD"},       {"General", "GF"},         {"CURRENCY", "GC"}, {"Long Date", "GL"},  {"time", "GT"},
      {"Short Date Time", "GDT"}, {"long date time", "GLT"}, {"0.00", "0.00"},   {"m/d/yy", "m/d/yy"},
  };
  // Names are matched ignoring case and give a short code; a picture without a name comes back
  // unchanged.
  for (auto& c : cases) EXPECT_STREQ(getfmtcod(app, c.pic), c.want) << c.pic;
  EXPECT_STREQ(getfmtcod(app, nullptr), "");
  // Asked again and again, in one buffer whose text changes: a picture with no name is the
  // caller's own text, however long.
  char buf[16] = "0.00";
  // This compares addresses, not text: the result is the caller's own buffer, so it is good just
  // as long as that buffer is.
  for (int i = 0; i < 2; ++i) EXPECT_EQ(getfmtcod(app, buf), buf);
  // The address stays the same while the text changes, so an answer remembered by address alone
  // would be wrong here.
  std::strcpy(buf, "time");
  EXPECT_STREQ(getfmtcod(app, buf), "GT");
  std::strcpy(buf, "0.00");
  EXPECT_EQ(getfmtcod(app, buf), buf);
  std::string longpic(100, '#');
  for (int i = 0; i < 2; ++i) EXPECT_EQ(getfmtcod(app, longpic.c_str()), longpic.c_str());
  lodfmtpic(app);  // a second load keeps the one list
  n = 0;
  for (const fmtpic* p = app->fmtblt; p; p = p->nxt) ++n;
  EXPECT_EQ(n, 27);
  frefmtlst(app);
}

// addfmtpic passes over a picture found in the built-in list or already added by the user, and
// appends a new one at the end. The comparison is exact, unlike the look-up by name in getfmtcod.
TEST(Pictures, UserPicturesAreAddedOnce) {
  kaldotest::TestApp t;
  appctx* app = t.app();
  addfmtpic(app, "General");
  EXPECT_EQ(app->fmtusr, nullptr);
  addfmtpic(app, "#,##0.000");
  addfmtpic(app, "#,##0.000");
  addfmtpic(app, "general");  // case counts here
  ASSERT_NE(app->fmtusr, nullptr);
  EXPECT_STREQ(app->fmtusr->txt, "#,##0.000");
  ASSERT_NE(app->fmtusr->nxt, nullptr);
  EXPECT_STREQ(app->fmtusr->nxt->txt, "general");
  EXPECT_EQ(app->fmtusr->nxt->nxt, nullptr);
  frefmtlst(app);
  // Both list heads are null after the release, so no pointer to freed entries remains.
  EXPECT_EQ(app->fmtblt, nullptr);
  EXPECT_EQ(app->fmtusr, nullptr);
}

// ---- report-variable look-ups, captions, use counts, files ----

namespace kaldotest {
namespace {

using Lookups = DocTest;

TEST_F(Lookups, ColumnNamesAndSectionCaptions) {
  docobj* v = credatobj(app(), "Amount", 0, nullptr, nullptr, DKF_COL, 1, 8, "AMT");
  credatobj(app(), "Calc", 0, nullptr, "1+1", 0, 0, 8, "IGNORED");
  EXPECT_STREQ(getdatcol(app(), "amount"), "AMT");
  // The column text given at creation does not count by itself; without DKF_COL the variable has
  // no column.
  EXPECT_EQ(getdatcol(app(), "Calc"), nullptr) << "not bound to a column";
  EXPECT_EQ(getdatcol(app(), "none"), nullptr);
  (void)v;
  // lng chooses between the long and the short caption. In these cases the level number follows
  // group sections: level 2 gives "GF2", while a page header at level 1 is plain "PH".
  struct Case {
    uint8_t knd;
    uint16_t lvl;
    int lng;
    const char* want;
  } cases[] = {{SCT_GFT, 2, 1, "Group Footer2"},
               {SCT_GFT, 2, 0, "GF2"},
               {SCT_PHD, 1, 0, "PH"},
               {SCT_BDY, 1, 1, "Body"},
               {SCT_BCK, 1, 0, "Background"}};
  for (const Case& c : cases) {
    docobj* s = mksct(c.knd, c.lvl);
    s->nam = dupstr(app(), "Default");
    char cap[SCTCAPSIZ], txt[SCTCAPSIZ];
    getsctcap(app(), s, cap, txt, c.lng);
    EXPECT_STREQ(cap, c.want);
    EXPECT_STREQ(txt, "Default");
    // Both outputs may be null.
    getsctcap(app(), s, nullptr, nullptr, 0);
  }
}

TEST_F(Lookups, UseCountsAreRecountedFromEveryReference) {
  docobj* a = mkvar("A");
  docobj* b = mkvar("B");
  docobj* g = mkvar("G");
  // The counts start out wrong, so the right numbers below prove that cntdatref resets them before
  // it counts.
  datrec(a)->usecnt = datrec(b)->usecnt = datrec(g)->usecnt = 9;
  docobj* s = mksct(SCT_GHD);
  auto* gv = malobj<grpvbl>(app());
  gv->nam = dupstr(app(), "g");
  sctrec(s)->grpvbllst = gv;
  auto* pm = crestrsiz<varblk>(app(), STR_VARBLK);
  pm->var = datrec(b);
  sctrec(s)->prtmsg = pm;
  pgh* p = addpgh(s, {"x", a, a});
  setelmpgh(app(), p, datrec(b));
  cntdatref(app(), ses());
  // The paragraph refers to this variable twice, and each reference counts.
  EXPECT_EQ(datrec(a)->usecnt, 2);
  EXPECT_EQ(datrec(b)->usecnt, 2) << "the print message and the element variable";
  EXPECT_EQ(datrec(g)->usecnt, 1) << "the group variable, by name";
}

TEST_F(Lookups, WholeFilesAreReadUnder32000Bytes) {
  struct Case {
    size_t n;
    bool read;
  } cases[] = {{0, true}, {31999, true}, {32000, false}};
  for (const Case& c : cases) {
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // it is read.
    std::ofstream("DATA.TXT", std::ios::binary) << std::string(c.n, 'x');
    char* m = redfilmem(app(), "data.txt");  // a DOS name in another case
    // 31999 characters and the terminator make exactly 32000 bytes; one more and the file is
    // refused with null. An empty file gives an empty text, not null.
    EXPECT_EQ(m != nullptr, c.read) << c.n;
    if (m) {
      EXPECT_EQ(std::strlen(m), c.n);
      fresiz(app(), m);
    }
  }
  EXPECT_EQ(redfilmem(app(), "missing.txt"), nullptr);
  EXPECT_EQ(rnmfil("DATA.TXT", "other.txt"), 1);
  EXPECT_EQ(delfil("OTHER.TXT"), 1) << "found ignoring case";
  // The file is already gone, so the second delete reports 0.
  EXPECT_EQ(delfil("other.txt"), 0);
}

TEST_F(Lookups, FoldersAreChangedByDosNames) {
  std::filesystem::create_directories("Reports/Sub");
  char here[260];
  ASSERT_NE(getcurdir(here, sizeof here), nullptr);
  // Backslashes and letter case are resolved to the real folder, Reports/Sub. The result is 0 on
  // success and -1 on failure.
  EXPECT_EQ(chgcurdir("REPORTS\\sub"), 0);
  char now[260];
  getcurdir(now, sizeof now);
  EXPECT_EQ(std::string(now), std::string(here) + "/Reports/Sub");
  EXPECT_EQ(chgcurdir("nowhere"), -1);
  EXPECT_EQ(chgcurdir(here), 0);
  char tiny[4];
  // A buffer too small for the path gives null.
  EXPECT_EQ(getcurdir(tiny, sizeof tiny), nullptr);
}

TEST_F(Lookups, TheLockedTransformIsItsOwnInverseAndTheAuthorIsTheUser) {
  // Applied twice, tglchr gives back each of the 256 byte values, so one function serves both
  // directions.
  for (int b = 0; b < 256; ++b) {
    auto c = static_cast<uint8_t>(b);
    EXPECT_EQ(tglchr(tglchr(c)), c);
  }
  // A function that changed nothing would pass the loop above as well; this check rules that out.
  EXPECT_NE(tglchr('{'), '{');
  char* u = getusrstr(app());
  ASSERT_NE(u, nullptr);
  EXPECT_GT(std::strlen(u), 0u);
  fresiz(app(), u);
  dattim t;
  getdattim(&t);
  EXPECT_GE(t.yea, 2024);
  EXPECT_GE(t.mon, 1);
  EXPECT_LE(t.mon, 12);
  EXPECT_LE(t.hun, 99);
}

TEST_F(Lookups, APageSizeMovesTheRightMarginSectionsAndThePlainStyle) {
  usefonts();
  docobj* bdy = newsection(SCT_BDY);
  ASSERT_EQ(splcol(app(), 0, ses()->rgtedg + 90, 0), 1);  // the plain style's one column
  ses()->rgtmrg = 1440;
  setpagsiz(app(), 15840, 12240, ses());  // landscape letter
  EXPECT_EQ(ses()->pagwid, 15840);
  EXPECT_EQ(ses()->paghgtl, 12240);
  EXPECT_EQ(ses()->rgtedg, 15840 - 1440);
  // The column takes what both margins leave: 15840 - 1440 - 1440 = 12960.
  EXPECT_EQ(ses()->coldefs[0]->col[0].wid, 15840 - 1440 - 1440);
  EXPECT_EQ(bdy->rct.rgt, 15840 - 1440);
  EXPECT_TRUE(ses()->rptflg & RSF_CHANGED);
  // Centring columns: the left margin goes to 0 first, then the right margin is placed.
  ses()->rptflg |= RSF_CTRCOL;
  setpagsiz(app(), 12240, 15840, ses());
  EXPECT_EQ(ses()->lftmrg, 0);
  EXPECT_EQ(ses()->rgtedg, 12240 - 1440);
  // With the left margin at 0 the column gains its width: 12240 - 1440 = 10800.
  EXPECT_EQ(ses()->coldefs[0]->col[0].wid, 12240 - 1440);
  EXPECT_EQ(getwndses(ses()), nullptr) << "the session has no report window";
}

TEST_F(Lookups, StampsShowInTheRegionalShortDateWithTheTime) {
  dattim st;
  // An hour after noon and a one-digit minute show both the 12-hour form, 21:05 as 09:05 PM, and
  // the leading zero.
  st.day = 25, st.mon = 12, st.yea = 2026, st.hou = 21, st.min = 5;
  struct Case {
    const char* shortdate;
    const char* s1159;
    const char* want;
  } cases[] = {
      {"M/d/yy", "AM", "12/25/26 09:05 PM"},           // the picture "M/d/yy hh:mm AM/PM"
      {"dd.MM.yyyy", "", "25.12.2026 21:05 "},         // no AM/PM part without s1159
      {"yyyy-MM-dd hh:mm", "AM", "2026-12-25 21:05"},  // a picture with a time is used as it is
  };
  for (const Case& c : cases) {
    // The settings change between calls within one app, so fmtdattim has to take up the new values
    // for each stamp.
    win::WriteProfileString("intl", "sShortDate", c.shortdate);
    win::WriteProfileString("intl", "s1159", c.s1159);
    char out[100];
    fmtdattim(app(), out, &st);
    EXPECT_STREQ(out, c.want) << c.shortdate;
  }
}

}  // namespace
}  // namespace kaldotest
