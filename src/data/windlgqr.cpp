// The group check before a run and the rebuilding of the report query's sort list.
#include "data/windlgqr.h"

#include <cstring>

#include "base/hep.h"
#include "base/lst.h"
#include "base/winlog.h"
#include "base/winmsg.h"
#include "base/winstr.h"
#include "base/winutl3.h"
#include "core/appctx.h"
#include "core/rptses.h"
#include "data/qrydef.h"
#include "data/windb.h"
#include "data/winsql.h"
#include "document/crsdef.h"
#include "document/datobj.h"
#include "document/docobj.h"
#include "document/qlwsct.h"
#include "document/winopn.h"
#include "shell/windlgut.h"
#include "win16/controls.h"
#include "win16/dialog.h"
#include "win16/msgbox.h"
#include "win16/window.h"

namespace {

// Checks that the report query's sort list and the group sections agree before a run, and rebuilds
// the sort list when the user wants it. chkgrpdef runs the sort check, then the level check for
// headers and for footers, and stops at the first 0. The sort check looks up each break column in
// the sort list; on a Yes to its question it hands over to setgrpsrt, which refills the list
// through addgrpsrt and getselcol and then generates the SQL text again.
constexpr const char* kmod = "windlgqr";

// The group section of a level: the header, else the footer.
docobj* fndgrpsct(appctx* app, uint16_t lvl) {
  docobj* s = fndsct(app, SCT_GHD, lvl);
  return s ? s : fndsct(app, SCT_GFT, lvl);
}

// An index text with "/" sorts the table itself: the sort list is not examined.
bool idxsrt(inp* q) {
  for (auto* t = static_cast<qrytbl*>(q->tbllst.hed); t; t = static_cast<qrytbl*>(t->nxt))
    if (t->idxspc && std::strchr(t->idxspc, '/')) return true;
  return false;
}

// Where the column stands in the sort list (from 1), 0 when it is not there.
int srtpos(inp* q, const char* colnam) {
  int i = 0;
  for (auto* o = static_cast<qryord*>(q->srtlst.hed); o; o = static_cast<qryord*>(o->nxt)) {
    ++i;
    if (o->col && o->col->nam && cmpstri(o->col->nam, colnam) == 0) return i;
  }
  return 0;
}

// One break field (name) or the crosstab column (name null): 1 = go on, 0 = do not run;
// *asked when the user was asked and said Yes (the list is rebuilt then).
int chksrtfld(appctx* app, int prv, int* plc, crsdef* crs, const char* nam, const char* colnam, int* asked) {
  *asked = 0;
  rptses* ses = app->wnd.actses;
  inp* q = ses->rptqry;
  int i = srtpos(q, colnam);
  int r;
  if (i) {
    // The column must stand behind the positions counted for the level before, whose furthest one
    // is prv. With the sort list Country, City, a first level on City gives prv 2, so a second
    // level on Country, at position 1, leads to the question.
    if (i > prv) {
      if (i > *plc) *plc = i;
      return 1;
    }
    r = nam ? dspmsg(app, MSG_YESNO, nullptr, S_SRTAFT, nam, colnam, i, prv)
            : dspmsg(app, MSG_YESNO, nullptr, S_CRSAFT, colnam, i, prv);
  } else {
    r = nam ? dspmsg(app, MSG_YESNO, nullptr, S_SRTINS, nam, colnam)
            : dspmsg(app, MSG_YESNO, nullptr, S_CRSSRT, colnam);
  }
  // Any answer but Yes lets the report run with the list as it is; *plc then stays unchanged, so
  // this field does not move the bound for the next level.
  if (r != win::IDYES) return 1;
  *asked = 1;
  return setgrpsrt(q, crs);
}

}  // namespace

int cmpbrklst(const grpvbl* a, const grpvbl* b) {
  for (; a && b; a = a->nxt, b = b->nxt)
    if (std::strcmp(a->nam ? a->nam : "", b->nam ? b->nam : "") != 0) return 0;
  // Lists of different length leave one pointer over and so differ; two empty lists are equal.
  return !a && !b;
}

int chkgrpsrt(appctx* app) {
  rptses* ses = app->wnd.actses;
  inp* q = ses ? ses->rptqry : nullptr;
  // Rows of "(None)" and of a bucket table come from no SQL text: there is no sort list.
  if (!q || (q->flg & QRF_HAND) || idxsrt(q) || q->dbstyp == DBS_NONE || q->dbstyp == DBS_BKT) return 1;
  int prv = 0, plc = 0, asked = 0;
  for (uint16_t lvl = 1;; ++lvl) {
    docobj* s = fndgrpsct(app, lvl);
    // The walk ends at the first level with neither header nor footer. Sections above such a gap
    // are not examined here; chkgrplvl reports the gap.
    if (!s) break;
    // Fields of one level may stand in any order among themselves: all are measured against prv,
    // while plc gathers the furthest position, which becomes prv for the next level.
    plc = 0;
    for (grpvbl* g = sctrec(s)->grpvbllst; g; g = g->nxt) {
      const char* col = g->nam ? getdatcol(app, g->nam) : nullptr;
      if (!col) continue;
      int r = chksrtfld(app, prv, &plc, ses->crs, g->nam, col, &asked);
      // After a rebuild the positions gathered so far no longer describe the list, so the check
      // ends with the result of setgrpsrt.
      if (!r || asked) return r;
    }
    prv = plc;
  }
  if (ses->crs && ses->crs->colfld) {
    const char* col = getdatcol(app, ses->crs->colfld);
    // The crosstab column has to follow the last group level. If getdatcol gives no column, the
    // field's own name is looked up and shown instead.
    return chksrtfld(app, prv, &plc, ses->crs, nullptr, col ? col : ses->crs->colfld, &asked);
  }
  return 1;
}

int chkgrplvl(appctx* app, uint8_t knd) {
  rptses* ses = app->wnd.actses;
  if (!ses || !ses->docroot) return 1;
  uint8_t oth = knd == SCT_GHD ? SCT_GFT : SCT_GHD;
  char nam[40], othnam[40];
  // The string ids of the section names must follow the order of the kinds, as the kind is added
  // to S_SCTBCK. The text is copied because a second name may be loaded before both go into one
  // message.
  std::strncpy(nam, lodresstr(app, S_SCTBCK + knd), sizeof nam - 1);
  nam[sizeof nam - 1] = 0;
  for (docobj* s = ses->docroot->chd; s; s = s->nxt) {
    if (objsub(s) != knd) continue;
    sctatr* a = sctrec(s);
    // Each lower level must exist as header or footer and must break on a different list. A header
    // at level 3 with no section at level 2 is refused with the numbers 3 and 2; level 1 skips the
    // loop.
    for (int l = a->lvl - 1; l >= 1; --l) {
      docobj* f = fndsct(app, knd, uint16_t(l));
      if (!f) f = fndsct(app, oth, uint16_t(l));
      if (!f) {
        dspmsg(app, MSG_STOP, nullptr, S_GRPLVL, static_cast<const char*>(nam), int(a->lvl), l);
        return 0;
      }
      if (cmpbrklst(sctrec(f)->grpvbllst, a->grpvbllst)) {
        std::strncpy(othnam, lodresstr(app, S_SCTBCK + objsub(f)), sizeof othnam - 1);
        othnam[sizeof othnam - 1] = 0;
        dspmsg(app, MSG_STOP, nullptr, S_GRPSAM, static_cast<const char*>(nam), int(a->lvl),
               static_cast<const char*>(othnam), l);
        return 0;
      }
    }
    for (docobj* t = ses->docroot->chd; t; t = t->nxt)
      if (t != s && objsub(t) == knd && sctrec(t)->lvl == a->lvl) {
        dspmsg(app, MSG_STOP, nullptr, S_GRPTWO, int(a->lvl), static_cast<const char*>(nam));
        return 0;
      }
    // Header and footer of one level belong to the same group, so their break lists must match; a
    // level with only one of the two passes.
    docobj* o = fndsct(app, oth, a->lvl);
    if (o && !cmpbrklst(sctrec(o)->grpvbllst, a->grpvbllst)) {
      dspmsg(app, MSG_STOP, nullptr, S_GRPBRK, int(a->lvl));
      return 0;
    }
  }
  return 1;
}

int chkgrpdef(appctx* app) { return chkgrpsrt(app) && chkgrplvl(app, SCT_GHD) && chkgrplvl(app, SCT_GFT); }

qrycol* getselcol(inp* q, uint16_t n) {
  auto* c = static_cast<qrycol*>(q->collst.hed);
  // An n past the end leaves c null; n 0 stays on the first column and is refused by the test that
  // follows.
  for (uint16_t i = 1; c && i < n; ++i) c = static_cast<qrycol*>(c->nxt);
  if (!c || !n || !c->tbl || !c->nam) return nullptr;
  // The name search below needs the table's own column list, so redtblcol is called unless
  // QTF_COLRED says that it has been read.
  if (!(c->tbl->flg & QTF_COLRED) && !redtblcol(q, c->tbl)) return nullptr;
  for (auto* t = static_cast<qrycol*>(c->tbl->collst.hed); t; t = static_cast<qrycol*>(t->nxt))
    if (t->nam && std::strcmp(t->nam, c->nam) == 0) return t;
  return nullptr;
}

int addgrpsrt(inp* q, const char* varnam) {
  appctx* app = q->app ? q->app : getappctx();
  docobj* o = fnddatobj(app, varnam);
  if (!o) {
    dspasrt(app, "fo2", 5120, kmod);
    return 0;
  }
  datobj* d = datrec(o);
  // Returning 1 here lets setgrpsrt go on with the remaining break fields.
  if (d->colnum == 0) {
    dspmsglog(app, MSG_EXCL, nullptr, S_BRKBLK, d->nam);
    return 1;
  }
  qrycol* c = getselcol(q, d->colnum);
  if (!c) {
    dspasrt(app, "fo3", 5129, kmod);
    return 0;
  }
  auto* e = crestrsiz<qryord>(app, STR_QRYORD);
  if (!e) return 0;
  e->col = c;
  inslsttal(&q->srtlst, e);
  return 1;
}

int setgrpsrt(inp* q, crsdef* crs) {
  appctx* app = q->app ? q->app : getappctx();
  if (q->flg & QRF_HAND) return 0;
  rptses* ses = app->wnd.actses;
  // A pending query has to run successfully first. Both early returns come before the old list is
  // freed, so they leave it untouched.
  if (ses && (ses->rptflg2 & RSF2_QRYPND) && !runrptqry(app, 1)) return 0;
  frelst(app, &q->srtlst);
  // Levels are added in ascending order, the fields of each in break-list order and the crosstab
  // field last, which is the order chkgrpsrt looks for: level 1 Country, level 2 City and crosstab
  // field Year give Country, City, Year.
  for (uint16_t lvl = 1;; ++lvl) {
    docobj* s = fndgrpsct(app, lvl);
    if (!s) break;
    for (grpvbl* g = sctrec(s)->grpvbllst; g; g = g->nxt)
      if (g->nam && !addgrpsrt(q, g->nam)) return 0;
  }
  if (crs && crs->colfld && !addgrpsrt(q, crs->colfld)) return 0;
  fresiz(app, q->sql);
  q->sql = maksql(q, 0);
  if (ses) {
    ses->rptflg |= RSF_CHANGED;
    rptses* own = ses;
    // The edit mark goes to the session stored in the report window at offset 0 if its signature
    // fits, else to the active session.
    if (ses->rptwnd && win::IsWindow(ses->rptwnd)) {
      auto* r = reinterpret_cast<rptses*>(win::GetWindowLongPtr(ses->rptwnd, 0));
      if (r && r->sig == RPTSES_SIG) own = r;
    }
    own->rptflg |= RSF_QRYEDT;
  }
  return q->sql != nullptr;
}

uint16_t getmaxlvl(appctx* app, uint8_t knd) {
  rptses* ses = app->wnd.actses;
  uint16_t m = 0;
  if (ses && ses->docroot)
    for (docobj* s = ses->docroot->chd; s; s = s->nxt)
      if (objsub(s) == knd && sctrec(s)->lvl > m) m = sctrec(s)->lvl;
  return m;
}

void cpygrpby(appctx* app, docobj* sct) {
  uint8_t k = objsub(sct);
  if (k != SCT_GHD && k != SCT_GFT) return;
  // The group-by values are held by each section separately, so a change in one has to be carried
  // to its partner; a level without a partner needs nothing.
  docobj* o = fndsct(app, k == SCT_GHD ? SCT_GFT : SCT_GHD, sctrec(sct)->lvl);
  if (!o) return;
  sctrec(o)->grpby = sctrec(sct)->grpby;
  sctrec(o)->grpbyarg = sctrec(sct)->grpbyarg;
}

void filbrkcmb(win::HWND dlg, int lst, int cmb, uint16_t knd) {
  win::SendDlgItemMessage(dlg, cmb, win::CB_RESETCONTENT, 0, 0);
  // A single-selection list box answers LB_ERR to this message and so ends here too.
  if (win::SendDlgItemMessage(dlg, lst, win::LB_GETSELCOUNT, 0, 0) != 1) return;
  int at = -1;
  win::SendDlgItemMessage(dlg, lst, win::LB_GETSELITEMS, 1, reinterpret_cast<win::LPARAM>(&at));
  char nam[64] = "";
  // The length excludes the terminator: 63 characters still fit the buffer, 64 are refused.
  if (at < 0 || win::SendDlgItemMessage(dlg, lst, win::LB_GETTEXTLEN, win::WPARAM(at), 0) >= win::LRESULT(sizeof nam))
    return;
  win::SendDlgItemMessage(dlg, lst, win::LB_GETTEXT, win::WPARAM(at), reinterpret_cast<win::LPARAM>(nam));
  docobj* v = fnddatobj(getappctx(), nam);
  if (!v || !v->dat) return;
  filbrklst(dlg, cmb, datrec(v)->typ, knd);
}
