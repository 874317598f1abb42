// Report file commands.
#include "shell/winfil.h"

#include <cstring>

#include "base/winmsg.h"
#include "base/winstr.h"
#include "base/winutl3.h"
#include "data/windb.h"
#include "data/windlgva.h"
#include "document/coldef.h"
#include "document/crsdef.h"
#include "document/docobj.h"
#include "document/qlwsct.h"
#include "document/qlwsel.h"
#include "engine/engllr.h"
#include "engine/engutl.h"
#include "document/datobj.h"
#include "shell/appctx.h"
#include "shell/mcrdef.h"
#include "shell/rptses.h"

char* makfilflt(appctx* app, char* old, unsigned id, uint16_t* len) {
  char txt[256];
  cpystrz(txt, lodresstr(app, id), sizeof txt);
  size_t tl = std::strlen(txt);
  // The pattern runs from the '(' that matches the text's closing parenthesis.
  const char* pat = "";
  size_t pl = 0;
  if (tl && txt[tl - 1] == ')') {
    int dep = 0;
    for (size_t i = tl; i-- > 0;) {
      if (txt[i] == ')') ++dep;
      if (txt[i] == '(' && --dep == 0) {
        pat = txt + i + 1;
        pl = tl - i - 2;
        break;
      }
    }
  }
  size_t oldlen = old && *len ? *len - 1u : 0;  // drop the old final zero
  size_t need = oldlen + tl + 1 + pl + 1 + 1;
  if (need > 0xFFF0) {
    fresiz(app, old);
    dspnomem(app);
    return nullptr;
  }
  auto* buf = static_cast<char*>(malsiz(app, static_cast<uint16_t>(need)));
  if (buf) {
    if (oldlen) std::memcpy(buf, old, oldlen);
    std::memcpy(buf + oldlen, txt, tl);
    std::memcpy(buf + oldlen + tl + 1, pat, pl);
    *len = static_cast<uint16_t>(need);
  }
  fresiz(app, old);
  return buf;
}

void clrdocdat(appctx* app, int all) {
  rptses* ses = app->wnd.actses;
  if (!ses) return;
  clrsel(app);
  app->edt.inspos = {};
  app->edt.anchor = {};
  app->edt.fstpgh = nullptr;
  app->edt.dsp = nullptr;
  ses->edtobj = nullptr;
  ses->curpgh = nullptr;
  ses->newdsp = nullptr;
  if (ses->docroot) {
    while (docobj* s = ses->docroot->chd) {
      // The sections it displaced hang from a section; they go with it.
      for (docobj* a = s->alt; a;) {
        docobj* n = a->nxt;
        a->nxt = nullptr;
        freobjtre(app, a, 0);
        a = n;
      }
      s->alt = nullptr;
      delobj(app, s, 0);
    }
  }
  if (all) {
    // Variables and queries point at each other (formulas name queries, a bucket-table
    // query's field block names a variable): the formulas' links go first, then the
    // queries, then the variables.
    for (docobj* o = ses->dathed; o; o = o->nxt) frevbldep(datrec(o));
    freqrycol(ses);
    while (ses->qryhed) frestr(app, ses->qryhed);
    ses->qrytal = ses->rptqry = ses->curqry = nullptr;
    while (ses->dathed) freobjtre(app, ses->dathed, 0);
    ses->dattal = nullptr;
    ses->datnamcnt = 0;
  }
  for (uint16_t i = 1; i < COLDEFSLOTS; ++i) {
    fresiz(app, ses->coldefs[i]);
    ses->coldefs[i] = nullptr;
  }
  ses->coldefcnt = 1;
  if (all) {
    // The macros, the crosstab and the parameter prefix are the document's too.
    while (typrec* m = ses->mcrhed) {
      ses->mcrhed = static_cast<mcrdef*>(m->nxt);
      frerec(app, m);
    }
    if (crsdef* cd = ses->crs) {
      frelst(app, &cd->rowlst);
      frelst(app, &cd->vallst);
      fresiz(app, cd->colfld);
      fresiz(app, cd);
      ses->crs = nullptr;
    }
    fresiz(app, ses->prmnam);
    ses->prmnam = nullptr;
  }
  for (char** t : {&ses->rptfil, &ses->author, &ses->title, &ses->doccom, &ses->lsteditor}) {
    fresiz(app, *t);
    *t = nullptr;
  }
}

void clrrptdoc(appctx* app, int all) {
  clrdocdat(app, all);
  rptses* ses = app->wnd.actses;
  if (!ses) return;
  cresctcmd(app, 500, 0);
  ses->rptflg &= ~RSF_CHANGED;
}
