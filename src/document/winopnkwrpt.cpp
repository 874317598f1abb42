// The report reader's control words of the report as a whole: the page and its margins,
// the report flags, the document information and its date stamps, the file's version; and
// the words of the report's variables, macros and crosstab definition.
#include "document/winopnkw.h"

#include <cstring>

#include "base/winmsg.h"
#include "base/winprt.h"
#include "base/winstr.h"
#include "base/winutl3.h"
#include "core/appctx.h"
#include "core/rptses.h"
#include "document/crsdef.h"
#include "document/datobj.h"
#include "document/docobj.h"
#include "engine/engllr.h"
#include "shell/mcrdef.h"
#include "win16/msgbox.h"

// ---- the page ----

// A pasted text keeps the report's page.
int lftmrgword(kwctx& k, uint16_t) {
  if (!k.paste) k.ses->lftmrg = u16(k.prm);
  return 1;
}

int rgtmrgword(kwctx& k, uint16_t) {
  rptses* ses = k.ses;
  // The right edge and the text width are worked out here, once, from the page width and left
  // margin held at this moment; a later page width or left margin word does not redo them, so
  // those two have to come first. A page width of 12000 with margins of 1000 on both sides gives
  // an edge of 11000 and a text width of 10000. While the page width is 0 the word changes
  // nothing.
  if (!k.paste && ses->pagwid) {
    ses->rgtmrg = u16(k.prm);
    ses->rgtedg = u16(ses->pagwid - k.prm);
    ses->txtwid = u16(ses->rgtedg - ses->lftmrg);
  }
  return 1;
}

int topmrgword(kwctx& k, uint16_t) {
  if (!k.paste) k.ses->topmrg = u16(k.prm);
  return 1;
}

int btmmrgword(kwctx& k, uint16_t) {
  if (!k.paste) k.ses->btmmrg = u16(k.prm);
  return 1;
}

int pagwidword(kwctx& k, uint16_t) {
  if (!k.paste) k.ses->pagwid = u16(k.prm);
  return 1;
}

int paghgtword(kwctx& k, uint16_t) {
  rptses* ses = k.ses;
  if (!k.paste) {
    ses->paghgt = u16(k.prm);
    ses->paghgtl = k.prm;
    // The document height is only ever raised here, so one already taller than the page keeps its
    // value.
    if (ses->dochgt < k.prm) ses->dochgt = k.prm;
  }
  return 1;
}

// A printer that cannot be turned costs a message, not the reading: the word returns 1 either way.
int lndscpword(kwctx& k, uint16_t) {
  // 0 also when it was landscape already.
  if (!setprtori(k.app, 1) && !k.ses->lndscp) dspmsg(k.app, MSG_EXCL, nullptr, S_LNDSCP);
  return 1;
}

int colsword(kwctx& k, uint16_t) {
  if (k.prm < 1) return redbad(k.app, k.wrd, "page column count below 1", k.prm);
  k.ses->pgcolcnt = u16(k.prm);
  return 1;
}

int colsxword(kwctx& k, uint16_t) {
  k.ses->pgcolgap = u16(k.prm);
  return 1;
}

// ---- report flags ----

int ctrcolword(kwctx& k, uint16_t) {
  k.ses->rptflg |= RSF_CTRCOL;
  return 1;
}

int rptflg2word(kwctx& k, uint16_t bits) {
  // Each word adds its own bit, so several can stand in one file in any order; none of them clears
  // a bit.
  k.ses->rptflg2 |= bits;
  return 1;
}

// ---- document information ----

int authorword(kwctx& k, uint16_t) { return plnto(k, &k.ses->author); }
int titleword(kwctx& k, uint16_t) { return plnto(k, &k.ses->title); }
// Unlike the author and title, this text keeps its line ends, and running out of memory here stops
// the reading instead of leaving the old text.
int doccomword(kwctx& k, uint16_t) { return lngto(k, &k.ses->doccom, 1); }
int prmnamword(kwctx& k, uint16_t) { return plnto(k, &k.ses->prmnam); }

// The date words that follow fill the stamp.
int stpword(kwctx& k, uint16_t rev) {
  // The pointer stays on this stamp until the other stamp word moves it, which is how one set of
  // date words serves both stamps.
  k.red->curstp = rev ? &k.ses->revstp : &k.ses->crtstp;
  return 1;
}

int stpfldword(kwctx& k, uint16_t fld) {
  dattim* s = k.red->curstp;
  if (!s) return 1;
  switch (fld) {
    case 0:
      s->yea = u16(k.prm);
      break;
    case 1:
      s->mon = static_cast<uint8_t>(k.prm);
      break;
    case 2:
      s->day = static_cast<uint8_t>(k.prm);
      break;
    case 3:
      s->hou = static_cast<uint8_t>(k.prm);
      break;
    // The word table hands over 0 to 4, so this case is the minute.
    default:
      s->min = static_cast<uint8_t>(k.prm);
      break;
  }
  return 1;
}

// The description of the current variable, query or macro.
int descword(kwctx& k, uint16_t) { return lngto(k, k.red->dsctrg, 1); }

// ---- the file ----

int verword(kwctx& k, uint16_t) {
  redsta& r = *k.red;
  r.ver = static_cast<int16_t>(k.prm > INT16_MAX ? INT16_MAX : k.prm);
  r.hasver = 1;
  // Up to 3 the file is read without asking. A higher number asks first, and any answer but OK
  // ends the reading.
  if (k.prm > 3 && dspmsg(k.app, MSG_OKCAN, nullptr, S_RPTVER, static_cast<long>(k.prm), 3) != win::IDOK) return 0;
  return 1;
}

int subverword(kwctx& k, uint16_t) {
  // The query words take a subversion of 0 or more as the sign of the tab-separated layout, so a
  // negative number is stored as 0 and still selects it. They test it as they parse, so this word
  // has to come before them.
  k.red->subver = static_cast<int16_t>(k.prm < 0 ? 0 : k.prm > INT16_MAX ? INT16_MAX : k.prm);
  return 1;
}

int demoword(kwctx& k, uint16_t) {
  k.red->demo = 1;
  return 1;
}

// A group the reader keeps nothing of.
int skpword(kwctx& k, uint16_t) {
  skpgrp(k.app, k.fd, k.buf);
  return 1;
}

// ---- variables ----

int varword(kwctx& k, uint16_t) {
  char txt[REDTXTMAX + 2];
  plnnam(k, txt);
  txt[32] = 0;  // at most 32 characters of a name are kept
  docobj* obj = credatobj(k.app, txt, 0, nullptr, nullptr, 0, 0, 0, nullptr);
  if (!obj) return 0;
  redsta& r = *k.red;
  // The words that follow reach the variable through curvar, and its description through dsctrg,
  // until another variable, query or macro takes dsctrg over.
  r.fndobj = obj;
  r.curvar = datrec(obj);
  r.dsctrg = &r.curvar->desc;
  return 1;
}

int colnumword(kwctx& k, uint16_t) {
  if (datobj* v = k.red->curvar) {
    v->colnum = u16(k.prm);
    v->kndflg |= DKF_COL;
  }
  return 1;
}

int colnamword(kwctx& k, uint16_t) {
  char txt[REDTXTMAX + 2];
  pln(k, txt);
  datobj* v = k.red->curvar;
  if (!v) return 1;
  // The copy is made before the old name is freed, so a failure leaves the variable with a valid
  // name.
  char* c = dupstr(k.app, txt);
  if (!c) return 0;
  fresiz(k.app, v->colnam);
  v->colnam = c;
  return 1;
}

int lenword(kwctx& k, uint16_t) {
  if (datobj* v = k.red->curvar) v->len = u16(k.prm);
  return 1;
}

int typword(kwctx& k, uint16_t typ) {
  if (datobj* v = k.red->curvar) v->typ = typ;
  return 1;
}

// Besides giving the variable type 11, this sets an application-wide flag, even when no variable
// is current.
int bktword(kwctx& k, uint16_t) {
  k.app->ftrflg |= APX_BKTTBL;
  return typword(k, 11);
}

namespace {

// Parses the current variable's formula; a formula that does not parse loses its
// dependencies and is reported, and the reading goes on.
void prsfml(kwctx& k, datobj* var) {
  int32_t off;
  int cod;
  // The parser's offset and error code are not used; the message names just the variable. The
  // formula's text stays in fml.
  if (!prsxpr(k.app, var->fml, var, &off, &cod)) {
    frevbldep(var);
    dspmsg(k.app, MSG_EXCL, nullptr, S_BADFML, var->nam);
  }
}

}  // namespace

int expword(kwctx& k, uint16_t) {
  datobj* var = k.red->curvar;
  if (!lngto(k, var ? &var->fml : nullptr, 0)) return 0;
  if (var) prsfml(k, var);
  return 1;
}

int expcrword(kwctx& k, uint16_t) {
  char* txt;
  // The text is read and its length checked before the variable is looked at, so a bad length
  // stops the reading even with no current variable. A number of 12 admits at most 12 characters.
  if (!redsiz(k, "formula length out of range", "formula longer than its length", &txt)) return 0;
  datobj* var = k.red->curvar;
  if (!var) {
    fresiz(k.app, txt);
    return 1;
  }
  fresiz(k.app, var->fml);
  var->fml = txt;
  prsfml(k, var);
  return 1;
}

int prmword(kwctx& k, uint16_t) {
  if (datobj* v = k.red->curvar) v->stsflg |= DSF_PRM;
  return 1;
}

int dftprmword(kwctx& k, uint16_t) {
  datobj* v = k.red->curvar;
  return lngto(k, v ? &v->dftprm : nullptr, 0);
}

// ---- macros ----

int mcrword(kwctx& k, uint16_t) {
  char txt[REDTXTMAX + 2];
  plnnam(k, txt);
  redsta& r = *k.red;
  auto* m = crestrsiz<mcrdef>(k.app, STR_MCRDEF);
  // Set even when the allocation failed: the text and parameters that follow are then dropped
  // instead of landing in the previous macro.
  r.curmcr = m;
  if (!m) return 1;  // the macro is left out
  m->nam = dupstr(k.app, txt);
  if (!m->nam) {
    frerec(k.app, m);
    r.curmcr = nullptr;
    return 1;
  }
  m->restyp = u16(k.prm);
  // A result type other than 0 makes the macro a function.
  if (k.prm) m->flg |= MCF_FNC;
  // Appended to the session's macro list.
  typrec* last = k.ses->mcrhed;
  while (last && last->nxt) last = last->nxt;
  if (last) {
    last->nxt = m;
    m->prv = last;
  } else {
    k.ses->mcrhed = m;
  }
  r.dsctrg = &m->desc;
  return 1;
}

int mcrtxtword(kwctx& k, uint16_t) {
  char* t = redlng(k.app, k.fd, k.buf, 1);
  if (!t) return 0;
  mcrdef* m = k.red->curmcr;
  // The first text wins; a further one for the same macro is read and freed.
  if (m && !m->src)
    m->src = t;
  else
    fresiz(k.app, t);
  return 1;
}

int mcrprmword(kwctx& k, uint16_t) {
  mcrdef* m = k.red->curmcr;
  if (!m) return 1;
  auto* p = crestrsiz<mcrprm>(k.app, STR_MCRPRM);
  if (!p) return 1;  // the parameter is left out
  p->valtyp = static_cast<uint8_t>(k.prm);
  // Parameters are numbered from 1 in file order. One left out for lack of memory is not counted,
  // so the numbers have no gaps.
  p->idx = ++m->prmcnt;
  inslsttal(&m->prmlst, p);
  return 1;
}

// ---- the crosstab definition ----

int ctrowword(kwctx& k, uint16_t) {
  char txt[REDTXTMAX + 2];
  plnnam(k, txt);
  // A reference to the session's own pointer, so the first row word creates the definition and
  // later ones append to it.
  crsdef*& cd = k.ses->crs;
  if (!cd) {
    cd = malobj<crsdef>(k.app);
    if (!cd) return 0;
  }
  auto* f = crestrsiz<crsfld>(k.app, STR_NAMNOD);
  if (!f) return 0;
  f->nam = dupstr(k.app, txt);
  if (!f->nam) {
    frerec(k.app, f);
    return 0;
  }
  inslsttal(&cd->rowlst, f);
  return 1;
}

int ctcolword(kwctx& k, uint16_t) {
  char txt[REDTXTMAX + 2];
  pln(k, txt);
  crsdef* cd = k.ses->crs;
  // Only a row word creates the definition, so a column that comes first ends the reading.
  if (!cd) return redbad(k.app, k.wrd, "crosstab column before any crosstab row", 0);
  char* sp = std::strchr(txt, ' ');
  int32_t v[2] = {0, 0};
  if (sp) {
    *sp = 0;
    // "REGION 2 7" gives the field REGION, group kind 2 and group size 7; numbers that are missing
    // stay 0.
    rednums(sp + 1, v, 2);
  }
  char* nam = dupstr(k.app, txt);
  if (!nam) return 0;
  fresiz(k.app, cd->colfld);
  cd->colfld = nam;
  cd->grpknd = static_cast<uint16_t>(v[0]);
  cd->grpsiz = v[1];
  return 1;
}
