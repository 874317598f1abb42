// The report-file reader's control words: the table of every word with its action, the
// table's sorted index, the dispatcher prcrtfkwd, and the helpers the actions share.
//
// A word reaches its action in two steps: fndkwd finds its code (the row of the word table)
// through the index sorted by name, with the last row found kept as a one-entry cache; the
// dispatcher calls that row's action with the row's number. The actions live beside the
// record they fill: the report's page, flags and document information, its variables,
// macros and crosstab definition (winopnkwrpt.cpp), text with its character format,
// paragraphs, tables, fields and subreports (winopnkwtxt.cpp), sections and their graphics
// (winopnkwsct.cpp), and queries (winopnkwqry.cpp). Each action stores what its word
// carries (the format and the fields are given with the words in the file format),
// creating records, typing text and inserting fields and subreports through the document's
// editing operations.
//
// A word that needs a current record (section, variable, paragraph, query, macro, field
// block, subreport block, date stamp, description target) does nothing when there is
// none, but still consumes its text. An action returns 0 to stop the reading, having said
// why; the reader then reports the failed read.
#include "document/winopnkw.h"

#include <algorithm>
#include <cstring>

#include "base/winstr.h"
#include "base/winutl3.h"
#include "core/appctx.h"
#include "core/rptses.h"
#include "document/coldef.h"
#include "document/datobj.h"
#include "document/qlwsct.h"
#include "document/txtobj.h"

namespace {

// A row of the word table: the word, its action and the number the action is handed.
struct kwddef {
  const char* nam;
  kwdact act;
  uint16_t arg;
};

// The words in the order of their codes (a row's index is its word's code).
constexpr kwddef kwdtbl[] = {
    {"f", facword, 0},
    {"margl", lftmrgword, 0},
    {"margr", rgtmrgword, 0},
    {"margt", topmrgword, 0},
    {"margb", btmmrgword, 0},
    {"fnil", famword, 0x00},
    {"v", varword, 0},
    {"colnum", colnumword, 0},
    {"colnam", colnamword, 0},
    {"len", lenword, 0},
    {"txt", typword, 1},
    {"flt", typword, 8},
    {"int", typword, 0},
    {"dat", typword, 10},
    {"fs", fsword, 0},
    {"i", styword, 2},
    {"b", bldword, 0},
    {"ul", styword, 4},
    {"plain", plainword, 0},
    {"info", ignword, 0},
    {"par", parword, 0},
    {"ql", alnword, ALN_LFT},
    {"qr", alnword, ALN_RGT},
    {"qc", alnword, ALN_CTR},
    {"qj", alnword, ALN_JST},
    {"cell", cellword, 0},
    {"PHD", sctword, SCT_PHD},
    {"RHD", sctword, SCT_RHD},
    {"GHD", sctword, SCT_GHD},
    {"BDY", sctword, SCT_BDY},
    {"GFT", sctword, SCT_GFT},
    {"RFT", sctword, SCT_RFT},
    {"PFT", sctword, SCT_PFT},
    {"varref", varrefword, 0},
    {"pic", picword, 0},
    {"trmblk", fldflgword, FLD_TRIM},
    {"oncpergrp", fldflgword, FLD_ONCE},
    {"col", colword, 0},
    {"exp", expword, 0},
    {"inptyp", inptypword, 0},
    {"qry", qryword, 0},
    {"hdrlin", hdrlinword, 0},
    {"del", delword, 0},
    {"pard", pardword, 0},
    {"grpvbllst", grpvblword, 0},
    {"unllst", sctflgword, SCF_UNLLST},
    {"qlwlin", linword, 0},
    {"qlwrct", rctword, 0},
    {"qlwbmp", bmpword, 0},
    {"pagbrk", sctflgword, SCF_PAGBRK},
    {"nstlev", nstlevword, 0},
    {"intbl", intblword, 0},
    {"row", rowword, 0},
    {"fswiss", famword, 0x20},
    {"fmodern", famword, 0x30},
    {"fscript", famword, 0x40},
    {"fdecor", famword, 0x50},
    {"froman", famword, 0x10},
    {"BCK", sctword, SCT_BCK},
    {"txttrn", txttrnword, 0},
    {"txtrun", ignword, 0},
    {"txthgt", txthgtword, 0},
    {"qlwvern", verword, 0},
    {"lbl", sctflgword, SCF_LBL},
    {"no_blk", noblkword, 0},
    {"brdrl", brdword, BRD_LFT},
    {"brdrt", brdword, BRD_TOP},
    {"brdrr", brdword, BRD_RGT},
    {"brdrb", brdword, BRD_BTM},
    {"brdwid", brdwidword, 0},
    {"ctrcol", ctrcolword, 0},
    {"qlwcol", qlwcolword, 0},
    {"qlwcoldef", qlwcoldefword, 0},
    {"qrynam", qrynamword, 0},
    {"netprm", netprmword, 0},
    // The tokenizer cuts a name at its first digit: these three never match.
    {"netprm2", ignword, 0},
    {"netprm3", ignword, 0},
    {"demo", demoword, 0},
    {"cf", clrword, 0},
    {"landscape", lndscpword, 0},
    {"paperw", pagwidword, 0},
    {"paperh", paghgtword, 0},
    {"netprm4", ignword, 0},
    {"rptbrk", sctflgword, SCF_RPTBRK},
    {"rplpagftr", sctflgword, SCF_RPLPAGFTR | SCF_KEPTGR},
    {"kepnxt", sctflgword, SCF_KEPNXT},
    {"keptgr", sctflgword, SCF_KEPTGR},
    {"blkcnt", blkcntword, 0},
    {"map", mapword, 0},
    {"mapcol", mapcolword, 0},
    {"maptbl", maptblword, 0},
    {"mapnum", mapnumword, 0},
    {"qrytbl", qrytblword, 0},
    {"qrycol", qrycolword, 0},
    {"qryord", qryordword, 0},
    {"qrylnk", qrylnkword, 0},
    {"rstpagno", sctflgword, SCF_RSTPAGNO},
    {"no_shores", noshoresword, 0},
    {"qrycnd", qrycndword, 0},
    {"prm", prmword, 0},
    {"sl", slword, 0},
    {"brdcel", brdword, BRD_CEL},
    {"qlwsubn", subverword, 0},
    {"stylesheet", skpword, 0},
    {"expcr", expcrword, 0},
    {"sctrct", sctrctword, 0},
    {"tblidx", idxword, 0},
    {"tmpidx", idxword, 1},
    {"sctoff", sctoffword, 0},
    {"prtmsg", prtmsgword, 0},
    {"bfrfstphd", sctflgword, SCF_BFRFSTPHD},
    {"rplfstphd", sctflgword, SCF_RPLFSTPHD},
    {"subrpt", subrptword, 0},
    {"subprm", subprmword, 0},
    {"blkzer", fldflgword, FLD_BLNK0},
    {"bkt", bktword, 0},
    {"bktnam", bktnamword, 0},
    {"elmpgh", elmpghword, 0},
    {"box", brdword, BRD_BOX},
    {"boxrnd", brdword, BRD_RND},
    {"pagbrkfst", subflgword, SUB_PAGBRK},
    {"subrstpagno", subflgword, SUB_RSTPAG},
    {"submrg", subflgword, SUB_MRG},
    {"dftprm", dftprmword, 0},
    {"cols", colsword, 0},
    {"colsx", colsxword, 0},
    {"hrzpagbrk", rptflg2word, RSF2_HRZPAG},
    {"ctrow", ctrowword, 0},
    {"ctcol", ctcolword, 0},
    {"grpby", grpbyword, 0},
    {"no_rfridx", rptflg2word, RSF2_NORFRIDX},
    {"idxalwcre", rptflg2word, RSF2_IDXALWCRE},
    {"author", authorword, 0},
    {"title", titleword, 0},
    {"doccom", doccomword, 0},
    {"creatim", stpword, 0},
    {"yr", stpfldword, 0},
    {"mo", stpfldword, 1},
    {"dy", stpfldword, 2},
    {"hr", stpfldword, 3},
    {"min", stpfldword, 4},
    {"revtim", stpword, 1},
    {"desc", descword, 0},
    {"page", pagword, 0},
    {"qlwmcr", mcrword, 0},
    {"mcrtxt", mcrtxtword, 0},
    {"mcrprm", mcrprmword, 0},
    {"qlwprmnam", prmnamword, 0},
};
constexpr int KWDCNT = sizeof kwdtbl / sizeof kwdtbl[0];
static_assert(KWDCNT == 148);

// The index of the word table sorted by name: each entry names its word and its code.
struct kwdent {
  const char* nam;
  int16_t cod;
};
kwdent redkwd[KWDCNT];
bool kwdsrt = false;

}  // namespace

// ---- the sorted index ----

void srtkwdtbl() {
  for (int i = 0; i < KWDCNT; ++i) redkwd[i] = {kwdtbl[i].nam, static_cast<int16_t>(i)};
  std::sort(redkwd, redkwd + KWDCNT, [](const kwdent& a, const kwdent& b) { return std::strcmp(a.nam, b.nam) < 0; });
  kwdsrt = true;
}

int fndkwd(appctx* app, const char* word) {
  if (!kwdsrt) srtkwdtbl();
  int l = app->red.lstkwd;
  if (l >= 0 && std::strcmp(redkwd[l].nam, word) == 0) return redkwd[l].cod;
  int lo = 0, hi = KWDCNT - 1;
  while (lo <= hi) {
    int mid = (lo + hi) / 2;
    int r = std::strcmp(word, redkwd[mid].nam);
    if (r == 0) {
      app->red.lstkwd = mid;
      return redkwd[mid].cod;
    }
    if (r < 0)
      hi = mid - 1;
    else
      lo = mid + 1;
  }
  return -1;
}

// ---- the dispatcher ----

int prcrtfkwd(appctx* app, int fd, const char* word, redbuf* buf, int32_t prm, int* known) {
  int cod = fndkwd(app, word);
  if (cod < 0) {
    *known = 0;
    return 1;
  }
  *known = 1;
  rptses* ses = app->wnd.actses;
  if (!ses) return 0;
  kwctx k{app, fd, buf, ses, word, prm, (app->wnd.appflg & APF_PASTE) != 0, &app->red};
  const kwddef& d = kwdtbl[cod];
  return d.act(k, d.arg);
}

// ---- texts and numbers ----

void pln(kwctx& k, char* out) {
  int more;
  redpln(k.app, k.fd, k.buf, out, REDTXTMAX, 0, &more);
}

void plnnam(kwctx& k, char* out) {
  pln(k, out);
  trmspc(out);
}

int lngto(kwctx& k, char** dst, int nl) {
  char* t = redlng(k.app, k.fd, k.buf, nl);
  if (!t) return 0;
  if (!dst) {
    fresiz(k.app, t);
    return 1;
  }
  fresiz(k.app, *dst);
  *dst = t;
  return 1;
}

int plnto(kwctx& k, char** dst) {
  char txt[REDTXTMAX + 2];
  pln(k, txt);
  char* t = dupstr(k.app, txt);
  if (t) {
    fresiz(k.app, *dst);
    *dst = t;
  }
  return 1;
}

int redsiz(kwctx& k, const char* badlen, const char* toolong, char** out) {
  *out = nullptr;
  if (k.prm < 0 || k.prm > 0xFFF0) return redbad(k.app, k.wrd, badlen, k.prm);
  // Its buffer holds one more.
  auto lim = static_cast<uint16_t>(k.prm + 1);
  auto* txt = static_cast<char*>(malsiz(k.app, lim));
  if (!txt) return 0;
  if (!redgrp(k.app, k.fd, k.buf, txt, lim)) {
    fresiz(k.app, txt);
    return redbad(k.app, k.wrd, toolong, k.prm);
  }
  *out = txt;
  return 1;
}

int rednums(const char* s, int32_t* v, int max, const char** rest) {
  int n = 0;
  while (n < max) {
    while (*s == ' ' || *s == '\t') ++s;
    if (!((*s >= '0' && *s <= '9') || *s == '-' || *s == '+')) break;
    bool neg = *s == '-';
    if (*s == '-' || *s == '+') ++s;
    int64_t x = 0;
    while (*s >= '0' && *s <= '9') {
      if (x < INT32_MAX) x = x * 10 + (*s - '0');
      ++s;
    }
    if (x > INT32_MAX) x = INT32_MAX;
    v[n++] = static_cast<int32_t>(neg ? -x : x);
  }
  if (rest) *rest = s;
  return n;
}

int spltab(char* s, char** fld, int max) {
  int n = 0;
  while (n < max) {
    fld[n++] = s;
    char* t = std::strchr(s, '\t');
    if (!t) break;
    *t = 0;
    s = t + 1;
  }
  return n;
}

namespace {
constexpr int32_t LENMAX = 0xFFFF, CRDMAX = 0x7FFFFF;
}  // namespace

bool inlen(int32_t v) { return v >= 0 && v <= LENMAX; }
bool incrd(const int32_t* v, int n) {
  for (int i = 0; i < n; ++i)
    if (v[i] < -CRDMAX || v[i] > CRDMAX) return false;
  return true;
}

// ---- the current records ----

inp* curqry(kwctx& k) { return k.ses->qryhed; }

pgh* curpgh(kwctx& k) { return k.red->cursct ? k.ses->curpgh : nullptr; }
sctatr* cursctrec(kwctx& k) { return k.red->cursct ? sctrec(k.red->cursct) : nullptr; }

coldef* getsty(kwctx& k, uint16_t sty) { return sty < COLDEFSLOTS ? k.ses->coldefs[sty] : nullptr; }

datobj* fndvar(kwctx& k, const char* nam) {
  docobj* o = fnddatobj(k.app, nam);
  return o ? datrec(o) : nullptr;
}

varblk* crefld(kwctx& k, datobj* var) {
  auto* f = crestrsiz<varblk>(k.app, STR_VARBLK);
  if (!f) return nullptr;
  f->var = var;
  f->lin = -1;
  cpystrz(f->pic, var->pic, sizeof f->pic);
  f->fmtnum = var->fmtnum;
  ++var->usecnt;
  return f;
}

int ignword(kwctx&, uint16_t) { return 1; }
