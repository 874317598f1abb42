// The formula scanner and parse driver.
//
// The scanner turns the work copy into tokens by character class; identifiers, operator
// runs and punctuators become terminals through the terminal-name table (operators by their
// longest prefix that is a name). The driver is a plain LALR(1) automaton with default
// reductions over the generated tables: it stops at the first error, with no recovery.
// Because a state reduces its default production whenever the lookahead has neither a
// shift nor an explicit entry there, the actions of a complete operand can run before the
// error in the token after it is found.
#include "engine/engprs.h"

#include <cstring>

#include "base/winmsg.h"
#include "base/winstr.h"
#include "core/appctx.h"
#include "core/prssta.h"
#include "core/rptses.h"
#include "document/crsdef.h"
#include "document/docobj.h"
#include "document/qlwsct.h"
#include "engine/engllr.h"
#include "engine/engutl.h"

namespace {

struct prsred {
  uint16_t trm, prd;
};
#include "engine/prstbl.inc"

uint8_t chrcls[256];
bool chrclsini = false;

// The longest terminal name: no longer prefix of an operator run can be one.
constexpr size_t trmnammax() {
  size_t m = 0;
  for (const char* t : trmnam) {
    size_t n = 0;
    while (t[n]) ++n;
    if (n > m) m = n;
  }
  return m;
}

uint8_t cls(char c) { return chrcls[static_cast<unsigned char>(c)]; }

// The terminal whose name is exactly the n bytes at p, or -1.
int trmof(const char* p, size_t n) {
  for (int t = 0; t < TRMCNT; ++t)
    if (std::strlen(trmnam[t]) == n && std::memcmp(trmnam[t], p, n) == 0) return t;
  return -1;
}

}  // namespace

prssta& prsof() { return getappctx()->prs; }

int chkrsvwrd(const char* name) {
  if (!name) return 0;
  for (const char* t : trmnam)
    if (cmpstri(name, t) == 0) return 1;
  return 0;
}

void inichrcls() {
  std::memset(chrcls, CHC_OTH, sizeof chrcls);
  for (const char* p = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_"; *p; ++p)
    chrcls[static_cast<unsigned char>(*p)] = CHC_IDN;
  for (const char* p = "0123456789"; *p; ++p) chrcls[static_cast<unsigned char>(*p)] = CHC_DIG;
  for (const char* p = "+-*/%|!^&<=>:."; *p; ++p) chrcls[static_cast<unsigned char>(*p)] = CHC_OPR;
  for (const char* p = "([{}]);,?"; *p; ++p) chrcls[static_cast<unsigned char>(*p)] = CHC_PCT;
  chrcls[0x20] = chrcls[0x09] = CHC_BLK;  // space, tab
  chrcls[0x27] = chrcls[0x22] = CHC_QUO;  // ' and "
  chrcls[0x0A] = chrcls[0x0D] = chrcls[0x1E] = CHC_EOL;
  chrcls[static_cast<unsigned char>(PRSEND)] = CHC_END;
  chrclsini = true;
}

uint8_t getchrcls(unsigned char c) {
  if (!chrclsini) inichrcls();
  return chrcls[c];
}

int scntok(prsstt& s) {
  for (;;) {
    char* p = s.cur;
    switch (cls(*p)) {
      case CHC_BLK:
        while (cls(*p) == CHC_BLK) ++p;
        s.cur = p;
        continue;
      case CHC_EOL:
        s.cur = p + 1;
        continue;
      case CHC_IDN:
        s.tok = p;
        for (; cls(*p) == CHC_IDN || cls(*p) == CHC_DIG; ++p) *p = uprchr(*p);
        s.cur = p;
        return TOK_IDN;
      case CHC_DIG:
        s.tok = p;
        while (cls(*p) == CHC_DIG) ++p;
        if (*p == '.') {
          for (++p; cls(*p) == CHC_DIG; ++p) {
          }
          s.cur = p;
          return TOK_NUM;
        }
        s.cur = p;
        return TOK_INT;
      case CHC_OPR:
        s.tok = p;
        if (p[0] == '/' && p[1] == '*') {
          for (p += 2; !(p[0] == '*' && p[1] == '/'); ++p)
            if (cls(*p) == CHC_END) return TOK_BADCMT;
          s.cur = p + 2;
          continue;
        }
        if (p[0] == '.' && cls(p[1]) == CHC_DIG) {
          for (++p; cls(*p) == CHC_DIG; ++p) {
          }
          s.cur = p;
          return TOK_NUM;
        }
        while (cls(*p) == CHC_OPR) ++p;
        s.cur = p;
        return TOK_OPR;
      case CHC_PCT:
        s.tok = p;
        s.cur = p + 1;
        return TOK_PCT;
      case CHC_OTH:
        s.tok = p;
        while (cls(*p) == CHC_OTH) ++p;
        s.cur = p;
        return TOK_OTH;
      case CHC_QUO: {
        s.tok = p;
        char q = *p++;
        for (;;) {
          uint8_t c = cls(*p);
          if (c == CHC_EOL || c == CHC_END) return TOK_BADSTR;
          if (*p == q) {
            if (p[1] != q) break;
            p += 2;  // a doubled quote stands for one
            continue;
          }
          ++p;
        }
        s.cur = p + 1;
        return TOK_STR;
      }
      default:  // the end marker: the cursor stays on it
        s.tok = p;
        return TOK_END;
    }
  }
}

int fndtrm(const prsstt& s) {
  int t = trmof(s.tok, static_cast<size_t>(s.cur - s.tok));
  return t < 0 ? TOK_IDN : t;
}

int fndoprtrm(prsstt& s, int kind) {
  size_t n = static_cast<size_t>(s.cur - s.tok);
  if (n > trmnammax()) n = trmnammax();
  for (; n > 0; --n) {
    int t = trmof(s.tok, n);
    if (t >= 0) {
      s.cur = s.tok + n;
      return t;
    }
  }
  return kind;  // no prefix is a terminal: <operator> or <punctuator>, shifted nowhere
}

int runlalr(prssta& p) {
  prsstt& s = p.stt;
  s.dep = 0;
  s.cst = 0;
  s.lstbeg = s.lstend = nullptr;
  for (;;) {
    int kind = scntok(s);
    if (kind < 0) return PRS_SYMBOL;
    int trm = kind;
    if (kind == TOK_IDN)
      trm = fndtrm(s);
    else if (kind == TOK_OPR || kind == TOK_PCT)
      trm = fndoprtrm(s, kind);

    for (;;) {
      int st = s.cst;
      int to = -1;
      for (int i = shfidx[st]; i < shfidx[st + 1]; ++i)
        if (sttacc[shftgt[i]] == trm) {
          to = shftgt[i];
          break;
        }
      if (to >= 0) {
        s.lstbeg = s.tok;
        s.lstend = s.cur;
        if (s.dep >= PRSSTKMAX) return PRS_LONG;
        s.stk[s.dep++] = static_cast<uint16_t>(st);
        s.cst = to;
        break;  // on to the next token
      }

      int prd = -1;
      for (int i = redidx[st]; i < redidx[st + 1]; ++i)
        if (redtbl[i].trm == trm) {
          prd = redtbl[i].prd;
          break;
        }
      if (prd < 0) {
        prd = sttdfl[st];
        if (prd == 0) return PRS_OK;
        if (prd < 0) return PRS_SYNTAX;
      }

      if (p.redhook) p.redhook(prd);
      if (prdact[prd] && runsemact(prdact[prd])) return PRS_ACTION;
      if (s.dep >= PRSSTKMAX) return PRS_LONG;
      s.stk[s.dep++] = static_cast<uint16_t>(st);
      s.dep -= prdlen[prd];
      if (s.dep < 1) return PRS_SYNTAX;  // cannot happen with tables of this grammar
      int top = s.stk[s.dep - 1];
      int lhs = -static_cast<int>(prdlhs[prd]);
      to = -1;
      for (int i = gtoidx[top]; i < gtoidx[top + 1]; ++i)
        if (sttacc[gtotgt[i]] == lhs) {
          to = gtotgt[i];
          break;
        }
      if (to < 0) return PRS_SYNTAX;  // cannot happen with tables of this grammar
      s.cst = to;
    }
  }
}

// The result codes are the ids of their messages (engprs.h includes no program header).
static_assert(PRS_LONG == S_XPRLNG && PRS_SYNTAX == S_BADXPR && PRS_SYMBOL == S_BADSYM);

int prsfml(appctx* app, char* text, int32_t* erroff, int* rslcod) {
  prssta& p = prsof();
  prsstt& s = p.stt;
  if (!chrclsini) inichrcls();
  s.txt = s.cur = s.tok = text;
  *erroff = -1;
  int code = runlalr(p);
  *rslcod = code;
  switch (code) {
    case PRS_OK:
      return 1;
    case PRS_LONG:
      dspmsg(app, MSG_EXCL, nullptr, PRS_LONG);
      break;
    case PRS_SYNTAX:
    case PRS_SYMBOL:
      dspmsg(app, MSG_EXCL, nullptr, code);
      *erroff = static_cast<int32_t>(s.tok - s.txt);
      break;
    case PRS_ACTION:
      if (s.lstbeg) *erroff = static_cast<int32_t>(s.lstbeg - s.txt);
      break;
  }
  return 0;
}

int mngdattypnum(engctx* ctx, uint8_t a, uint8_t b, uint8_t* out) {
  if (a == DT_NUM || b == DT_NUM) {
    *out = DT_NUM;
  } else if (a == DT_INT || b == DT_INT) {
    *out = DT_INT;
  } else {
    dspasrt(ctx->app, "mngdattypnum", 932, "engprs");
    return 0;
  }
  return 1;
}

// ---- the report's sections and group levels ----

namespace {

bool isgrpsct(const docobj* sct) { return objsub(sct) == SCT_GHD || objsub(sct) == SCT_GFT; }

const char* crscolfld(appctx* app) {
  rptses* ses = app->wnd.actses;
  return ses && ses->crs && ses->crs->colfld ? ses->crs->colfld : nullptr;
}

int maxgrplev(appctx* app) {
  int lev = 0;
  docobj* sct = nullptr;
  for (scttyp(app, &sct); sct; scttyp(app, &sct))
    if (isgrpsct(sct) && sctrec(sct) && sctrec(sct)->lvl > lev) lev = sctrec(sct)->lvl;
  return lev;
}

}  // namespace

void scttyp(appctx* app, docobj** sct) {
  if (*sct && objknd(*sct) != OBJ_SCT) {
    dspasrt(app, "scttyp", 793, "engprs");
    *sct = nullptr;
    return;
  }
  rptses* ses = app->wnd.actses;
  docobj* nxt = *sct ? (*sct)->nxt : (ses && ses->docroot ? ses->docroot->chd : nullptr);
  if (nxt && objknd(nxt) != OBJ_SCT) {
    dspasrt(app, "scttyp2", 795, "engprs");
    nxt = nullptr;
  }
  *sct = nxt;
}

int cntgrplev(appctx* app) { return maxgrplev(app) + (crscolfld(app) ? 1 : 0); }

int fndgrplev(appctx* app, const char* name) {
  docobj* sct = nullptr;
  for (scttyp(app, &sct); sct; scttyp(app, &sct)) {
    if (!isgrpsct(sct) || !sctrec(sct)) continue;
    for (grpvbl* g = sctrec(sct)->grpvbllst; g; g = g->nxt)
      if (g->nam && cmpstri(g->nam, name) == 0) return sctrec(sct)->lvl;
  }
  const char* col = crscolfld(app);
  if (col && cmpstri(col, name) == 0) return maxgrplev(app) + 1;
  return 0;
}
