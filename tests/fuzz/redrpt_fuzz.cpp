// Fuzz target: arbitrary bytes as a report definition, read into a report window's empty
// document. The first byte chooses how: bit 0 from a file (through lodrptfil), else from
// memory (bit 1 then reads it as a paste into the open report); the rest is the text.
// Whatever the input, nothing crashes, and once the document is emptied again the guarded
// heap holds exactly what it held before.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "base/hep.h"
#include "base/winlog.h"
#include "base/winutl3.h"
#include "core/appctx.h"
#include "core/rptses.h"
#include "document/winopn.h"
#include "support/rptwnd.h"
#include "support/testapp.h"

namespace {

struct Window {
  kaldotest::TestApp t;
  Window() { kaldotest::opnrptwnd(t); }
  void reset() {
    kaldotest::emprptwnd(t);
    clslog(t.app());  // the next trace line begins a new, empty log
  }
};

Window& window() {
  static Window* w = [] {
    auto* n = new Window;
    n->reset();
    return n;
  }();
  return *w;
}

}  // namespace

// The fonts a report names come through fontconfig, whose caches outlive every input.
extern "C" const char* __lsan_default_options() {
  return "suppressions=" KALDO_SOURCE_DIR "/tests/lsan.supp:print_suppressions=0";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 60000) return 0;
  Window& w = window();
  appctx* app = w.t.app();
  uint8_t mode = data[0];
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  hepsts before = gethepsts();
  if (mode & 1) {
    { std::ofstream("redrpt_fuzz.kdf", std::ios::binary) << text; }
    lodrptfil("redrpt_fuzz.kdf", w.t.ses(), 0, 0);
  } else {
    rstredsta(app);
    redbuf buf;
    buf.byt = text.data();
    buf.cnt = static_cast<uint16_t>(text.size());
    if (mode & 2) app->wnd.appflg |= APF_PASTE;
    int bad;
    app->rdgrpt = 1;
    prsrptrtf(app, -1, &buf, &bad);
    app->rdgrpt = 0;
    app->wnd.appflg &= ~APF_PASTE;
  }
  w.reset();
  hepsts after = gethepsts();
  if (after.livblk != before.livblk || after.livglb != before.livglb) {
    std::fprintf(stderr, "redrpt_fuzz: %d guarded-heap blocks left behind\n",
                 static_cast<int>(after.livblk + after.livglb) - static_cast<int>(before.livblk + before.livglb));
    std::abort();
  }
  return 0;
}
