// The default report generator.
#include "document/qlwgen.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/windlg.h"
#include "base/winfnt.h"
#include "base/winmsg.h"
#include "base/winmsr.h"
#include "base/winprt.h"
#include "base/winstr.h"
#include "base/winutl3.h"
#include "core/appctx.h"
#include "core/rptses.h"
#include "data/windb.h"
#include "data/windlgqr.h"
#include "designer/lblsty.h"
#include "designer/sumfnc.h"
#include "designer/winrul.h"
#include "document/coldef.h"
#include "document/crsdef.h"
#include "document/datobj.h"
#include "document/docobj.h"
#include "document/qlwsct.h"
#include "document/qlwtxtut.h"
#include "document/txtobj.h"
#include "engine/engutl.h"
#include "output/txtedt.h"
#include "win16/dc.h"
#include "win16/font.h"

namespace {

// Lays out a new report by driving the editing operations of the design view in the order a typist
// would. mkdftrpt creates the system variables and the sections, then hands over by style to
// tabular, columnar, crosstab, letter or the label set-up. The helpers share the session's state:
// the edited text, its insertion point and current paragraph, and table style GEN_STY, so the
// order of calls is the order on the page. A table layout therefore creates its style first, then
// marks a row, then fills the cells from left to right. Column widths are set from text measured
// on the way.
constexpr uint16_t FNT_BASE = 1, FNT_COL = 2, FNT_TTL = 3, FNT_SUB = 4;
constexpr uint16_t GEN_STY = 1;  // the generated table style
constexpr int32_t MINWID = 180, GUTTER = 180;
constexpr int MAXFLD = 120;

// Data types.
constexpr uint16_t TYP_TXT = 1, TYP_NUM = 8, TYP_DAT = 10;

// The session is returned untested, so callers need an active one; mkdftrpt makes that test before
// it calls a layout function.
rptses* genses(appctx* app) { return app->wnd.actses; }

// The database-column variables in list order.
std::vector<datobj*> colvars(appctx* app) {
  std::vector<datobj*> v;
  // Entries without a data record are passed over. The vector borrows the records, which stay
  // owned by the variable list.
  for (docobj* o = genses(app)->dathed; o; o = o->nxt)
    if (datobj* d = datrec(o); d && (d->kndflg & DKF_COL)) v.push_back(d);
  return v;
}

// The character unit: the screen's system font's average character width in twips.
int32_t chrunit(appctx*) {
  win::HDC dc = win::GetDC(nullptr);
  // Without a screen context the unit is 0; widths then rest on the label texts and MINWID.
  if (!dc) return 0;
  win::HGDIOBJ old = win::SelectObject(dc, win::GetStockObject(win::SYSTEM_FONT));
  win::TEXTMETRIC tm{};
  win::GetTextMetrics(dc, &tm);
  int ppi = win::GetDeviceCaps(dc, win::LOGPIXELSX);
  // The old font goes back in before the context is released, so that the context is not returned
  // with a changed selection.
  if (old) win::SelectObject(dc, old);
  win::ReleaseDC(nullptr, dc);
  // The division is done on integers first: at 96 pixels per inch a pixel is 15 twips, and an
  // average character of 7 pixels gives 105.
  return ppi > 0 ? (1440 / ppi) * int32_t(tm.tmAveCharWidth) : 0;
}

// The height is measured too but dropped. Callers compare the result with twips such as MINWID.
int32_t txtwid(appctx* app, const char* txt, uint16_t fnt) {
  int w = 0, h = 0;
  gettxtext(app, txt, &w, &h, fnt);
  return w;
}

// A string-table text in a buffer of its own.
struct restxt {
  // The copy belongs to the object, so two texts can be used in one call, as letter does for the
  // name and picture of the date field.
  char buf[256];
  restxt(appctx* app, unsigned id) { cpystrz(buf, lodresstr(app, id), sizeof buf); }
  operator const char*() const { return buf; }
};

// The name of the generated table style: "TABLE" and its index.
struct stynam {
  char buf[40];
  // The string-table text is itself the format and has to take one int, the style index.
  explicit stynam(appctx* app) { fmtstr(buf, sizeof buf, restxt(app, S_TBLSTY).buf, int(GEN_STY)); }
  operator const char*() const { return buf; }
};

int typres(appctx* app, unsigned id, uint16_t fnt) { return typtxt(app, restxt(app, id), fnt); }

void align(appctx* app, uint16_t aln) { setpghaln(app, aln, 0); }

// The command is 500 plus the section kind, as cregrpsct computes it; the calls below use 501 for
// the page header, 502 for the report header, 504 for the body, 506 for the report footer and 507
// for the page footer.
docobj* mksct(appctx* app, uint16_t cmd) { return cresctcmd(app, cmd, 1); }

// A null section leaves the previous text as the edited one.
void edit(appctx* app, docobj* sct) {
  if (sct) settxtobjact(app, sct);
}

// A field's label: the first 32 characters of its name, the first upper-case, the others
// lower-case.
void capnam(const datobj* d, char* out) {
  // The output needs room for 33 bytes, the 32 characters and the end; callers pass 40. A name
  // "CUST_NO" becomes "Cust_no".
  size_t n = std::min<size_t>(std::strlen(d->nam), 32);
  for (size_t i = 0; i < n; ++i) out[i] = i ? lwrchr(d->nam[i]) : uprchr(d->nam[i]);
  out[n] = 0;
}

// A field's column width with its label.
int32_t colwidfld(appctx* app, const datobj* d, int32_t u, char* lbl) {
  capnam(d, lbl);
  // The digits count up to 30, so one long text column cannot take the whole page: with a unit of
  // 105, a column of 50 digits asks for 3150 twips and not 5250. The label is left in lbl for the
  // caller to type.
  int32_t w = std::max<int32_t>(txtwid(app, lbl, FNT_COL), u * std::min<int32_t>(d->dbsdig, 30));
  return std::max(w, MINWID);
}

// How many columns fit across the page; *all is 1 when every field does.
int fitcols(appctx* app, const std::vector<datobj*>& v, int32_t u, int* all) {
  rptses* ses = genses(app);
  // A centred table may use the page between the printer's unprintable edges, any other table the
  // space between the margins.
  int32_t avl =
      (ses->rptflg & RSF_CTRCOL) ? int32_t(ses->pagwid) - 2 * ses->prtoffx : int32_t(ses->rgtedg) - ses->lftmrg;
  int32_t sum = 0;
  int cnt = 0;
  char lbl[40];
  // A column is added while there is room left, so at most the last one counted can run over the
  // edge. The gutter is charged behind the last column as well.
  for (size_t i = 0; i < v.size() && sum < avl; ++i) {
    sum += colwidfld(app, v[i], u, lbl) + GUTTER;
    ++cnt;
  }
  // With 9000 twips available and three columns of 4000 including gutter, the sum reaches 12000 at
  // the third, which is taken back, leaving 2. A sum equal to the available width still fits.
  if (sum > avl) --cnt;
  // Counted, not merely walked to the end: a last field that does not fit is no fit.
  *all = cnt == int(v.size());
  return cnt;
}

// The default page header and footer; the widest title text.
int32_t mkpghpft(appctx* app) {
  // The footer is done before the header because the header has to be the edited text on return:
  // columnar types its labels straight after the titles.
  edit(app, fndsct(app, SCT_PFT, 1));
  align(app, ALN_CTR);
  typtxt(app, "\r", FNT_BASE);
  insfld(app, restxt(app, S_FLDPAG), nullptr, 0, FNT_BASE);
  edit(app, fndsct(app, SCT_PHD, 1));
  align(app, ALN_CTR);
  int32_t w = 0;
  static constexpr struct {
    unsigned id;
    uint16_t fnt;
  } kttl[] = {{S_GENTIT, FNT_TTL}, {S_GENSUB, FNT_SUB}, {S_GENRPT, FNT_TTL}};
  for (const auto& t : kttl) {
    restxt s(app, t.id);
    typtxt(app, s, t.fnt);
    typtxt(app, "\r", t.fnt);
    // Measured in the font the title is typed in; tabular uses the widest one to keep its table
    // from being narrower than the titles.
    w = std::max(w, txtwid(app, s, t.fnt));
  }
  updallsct(app);
  return w;
}

void tabular(appctx* app, const std::vector<datobj*>& v, int32_t u) {
  rptses* ses = genses(app);
  // The two columns are created with width 0 and get their real widths once all labels and fields
  // are measured. When the style cannot be made, the sections stay empty.
  if (!crecoldef(app, GEN_STY, 2, 0, GUTTER, 0, stynam(app))) return;
  int32_t ttl = mkpghpft(app);
  // The header is still the edited text after mkpghpft, so the body has to be chosen before the
  // first row is made.
  edit(app, fndsct(app, SCT_BDY, 1));
  setfntidx(app, FNT_BASE, app->curclr);
  setpghrow(app, GEN_STY);
  int32_t l = MINWID, f = MINWID;
  for (datobj* d : v) {
    align(app, ALN_RGT);
    char lbl[40];
    capnam(d, lbl);
    typtxt(app, lbl, FNT_COL);
    // One character unit is added as air between the label and the edge of its column.
    l = std::max(l, txtwid(app, lbl, FNT_COL) + u);
    typtxt(app, "\t", FNT_COL);
    setfntidx(app, FNT_BASE, app->curclr);
    // The digits are not capped at 30 here as in colwidfld, because the table as a whole is cut to
    // the page below.
    f = std::max(f, u * int32_t(d->dbsdig));
    bool txt = d->typ == TYP_TXT;
    // Alignment belongs to the current paragraph, so it is set again behind the tab for the
    // value's cell: text and dates left, the rest right.
    align(app, txt || d->typ == TYP_DAT ? ALN_LFT : ALN_RGT);
    insfld(app, d->nam, nullptr, txt ? FLD_TRIM : 0, FNT_BASE);
    instblrow(app, GEN_STY);
  }
  if (l + f < ttl) {
    // The narrower column takes up the whole difference. With a label width of 1000, a field width
    // of 3000 and a title of 5000 twips, the label column grows to 2000 and both together match
    // the title.
    if (l > f)
      f += ttl - (l + f);
    else
      l += ttl - (l + f);
  } else if (ses->lftmrg + l + f > ses->rgtedg) {
    // The label column keeps its width and the field column gets what is left. With the margin at
    // 1000, the right edge at 11000 and labels of 2000, a field width of 9000 becomes 8000. The
    // table then ends at the right edge, so the flag for paging across, set by mkdftrpt, is taken
    // off.
    f = int32_t(ses->rgtedg) - ses->lftmrg - l;
    ses->rptflg2 &= ~RSF2_HRZPAG;
  }
  setcolwid(app, GEN_STY, 0, l);
  setcolwid(app, GEN_STY, 1, f);
  updallsct(app);
  setcursct(app, SCT_PHD, 0);
  if (ses->rptflg & RSF_CTRCOL) ctrcoldef(app, ses);
}

void letter(appctx* app) {
  docobj* bdy = fndsct(app, SCT_BDY, 1);
  if (!bdy) return;
  // The whole letter is built in the body, so the page break flag is put on that section.
  sctrec(bdy)->flg |= SCF_PAGBRK;
  edit(app, bdy);
  align(app, ALN_RGT);
  // mkdftrpt has created the date variable under the same string-table name before this runs;
  // insfld finds it by that name.
  insfld(app, restxt(app, S_FLDDAT), restxt(app, S_PICWEKDAT), 0, FNT_BASE);
  typtxt(app, "\r\r", FNT_BASE);
  align(app, ALN_LFT);
  // Field names are string-table texts; 0 stands for a text piece.
  static constexpr struct {
    // A piece with a nonzero fld is a field whatever txt says; with both empty it stands for the
    // salutation text.
    unsigned fld;
    const char* txt;
  } kltr[] = {
      {S_LTRTIT, nullptr},
      {0, " "},
      {S_LTRFST, nullptr},
      {0, " "},
      {S_LTRLST, nullptr},
      {0, "\r"},
      {S_LTRADR, nullptr},
      {0, "\r"},
      {S_LTRCTY, nullptr},
      {0, ", "},
      {S_LTRSTA, nullptr},
      {0, "  "},
      {S_LTRZIP, nullptr},
      {0, "\r\r"},
      {0, nullptr},
      {S_LTRTIT, nullptr},
      {0, " "},
      {S_LTRLST, nullptr},
      {0, ":\r\r"},
  };
  for (const auto& p : kltr) {
    if (p.fld)
      insfld(app, restxt(app, p.fld), nullptr, FLD_TRIM, FNT_BASE);
    else if (p.txt)
      typtxt(app, p.txt, FNT_BASE);
    else
      typres(app, S_LTRDEAR, FNT_BASE);
  }
  typres(app, S_LTRTXT, FNT_BASE);
  updallsct(app);
  invsctara(app, nullptr);
}

// Types the labels (hdr) or fields of the columnar layout: a cell per field, a new row
// after every cnt of them.
void colrow(appctx* app, const std::vector<datobj*>& v, int32_t u, int cnt, bool hdr) {
  // columnar calls this once for the labels and once for the fields with the same cnt, so both
  // break into rows at the same places and each field stays under its label.
  for (size_t i = 0; i < v.size(); ++i) {
    datobj* d = v[i];
    bool txt = d->typ == TYP_TXT;
    align(app, txt ? ALN_LFT : ALN_RGT);
    if (hdr) {
      char lbl[40];
      int32_t w = colwidfld(app, d, u, lbl);
      typtxt(app, lbl, FNT_COL);
      // The first row alone sets the widths. With cnt 3 the fourth field lands in column 0 of the
      // second row and takes the width the first field gave it.
      if (int(i) < cnt && cnt > 1) setcolwid(app, GEN_STY, uint16_t(i), w);
    } else {
      insfld(app, d->nam, nullptr, txt ? FLD_TRIM : 0, FNT_BASE);
    }
    // Leaves before the separator, so that no empty cell or row follows the last field.
    if (i + 1 == v.size()) break;
    // With cnt 3 a new row comes after the fields with index 2 and 5; the others are followed by a
    // tab.
    if (cnt > 1 && (i + 1) % size_t(cnt) == 0)
      instblrow(app, GEN_STY);
    else
      typtxt(app, "\t", hdr ? FNT_COL : FNT_BASE);
  }
}

void columnar(appctx* app, const std::vector<datobj*>& v, int32_t u) {
  rptses* ses = genses(app);
  int n = int(v.size());
  int cnt = n;
  // A single field needs no table, so for it neither a style is created nor a row marked.
  if (n > 1) {
    int all = 0;
    int fit = fitcols(app, v, u, &all);
    // When not all fields fit on an upright page, it is turned once and the fields are counted
    // again.
    if (!all && !ses->lndscp) {
      setprtori(app, 1);
      ses->lndscp = 1;
      // The sizes and the right edge have to follow the turn before fitcols reads them. A page of
      // 12240 by 15840 with a right margin of 1080 becomes 15840 wide, with its edge at 14760.
      std::swap(ses->pagwid, ses->paghgt);
      ses->paghgtl = ses->paghgt;
      ses->rgtedg = static_cast<uint16_t>(ses->pagwid - ses->rgtmrg);
      fit = fitcols(app, v, u, &all);
    }
    // A table of fewer than two columns is not built; the user is told how many of the n fields
    // fit.
    if (fit < 2) {
      dspmsg(app, MSG_EXCL, nullptr, S_PAGCOL, fit, n);
      return;
    }
    cnt = std::min(n, fit);
    if (!crecoldef(app, GEN_STY, uint16_t(cnt), 0, GUTTER, 0, stynam(app))) return;
  }
  mkpghpft(app);
  typtxt(app, "\r", FNT_BASE);
  if (cnt > 1) setpghrow(app, GEN_STY);
  // Goes into the page header, behind the titles, because mkpghpft left that as the edited text.
  colrow(app, v, u, cnt, true);
  edit(app, fndsct(app, SCT_BDY, 1));
  setfntidx(app, FNT_BASE, app->curclr);
  if (cnt > 1) setpghrow(app, GEN_STY);
  colrow(app, v, u, cnt, false);
  if (cnt < n || n <= 1) insrowpgh(app, 0);
  setcursct(app, SCT_PHD, 0);
  if (cnt > 1 && (ses->rptflg & RSF_CTRCOL))
    ctrcoldef(app, ses);
  else
    updallsct(app);
}

// ---- crosstab ----

constexpr uint16_t SUM_CNT = 1, SUM_SUM = 2;
constexpr uint16_t BOX = BRD_LFT | BRD_RGT | BRD_TOP | BRD_BTM;

// Totals are made for counts and sums alone. A value with another function gets no total column,
// and its cells in the total rows stay empty.
bool totalled(const crsfld* f) { return f->sumcod == SUM_CNT || f->sumcod == SUM_SUM; }

// The cells of one table row: each cell but the first is reached with a Tab; a cell's
// borders are 20 twips wide.
struct genrow {
  appctx* app;
  bool fst = true;
  void cel(uint16_t brd = 0) {
    // The tab has to come before the paragraph is read: it moves to the next cell, and the borders
    // belong to the paragraph that is current there. A fresh genrow is needed per row, since fst
    // is spent after the first cell.
    if (!fst) typtxt(app, "\t", FNT_BASE);
    fst = false;
    pgh* p = genses(app)->curpgh;
    if (p && brd) {
      p->brdflg = brd;
      p->brdwid = 20;
    }
  }
};

// The borders of the k-th of cnt cells in a run of value cells: the first opens the run
// on the left, the last closes it on the right.
uint16_t runbrd(size_t k, size_t cnt) {
  // Of three cells the middle one gets top and bottom alone; a single cell is both first and last
  // and gets all four sides.
  uint16_t f = BRD_TOP | BRD_BTM;
  if (k == 0) f |= BRD_LFT;
  if (k + 1 == cnt) f |= BRD_RGT;
  return f;
}

// A formula variable named by the form and its number, inserted right aligned.
void insfml(appctx* app, const char* form, int num, const char* fml, uint16_t typ, uint16_t fnt) {
  char nam[40];
  fmtstr(nam, sizeof nam, form, num);
  // The variable has to exist before insfld looks it up, or its name would be typed as plain text.
  // The form "coltot%d" with 3 gives "coltot3", and formulas refer to such names.
  credatobj(app, nam, 0, nullptr, fml, 0, 0, typ, nullptr);
  align(app, ALN_RGT);
  insfld(app, nam, nullptr, 0, fnt);
}

void crosstab(appctx* app, int32_t u) {
  rptses* ses = genses(app);
  // Both margins take the printer's offset, or 360 twips when that is 0, so the table gets as much
  // width as possible; centring is switched off to match.
  int32_t lft = ses->prtoffx ? ses->prtoffx : 360;
  ses->lftmrg = static_cast<uint16_t>(lft);
  ses->rgtedg = static_cast<uint16_t>(ses->pagwid - lft);
  ses->rgtmrg = static_cast<uint16_t>(lft);
  ses->rptflg &= ~RSF_CTRCOL;
  aplpagmrg(app, 0, ses);
  // The header font: the column font without its style.
  const fntent& cf = app->fnttbl[FNT_COL];
  char face[32];
  cpystrz(face, cf.reqfac, sizeof face);
  // The style argument is 0, while size, weight and pitch are taken over from the column font.
  uint16_t hf = fndcrefnt(app, face, cf.pts, 0, cf.weight, cf.pitfam, 0);
  crsdef* cd = ses->crs;
  if (!cd) return;
  // tots holds the entries of vals that have totals, in the same order; the position in tots gives
  // the number of the rowtot variable.
  std::vector<crsfld*> rows, vals, tots;
  for (typrec* r = cd->rowlst.hed; r; r = r->nxt) rows.push_back(static_cast<crsfld*>(r));
  for (typrec* r = cd->vallst.hed; r; r = r->nxt) vals.push_back(static_cast<crsfld*>(r));
  for (crsfld* v : vals)
    if (totalled(v)) tots.push_back(v);
  size_t ni = rows.size(), nj = vals.size();
  // Columns run as row fields, values, totals. Two row fields and two values, one of them a sum,
  // make 5 columns: 0 and 1, 2 and 3, and 4.
  if (!crecoldef(app, GEN_STY, uint16_t(ni + nj + tots.size()), 0, GUTTER, 0, stynam(app))) return;
  mkpghpft(app);
  typtxt(app, "\r", FNT_BASE);
  const char* c = cd->colfld ? cd->colfld : "";
  docobj* cvar = fnddatobj(app, c);
  restxt total(app, S_TOTAL);
  char lbl[40], fml[300];

  // The report header: the column labels, repeated on every page.
  docobj* rhd = mksct(app, 502);
  if (!rhd) return;
  sctrec(rhd)->flg |= SCF_RPTBRK;
  setfntidx(app, FNT_BASE, app->curclr);
  setpghrow(app, GEN_STY);
  genrow r1{app};
  // Runs on through the three loops below as the table column, so a cell may be left empty but
  // never left out.
  uint16_t k = 0;
  int32_t lastw = MINWID;
  for (size_t n = 0; n < ni; ++n, ++k) {
    docobj* rv = fnddatobj(app, rows[n]->nam);
    r1.cel(rv ? (n + 1 == ni ? BRD_BTM | BRD_RGT : BRD_BTM) : 0);
    // A row field without a variable keeps its cell, so the columns behind it do not shift.
    if (!rv) continue;
    int32_t w = colwidfld(app, datrec(rv), u, lbl);
    // The first column also carries the total label of the report footer, so it has to be wide
    // enough for that.
    if (n == 0) w = std::max(w, txtwid(app, total, hf));
    typtxt(app, lbl, hf);
    setcolwid(app, GEN_STY, k, w);
    lastw = w;
  }
  // The value columns are headed by the column field and take its width; without such a variable
  // they take that of the last labelled row field.
  int32_t cw = cvar ? colwidfld(app, datrec(cvar), u, lbl) : lastw;
  for (size_t n = 0; n < nj; ++n, ++k) {
    r1.cel(runbrd(n, nj));
    // The column field stands once above the run of values, in its first cell.
    if (n == 0 && cvar) insfld(app, c, nullptr, FLD_TRIM, hf);
    setcolwid(app, GEN_STY, k, cw);
  }
  for (size_t n = 0; n < tots.size(); ++n, ++k) {
    r1.cel(BRD_TOP | BRD_BTM | BRD_RGT);
    align(app, ALN_RGT);
    typtxt(app, total, hf);
    setcolwid(app, GEN_STY, k, 720);
  }
  // One value needs no further heading; with several, a second row names the function of every
  // value and total column.
  if (nj > 1) {
    instblrow(app, GEN_STY);
    genrow r2{app};
    for (size_t n = 0; n < ni; ++n) r2.cel();
    std::vector<crsfld*> fns = vals;
    fns.insert(fns.end(), tots.begin(), tots.end());
    for (crsfld* f : fns) {
      r2.cel(BOX);
      char fn[80];
      fmtsumfnc(app, f->sumcod, f->nam, c, fn, sizeof fn);
      // Cuts the arguments off, so that a text of the form "Sum(x)" heads the column as "Sum".
      if (char* par = std::strchr(fn, '(')) *par = 0;
      align(app, ALN_RGT);
      typtxt(app, fn, FNT_BASE);
    }
  }

  // A group footer per row field: the outer ones with column totals, the innermost with
  // the summary values and row totals.
  int coltot = 0, sumval = 0;
  // Level 1 is the outermost group and level ni the innermost, whose footer is the printed row of
  // the crosstab.
  for (size_t n = 1; n <= ni; ++n) {
    const char* rn = rows[n - 1]->nam;
    docobj* gft = cregrpsct(app, SCT_GFT, rn, uint16_t(n));
    if (!gft) return;
    // The query must come sorted by every break field so far.
    if (ses->rptqry) setgrpsrt(ses->rptqry, nullptr);
    settxtobjact(app, gft);
    setfntidx(app, FNT_BASE, app->curclr);
    setpghrow(app, GEN_STY);
    genrow rw{app};
    if (n < ni) {
      // For the first of three row fields, cells 2 and 3 get a top line and cell 3 a right line as
      // well, so the line starts behind the field being totalled.
      for (size_t m = 1; m <= ni; ++m) rw.cel(uint16_t((m > n ? BRD_TOP : 0) | (m == ni ? BRD_RGT : 0)));
      for (size_t m = 0; m < nj; ++m) {
        const crsfld* v = vals[m];
        rw.cel(runbrd(m, nj));
        // The cell has been made by now, so a value without a total still takes its column.
        if (!totalled(v)) continue;
        if (v->sumcod == SUM_CNT)
          fmtstr(fml, sizeof fml, "Count(%s, BODY, %s)", rn, c);
        else
          fmtstr(fml, sizeof fml, "Sum(%s, %s, %s)", v->nam, rn, c);
        insfml(app, "coltot%d", ++coltot, fml, TYP_NUM, hf);
      }
      for (size_t t = 0; t < tots.size(); ++t) {
        rw.cel(BOX);
        // Adds up the row totals of the group. The rowtot variables are created in the last pass
        // of the outer loop, under the same numbers t + 1, so both places have to number alike.
        fmtstr(fml, sizeof fml, "Sum(rowtot%d,%s)", int(t + 1), rn);
        insfml(app, "coltot%d", ++coltot, fml, TYP_NUM, hf);
      }
    } else {
      for (size_t m = 0; m < ni; ++m) {
        rw.cel();
        align(app, ALN_LFT);
        // The once-per-group flag keeps the name of an outer group from being repeated in each row
        // below it.
        insfld(app, rows[m]->nam, nullptr, FLD_ONCE | FLD_TRIM, FNT_BASE);
      }
      for (size_t m = 0; m < nj; ++m) {
        const crsfld* v = vals[m];
        rw.cel(m + 1 == nj ? BRD_RGT : 0);
        fmtsumfnc(app, v->sumcod, v->nam, c, fml, sizeof fml);
        // The value keeps its own data type here, whereas the totals are numeric throughout.
        insfml(app, "sumval%d", ++sumval, fml, v->dattyp, FNT_BASE);
      }
      for (size_t t = 0; t < tots.size(); ++t) {
        rw.cel(BRD_RGT);
        // The column field is left out of these formulas, so the total runs across all its values.
        if (tots[t]->sumcod == SUM_CNT)
          fmtstr(fml, sizeof fml, "Count(%s)", rn);
        else
          fmtstr(fml, sizeof fml, "Sum(%s,%s)", tots[t]->nam, rn);
        insfml(app, "rowtot%d", int(t + 1), fml, TYP_NUM, FNT_BASE);
      }
    }
  }

  // Then by the crosstab's column field within the innermost row field.
  if (ses->rptqry) setgrpsrt(ses->rptqry, cd);

  // The report footer: the grand totals.
  docobj* rft = mksct(app, 506);
  if (!rft) return;
  setfntidx(app, FNT_BASE, app->curclr);
  setpghrow(app, GEN_STY);
  genrow rf{app};
  rf.cel(BRD_LFT | BRD_TOP | BRD_BTM);
  typtxt(app, total, hf);
  // Starts at 2 because the first cell already holds the total label.
  for (size_t m = 2; m <= ni; ++m) rf.cel(BRD_TOP | BRD_BTM);
  int gt = 0;
  for (size_t m = 0; m < nj; ++m) {
    const crsfld* v = vals[m];
    rf.cel(runbrd(m, nj));
    if (!totalled(v)) continue;
    if (v->sumcod == SUM_CNT)
      fmtstr(fml, sizeof fml, "Count(REPORT, BODY, %s)", c);
    else
      fmtstr(fml, sizeof fml, "Sum(%s, REPORT, %s)", v->nam, c);
    // The numbering goes on into the total columns below, so the gtcoltot names stay distinct.
    insfml(app, "gtcoltot%d", ++gt, fml, TYP_NUM, hf);
  }
  for (const crsfld* v : tots) {
    rf.cel(BRD_TOP | BRD_BTM | BRD_RGT);
    if (v->sumcod == SUM_CNT)
      fmtstr(fml, sizeof fml, "Count(REPORT)");
    else
      fmtstr(fml, sizeof fml, "Sum(%s,REPORT)", v->nam);
    insfml(app, "gtcoltot%d", ++gt, fml, TYP_NUM, hf);
  }
  // The value columns repeat for each value of the crosstab's column field.
  if (coldef* st = ses->coldefs[GEN_STY])
    for (size_t m = ni; m < ni + nj && m < st->colcnt; ++m) st->col[m].flg |= CDF_CRSREP;
  setcursct(app, SCT_PHD, 0);
  updallsct(app);
}

}  // namespace

int typtxt(appctx* app, const char* txt, uint16_t fnt) {
  setfntidx(app, fnt, app->curclr);
  win::HWND wnd = app->wnd.actses ? app->wnd.actses->vwwnd : nullptr;
  // A null text types nothing and counts as success. Characters typed before a refused one stay in
  // the text.
  for (const char* p = txt; p && *p; ++p) {
    if (*p == '\n') continue;
    // The cast keeps characters above 127 from arriving as negative numbers.
    if (!prctxtchr(app, wnd, static_cast<uint8_t>(*p), 0)) return 0;
  }
  return 1;
}

int insfld(appctx* app, const char* nam, const char* pic, uint16_t flg, uint16_t fnt) {
  docobj* v = fnddatobj(app, nam);
  if (!v) {
    char txt[40];
    fmtstr(txt, sizeof txt, "<%s>", nam);
    return typtxt(app, txt, FNT_BASE);
  }
  setfntidx(app, fnt, app->curclr);
  varblk* f = insrefblk(app, datrec(v), 1440, pic, flg, 0);
  if (!f) return 0;
  if (flg & FLD_ONCE) f->fldflg |= FLD_ONCE;
  return 1;
}

void scrtomrg(appctx* app) {
  rptses* ses = app->wnd.actses;
  if (!ses) return;
  // The step that shows the margin at the view's edge: the one before an exact multiple.
  auto step = [](int32_t mrg) { return static_cast<int>(mrg % 360 ? mrg / 360 : mrg / 360 - 1); };
  // A margin of 1440 gives step 3 and one of 1500 gives step 4. The margin of 0 is sorted out
  // first, as step would make it -1.
  int h = ses->pagwid <= ses->vwwid || !ses->lftmrg ? 0 : step(ses->lftmrg);
  int v = ses->dochgt <= ses->vwhgt || !ses->topmrg ? 0 : step(ses->topmrg);
  setscrpos(ses, h, 1);
  setscrpos(ses, v, 0);
}

docobj* cregrpsct(appctx* app, uint8_t knd, const char* var, uint16_t lvl) {
  if (knd != SCT_GHD && knd != SCT_GFT) return nullptr;
  docobj* sct = cresctcmd(app, uint16_t(500 + knd), 1);
  if (!sct) return nullptr;
  sctatr* sa = sctrec(sct);
  auto* g = malobj<grpvbl>(app);
  if (g) g->nam = dupstr(app, var);
  if (!g || !g->nam) {
    fresiz(app, g);
    return nullptr;
  }
  // The section's list takes over the record with its own copy of the name, so the caller's string
  // need not outlive the call.
  g->nxt = sa->grpvbllst;
  sa->grpvbllst = g;
  sa->lvl = lvl;
  return sct;
}

void setlbllay(appctx* app, double top, double lft, int across, int down, double wid, double hgt, double gap,
               int cont) {
  rptses* ses = genses(app);
  auto twp = [](double in) { return int32_t(in * 1440); };
  int32_t t = twp(top), lm = twp(lft), w = twp(wid), h = twp(hgt), g = twp(gap);
  int32_t a = across, d = down;
  int32_t lftpos = 0, topm = 0, btmm = 0;
  if (cont) {
    lftpos = lm + 144;
    // The form's page is the label rows plus a margin above and below, rounded to hundredths of an
    // inch: six rows of 1440 with margins of 720 make 10080 twips, or 7 inches.
    double ph = double(d * h + 2 * t) / 1440;
    rnddbl(&ph, 2);
    int32_t pagh = int32_t(ph * 1440);
    ses->paghgt = static_cast<uint16_t>(pagh);
    ses->paghgtl = pagh;
    ses->dochgt = pagh;
    topm = btmm = t;
  } else if (ses->prtoffx + 144 < lm + 144) {
    lftpos = lm + 144;
  } else {
    lftpos = ses->prtoffx + 144;
    // The printer cannot reach the label's left edge, so the text starts further right. What the
    // width loses the gap gains: with an offset of 360 and a left margin of 270, both change by
    // 234, and the distance from label to label stays the same.
    int32_t dl = ses->prtoffx + 144 - lm;
    w -= dl;
    g += dl;
  }
  int32_t r = a * w + lftpos + (a - 1) * g;
  int32_t e = r - (int32_t(ses->pagwid) - ses->prtoffx);
  if (e > 0) {
    // An overhang is taken off the width and given to the gap while at least 180 twips of text
    // remain and the gap stays under an inch. As the pitch is unchanged, the last label ends
    // exactly e earlier. Otherwise the right edge alone is pulled in.
    if (e + 180 < w && g + e < 1440) {
      w -= e;
      g += e;
    }
    r -= e;
  }
  if (!cont) {
    topm = std::max<int32_t>(t + 90, ses->prtoffy);
    // The bottom margin takes what the rows leave over, so that d rows fill the page: 15840 less
    // ten rows of 1440 and a top margin of 720 leaves 720. It does not go below 0.
    btmm = std::max<int32_t>(int32_t(ses->paghgt) - (d * h + topm), 0);
  }
  ses->lftmrg = static_cast<uint16_t>(lftpos);
  ses->rgtedg = static_cast<uint16_t>(r);
  ses->rgtmrg = static_cast<uint16_t>(ses->pagwid - r);
  ses->topmrg = static_cast<uint16_t>(topm);
  ses->btmmrg = static_cast<uint16_t>(btmm);
  ses->rptflg &= ~RSF_CTRCOL;
  aplpagmrg(app, 0, ses);
  if (a > 1) {
    // The insertion point is put back after the style is created, so that the row goes in where
    // typing stood.
    txtpos ip = app->edt.inspos;
    int ok = crecoldef(app, GEN_STY, uint16_t(a), static_cast<uint16_t>(w), static_cast<uint16_t>(g), 1, stynam(app));
    app->edt.inspos = ip;
    if (ok) instblrow(app, GEN_STY);
  }
  if (pgh* p = ses->curpgh) {
    p->flg |= PGF_NOBLK;
    p->aln = 0x100;
  }
  typres(app, S_LBLTXT, FNT_BASE);
  if (coldef* cd = a > 1 ? ses->coldefs[GEN_STY] : nullptr) {
    // Column i starts at i times the pitch: widths of 3600 with gaps of 180 give 0, 3780 and 7560.
    // The flags set by crecoldef are kept.
    for (uint16_t i = 0; i < cd->colcnt; ++i) cd->col[i] = {i * (w + g), w, uint16_t(g), cd->col[i].flg};
  }
  if (docobj* bdy = fndsct(app, SCT_BDY, 1)) {
    sctatr* sa = sctrec(bdy);
    // The body gets the height of one label instead of that of its text, and its text object with
    // it; laysct below has to find these values in place.
    sa->flg = static_cast<uint16_t>((sa->flg | SCF_LBL) & ~SCF_TXTHGT);
    bdy->rct.btm = bdy->rct.top + h;
    if (bdy->chd) bdy->chd->rct.btm = bdy->chd->rct.top + h;
  }
  laysct(app, ses->docroot);
  updallsct(app);
}

int mkdftrpt(appctx* app, uint16_t sty, int fil, const char* lbl) {
  rptses* ses = genses(app);
  if (!ses) return 0;
  // The caller's setting of the flag is remembered, so that a session already held back from
  // updating stays so afterwards.
  uint16_t noupd = ses->rptflg & RSF_NOUPD;
  ses->rptflg |= RSF_NOUPD;
  setststxt(app, restxt(app, S_CRERPT), 0);
  shobsy(app, 1);
  // The returns below go through this, which puts back the flag, the status text and the busy
  // pointer on failure as well.
  auto end = [&](int r) {
    ses->rptflg = static_cast<uint16_t>((ses->rptflg & ~RSF_NOUPD) | noupd);
    setststxt(app, nullptr, 0);
    shobsy(app, 0);
    return r;
  };

  // Both variables have to exist before the layouts insert their fields by name.
  credatobj(app, restxt(app, S_FLDDAT), 0, nullptr, "SystemDate()", 0, 0, TYP_DAT, nullptr);
  credatobj(app, restxt(app, S_FLDPAG), 0, nullptr, "PageNumber()", 0, 0, TYP_NUM, nullptr);
  setfntidx(app, FNT_BASE, 0);
  std::vector<datobj*> v;
  if (sty != RPT_BLANK) v = colvars(app);
  int n = int(v.size());
  uint8_t shw = SCT_BDY;
  // A crosstab prints its rows in group footers and so gets no body, and neither does the blank
  // report.
  if (sty != RPT_BLANK && sty != RPT_CROSSTAB && !mksct(app, 504)) return end(0);
  if (sty != RPT_BLANK && sty != RPT_LABELS) ses->rptflg2 |= RSF2_HRZPAG;
  int32_t u = chrunit(app);

  // With too many fields the user gets a message and the layout is skipped, but the call still
  // returns 1.
  if (n > MAXFLD) {
    dspmsg(app, MSG_EXCL, nullptr, S_FLDMAX, n);
  } else {
    switch (sty) {
      case RPT_BLANK: {
        docobj* rhd = mksct(app, 502);
        if (!rhd) return end(0);
        calscthgt(app, rhd);
        aplpagmrg(app, 0, ses);
        shw = SCT_RHD;
        break;
      }
      case RPT_TABULAR:
      case RPT_CROSSTAB:
      case RPT_COLUMNAR: {
        docobj* phd = mksct(app, 501);
        // The footer is tried when the header was made, so the one test below covers both.
        docobj* pft = phd ? mksct(app, 507) : nullptr;
        if (!pft) return end(0);
        if (fil) {
          if (sty == RPT_TABULAR) tabular(app, v, u);
          if (sty == RPT_COLUMNAR) columnar(app, v, u);
          if (sty == RPT_CROSSTAB) crosstab(app, u);
        }
        calscthgt(app, fndsct(app, SCT_PHD, 1));
        if (sty != RPT_TABULAR) calscthgt(app, fndsct(app, SCT_PFT, 1));
        shw = SCT_PHD;
        break;
      }
      case RPT_LABELS:
        if (lbl) {
          if (!lodlblsty(app, lbl)) return end(0);
        } else {
          rundlg(app, "LABSTY", labstydlgprc, 0, 950);
        }
        break;
      case RPT_LETTER: {
        docobj* phd = mksct(app, 501);
        if (!phd) return end(0);
        if (fil) letter(app);
        calscthgt(app, fndsct(app, SCT_PHD, 1));
        shw = SCT_PHD;
        break;
      }
      default:
        break;
    }
  }
  if (sty != RPT_BLANK && sty != RPT_LABELS && sty != RPT_CROSSTAB) calscthgt(app, fndsct(app, SCT_BDY, 1));
  scrtomrg(app);
  // Restored here already, ahead of setcursct; end then repeats it without effect.
  ses->rptflg = static_cast<uint16_t>((ses->rptflg & ~RSF_NOUPD) | noupd);
  setcursct(app, shw, 1);
  return end(1);
}
