// Export output: the export file or memory output opened and closed, and the tab-separated
// text writer with its own byte writer (RTF goes through the report writer's pieces).
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "base/winmsg.h"
#include "base/winstr.h"
#include "base/winutl3.h"
#include "core/appctx.h"
#include "document/txtobj.h"
#include "document/docobj.h"
#include "document/winopn.h"
#include "document/winrtf.h"
#include "document/winsav.h"
#include "ovlib/ovdb.h"
#include "output/bckout.h"
#include "output/bckrun.h"
#include "shell/windde.h"
#include "shell/winntf.h"
#include "win16/dosname.h"
#include "win16/newfile.h"
#include "win16/wsprintf.h"

namespace {

// The text export's writer: the bytes go to the export file, in locked form while report
// files are locked, or (handle -1) to the end of the memory output block. 1, or 0 after
// message S_WRTFIL when fewer bytes were written or appended.
int wrt(appctx* app, int fd, const char* s, uint16_t n) {
  if (!n) return 1;
  int got = fd == WRTMEM ? (wrtmemout(app, s, n) == n ? n : -1) : wrtlckfil(app, fd, s, n);
  if (got == n) return 1;
  dspmsg(app, MSG_STOP, nullptr, S_WRTFIL);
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

int flsexp(appctx* app, int fd) {
  if (fd <= 0 || flsfilbuf(app, fd)) return 1;
  dspmsg(app, MSG_STOP, nullptr, S_WRTFIL);
  return 0;
}

int opnexp(appctx* app, bckrun* run, uint16_t runflg, uint16_t expfmt, const char* filnam) {
  if ((runflg & RUN_FIL) && filnam) {
    std::string path = win::dosname(filnam);
    // What the run reads is never written over: the report itself, a subreport, a data file.
    bool input = isopnrpt(app, path.c_str()) || ov::dbreads(path.c_str());
    // The export is written beside its file and takes its place when the run ends well.
    win::NewFile nf;
    int fd = -1;
    if (!input && win::OpenNewFile(path, &nf, true)) {
      run->exppth = dupstr(app, nf.path.c_str());
      run->exptmp = nf.tmp.empty() ? nullptr : dupstr(app, nf.tmp.c_str());
      if (run->exppth && (nf.tmp.empty() || run->exptmp)) {
        fd = nf.fd;
      } else {
        win::DiscardNewFile(&nf);
        frexpnam(app, run);
      }
    }
    if (fd < 0) {
      // The box is an exclamation, but the client must learn why its run fails.
      unsigned id = input ? S_EXPINP : S_OPNFIL;
      dspmsg(app, MSG_EXCL, nullptr, id, filnam);
      char txt[600];
      win::wsprintf(txt, lodresstr(app, id), filnam);
      psterrtxt(app, txt);
      run->outfil = 0;
      return 0;
    }
    run->outfil = static_cast<int16_t>(fd);
    opnfilbuf(app, fd);
  } else {
    run->outfil = -1;
  }
  int ok = expfmt == EXP_TXT ? wrttxthdr(app, run->outfil) : wrtrpthdr(app, run->outfil, 0);
  if (!ok) {
    if (run->outfil > 0) {
      clsfilbuf(app, run->outfil, 1);
      ::close(run->outfil);
    }
    run->outfil = 0;
  }
  return ok;
}

int clsexp(appctx* app, bckrun* run, uint16_t expfmt, int drop) {
  if (!run || !run->outfil) return 1;
  if (expfmt == EXP_TXT)
    wrttxtend(app, run->outfil);
  else
    wrtrptend(app, run->outfil);
  frewrtfnt(app);  // the face table lives from the header to the end of the export
  int ok = 1;
  if (run->outfil > 0) {
    win::NewFile nf{run->outfil, run->exppth ? run->exppth : "", run->exptmp ? run->exptmp : ""};
    if (!clsfilbuf(app, run->outfil, drop)) {
      win::DiscardNewFile(&nf);
      dspmsg(app, MSG_STOP, nullptr, S_WRTFIL);
      ok = 0;
    } else if (drop) {
      win::DiscardNewFile(&nf);
    } else if (!win::CommitNewFile(&nf)) {
      dspmsg(app, MSG_STOP, nullptr, S_WRTFIL);
      ok = 0;
    }
  }
  frexpnam(app, run);
  run->outfil = 0;
  return ok;
}

void frexpnam(appctx* app, bckrun* run) {
  fresiz(app, run->exppth);
  fresiz(app, run->exptmp);
  run->exppth = run->exptmp = nullptr;
}
