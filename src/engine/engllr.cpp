// The parse tree, the semantic stack, the operand type checks and the semantic actions of
// the formula parser.
//
// Builders pop their operands off the semantic stack (the last argument first), make the
// node and push it; the check families then look at the node on top of the stack. A check
// that fails shows its message and refuses the formula. The actions are listed in the
// grammar (engprs.y) by name; each is a function of that name below.
#include "engine/engllr.h"

#include <cstring>
#include <new>

#include "base/winlog.h"
#include "base/winmsg.h"
#include "base/winstr.h"
#include "base/winutl3.h"
#include "core/appctx.h"
#include "core/prssta.h"
#include "core/rptses.h"
#include "data/windb.h"
#include "document/datobj.h"
#include "document/docobj.h"
#include "document/txtobj.h"
#include "engine/engprs.h"
#include "engine/engutl.h"
#include "engine/engxpr.h"
#include "document/crsdef.h"
#include "shell/mcrfnc.h"

namespace {

// The semantic actions, numbered as the generated tables number them.
enum : uint8_t {
  PRSACT_NONE = 0,
#define PRSACT(fn, trc) PRSACT_##fn,
#include "engine/prsact.inc"
#undef PRSACT
  PRSACTCNT
};

constexpr const char* MODNAM = "engllr";

constexpr uint16_t DBS_BKT = 50;  // the database type of bucket-table queries

// Ordinal texts of the messages that name a parameter.
constexpr unsigned ordtxt[5] = {S_ORD1, S_ORD2, S_ORD3, S_ORD4, S_ORD5};

// Most arguments a user-defined function call, a CASE and a bucket table take.
constexpr int UDFARGMAX = 20;
constexpr int CASOPDMAX = 20;
constexpr int BKTCOLMAX = 19;

// Engine codes, by the names the messages show.
enum : int {
  C_ADD = 31,
  C_DIV = 32,
  C_MUL = 33,
  C_POW = 34,
  C_SUB = 35,
  C_NEG = 36,
  C_EQL = 41,
  C_NEQ = 42,
  C_GEQ = 43,
  C_GTR = 44,
  C_LEQ = 45,
  C_LSS = 46,
  C_AVG = 50,
  C_PCT = 52,
  C_RNK = 53,
  C_SUM = 54,
  C_RUNSUM = 71,
  C_RND = 96,
  C_DTN = 100,
  C_DTT = 101,
  C_NTD = 102,
  C_NTT = 103,
  C_TTN = 104,
  C_TTD = 105,
  C_MON = 106,
  C_DAY = 107,
  C_YER = 108,
  C_YMD = 109,
  C_MAX = 110,
  C_MAX2 = 111,
  C_MIN = 112,
  C_MIN2 = 113,
  C_MOD = 114,
  C_ABS = 115,
  C_LWR = 116,
  C_UPR = 117,
  C_TRM = 118,
  C_TRN = 119,
  C_LEN = 120,
  C_PRP = 122,
  C_SER = 123,
  C_EXT = 124,
  C_LOK = 125,
  C_SQL = 126,
  C_REP = 127,
  C_FMTDAT = 129,
  C_FMTNUM = 130,
  C_VAR = 145,
  C_VARP = 146,
  C_STD = 147,
  C_STDP = 148,
  C_SPLNUM = 150,
  C_SPLMNY = 151,
  C_LOG = 152,
  C_ADDDAY = 153,
  C_ADDWEK = 154,
  C_ADDMON = 155,
  C_ADDYER = 156,
  C_EXP = 157,
  C_QTR = 158,
  C_SUBDAY = 159,
  C_SUBWEK = 160,
  C_SUBMON = 161,
  C_SUBYER = 162,
  C_DAYBET = 163,
  C_DAYWEK = 164,
  C_MONBET = 166,
  C_WEKBET = 167,
  C_WEKMON = 168,
  C_YERBET = 169,
  C_TRML = 170,
  C_DAYNAM = 171,
  C_MONNAM = 172,
  C_FV = 173,
  C_PMT = 174,
  C_PV = 175,
  C_SWP = 176,
  C_WRDCNT = 177,
  C_WRD = 178,
  C_STF = 179,
  C_HAF = 185,
};

prsctx& ctx() { return prsof().ctx; }
appctx* app() { return ctx().app; }
bool reading() { return app() && app()->rdgrpt; }
rptses* actses() { return app() ? app()->wnd.actses : nullptr; }
// The field being compiled, when a field's formula is compiled.
datobj* curfld() { return prsof().curfld; }
bool trcp() { return (trcflg & TRC_P) != 0; }

const char* vblnam(const datobj* v) { return v ? v->nam : ""; }
const char* msgnam() { return vblnam(ctx().msgvbl); }

// The name of datatype code d is text S_TYPINT + d.
unsigned typnam(int dattyp) { return S_TYPINT + static_cast<unsigned>(dattyp); }

// A copy of a string-table text that survives the next lodresstr.
struct restxt {
  char t[256];
  restxt(unsigned id) { cpystrz(t, lodresstr(app(), id), sizeof t); }
  operator const char*() const { return t; }
};

void intern(const char* tag, int line) { dspasrt(app(), tag, line, MODNAM); }

// The text of the last shifted token, cut to the buffer.
void toktxt(char* buf, size_t size) {
  const prsstt& s = prsof().stt;
  size_t n = s.lstbeg ? static_cast<size_t>(s.lstend - s.lstbeg) : 0;
  if (n >= size) n = size - 1;
  if (n) std::memcpy(buf, s.lstbeg, n);
  buf[n] = 0;
}

// The value of the last shifted number or integer token: its first 21 characters.
double tokdbl() {
  char buf[22];
  toktxt(buf, sizeof buf);
  double d = 0;
  cvtstrdbl(buf, &d);
  return d;
}

// A whole number for a message, from a literal's value.
int32_t dblint(double d) {
  if (!(d > -2147483648.0)) return INT32_MIN;  // also NaN
  if (d >= 2147483647.0) return INT32_MAX;
  return static_cast<int32_t>(d);
}

void setownflg(uint16_t bit) {
  if (ctx().own) ctx().own->stsflg |= bit;
}

xprnod* top() { return ctx().dep ? ctx().stk[ctx().dep - 1] : nullptr; }

// Pushes a node; a full stack drops it (an internal error, not a refusal).
void push(xprnod* n) {
  prsctx& c = ctx();
  if (c.dep >= XPRSTKMAX) {
    intern(restxt(S_XPRLNG), __LINE__);
    frexpr(n);
    c.lost = true;
    return;
  }
  c.stk[c.dep++] = n;
}

// Pops the top node; an empty stack is an internal error and gives null.
xprnod* pop() {
  prsctx& c = ctx();
  if (c.dep == 0) {
    intern(restxt(S_PRSUND), __LINE__);
    c.lost = true;
    return nullptr;
  }
  return c.stk[--c.dep];
}

// A node over the top cnt nodes (the last operand on top), pushed. Null when the builder
// stopped (*rc 0: an internal error already shown, the parse goes on) or memory ran out
// (*rc 1: the formula is refused).
xprnod* bldnod(uint8_t op, int cnt, int* rc) {
  prsctx& c = ctx();
  *rc = 0;
  if (c.dep < cnt) {
    intern(restxt(S_PRSUND), __LINE__);
    c.lost = true;
    return nullptr;
  }
  xprnod* n;
  if (crenod(op, static_cast<uint8_t>(cnt), &n)) {
    *rc = 1;
    return nullptr;
  }
  for (int i = cnt - 1; i >= 0; --i) xpropd(n)[i] = c.stk[--c.dep];
  n->dattyp = xpropd(n)[0]->dattyp;
  setownflg(DTS_OPR);
  push(n);
  return n;
}

int naropdcnt(uint8_t op) {
  if (op >= OP_FV && op <= OP_PV) return 5;
  if (op == OP_LOK || op == OP_STF) return 4;
  return 3;
}

// The checks of a family run on the node it built, in normal mode only.
#define BUILD(expr)   \
  int rc_;            \
  xprnod* n = (expr); \
  if (!n) return rc_; \
  if (reading()) return 0

xprnod* opd(xprnod* n, int i) { return xpropd(n)[i]; }

int chkdtinv(const xprnod* o) {
  if (o->dattyp == DT_UNK) {
    intern("dtinv", __LINE__);
    return 1;
  }
  return 0;
}

int chkopd(int i, unsigned ordid, int dattyp, unsigned typnamid, int code, bool want) {
  if (reading()) return 0;
  xprnod* t = top();
  if (!t || i >= t->opdcnt) return 0;
  xprnod* o = opd(t, i);
  if (chkdtinv(o)) return 1;
  if ((o->dattyp == dattyp) == want) return 0;
  restxt ord(ordid), typ(typnamid);
  dspmsglog(app(), MSG_EXCL, nullptr, want ? S_OPDTYP : S_OPDNOTTYP, static_cast<const char*>(ord),
            getcodnam(app(), code), msgnam(), static_cast<const char*>(typ));
  return 1;
}

int chk(int i, int dattyp, int code) { return chkopdtyp(i, ordtxt[i], dattyp, typnam(dattyp), code); }
int chknot(int i, int dattyp, int code) { return chkopdnottyp(i, ordtxt[i], dattyp, typnam(dattyp), code); }

// A leaf with a datatype.
int pshtyp(uint8_t op, uint8_t dattyp) {
  if (pshlef(op, 0)) return 1;
  if (xprnod* t = top(); t && t->op == op && t->opdcnt == 0) t->dattyp = dattyp;
  return 0;
}

int pshnum(double d) {
  xprnod* n;
  if (crenod(OP_NUM, 0, &n)) return 1;
  n->val.dbl = d;
  n->dattyp = DT_NUM;
  push(n);
  return 0;
}

// The message for a name that is not a report variable; ctx: the field being compiled.
void msgundfld(const char* name) {
  if (curfld())
    dspmsglog(app(), MSG_EXCL, nullptr, S_UNDREF, curfld()->nam, name);
  else
    dspmsg(app(), MSG_EXCL, nullptr, S_NOFLD, name);
}

void trcundvar() {
  if (trcp()) dmpundvar();
}

// ---- the semantic actions ----

// Literals and references.
// Intentionally empty: the formula action is only its trace line, which the dispatcher writes.
int tDON() { return 0; }
int tDBL() { return pshnum(tokdbl()); }
int tINT() { return pshnum(tokdbl()); }
int tNEGINT() { return pshnum(-tokdbl()); }

int tSTR() {
  const prsstt& s = prsof().stt;
  const char* b = s.lstbeg;
  char q = *b;
  size_t len = static_cast<size_t>(s.lstend - b);  // with both quotes
  char* t = static_cast<char*>(malsiz(app(), static_cast<uint16_t>(len - 1)));
  if (!t) return 1;
  size_t k = 0;
  for (const char* p = b + 1; p < s.lstend - 1; ++p) {
    t[k++] = *p;
    if (*p == q) ++p;  // a doubled quote of the opening kind stands for one
  }
  xprnod* n;
  if (crenod(OP_STR, 0, &n)) {
    fresiz(app(), t);
    return 1;
  }
  n->val.ptr = t;
  n->dattyp = DT_TXT;
  push(n);
  return 0;
}

int tID() {
  char name[256];
  toktxt(name, sizeof name);
  return reffld(name, 0);
}

int tCOLNAM() {
  char name[256];
  toktxt(name, sizeof name);
  return reffld(name, 1);
}

int tFNCCOLNAM() {
  xprnod* s = top();
  if (!s || s->op != OP_STR) {
    intern("colnam", __LINE__);
    return 1;
  }
  pop();
  int rc = reffld(static_cast<const char*>(s->val.ptr), 0);
  frexpr(s);
  return rc;
}

int tQRYNAM() {
  char name[256];
  toktxt(name, sizeof name);
  inp* q = nullptr;
  if (!reading()) {
    if (rptses* ses = actses())
      for (q = ses->qryhed; q; q = q->nxt)
        if (q->nam && cmpstri(q->nam, name) == 0) break;
    if (!q) {
      dspmsg(app(), MSG_EXCL, nullptr, S_NOQRYNAM, name);
      return 1;
    }
  }
  xprnod* n;
  if (crenod(OP_QRY, 0, &n)) return 1;
  n->val.ptr = q;
  push(n);
  if (ctx().own && !addqryref(ctx().own, q, name)) return 1;
  return 0;
}

// Sections.
int tFNCRPT() { return pshlef(OP_RPT, 0); }
int tFNCBDY() { return pshlef(OP_BDY, 0); }

int tFNCGRPNUM() {
  xprnod* t = top();
  if (!reading() && t && t->op == OP_NUM) {
    int32_t num = dblint(t->val.dbl);
    int grp = cntgrplev(app());
    if (grp == 0) {
      dspmsglog(app(), MSG_EXCL, nullptr, S_NOGRP, num);
      return 1;
    }
    if (num <= 0 || num > grp) {
      dspmsg(app(), MSG_EXCL, nullptr, S_BADBRK, num, grp);
      return 1;
    }
  }
  return bldun(OP_GRP);
}

// Whether the name is the column field of the report's crosstab.
bool iscrscolnam(const char* name) {
  rptses* ses = actses();
  return ses && ses->crs && ses->crs->colfld && cmpstri(ses->crs->colfld, name) == 0;
}

// A section named by its break field (and, for a matrix column, the crosstab's column
// field): a group node over the Number literal of its level.
int sctfld(bool mtxcol) {
  char name[256];
  toktxt(name, sizeof name);
  if (!fnddatobj(app(), name)) {
    msgundfld(name);
    return 1;
  }
  int lev = 0;
  if (!reading()) {
    if (mtxcol && !iscrscolnam(name)) {
      dspmsg(app(), MSG_EXCL, nullptr, S_NOTCRS, name, curfld() ? curfld()->nam : "");
      return 1;
    }
    lev = fndgrplev(app(), name);
    if (lev == 0) {
      if (curfld())
        dspmsg(app(), MSG_EXCL, nullptr, S_NOTBRKFLD, name, curfld()->nam);
      else
        dspmsg(app(), MSG_EXCL, nullptr, S_NOTBRK, name);
      return 1;
    }
  }
  if (pshnum(lev)) return 1;
  return bldun(OP_GRP);
}
int tSctFldNam() { return sctfld(false); }
int tMtxColNam() { return sctfld(true); }

// Defaults of optional arguments.
int tFNCDEFSCT() { return pshlef(OP_DEFSCT, 0); }
int tFNCDEFCOL() { return pshlef(OP_DEFCOL, 0); }
int tFNCDIGDEF() { return pshtyp(OP_DEFDIG, DT_NUM); }
int tFNCPICDEF() { return pshlef(OP_DEFPIC, 0); }
int tFNCDEF() { return pshlef(OP_DEFEXC, 0); }

// Operators.
int tFNCOR() { return bldbin(OP_OR); }
int tFNCAND() { return bldbin(OP_AND); }
int tFNCNOT() { return bldun(OP_NOT); }
int tFNCEQL() { return bldsambin(OP_EQL, C_EQL); }
int tFNCNEQ() { return bldsambin(OP_NEQ, C_NEQ); }
int tFNCLSS() { return bldsambin(OP_LSS, C_LSS); }
int tFNCGTR() { return bldsambin(OP_GTR, C_GTR); }
int tFNCGEQ() { return bldsambin(OP_GEQ, C_GEQ); }
int tFNCLEQ() { return bldsambin(OP_LEQ, C_LEQ); }
int tADD() { return bldaddsub(OP_ADD, C_ADD); }
int tSUB() {
  if (int rc = bldaddsub(OP_SUB, C_SUB)) return rc;
  xprnod* t = top();
  if (!t || t->op != OP_SUB) return 0;
  return chknot(0, DT_TXT, C_SUB);
}
int tMUL() { return bldnumbin(OP_MUL, C_MUL); }
int tDIV() { return bldnumbin(OP_DIV, C_DIV); }
int tNEG() { return bldnumuny(OP_NEG, C_NEG); }

// A family member, then the result datatype.
int settyp(int rc, uint8_t op, uint8_t dattyp) {
  if (rc) return rc;
  if (xprnod* t = top(); t && t->op == op) t->dattyp = dattyp;
  return 0;
}

// A builder with checks of its operands in order (DT_UNK: no check), then the result.
int bldchk(int cnt, uint8_t op, int code, std::initializer_list<int> typs, uint8_t res) {
  int rc_;
  xprnod* n = cnt == 1 ? bldnod(op, 1, &rc_) : bldnod(op, cnt, &rc_);
  if (!n) return rc_;
  int i = 0;
  for (int t : typs) {
    if (t != DT_UNK && chk(i, t, code)) return 1;
    ++i;
  }
  n->dattyp = res;
  return 0;
}

// Numbers and dates.
int tFNCABS() { return bldnumuny(OP_ABS, C_ABS); }
int tFNCEXP() { return bldnumuny(OP_EXP, C_EXP); }
int tFNCLOG() { return bldnumuny(OP_LOG, C_LOG); }
int tFNCMOD() { return bldnumbin(OP_MOD, C_MOD); }
int tFNCPOW() { return bldnumbin(OP_POW, C_POW); }
int tFNCRND() { return bldnumbin(OP_RND, C_RND); }
int tFNCTRN() { return bldnumbin(OP_TRN, C_TRN); }
int tFNCMAX2() { return bldsambin(OP_MAX2, C_MAX2); }
int tFNCMIN2() { return bldsambin(OP_MIN2, C_MIN2); }
int tFNCFV() { return bldnum5(OP_FV, C_FV); }
int tFNCPMT() { return bldnum5(OP_PMT, C_PMT); }
int tFNCPV() { return bldnum5(OP_PV, C_PV); }
int tFNCSPLNUM() { return settyp(bldnumuny(OP_SPLNUM, C_SPLNUM), OP_SPLNUM, DT_TXT); }
int tFNCSPLMNY() { return settyp(bldnumuny(OP_SPLMNY, C_SPLMNY), OP_SPLMNY, DT_TXT); }
int tFNCPII() { return pshtyp(OP_PI, DT_NUM); }
int tPAGNUM() {
  setownflg(DTS_PAGNUM);
  return pshtyp(OP_PAGNUM, DT_NUM);
}
int tFNCDAT() { return pshtyp(OP_DAT, DT_DAT); }
int tFNCTIM() { return pshtyp(OP_TIM, DT_DAT); }
int tFNCSYSDATTIM() { return pshtyp(OP_SYSDATTIM, DT_DAT); }
int tFNCRUNDATTIM() { return pshtyp(OP_RUNDATTIM, DT_DAT); }

int tFNCADDDAY() { return blddatari(OP_ADDDAY, C_ADDDAY, 1); }
int tFNCADDWEK() { return blddatari(OP_ADDWEK, C_ADDWEK, 1); }
int tFNCADDMON() { return blddatari(OP_ADDMON, C_ADDMON, 1); }
int tFNCADDYER() { return blddatari(OP_ADDYER, C_ADDYER, 1); }
int tFNCSUBDAY() { return blddatari(OP_SUBDAY, C_SUBDAY, 1); }
int tFNCSUBWEK() { return blddatari(OP_SUBWEK, C_SUBWEK, 1); }
int tFNCSUBMON() { return blddatari(OP_SUBMON, C_SUBMON, 1); }
int tFNCSUBYER() { return blddatari(OP_SUBYER, C_SUBYER, 1); }
int tFNCDAYBET() { return blddatari(OP_DAYBET, C_DAYBET, 0); }
int tFNCMONBET() { return blddatari(OP_MONBET, C_MONBET, 0); }
int tFNCWEKBET() { return blddatari(OP_WEKBET, C_WEKBET, 0); }
int tFNCYERBET() { return blddatari(OP_YERBET, C_YERBET, 0); }

int tFNCDAY() { return blddatuny(OP_DAY, C_DAY); }
int tFNCMON() { return blddatuny(OP_MON, C_MON); }
int tFNCYER() { return blddatuny(OP_YER, C_YER); }
int tFNCQTR() { return blddatuny(OP_QTR, C_QTR); }
int tFNCHAF() { return blddatuny(OP_HAF, C_HAF); }
int tFNCDAYWEK() { return blddatuny(OP_DAYWEK, C_DAYWEK); }
int tFNCWEKMON() { return blddatuny(OP_WEKMON, C_WEKMON); }
int tFNCDAYNAM() { return settyp(blddatuny(OP_DAYNAM, C_DAYNAM), OP_DAYNAM, DT_TXT); }
int tFNCMONNAM() { return settyp(blddatuny(OP_MONNAM, C_MONNAM), OP_MONNAM, DT_TXT); }
int tFNCYMDDAT() { return bldchk(3, OP_YMD, C_YMD, {DT_NUM, DT_NUM, DT_NUM}, DT_DAT); }

// Conversions.
int tFNCCVTDTN() { return bldchk(1, OP_DTN, C_DTN, {DT_DAT}, DT_NUM); }
int tFNCCVTDTT() { return bldchk(2, OP_DTT, C_DTT, {DT_DAT}, DT_TXT); }
int tFNCCVTNTD() { return bldchk(1, OP_NTD, C_NTD, {DT_NUM}, DT_DAT); }
int tFNCCVTNTT() { return bldchk(2, OP_NTT, C_NTT, {DT_NUM}, DT_TXT); }
int tFNCCVTTTD() { return bldchk(2, OP_TTD, C_TTD, {DT_TXT}, DT_DAT); }
int tFNCCVTTTN() { return bldchk(2, OP_TTN, C_TTN, {DT_TXT}, DT_NUM); }
int tFNCFMTDAT() { return bldchk(2, OP_FMTDAT, C_FMTDAT, {DT_DAT, DT_TXT}, DT_TXT); }
int tFNCFMTNUM() { return bldchk(2, OP_FMTNUM, C_FMTNUM, {DT_NUM, DT_TXT}, DT_TXT); }

// Texts.
int tFNCSTRLWR() { return bldtxtuny(OP_LWR, C_LWR); }
int tFNCSTRUPR() { return bldtxtuny(OP_UPR, C_UPR); }
int tFNCSTRPRP() { return bldtxtuny(OP_PRP, C_PRP); }
int tFNCSTRTRM() { return bldtxtuny(OP_TRM, C_TRM); }
int tFNCSTRTRML() { return bldtxtuny(OP_TRML, C_TRML); }
int tFNCSTRLEN() { return settyp(bldtxtuny(OP_LEN, C_LEN), OP_LEN, DT_NUM); }
int tFNCWRDCNT() { return settyp(bldtxtuny(OP_WRDCNT, C_WRDCNT), OP_WRDCNT, DT_NUM); }
int tFNCSTRSER() { return settyp(bldtxtbin(OP_SER, C_SER), OP_SER, DT_NUM); }
int tFNCSWP() { return bldtxtbin(OP_SWP, C_SWP); }
int tFNCSTREXT() { return bldchk(3, OP_EXT, C_EXT, {DT_TXT, DT_NUM, DT_NUM}, DT_TXT); }
int tFNCREP() { return bldchk(2, OP_REP, C_REP, {DT_TXT, DT_NUM}, DT_TXT); }
int tFNCWRD() { return bldchk(2, OP_WRD, C_WRD, {DT_TXT, DT_NUM}, DT_TXT); }
int tFNCSTF() { return bldchk(4, OP_STF, C_STF, {DT_TXT, DT_NUM, DT_NUM, DT_TXT}, DT_TXT); }

// Aggregates and running values.
int tFNCSUM() { return bldagg(OP_SUM, C_SUM); }
int tFNCAVG() { return bldagg(OP_AVG, C_AVG); }
int tFNCMAX() { return bldagg(OP_MAX, C_MAX); }
int tFNCMIN() { return bldagg(OP_MIN, C_MIN); }
int tFNCVAR() { return bldagg(OP_VAR, C_VAR); }
int tFNCVARP() { return bldagg(OP_VARP, C_VARP); }
int tFNCSTDDEV() { return bldagg(OP_STD, C_STD); }
int tFNCSTDDEVP() { return bldagg(OP_STDP, C_STDP); }
int tFNCRUNSUM() { return bldagg(OP_RUNSUM, C_RUNSUM); }
int tFNCPCT() {
  if (int rc = bldagg(OP_PCT, C_PCT)) return rc;
  xprnod* t = top();
  if (!t || t->op != OP_PCT) return 0;
  if (chknot(0, DT_DAT, C_PCT)) return 1;
  t->dattyp = DT_NUM;
  return 0;
}
int tFNCRNK() { return settyp(bldagg(OP_RNK, C_RNK), OP_RNK, DT_NUM); }
int tFNCCNT() { return settyp(bldnar(OP_CNT), OP_CNT, DT_NUM); }
int tFNCRUNCNT() { return settyp(bldbin(OP_RUNCNT), OP_RUNCNT, DT_NUM); }

// IF, IIF, INRANGE, ISNULL, PREVIOUS.
int ifnod(uint8_t op) {
  BUILD(bldnod(op, 3, &rc_));
  if (opd(n, 1)->dattyp != opd(n, 2)->dattyp) {
    dspmsglog(app(), MSG_EXCL, nullptr, S_IFTYP, msgnam());
    return 1;
  }
  n->dattyp = opd(n, 1)->dattyp;
  return 0;
}
int tFNCIF() { return ifnod(OP_IF); }
int tFNCIIF() { return ifnod(OP_IIF); }

int tFNCIN() {
  int rc_;
  xprnod* n = bldnod(OP_IN, 3, &rc_);
  if (!n) return rc_;
  rptses* ses = actses();
  if (!ses || !(ses->rptflg & RSF_BUSY)) {
    for (int i = 0; i < 3; ++i)
      if (chkdtinv(opd(n, i))) return 1;
    for (int i = 0; i < 2; ++i)
      if (opd(n, i)->dattyp != opd(n, i + 1)->dattyp) {
        dspmsglog(app(), MSG_EXCL, nullptr, S_RNGTYP, i + 1, i + 2, msgnam());
        return 1;
      }
  }
  n->dattyp = DT_NUM;
  return 0;
}

int tFNCIS_NUL() { return settyp(bldun(OP_ISNUL), OP_ISNUL, DT_NUM); }
int tFNCPRV() { return bldun(OP_PRV); }

// LOOKUP and SQL: on a bucket-table query the optional argument is the bucket-source
// field, which the call reads; on any other query a written one is a Text.
int qrynod(uint8_t op, int qryidx, int excidx, int optidx, unsigned ordid, int code) {
  BUILD(bldnod(op, op == OP_LOK ? 4 : 3, &rc_));
  n->dattyp = opd(n, excidx)->dattyp;
  auto* q = static_cast<inp*>(opd(n, qryidx)->val.ptr);
  xprnod* o = opd(n, optidx);
  if (q && q->dbstyp == DBS_BKT) {
    if (o->op != OP_DEFEXC) return 1;  // refused without a message
    const datobj* src = q->bktsrc ? q->bktsrc->var : nullptr;
    if (reffld(src ? src->nam : "", 0)) return 1;
    xprnod* f = top();
    if (f == n) return 1;  // the reference was dropped
    pop();
    frexpr(o);
    xpropd(n)[optidx] = f;
    return 0;
  }
  if (o->op != OP_DEFEXC) return chkopdtyp(optidx, ordid, DT_TXT, typnam(DT_TXT), code);
  return 0;
}
int tFNCLOK() { return qrynod(OP_LOK, 1, 2, 3, S_ORD4, C_LOK); }
int tFNCSQL() { return qrynod(OP_SQL, 0, 1, 2, S_ORD3, C_SQL); }

// The index of the first node from the top for which ok() holds, or -1.
template <class F>
int fndstk(F ok) {
  for (int i = ctx().dep - 1; i >= 0; --i)
    if (ok(ctx().stk[i])) return i;
  return -1;
}

// A node over the nodes from stack index `from` to the top, in stack order.
xprnod* bldfrom(uint8_t op, int from) {
  prsctx& c = ctx();
  int cnt = c.dep - from;
  xprnod* n;
  if (crenod(op, static_cast<uint8_t>(cnt), &n)) return nullptr;
  for (int i = 0; i < cnt; ++i) xpropd(n)[i] = c.stk[from + i];
  c.dep = from;
  n->dattyp = cnt ? xpropd(n)[0]->dattyp : static_cast<uint8_t>(DT_UNK);
  push(n);
  return n;
}

// BUCKETTABLE.
int tFNCBKTKEY() { return pshnum(1.0); }
int tFNCBKTNONKEY() { return pshnum(0.0); }
int tFNCBKTTBL() {
  int ins = fndstk([](xprnod* n) { return n->op == OP_RPT || n->op == OP_BDY || n->op == OP_GRP; });
  if (ins < 1) {
    intern("bkttblstk", __LINE__);
    return 1;
  }
  int k = ctx().dep - 1 - ins;
  if (k > 2 * BKTCOLMAX + 1) {
    dspmsglog(app(), MSG_EXCL, nullptr, S_BKTCOL, k / 2, BKTCOLMAX);
    return 1;
  }
  xprnod* n = bldfrom(OP_BKT, ins - 1);
  if (!n) return 1;
  n->dattyp = DT_BKT;
  setownflg(DTS_OPR);
  app()->ftrflg |= APX_BKTTBL;
  return 0;
}

// CASE and ICASE.
int tFNCCASXPR() { return bldun(OP_CASVAL); }
int casnod(uint8_t op) {
  int cv = fndstk([](xprnod* n) { return n->op == OP_CASVAL; });
  if (cv < 0) {
    intern("casstk", __LINE__);
    return 1;
  }
  int cnt = ctx().dep - cv;  // the case value and the nodes above it
  if (cnt > CASOPDMAX) {
    dspmsglog(app(), MSG_EXCL, nullptr, S_CASMAX, cnt, CASOPDMAX);
    return 1;
  }
  xprnod* n = bldfrom(op, cv);
  if (!n) return 1;
  setownflg(DTS_OPR);
  if (reading()) return 0;
  // Operands: case value, then match and return values in pairs, then the default.
  uint8_t cas = opd(n, 0)->dattyp;
  int last = n->opdcnt - 1;
  uint8_t res = opd(n, last > 1 ? 2 : last)->dattyp;
  for (int i = 1; i < last; i += 2)
    if (opd(n, i)->dattyp != cas) {
      dspmsglog(app(), MSG_EXCL, nullptr, S_CASCND, msgnam());
      return 1;
    }
  for (int i = 2; i <= last; i += 2)
    if (opd(n, i)->dattyp != res) {
      dspmsglog(app(), MSG_EXCL, nullptr, S_CASVAL, msgnam());
      return 1;
    }
  if (opd(n, last)->dattyp != res) {
    dspmsglog(app(), MSG_EXCL, nullptr, S_CASVAL, msgnam());
    return 1;
  }
  n->dattyp = res;
  return 0;
}
int tFNCCAS() { return casnod(OP_CAS); }
int tFNCICAS() { return casnod(OP_ICAS); }

// User-defined functions: the report's macros marked as functions.
int tUDFNAM() {
  char name[256];
  toktxt(name, sizeof name);
  if (!chkudfnam(app(), name)) {
    dspmsg(app(), MSG_EXCL, nullptr, S_NOFNC, name);
    return 1;
  }
  char* copy = dupstr(app(), name);
  if (!copy) return 1;
  xprnod* n;
  if (crenod(OP_UDFNAM, 0, &n)) {
    fresiz(app(), copy);
    return 1;
  }
  n->val.ptr = copy;
  push(n);
  return 0;
}

int tFNCUDF() {
  int at = fndstk([](xprnod* n) { return n->op == OP_UDFNAM; });
  if (at < 0) {
    intern("udfstk", __LINE__);
    return 1;
  }
  xprnod* nam = ctx().stk[at];
  int cnt = ctx().dep - 1 - at;
  const char* name = static_cast<const char*>(nam->val.ptr);
  if (cnt > UDFARGMAX) {
    dspmsg(app(), MSG_EXCL, nullptr, S_ARGMAX, name, cnt, UDFARGMAX);
    return 1;
  }
  // The call takes the arguments and the place of the name leaf.
  prsctx& c = ctx();
  xprnod* n;
  if (crenod(OP_UDF, static_cast<uint8_t>(cnt), &n)) return 1;
  for (int i = 0; i < cnt; ++i) xpropd(n)[i] = c.stk[at + 1 + i];
  mcrdef* m = fndmcr(app(), name);
  n->mcr = m;
  n->dattyp = m ? static_cast<uint8_t>(m->restyp) : static_cast<uint8_t>(DT_UNK);
  setownflg(DTS_OPR);
  c.stk[at] = n;
  c.dep = at + 1;
  frexpr(nam);
  return 0;
}

// The trace texts of the actions, by number.
const char* const acttrc[PRSACTCNT] = {
    "",
#define PRSACT(fn, trc) trc,
#include "engine/prsact.inc"
#undef PRSACT
};

}  // namespace

int runsemact(int act) {
  if (act <= 0 || act >= PRSACTCNT) return 0;
  if (trcp() && acttrc[act][0]) wrtlogln(app(), acttrc[act]);
  switch (act) {
#define PRSACT(fn, trc) \
  case PRSACT_##fn:     \
    return fn();
#include "engine/prsact.inc"
#undef PRSACT
  }
  return 0;
}

// ---- nodes and the stack ----

int crenod(uint8_t op, uint8_t opdcnt, xprnod** out) {
  size_t room = opdcnt ? opdcnt : 1;
  void* p = malsiz(app(), static_cast<uint16_t>(sizeof(xprnod) + room * sizeof(xprnod*)));
  *out = nullptr;
  if (!p) return 1;
  xprnod* n = new (p) xprnod;
  n->op = op;
  n->opdcnt = opdcnt;
  n->dattyp = DT_UNK;
  *out = n;
  return 0;
}

int pshlef(uint8_t op, uint8_t opdcnt) {
  xprnod* n;
  if (crenod(op, opdcnt, &n)) return 1;
  push(n);
  return 0;
}

int bldbin(uint8_t op) {
  int rc;
  bldnod(op, 2, &rc);
  return rc;
}

int bldnar(uint8_t op) {
  int rc;
  bldnod(op, naropdcnt(op), &rc);
  return rc;
}

int bldun(uint8_t op) {
  int rc;
  bldnod(op, 1, &rc);
  return rc;
}

void cpytyp(const xprnod* from, xprnod* to) { to->dattyp = from->dattyp; }

// ---- type checks ----

int chkopdtyp(int opd, unsigned ordid, int dattyp, unsigned typnamid, int code) {
  return chkopd(opd, ordid, dattyp, typnamid, code, true);
}

int chkopdnottyp(int opd, unsigned ordid, int dattyp, unsigned typnamid, int code) {
  return chkopd(opd, ordid, dattyp, typnamid, code, false);
}

int msgdifftyp(int code) {
  dspmsglog(app(), MSG_EXCL, nullptr, S_OPDSAM, getcodnam(app(), code), msgnam());
  return 1;
}

int bldaddsub(uint8_t op, int code) {
  BUILD(bldnod(op, 2, &rc_));
  uint8_t l = opd(n, 0)->dattyp, r = opd(n, 1)->dattyp;
  switch (l) {
    case DT_TXT:
      if (r != DT_TXT) return msgdifftyp(code);
      break;
    case DT_NUM:
      if (r == DT_TXT) return msgdifftyp(code);
      if (r == DT_DAT) n->dattyp = DT_DAT;
      break;
    case DT_DAT:
      if (r == DT_TXT) return msgdifftyp(code);
      break;
  }
  return 0;
}

int bldnumbin(uint8_t op, int code) {
  BUILD(bldnod(op, 2, &rc_));
  return chk(0, DT_NUM, code) || chk(1, DT_NUM, code);
}

int bldsambin(uint8_t op, int code) {
  BUILD(bldnod(op, 2, &rc_));
  if (opd(n, 0)->dattyp != opd(n, 1)->dattyp) return msgdifftyp(code);
  return 0;
}

int bldagg(uint8_t op, int code) {
  BUILD(bldnod(op, op == OP_RUNSUM ? 2 : naropdcnt(op), &rc_));
  if (op == OP_MAX || op == OP_MIN) return 0;
  return chknot(0, DT_TXT, code);
}

int bldtxtbin(uint8_t op, int code) {
  BUILD(bldnod(op, 2, &rc_));
  return chk(0, DT_TXT, code) || chk(1, DT_TXT, code);
}

int blddatuny(uint8_t op, int code) {
  BUILD(bldnod(op, 1, &rc_));
  if (chk(0, DT_DAT, code)) return 1;
  n->dattyp = DT_NUM;
  return 0;
}

int bldnumuny(uint8_t op, int code) {
  BUILD(bldnod(op, 1, &rc_));
  return chk(0, DT_NUM, code);
}

int bldtxtuny(uint8_t op, int code) {
  BUILD(bldnod(op, 1, &rc_));
  return chk(0, DT_TXT, code);
}

int bldnum5(uint8_t op, int code) {
  BUILD(bldnod(op, 5, &rc_));
  for (int i = 0; i < 5; ++i)
    if (chk(i, DT_NUM, code)) return 1;
  return 0;
}

int blddatari(uint8_t op, int code, int add) {
  BUILD(bldnod(op, 2, &rc_));
  if (chk(0, DT_DAT, code)) return 1;
  if (add) return chk(1, DT_NUM, code);
  if (chk(1, DT_DAT, code)) return 1;
  n->dattyp = DT_NUM;
  return 0;
}

// ---- trees and lists ----

void frexpr(xprnod* node) {
  if (!node) return;
  for (int i = 0; i < node->opdcnt; ++i) frexpr(xpropd(node)[i]);
  if ((node->op == OP_STR || node->op == OP_UDFNAM) && node->val.ptr) fresiz(app(), node->val.ptr);
  fresiz(app(), node);
}

void frexprstk() {
  prsctx& c = ctx();
  while (c.dep > 0) frexpr(c.stk[--c.dep]);
}

int addvblref(datobj* own, datobj* vbl) {
  if (!own) return 1;
  auto* r = malobj<vblref>(app());
  if (!r) return 0;
  r->vbl = vbl;
  r->nxt = own->reflst;
  own->reflst = r;
  return 1;
}

int addqryref(datobj* own, inp* qry, const char* nam) {
  if (!own) return 1;
  auto* r = malobj<qryref>(app());
  if (!r) return 0;
  if (!reading() && qry) {
    r->qry = qry;
    ++qry->usecnt;
  } else if (nam) {
    r->nam = dupstr(app(), nam);
    if (!r->nam) {
      fresiz(app(), r);
      return 0;
    }
  }
  r->nxt = own->qrylst;
  own->qrylst = r;
  return 1;
}

void frevbldep(datobj* vbl) {
  if (!vbl) return;
  appctx* a = getappctx();
  while (qryref* r = vbl->qrylst) {
    vbl->qrylst = r->nxt;
    if (r->qry) {
      if (r->qry->typ != STR_INP)
        dspasrtf(a, "strtyp=%d", __LINE__, MODNAM, static_cast<int>(r->qry->typ));
      else if (r->qry->usecnt)
        --r->qry->usecnt;
    }
    if (r->nam) fresiz(a, r->nam);
    fresiz(a, r);
  }
  while (vblref* r = vbl->reflst) {
    vbl->reflst = r->nxt;
    fresiz(a, r);
  }
}

int reffld(const char* name, int dbsfld) {
  prsctx& c = ctx();
  docobj* obj = fnddatobj(app(), name);
  auto* var = obj ? static_cast<datobj*>(obj->dat) : nullptr;
  if (!var) {
    if (!reading()) {
      msgundfld(name);
      return 1;
    }
    auto* u = malobj<undvar>(app());
    if (!u) return 1;
    u->nam = dupstr(app(), name);
    if (!u->nam) {
      fresiz(app(), u);
      return 1;
    }
    u->own = c.own;
    u->nxt = c.undhed;
    c.undhed = u;
    if (trcp()) wrtlogf(app(), "insert undvar (%x:%x) for %s=%s\n", ptrseg(u), ptroff(u), vblnam(c.own), name);
    trcundvar();
    obj = nullptr;
  }
  xprnod* n;
  if (crenod(OP_FLD, 0, &n)) return 1;
  n->val.ptr = var ? obj : nullptr;
  if (!reading() && var) {
    n->dattyp = static_cast<uint8_t>(var->typ);
    if (dbsfld && !(var->kndflg & DKF_COL)) dspmsglog(app(), MSG_EXCL, nullptr, S_NOTDBS, var->nam);
  }
  push(n);
  if (c.own && var && !addvblref(c.own, var)) return 1;
  return 0;
}

void freundvar() {
  prsctx& c = ctx();
  appctx* a = getappctx();
  while (undvar* u = c.undhed) {
    c.undhed = u->nxt;
    fresiz(a, u->nam);
    fresiz(a, u);
  }
}

void dmpundvar() {
  for (undvar* u = ctx().undhed; u; u = u->nxt)
    wrtlogf(app(), "undvar@%x:%x: nam=%s, datobj=%s(%x:%x)\n", ptrseg(u), ptroff(u), u->nam, vblnam(u->own),
            ptrseg(u->own), ptroff(u->own));
}

// ---- entry points ----

int nulxpr(appctx* a, const char* text, datobj* own, xprnod** root, int32_t* erroff, int* rslcod) {
  prsctx& c = ctx();
  *root = nullptr;
  *erroff = -1;
  *rslcod = PRS_OK;
  if (own) frevbldep(own);
  c.app = a;
  c.own = own;
  c.msgvbl = own ? own : curfld();
  c.dep = 0;
  c.lost = false;
  getchrcls(0);  // the class table, filled on the first parse
  if (!text) {
    if (trcp()) wrtlogf(a, "null xpr for %s\n", vblnam(own));
    intern("nulxpr", __LINE__);
    return 0;
  }
  size_t len = std::strlen(text);
  if (len + 2 > 0xFFFF) {  // no 16-bit block holds the work copy
    dspnomem(a);
    *rslcod = PRS_ACTION;
    return 0;
  }
  auto* wrk = static_cast<char*>(malsiz(a, static_cast<uint16_t>(len + 2)));
  if (!wrk) {
    *rslcod = PRS_ACTION;
    return 0;
  }
  std::memcpy(wrk, text, len);
  wrk[len] = PRSEND;
  int ok = prsfml(a, wrk, erroff, rslcod);
  fresiz(a, wrk);
  if (!ok) return 0;
  // A node dropped from a full stack, or a builder that stopped, leaves a tree that is not
  // the formula's: refuse it even when the count happens to come out right.
  if (c.dep != 1 || c.lost) {
    intern("sw1", __LINE__);
    return 0;
  }
  *root = c.stk[0];
  if (!a->rdgrpt && own) own->typ = (*root)->dattyp;
  return 1;
}

int prsxpr(appctx* a, const char* text, datobj* own, int32_t* erroff, int* rslcod) {
  if (trcp()) wrtlog(a, "prsxpr begin\n");
  xprnod* root;
  int ok = nulxpr(a, text, own, &root, erroff, rslcod);
  frexprstk();
  if (own) {
    prsctx& c = ctx();
    for (undvar** pp = &c.undhed; *pp;) {
      undvar* u = *pp;
      if (cmpstri(u->nam, own->nam) != 0) {
        pp = &u->nxt;
        continue;
      }
      if (!addvblref(u->own, own)) return 0;
      if (trcp()) {
        dmpundvar();
        wrtlogf(a, "remove undvar (%x:%x) for %s=%s\n", ptrseg(u), ptroff(u), vblnam(u->own), u->nam);
      }
      *pp = u->nxt;
      fresiz(a, u->nam);
      fresiz(a, u);
    }
  }
  if (trcp()) wrtlog(a, "prsxpr end\n");
  return ok;
}

int pxe(appctx* a) {
  prsctx& c = ctx();
  c.app = a;
  if (trcp()) {
    wrtlog(a, "pxe\n");
    dmpundvar();
  }
  undvar* u = c.undhed;
  c.undhed = nullptr;
  int res = 1;
  while (u) {
    undvar* nxt = u->nxt;
    docobj* obj = fnddatobj(a, u->nam);
    if (obj) {
      if (!addvblref(u->own, static_cast<datobj*>(obj->dat))) {
        // The rest stays listed so that freundvar still frees it.
        c.undhed = u;
        return 0;
      }
    } else {
      dspmsglog(a, MSG_EXCL, nullptr, S_UNDREF, vblnam(u->own), u->nam);
      res = 0;
    }
    fresiz(a, u->nam);
    fresiz(a, u);
    u = nxt;
  }
  return res;
}
