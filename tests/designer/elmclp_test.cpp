// The element clipboard through the clipboard: a line and a rectangle copied in one report
// arrive in another report's edited section at its text cursor; an item this running copy
// did not make for its current list (another process's id, an earlier nonce, a short block)
// is refused with a beep, the element clipboard freed, and nothing pasted.
#include "designer/elmclp.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/rptses.h"
#include "document/docobj.h"
#include "document/qlwsct.h"
#include "document/qlwsel.h"
#include "shell/wincmd.h"
#include "shell/winfil.h"
#include "support/runprog.h"
#include "support/smpdat.h"
#include "win16/clipboard.h"
#include "win16/controls.h"
#include "win16/gmem.h"

using namespace win;
using kaldotest::runprog;

namespace {

const std::string agents = KALDO_SOURCE_DIR "/tests/fixtures/kdf/agents.kdf";

int beeps = 0;
void beep(UINT) { ++beeps; }

// The line and rectangle children of a section, as "kind@left,top".
std::vector<std::string> elems(docobj* sct) {
  std::vector<std::string> v;
  for (docobj* o = sct->chd; o; o = o->nxt)
    if (objknd(o) == OBJ_LIN || objknd(o) == OBJ_RCT)
      v.push_back(std::string(objknd(o) == OBJ_LIN ? "L@" : "R@") + std::to_string(o->rct.lft) + "," +
                  std::to_string(o->rct.top));
  return v;
}

// Puts a made-up item on the clipboard under the internal format.
void forge(appctx* app, uint32_t pid, uint64_t non, DWORD size) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, size);
  auto* p = static_cast<unsigned char*>(GlobalLock(h));
  std::memset(p, 0, size);
  if (size >= 16) {
    std::memcpy(p, &pid, 4);
    std::memcpy(p + 8, &non, 8);
  }
  GlobalUnlock(h);
  OpenClipboard(app->wnd.frmwnd);
  EmptyClipboard();
  SetClipboardData(app->cfint, h);
  CloseClipboard();
}

}  // namespace

TEST(ElementClipboard, CopiesPasteIntoAnotherReportAndForeignItemsAreRefused) {
  kaldotest::mksmpdat();
  for (const char* n : {"a.kdf", "b.kdf"}) std::filesystem::copy_file(agents, n);
  auto r = runprog({}, [&](appctx* app, HWND) {
    setbeephook(beep);
    ASSERT_EQ(opnrptfil(app, "a.kdf", 0, 0), 1);
    rptses* a = app->wnd.actses;
    docobj* from = fndsct(app, SCT_BDY, 1);
    ASSERT_TRUE(from);
    auto* ln = static_cast<lindat*>(alcobjdat(app, OBJ_LIN, sizeof(lindat)));
    ln->bgn = {1500, 1520};
    ln->end = {4000, 1520};
    ln->wid = 20;
    docobj* line = creobjchd(app, OBJ_LIN, 0, lngrct{1500, 1510, 4000, 1530}, ln, from);
    docobj* box = creobjchd(app, OBJ_RCT, 0, lngrct{5000, 1500, 6000, 1700}, crerctdat(app), from);
    ASSERT_TRUE(line && box);
    addselobj(app, nullptr, line);
    addselobj(app, nullptr, box);
    ASSERT_EQ(cpysel(app), 1);
    clrsel(app);
    ASSERT_TRUE(app->elmclp);

    ASSERT_EQ(opnrptfil(app, "b.kdf", 0, 0), 1);
    rptses* b = app->wnd.actses;
    ASSERT_NE(a, b);
    docobj* into = fndsct(app, SCT_BDY, 1);
    ASSERT_TRUE(into);
    b->edtobj = into;
    b->rptflg &= ~RSF_CHANGED;
    app->edt.crspnt = {2000, 1600};
    beeps = 0;
    pstclp(app);
    // Each element keeps its size with its corner at the cursor.
    EXPECT_EQ(elems(into), (std::vector<std::string>{"L@2000,1600", "R@2000,1600"}));
    EXPECT_TRUE(b->rptflg & RSF_CHANGED);
    EXPECT_EQ(beeps, 0);
    ASSERT_TRUE(app->elmclp);

    // Items this copy did not make for its current list: each is refused and the list goes.
    struct bad {
      const char* what;
      int dpid;       // added to this process's id
      uint64_t dnon;  // added to the current nonce
      DWORD size;
    };
    for (bad c : {bad{"another process", 1, 0, 16}, bad{"an earlier copy", 0, 1, 16}, bad{"a short block", 0, 0, 8}}) {
      SCOPED_TRACE(c.what);
      app->wnd.actses = a;
      addselobj(app, nullptr, line);
      app->wnd.actses = a;  // the focus went back to the active window, b's
      ASSERT_EQ(cpyelmsel(app), 1);
      clrsel(app);
      app->wnd.actses = b;
      forge(app, uint32_t(getpid()) + c.dpid, app->clpnon + c.dnon, c.size);
      beeps = 0;
      pstclp(app);
      EXPECT_EQ(elems(into).size(), 2u);
      EXPECT_EQ(beeps, 2);  // refused, and no text format either
      EXPECT_FALSE(app->elmclp);
    }
    setbeephook(nullptr);
  });
  EXPECT_TRUE(r.ran);
}
