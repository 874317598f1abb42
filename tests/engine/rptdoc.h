// Building report sections by hand for the engine's tests and benchmarks: a section of a kind
// and level, breaking on the fields named, whose text is one paragraph of field blocks.
#pragma once

#include <cstring>
#include <initializer_list>

#include "base/winstr.h"
#include "base/winutl3.h"
#include "core/rptses.h"
#include "document/datobj.h"
#include "document/docobj.h"
#include "document/qlwsct.h"
#include "document/txtobj.h"

namespace kaldotest {

// Appends a section of the kind and level, breaking on the fields named, to the page root's
// children, without any text.
inline docobj* addbarsct(appctx* a, rptses* ses, uint8_t knd, uint16_t lvl, std::initializer_list<const char*> brk) {
  auto* sa = malobj<sctatr>(a);
  sa->lvl = lvl;
  grpvbl** tail = &sa->grpvbllst;
  for (const char* n : brk) {
    auto* g = malobj<grpvbl>(a);
    g->nam = dupstr(a, n);
    *tail = g;
    tail = &g->nxt;
  }
  docobj* s = alcobj(a, OBJ_SCT);
  s->knd = static_cast<uint16_t>(s->knd | knd);
  s->dat = sa;
  s->par = ses->docroot;
  addobjlst(a, &ses->docroot->chd, s);
  return s;
}

// Appends the section with one paragraph of field blocks; every field block takes the
// variable's picture and the field flags given.
inline docobj* addsct(appctx* a, rptses* ses, uint8_t knd, uint16_t lvl, std::initializer_list<const char*> flds,
                      std::initializer_list<const char*> brk = {}, uint16_t fldflg = 0) {
  docobj* s = addbarsct(a, ses, knd, lvl, brk);
  auto* td = static_cast<txtdat*>(alcobjdat(a, OBJ_TXT, sizeof(txtdat)));
  creobjchd(a, OBJ_TXT, 0, {0, 0, 1000, 240}, td, s);
  auto* p = crestrsiz<pgh>(a, STR_PGH);
  td->fstpgh = p;
  blk* last = nullptr;
  for (const char* n : flds) {
    auto* f = crestrsiz<varblk>(a, STR_VARBLK);
    docobj* v = fnddatobj(a, n);
    f->var = v ? datrec(v) : nullptr;
    if (f->var) {
      ++f->var->usecnt;
      std::memcpy(f->pic, f->var->pic, sizeof f->pic);
    }
    f->fldflg = fldflg;
    f->par = p;
    if (last) {
      last->nxt = f;
      f->prv = last;
    } else {
      p->fstblk = f;
    }
    last = f;
  }
  return s;
}

}  // namespace kaldotest
