// Export output: the export file or memory output opened and closed, and the tab-separated
// text writer with its own byte writer (RTF goes through the report writer's pieces).
#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include "base/winmsg.h"
#include "base/winutl3.h"
#include "core/appctx.h"
#include "document/txtobj.h"
#include "document/docobj.h"
#include "document/winrtf.h"
#include "document/winsav.h"
#include "output/bckout.h"
#include "output/bckrun.h"
#include "shell/windde.h"
#include "shell/winntf.h"
#include "win16/dosname.h"
#include "win16/wsprintf.h"

namespace {

// The text export's writer: the bytes go to the export file, in locked form while report
// files are locked, or (handle -1) to the end of the memory output block. 1, or 0 after
// message 1229 when fewer bytes were written or appended.
int wrt(appctx* app, int fd, const char* s, uint16_t n) {
  if (!n) return 1;
  int got = fd == WRTMEM ? (wrtmemout(app, s, n) == n ? n : -1) : wrtlckfil(app, fd, s, n);
  if (got == n) return 1;
  dspmsg(app, MSG_STOP, nullptr, 1229);
  return 0;
}

}  // namespace

const char* txtpghsep(const pgh* p, const pgh* nxt) {
  // A later cell of the same row of the same table style is the only one that follows on
  // the same line; a new style, a table entered or left, the same column again or the
  // first cell of the next row starts a new line.
  if (nxt && p->coldefidx && nxt->coldefidx == p->coldefidx && nxt->colidx > p->colidx) return "\t";
  return "\r\n";
}

// Intentionally empty: the text export has no header and no trailer.
int wrttxthdr(appctx*, int) { return 1; }
void wrttxtend(appctx*, int) {}

int wrttxtsct(appctx* app, int fd, docobj* obj) {
  if (!obj) return 1;
  for (docobj* c = obj->chd; c; c = c->nxt) {
    if (objknd(c) != OBJ_TXT) continue;
    auto* td = static_cast<txtdat*>(c->dat);
    if (!td || !td->fstpgh) continue;
    const pgh* stop = td->dsp && td->dsp->lincnt ? td->dsp->lin[td->dsp->lincnt - 1].pgh : nullptr;
    for (pgh* p = td->fstpgh; p; p = nxtpgh(p)) {
      for (blk* b = p->fstblk; b; b = nxtblk(b)) {
        if (istxtblk(b)) {
          if (!wrt(app, fd, astxt(b)->buf, astxt(b)->len)) return 0;
        } else if (isvarblk(b)) {
          const valtxt* v = asvar(b)->val;
          if (v && !wrt(app, fd, v->txt, static_cast<uint16_t>(std::strlen(v->txt)))) return 0;
        }
      }
      pgh* nxt = p == stop ? nullptr : nxtpgh(p);
      const char* sep = txtpghsep(p, nxt);
      if (!wrt(app, fd, sep, static_cast<uint16_t>(std::strlen(sep)))) return 0;
      if (!nxt) break;
    }
  }
  return 1;
}

int wrttxtpag(appctx* app, int fd) { return wrt(app, fd, "\f", 1); }

int opnexp(appctx* app, bckrun* run, uint16_t runflg, uint16_t expfmt, const char* filnam) {
  if ((runflg & RUN_FIL) && filnam) {
    int fd = ::open(win::dosname(filnam).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
      // The box is an exclamation, but the client must learn why its run fails.
      dspmsg(app, MSG_EXCL, nullptr, 1228, filnam);
      char txt[600];
      win::wsprintf(txt, lodresstr(app, 1228), filnam);
      psterrtxt(app, txt);
      run->outfil = 0;
      return 0;
    }
    run->outfil = static_cast<int16_t>(fd);
  } else {
    run->outfil = -1;
  }
  int ok = expfmt == EXP_TXT ? wrttxthdr(app, run->outfil) : wrtrpthdr(app, run->outfil, 0);
  if (!ok) {
    if (run->outfil > 0) ::close(run->outfil);
    run->outfil = 0;
  }
  return ok;
}

void clsexp(appctx* app, bckrun* run, uint16_t expfmt) {
  if (!run || !run->outfil) return;
  if (expfmt == EXP_TXT)
    wrttxtend(app, run->outfil);
  else
    wrtrptend(app, run->outfil);
  frewrtfnt(app);  // the face table lives from the header to the end of the export
  if (run->outfil > 0) ::close(run->outfil);
  run->outfil = 0;
}
