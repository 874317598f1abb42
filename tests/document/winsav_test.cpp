// The report-file writer: the file's parts byte for byte, escapes, the face table, table
// rows, the locked form and failed writes.
#include "document/winsav.h"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "base/winini.h"
#include "data/qrydef.h"
#include "data/windb.h"
#include "document/crsdef.h"
#include "document/winrtf.h"
#include "engine/engutl.h"
#include "docfix.h"
#include "shell/mcrdef.h"
#include "shell/windde.h"
#include "support/home.h"
#include "win16/gmem.h"

namespace kaldotest {
namespace {

// Sets up a session piece by piece, runs the report writers on it and compares their output with
// literal text, mostly byte for byte. The usual target is the memory block, read back by mem();
// the locked form and the failing disk use real file descriptors. wrtall chains the writers in
// Save's order, while cnt clears the block and writes one section's contents alone. The helpers
// fill the tables that the writers look things up in by index: fonts, column definitions and
// queries. Fonts, output, texts, queries and macros are released in TearDown, other records by the
// test that made them.
class WrtTest : public DocTest {
 protected:
  void SetUp() override {
    DocTest::SetUp();
    app()->wnd.actses = ses();
    setfnt(1, "Arial", 10, 0x22);
    ses()->prmnam = dupstr(app(), "_parameter");
    // The fields run day, month, year, hour, minute. Fixed stamps keep the \creatim and \revtim
    // groups the same on every run, which the exact comparisons need.
    ses()->crtstp = {2, 3, 1995, 10, 5, 0, 0};
    ses()->revstp = {2, 3, 1995, 10, 7, 0, 0};
  }
  void TearDown() override {
    frewrtfnt(app());
    frememout(app());
    fresiz(app(), ses()->prmnam);
    ses()->prmnam = nullptr;
    // The loop goes over the addresses of the session's pointers, so each can be set to null after
    // its text is freed.
    for (char** t : {&ses()->author, &ses()->title, &ses()->doccom}) {
      fresiz(app(), *t);
      *t = nullptr;
    }
    while (inp* q = ses()->qryhed) frestr(app(), q);
    // A macro is taken off the list before it is freed, since its link lies in the record itself.
    // The query loop above has no such step and ends only because frestr moves the head on.
    while (mcrdef* m = ses()->mcrhed) {
      ses()->mcrhed = static_cast<mcrdef*>(m->nxt);
      frerec(app(), m);
    }
    DocTest::TearDown();
  }
  // Fills one slot of the font table and raises the count to one past it when needed. The count
  // never shrinks here, so slots may be filled in any order.
  void setfnt(uint16_t idx, const char* face, uint16_t pts, uint8_t pitfam, uint16_t wgt = 400, uint16_t flg = 0) {
    fntent& f = app()->fnttbl[idx];
    std::strcpy(f.reqfac, face);
    f.pts = pts, f.pitfam = pitfam, f.weight = wgt, f.flg = flg;
    if (app()->fntcnt <= idx) app()->fntcnt = static_cast<uint16_t>(idx + 1);
  }
  // A paragraph (as addpgh) whose blocks are in font 1, Arial 10 pt.
  pgh* add(docobj* sct, std::initializer_list<piece> pcs, uint16_t sty = 0, uint16_t col = 0) {
    pgh* p = addpgh(sct, pcs, sty, col);
    // Font 1 makes the runs come out as \f0\fs20: Arial is the first face entered, and RTF gives
    // sizes in half points, so 10 pt is 20.
    for (blk* b = p->fstblk; b; b = nxtblk(b)) b->fntidx = 1;
    return p;
  }
  // What was written into the memory output block.
  std::string mem() {
    if (!app()->mem.hdl) return "";
    auto* p = static_cast<const char*>(win::GlobalLock(app()->mem.hdl));
    std::string s(p, app()->mem.usd);
    win::GlobalUnlock(app()->mem.hdl);
    return s;
  }
  // A whole report file in the order Save writes it, into memory.
  std::string wrtall(int fd = WRTMEM) {
    // Each writer runs only if those before it succeeded, so a failure stops the output where it
    // happened. Variables and queries come before the sections that refer to them.
    bool ok = wrtrpthdr(app(), fd, 1) && wrtrptvbl(app(), fd) && wrtqrylst(app(), fd);
    // Sections are taken in the order of the root's child list, each with its header straight
    // before its contents.
    for (docobj* s = ses()->docroot->chd; s && ok; s = s->nxt)
      ok = wrtscthdr(app(), fd, s) && wrtsctcnt(app(), fd, s, 0, 1, 1, 1, nullptr);
    ok = ok && wrtrptend(app(), fd);
    EXPECT_TRUE(ok);
    // Output to a file has to be read back by the caller, who knows the path.
    return fd == WRTMEM ? mem() : "";
  }
  // The section contents alone, as Save writes them.
  std::string cnt(docobj* sct) {
    // Clearing first makes the result this section's text alone, whatever was written before.
    frememout(app());
    EXPECT_TRUE(wrtsctcnt(app(), WRTMEM, sct, 0, 1, 1, 1, nullptr));
    return mem();
  }
  // A text of rows of two table styles: a cell of two paragraphs, two rows of style 1, a row
  // of style 2 without its middle cell, a plain paragraph, and style 1 again.
  docobj* rowsct() {
    // Both styles have gaps of 180 between columns, the value mkcoldef puts in each column.
    mkcoldef(1, "table1", {{0, 2000}, {2180, 3000}});
    mkcoldef(2, "table2", {{0, 1000}, {1180, 1000}, {2360, 1000}});
    docobj* b = mksct(SCT_BDY);
    add(b, {"r1a"}, 1, 0);
    // The same column again straight after itself means a second paragraph in the same cell, not a
    // new row.
    add(b, {"r1a2"}, 1, 0);
    add(b, {"r1b"}, 1, 1);
    // Going back from column 1 to column 0 starts a new row of the same style.
    add(b, {"r2a"}, 1, 0);
    add(b, {"r2b"}, 1, 1);
    // Columns 0 and 2 only: the writer has to close the empty middle cell itself.
    add(b, {"s2"}, 2, 0);
    add(b, {"s2c"}, 2, 2);
    add(b, {"plain"});
    add(b, {"t"}, 1, 0);
    add(b, {"u"}, 1, 1);
    return b;
  }
  // Allocates a column definition just large enough for the given columns and hangs it in a slot.
  // A slot filled beforehand would be overwritten without being freed.
  coldef* mkcoldef(uint16_t slot, const char* nam, std::initializer_list<std::pair<int32_t, int32_t>> cols) {
    auto* cd =
        static_cast<coldef*>(malsiz(app(), static_cast<uint16_t>(coldefsiz(static_cast<uint16_t>(cols.size())))));
    std::strcpy(cd->nam, nam);
    // colcnt is index and count at once, so the block must come zeroed from malsiz.
    for (auto [x, w] : cols) cd->col[cd->colcnt++] = {x, w, 180, 0};
    ses()->coldefs[slot] = cd;
    if (ses()->coldefcnt <= slot) ses()->coldefcnt = static_cast<uint16_t>(slot + 1);
    return cd;
  }
  // Puts each new query at the head of the session's list, so the list runs from newest to oldest.
  // The first one made becomes the report query and stays it.
  inp* mkqry(const char* nam, uint16_t typ) {
    auto* q = static_cast<inp*>(crestrtyp(app(), 12));
    q->nam = dupstr(app(), nam);
    q->app = app();
    q->dbstyp = typ;
    q->flg = QRF_SHOW;
    q->nxt = ses()->qryhed;
    ses()->qryhed = q;
    if (!ses()->rptqry) ses()->rptqry = q;
    return q;
  }
};

TEST_F(WrtTest, OneEmptyBodyIsTheFormatsOwnExample) {
  // A count of 1 leaves only slot 0, so no column definitions are written.
  ses()->coldefcnt = 1;
  docobj* b = mksct(SCT_BDY, 1, 1440, 240);
  // Set after mksct, which gives the rest: top 1440 and height 240 make the bottom edge 1680 in
  // \sctrct.
  sctrec(b)->flg = SCF_TXTHGT;
  addpgh(b, {})->fstblk->fntidx = 1;
  // With no variables or queries their groups are absent altogether. The section's group is still
  // open when the closing brace comes, which is part of the format and not a slip in this text.
  const std::string want =
      "{\\rtf1\\ansi\r\n"
      "{\\fonttbl{\\f0\\fswiss Arial;}}\r\n"
      "{\\colortbl\\red0\\green0\\blue0;\\red128\\green0\\blue0;\\red0\\green128\\blue0;\\red128\\green128\\blue0;"
      "\\red0\\green0\\blue128;\\red128\\green0\\blue128;\\red0\\green128\\blue128;\\red128\\green128\\blue128;"
      "\\red192\\green192\\blue192;\\red255\\green0\\blue0;\\red0\\green255\\blue0;\\red255\\green255\\blue0;"
      "\\red0\\green0\\blue255;\\red255\\green0\\blue255;\\red0\\green255\\blue255;}\r\n"
      "{\\info{\\creatim \\yr1995\\mo3\\dy2\\hr10\\min5}{\\revtim \\yr1995\\mo3\\dy2\\hr10\\min7}}\r\n"
      "{\\*\\qlwvern3\\qlwsubn0}\r\n"
      "\\paperw12240 \\paperh15840 \\margl1440 \\margr1440 \\margt720 \\margb720\r\n"
      "{\\*\\qlwprmnam _parameter}\r\n"
      "\\sectd \\linex0 \\pard\r\n"
      "{\\*\\qlwsct {\\BDY240 {\\sctrct1440 1440 10800 1680}\\txthgt \\nstlev1 }\r\n"
      "\\pard\\plain\\ql {\\f0\\fs20 }\r\n"
      "}";
  EXPECT_EQ(wrtall(), want);
}

TEST_F(WrtTest, EveryTextIsEscapedAndNoneBreaksTheGroups) {
  const char* bad = "a{b}c\\d";
  const char* esc = "a\\{b\\}c\\\\d";
  ses()->author = dupstr(app(), bad);
  ses()->title = dupstr(app(), bad);
  ses()->doccom = dupstr(app(), bad);
  // Overwrites the first character of "_parameter", so the name itself starts with a brace.
  ses()->prmnam[0] = '}';
  setfnt(2, bad, 12, 0x12);
  mkcoldef(1, bad, {{0, 2000}, {2180, 2000}});
  auto* m = crestrsiz<mcrdef>(app(), STR_MCRDEF);
  m->nam = dupstr(app(), bad);
  m->src = dupstr(app(), bad);
  m->desc = dupstr(app(), bad);
  ses()->mcrhed = m;
  docobj* v = mkvar("total");
  // The formula is "}" + "{\" with its quotes, 10 characters. \expcr10 below gives this length,
  // counted before the three escapes are added; \qry17 counts the SQL in the same way.
  datrec(v)->fml = dupstr(app(), "\"}\" + \"{\\\"");
  datrec(v)->desc = dupstr(app(), bad);
  inp* q = mkqry(bad, 5);
  q->flg |= QRF_HAND;
  q->sql = dupstr(app(), "select '}' from t");
  docobj* b = mksct(SCT_BDY);
  // The bad text stands both as a run of its own and, one line down, as the picture of the field
  // after it.
  pgh* p = addpgh(b, {bad, v});
  std::strcpy(asvar(nth(p, 1))->pic, bad);
  p->fstblk->fntidx = 2;
  std::string all = wrtall();
  // Outside the escapes, braces balance group by group: a file ends with the variable
  // group and the section's group still open (and one brace closes the whole).
  int dep = 0, low = 0;
  // A backslash and the character after it are skipped together, so escaped braces do not count.
  // low keeps the smallest depth met: 0 means that no group was closed before it was opened.
  for (size_t i = 0; i < all.size(); ++i) {
    if (all[i] == '\\') {
      ++i;
      continue;
    }
    if (all[i] == '{') ++dep;
    if (all[i] == '}') low = std::min(low, --dep);
  }
  EXPECT_EQ(low, 0);
  EXPECT_EQ(dep, 2);
  for (const char* s :
       {"{\\author a\\{b\\}c\\\\d}", "{\\title a\\{b\\}c\\\\d}", "{\\doccom a\\{b\\}c\\\\d}",
        "{\\*\\qlwprmnam \\}parameter}", "\\froman a\\{b\\}c\\\\d;}", "{\\*\\qlwcol a\\{b\\}c\\\\d{\\col0",
        "{\\*\\qlwmcr0 a\\{b\\}c\\\\d{\\mcrtxt a\\{b\\}c\\\\d}{\\desc a\\{b\\}c\\\\d}}",
        "{\\expcr10 \"\\}\" + \"\\{\\\\\"}", "{\\qry17 select '\\}' from t} ", "\\qrynam a\\{b\\}c\\\\d\\inptyp5 ",
        "\\fs24 a\\{b\\}c\\\\d}", "{\\*\\varref total\\pic a\\{b\\}c\\\\d }"})
    EXPECT_NE(all.find(s), std::string::npos) << s;
  (void)esc;
}

TEST_F(WrtTest, LongTextsGoOutInPiecesAndReadWhole) {
  // 200 braces become 400 characters, handed over in pieces of at most 79 bytes.
  std::string t(200, '{');
  frememout(app());
  ASSERT_TRUE(wrttxt(app(), WRTMEM, t.data(), static_cast<uint16_t>(t.size())));
  std::string out = mem();
  EXPECT_EQ(out.size(), 400u);
  // An escape is two bytes while a piece may be 79, an odd number, so the pairs are checked one by
  // one to show that none is torn or doubled at a seam.
  for (size_t i = 0; i < out.size(); i += 2) EXPECT_EQ(out.substr(i, 2), "\\{");
  // Length 0 and a null text both succeed and add nothing, so callers may pass absent texts.
  EXPECT_TRUE(wrttxt(app(), WRTMEM, "x", 0));
  EXPECT_TRUE(wrttxtz(app(), WRTMEM, nullptr));
  EXPECT_EQ(mem().size(), 400u);
}

TEST_F(WrtTest, FaceTableEntersAFaceOnceAndHoldsFiftyNine) {
  // The first call answers -1 and enters the face; the next one finds it and returns its number. A
  // caller can thus tell a new face from a known one.
  EXPECT_EQ(fndwrtfnt(app(), "Arial"), -1);
  EXPECT_EQ(fndwrtfnt(app(), "Arial"), 0);
  EXPECT_EQ(fndwrtfnt(app(), "arial"), -1);  // the comparison keeps case
  EXPECT_EQ(fndwrtfnt(app(), "arial"), 1);
  // Empties the table, so that numbering starts again at 0 for the loop below.
  frewrtfnt(app());
  for (int i = 0; i < 59; ++i) {
    std::string f = "Face" + std::to_string(i);
    EXPECT_EQ(fndwrtfnt(app(), f.c_str()), -1);
    EXPECT_EQ(fndwrtfnt(app(), f.c_str()), i);
  }
  EXPECT_EQ(fndwrtfnt(app(), "Face59"), -1);
  EXPECT_EQ(fndwrtfnt(app(), "Face59"), -1);  // no room: never entered
}

TEST_F(WrtTest, RunsCarryColourWeightStyleFaceAndSize) {
  setfnt(2, "Courier New", 12, 0x31, 700, FNF_ITALIC | FNF_UNDER);
  docobj* v = mkvar("amount", 8);
  docobj* b = mksct(SCT_BDY);
  pgh* p = add(b, {"x", v, "y"});
  // The low byte gives the alignment, 2 for \qc, and the 1 in the high byte comes out as \txttrn.
  p->aln = 2 | (1 << 8);
  p->flg = PGF_NOBLK | PGF_PAGBRK;
  // Written as \sl-300: in RTF a negative value means exact line spacing rather than a minimum.
  p->linspc = 300;
  nth(p, 0)->fntidx = 1;
  nth(p, 1)->fntidx = 2;
  nth(p, 1)->clr = 9;
  asvar(nth(p, 1))->fldflg = FLD_ONCE | FLD_TRIM | FLD_BLNK0;
  nth(p, 2)->fntidx = 2;
  // The header enters the faces, Arial as 0 and Courier New as 1. The runs below use these numbers
  // and not the font table's slots 1 and 2. cnt clears the output but leaves the face table alone.
  ASSERT_TRUE(wrtrpthdr(app(), WRTMEM, 1));
  EXPECT_NE(mem().find("{\\f0\\fswiss Arial;}{\\f1\\fmodern Courier New;}"), std::string::npos);
  EXPECT_EQ(cnt(b),
            "\\pard\\plain\\qc \\txttrn {\\*\\no_blk}\\sl-300\\page\r\n"
            "{\\f0\\fs20 x}{\\cf9\\b\\i\\ul\\f1\\fs24 {\\*\\varref amount\\oncpergrp\\trmblk\\blkzer}}"
            "{\\b\\i\\ul\\f1\\fs24 y}\r\n");
  // Exported, the field shows its value and every run may be underlined.
  asvar(nth(p, 1))->val = cretxtnod(app(), "12.50");
  frememout(app());
  ASSERT_TRUE(wrtsctcnt(app(), WRTMEM, b, 1, 0, 0, 1, nullptr));
  EXPECT_EQ(mem(),
            "\\pard\\plain\\qc \\txttrn {\\*\\no_blk}\\sl-300\\page\r\n"
            "{\\ul\\f0\\fs20 x}{\\cf9\\b\\i\\ul\\f1\\fs24 12.50}{\\b\\i\\ul\\f1\\fs24 y}\\par\r\n");
}

TEST_F(WrtTest, BordersAndSubreports) {
  docobj* b = mksct(SCT_BDY);
  pgh* p = add(b, {"a"});
  p->brdwid = 20;
  // All border words of the paragraph hang on its width: 20 appears both in the report's own
  // \brdwid and in RTF's \brdrw.
  p->brdflg = BRD_BOX | BRD_RND | BRD_TOP | BRD_CEL;
  pgh* q = add(b, {"b"});
  q->brdflg = BRD_LFT;  // no width: no border words
  docobj* v = mkvar("key");
  auto* s = crestrsiz<subblk>(app(), STR_SUBBLK);
  // The name holds backslashes and braces, so it checks the escapes inside the \subrpt group as
  // well.
  s->filnam = dupstr(app(), "C:\\RPT\\SUB{1}.KDF");
  s->subflg = SUB_PAGBRK | SUB_RSTPAG | SUB_MRG;
  // The first link has no field and writes nothing, but it still counts: the second one goes out
  // as \subprm2.
  inslsttal(&s->prmlst, crestrsiz<sublnk>(app(), STR_SUBLNK));
  auto* l2 = crestrsiz<sublnk>(app(), STR_SUBLNK);
  l2->fld = crestrsiz<varblk>(app(), STR_VARBLK);
  l2->fld->var = datrec(v);
  inslsttal(&s->prmlst, l2);
  // The block is linked in by hand as the paragraph's first, so its owner, both neighbour links
  // and fstblk must all agree before the writer walks the chain.
  s->par = q;
  txtblk* t = q->fstblk ? astxt(q->fstblk) : nullptr;
  s->nxt = t;
  t->prv = s;
  q->fstblk = s;
  // The link now refers to the variable, and a reference made by hand has to be counted by hand.
  ++datrec(v)->usecnt;
  std::string out = cnt(b);
  EXPECT_EQ(out,
            "\\pard\\plain\\ql {\\f0\\fs20 a}{\\*\\brdwid20}{\\*\\boxrnd}\\box\\brdrt\\brdcel\\brdrs\\brdrw20\\par"
            "\\pard\\plain\\ql {\\*\\subrpt C:\\\\RPT\\\\SUB\\{1\\}.KDF\\pagbrkfst\\subrstpagno\\submrg\\subprm2 key}"
            "{\\f0\\fs20 b}\r\n");
}

// Table rows: one row definition before a run of rows of one style, cells closed up to the
// next paragraph's column, "\row" closing each row.
TEST_F(WrtTest, TableRowsHaveOneRowDefinitionAndCloseEachRow) {
  docobj* b = rowsct();
  // The gap of 180 is split in two: \trgaph90, a left edge of -90, and each cell's right edge at x
  // + width + 90. For style 1 that is 0 + 2000 + 90 = 2090 and 2180 + 3000 + 90 = 5270. The second
  // row of style 1 follows without a new definition; after the plain paragraph the style has to be
  // defined again.
  EXPECT_EQ(cnt(b),
            "\\pard\\plain\\trowd \\trgaph90\\trleft-90\\cellx2090\\cellx5270\r\n{\\*\\qlwcoldef1}\r\n"
            "\\intbl \\ql {\\f0\\fs20 r1a}\\par"
            "\\pard\\plain\\intbl \\ql {\\f0\\fs20 r1a2}\\cell"
            "\\pard\\plain\\intbl \\ql {\\f0\\fs20 r1b}\\cell"
            "\\pard\\plain\\row\r\n\\pard \\intbl \\ql {\\f0\\fs20 r2a}\\cell"
            "\\pard\\plain\\intbl \\ql {\\f0\\fs20 r2b}\\cell\\row\r\n"
            "\\pard\\plain\\trowd \\trgaph90\\trleft-90\\cellx1090\\cellx2270\\cellx3450\r\n{\\*\\qlwcoldef2}\r\n"
            "\\intbl \\ql {\\f0\\fs20 s2}\\cell\\cell"
            "\\pard\\plain\\intbl \\ql {\\f0\\fs20 s2c}\\cell"
            "\\pard\\plain\\row\r\n\\pard \\ql {\\f0\\fs20 plain}\\par"
            "\\pard\\plain\\trowd \\trgaph90\\trleft-90\\cellx2090\\cellx5270\r\n{\\*\\qlwcoldef1}\r\n"
            "\\intbl \\ql {\\f0\\fs20 t}\\cell"
            "\\pard\\plain\\intbl \\ql {\\f0\\fs20 u}\\cell\\row\r\n");
  // A row closed too early would show a message box, so an empty list means that every row reached
  // its last column.
  EXPECT_TRUE(boxes().empty());
}

// Written for RTF readers (the export), every row has its own row definition and ends with
// its last cell, "\\cell\\row", nothing between.
TEST_F(WrtTest, ForRtfReadersEveryRowHasItsOwnDefinitionAndEndsAtItsLastCell) {
  docobj* b = rowsct();
  frememout(app());
  // All four switches are 0 here, where cnt passes 0, 1, 1, 1 for the saved form.
  ASSERT_TRUE(wrtsctcnt(app(), WRTMEM, b, 0, 0, 0, 0, nullptr));
  // Kept apart because it must appear three times, once for each row of style 1, even where two
  // such rows follow each other.
  const char* def1 = "\\pard\\plain\\trowd \\trgaph90\\trleft-90\\cellx2090\\cellx5270\r\n{\\*\\qlwcoldef1}\r\n";
  EXPECT_EQ(mem(),
            std::string(def1) +
                "\\intbl \\ql {\\f0\\fs20 r1a}\\par"
                "\\pard\\plain\\intbl \\ql {\\f0\\fs20 r1a2}\\cell"
                "\\pard\\plain\\intbl \\ql {\\f0\\fs20 r1b}\\cell\\row\r\n" +
                def1 +
                "\\intbl \\ql {\\f0\\fs20 r2a}\\cell"
                "\\pard\\plain\\intbl \\ql {\\f0\\fs20 r2b}\\cell\\row\r\n"
                "\\pard\\plain\\trowd \\trgaph90\\trleft-90\\cellx1090\\cellx2270\\cellx3450\r\n{\\*\\qlwcoldef2}\r\n"
                "\\intbl \\ql {\\f0\\fs20 s2}\\cell\\cell"
                "\\pard\\plain\\intbl \\ql {\\f0\\fs20 s2c}\\cell\\row\r\n"
                "\\pard\\plain\\ql {\\f0\\fs20 plain}\\par" +
                def1 +
                "\\intbl \\ql {\\f0\\fs20 t}\\cell"
                "\\pard\\plain\\intbl \\ql {\\f0\\fs20 u}\\cell\\row\r\n");
  EXPECT_TRUE(boxes().empty());
  // A page break after a text that ended with a row ends the table with a paragraph first.
  frememout(app());
  // The block was emptied, yet the closing paragraph is still expected: that the last text ended
  // with a row is remembered outside the output and survives frememout.
  ASSERT_TRUE(wrtpagbrk(app(), WRTMEM));
  EXPECT_EQ(mem(), "\\pard\\plain\\fs2\\par\\page\r\n");
}

// The section writer closes every cell up to the style's last; a copied range of rows
// closes only the cells it holds, and a row left short is reported (writing goes on).
TEST_F(WrtTest, ARowEndingBeforeItsLastCellIsReportedAndWritingGoesOn) {
  mkcoldef(1, "table1", {{0, 2000}, {2180, 3000}});
  mkcoldef(2, "table2", {{0, 1000}, {1180, 1000}});
  docobj* b = mksct(SCT_BDY);
  pgh* p = add(b, {"a"}, 1, 0);
  add(b, {"c"}, 2, 0);
  add(b, {"d"}, 2, 1);
  // The row has only column 0, and the section writer adds the \cell for column 1 before \row.
  EXPECT_NE(cnt(b).find("{\\f0\\fs20 a}\\cell\\cell\\row\r\n"), std::string::npos);
  EXPECT_TRUE(boxes().empty());
  frememout(app());
  ASSERT_TRUE(wrtpghrng(app(), WRTMEM, nullptr, p, 1, 1));
  ASSERT_EQ(boxes().size(), 1u);
  // Index 0 is the last column closed and 2 is the number of columns in style 1, so column 1 is
  // the one left out.
  EXPECT_EQ(boxes()[0].text, "Row directive issued before last column; index = 0, count = 2");
  EXPECT_NE(mem().find("{\\f0\\fs20 a}\\cell\\row\r\n"), std::string::npos);
}

// A text that starts in another style than the last text's row definition gets its own row
// definition (the reader would take the other style's number otherwise).
TEST_F(WrtTest, ASectionStartingInAnotherStyleGetsItsRowDefinition) {
  mkcoldef(1, "table1", {{0, 2000}, {2180, 3000}});
  mkcoldef(2, "table2", {{0, 1000}, {1180, 1000}});
  docobj* b = mksct(SCT_BDY);
  add(b, {"a"}, 1, 0);
  add(b, {"b"}, 1, 1);
  docobj* f = mksct(SCT_RFT, 1, 240);
  add(f, {"c"}, 2, 0);
  add(f, {"d"}, 2, 1);
  frememout(app());
  // The two sections share one block with no clearing between, since the second must follow on
  // from the first one's row definition.
  ASSERT_TRUE(wrtsctcnt(app(), WRTMEM, b, 0, 1, 1, 1, nullptr));
  ASSERT_TRUE(wrtsctcnt(app(), WRTMEM, f, 0, 1, 1, 1, nullptr));
  EXPECT_NE(mem().find("{\\*\\qlwcoldef2}"), std::string::npos);
}

TEST_F(WrtTest, HeaderModesLeaveOutWhatTheirOutputHasNoUseFor) {
  ses()->author = dupstr(app(), "Ann");
  ses()->doccom = dupstr(app(), "Line 1\r\nLine 2");
  ses()->lndscp = 1;
  ses()->pgcolcnt = 2;
  ses()->rptflg |= RSF_CTRCOL;
  ses()->rptflg2 |= RSF2_HRZPAG | RSF2_NORFRIDX | RSF2_IDXALWCRE;
  mkcoldef(1, "table1", {{0, 2000}, {2180, 3000}});
  // A definition with this name is left out in every mode.
  mkcoldef(2, "_crstab", {{0, 2000}, {2180, 3000}});
  coldef* c3 = mkcoldef(3, "three", {{0, 1000}, {1180, 1000}});
  // These two flags become the last two numbers of the column's group, "1 1" in place of "0 0".
  c3->col[1].flg = CDF_CRSREP | CDF_CRSGRP;
  // One call of wrtfilhdr with its two switches, the texts that must appear and those that must
  // not.
  struct mode {
    int full, sav;
    std::vector<const char*> has, hasnot;
  };
  // With both switches on, everything goes out. Without the second, the page setup stays but what
  // only a saved report needs is dropped, among it the version, stamps, comment and page columns.
  // Without the first, little more than the fonts and column definitions is left, and these then
  // carry their slot numbers: 1 and 3, with a gap where slot 2 was skipped.
  const std::vector<mode> modes = {
      {1,
       1,
       {"{\\colortbl", "{\\info{\\author Ann}{\\doccom Line 1\r\nLine 2}{\\creatim ", "{\\*\\qlwvern3\\qlwsubn0}",
        "\\margb720\\landscape\r\n", "{\\*\\qlwcol table1{\\col0 0 2000 180 0 0}{\\col1 2180 3000 180 0 0}}\r\n",
        "{\\*\\qlwcol three{\\col0 0 1000 180 0 0}{\\col1 1180 1000 180 1 1}}",
        "{\\*\\ctrcol}{\\*\\hrzpagbrk}\\cols2 \\colsx720 {\\*\\qlwprmnam "
        "_parameter}{\\*\\no_rfridx}{\\*\\idxalwcre}\r\n\\sectd"},
       {"_crstab"}},
      {1,
       0,
       {"{\\colortbl", "{\\info{\\author Ann}}\r\n\\paperw", "{\\*\\ctrcol}{\\*\\hrzpagbrk}\r\n\\sectd"},
       {"qlwvern", "doccom", "creatim", "\\cols", "qlwprmnam", "no_rfridx", "_crstab"}},
      {0,
       0,
       {"{\\rtf1\\ansi\r\n{\\fonttbl", "}\r\n{\\*\\qlwcol1 table1", "{\\*\\qlwcol3 three"},
       {"colortbl", "info", "paperw", "ctrcol", "qlwprmnam", "_crstab"}},
  };
  for (const mode& m : modes) {
    // Each mode starts with an empty block; otherwise the hasnot checks would find texts of the
    // mode before.
    frememout(app());
    ASSERT_TRUE(wrtfilhdr(app(), WRTMEM, m.full, m.sav));
    std::string h = mem();
    for (const char* s : m.has) EXPECT_NE(h.find(s), std::string::npos) << m.full << m.sav << ": " << s;
    for (const char* s : m.hasnot) EXPECT_EQ(h.find(s), std::string::npos) << m.full << m.sav << ": " << s;
    // The common ending is 24 bytes long, counting each line end as two, and has to stand last in
    // every mode.
    EXPECT_EQ(h.substr(h.size() - 24), "\r\n\\sectd \\linex0 \\pard\r\n");
  }
}

TEST_F(WrtTest, VariablesMacrosAndCrosstab) {
  frememout(app());
  ASSERT_TRUE(wrtrptvbl(app(), WRTMEM));
  EXPECT_EQ(mem(), "");  // no variables, no macros: nothing
  auto* m = crestrsiz<mcrdef>(app(), STR_MCRDEF);
  m->nam = dupstr(app(), "Tax");
  m->src = dupstr(app(), "return 1\r\n");
  m->restyp = 8;
  inslsttal(&m->prmlst, crestrsiz<mcrprm>(app(), STR_MCRPRM));
  static_cast<mcrprm*>(m->prmlst.hed)->valtyp = 8;
  // This macro has a name but no source text and must not appear in the output.
  auto* nosrc = crestrsiz<mcrdef>(app(), STR_MCRDEF);
  nosrc->nam = dupstr(app(), "File");
  m->nxt = nosrc;
  ses()->mcrhed = m;
  // Made before NAME but written after it: the numbers v0 to v2 follow the writer's order, not the
  // order of creation.
  docobj* f = mkvar("ratio", 8);
  datrec(f)->fml = dupstr(app(), "a/b");
  datrec(f)->len = 12;
  docobj* c = credatobj(app(), "NAME", 30, nullptr, nullptr, DKF_COL, 2, 1, "NAME");
  docobj* p = mkvar("_parameter1", 10);
  datrec(p)->stsflg = DSF_PRM;
  // A parameter goes out with its default and not with its formula, so this text must be missing
  // below.
  datrec(p)->fml = dupstr(app(), "ignored");
  datrec(p)->dftprm = dupstr(app(), "1995-03-02");
  datrec(p)->desc = dupstr(app(), "From");
  (void)c;
  ses()->crs = malobj<crsdef>(app());
  auto* r = crestrsiz<crsfld>(app(), STR_NAMNOD);
  r->nam = dupstr(app(), "city");
  // Row fields form a list and each has a name, while the column is a single name with a grouping
  // kind and size, written together as "year 2 5".
  inslsttal(&ses()->crs->rowlst, r);
  ses()->crs->colfld = dupstr(app(), "year");
  ses()->crs->grpknd = 2;
  ses()->crs->grpsiz = 5;
  frememout(app());
  ASSERT_TRUE(wrtrptvbl(app(), WRTMEM));
  EXPECT_EQ(mem(),
            "{\\*\\qlwmcr8 Tax{\\mcrtxt return 1\r\n}\\mcrprm8}\r\n"
            "{\\*\\qlwvar {\\v0 NAME\\colnum2\\colnam NAME\\len30\\txt}\r\n"
            "{\\v1 ratio\\len12{\\expcr3 a/b}\\flt}\r\n"
            "{\\v2 _parameter1{\\dftprm 1995-03-02}\\prm \\dat{\\desc From}}\r\n"
            "{\\*\\ctrow city}{\\*\\ctcol year 2 5}\r\n");
  // The crosstab is not covered by TearDown. What it owns is freed first, as the pointers to it
  // lie in the record freed last.
  frelst(app(), &ses()->crs->rowlst);
  fresiz(app(), ses()->crs->colfld);
  fresiz(app(), ses()->crs);
  ses()->crs = nullptr;
}

TEST_F(WrtTest, QueriesOfEveryKind) {
  inp* gen = mkqry("Q1", 2);  // the report query: written first
  // A tab would be invisible in the file, so it is written as the word TAB.
  gen->dlm = '\t';
  gen->hdrlin = 1;
  gen->desc = dupstr(app(), "Sales");
  auto* t = crestrsiz<qrytbl>(app(), STR_QRYTBL);
  t->nam = dupstr(app(), "C:\\DATA\\SALES.TXT");
  t->idxspc = dupstr(app(), "SALES.NDX");
  // The index kind stands before the index file's name; the 0 in \tblidx0 is the table's position,
  // counted from 0.
  t->idxknd = 1;
  inslsttal(&gen->tbllst, t);
  auto* t2 = crestrsiz<qrytbl>(app(), STR_QRYTBL);
  t2->nam = dupstr(app(), "AGENTS");
  // This index belongs to the second table, hence the 1 in \tmpidx1.
  t2->tmpidx = dupstr(app(), "ID");
  t2->flg = QTF_IDXCRE;
  inslsttal(&gen->tbllst, t2);
  auto* col = crestrsiz<qrycol>(app(), STR_QRYCOL);
  col->nam = dupstr(app(), "PRICE");
  // The column points at its table, but the file holds the table's position: AGENTS is 1.
  col->tbl = t2;
  inslsttal(&gen->collst, col);
  auto* l = crestrsiz<qrylnk>(app(), STR_QRYLNK);
  l->dsptxt = dupstr(app(), "L1");
  l->tbl1 = dupstr(app(), "SALES");
  l->col1 = dupstr(app(), "AGENT");
  l->tbl2 = dupstr(app(), "AGENTS");
  l->col2 = dupstr(app(), "ID");
  l->flg = 1;
  inslsttal(&gen->lnklst, l);
  auto* c1 = crestrsiz<qrycnd>(app(), STR_QRYCND);
  c1->dsptxt = dupstr(app(), "C1");
  c1->coltxt = dupstr(app(), "SALES.PRICE");
  c1->opr = 802;
  c1->val = dupstr(app(), "1000");
  auto* c2 = crestrsiz<qrycnd>(app(), STR_QRYCND);
  c2->dsptxt = dupstr(app(), "C2");
  c2->coltxt = dupstr(app(), "SALES.NOTE");
  // This condition has no value. Its flag 0x10 goes out as 16, and the tab after it is still
  // written, so the fields keep their places.
  c2->opr = 808;
  c2->flg = 0x10;
  inslsttal(&gen->cndlst, c1);
  inslsttal(&gen->cndlst, c2);
  auto* o = crestrsiz<qryord>(app(), STR_QRYORD);
  // The sort entry points at the column made above, and its name and table position are taken from
  // there.
  o->col = col;
  o->flg = 1;
  inslsttal(&gen->srtlst, o);
  auto* fm = crestrsiz<fldmap>(app(), STR_FLDMAP);
  fm->varnam = dupstr(app(), "PRICE");
  fm->colnam = dupstr(app(), "PRICE");
  fm->colnum = 3;
  inslsttal(&gen->fldmap, fm);
  inp* hand = mkqry("Q2", 0);
  // Assigned, not added, so QRF_SHOW is off as well; that gives the \no_shores seen in Q2 and Q3.
  hand->flg = QRF_HAND;
  hand->sql = dupstr(app(), "select 1");
  // A delimited-text query keeps its delimiter with SQL written by hand; a missing one
  // comes from the settings.
  inp* csv = mkqry("Q3", 2);
  csv->flg = QRF_HAND;
  csv->sql = dupstr(app(), "select 2");
  FreshHome home;  // settings of this test alone
  // Only Q3 takes these settings: it has no delimiter of its own, while Q1 keeps its tab and
  // header line. "Off" is written as \hdrlin0.
  wrtinistr(app(), "Delimiter", ";");
  wrtinistr(app(), "Headers", "Off");
  frememout(app());
  ASSERT_TRUE(wrtqrylst(app(), WRTMEM));
  EXPECT_EQ(hand->dbstyp, 1);  // type 0 goes out as 1 and stays 1
  // The queries come out as Q1, Q2, Q3, the reverse of the session's list, where mkqry put the
  // newest in front.
  EXPECT_EQ(mem(),
            "{\\*\\qlwqry \\qrynam Q1\\inptyp2 {\\desc Sales}{\\*\\hdrlin1} \r\n{\\*\\del TAB} \r\n"
            "{\\*\\qrytbl C:\\\\DATA\\\\SALES.TXT}\r\n{\\*\\tblidx0 1 SALES.NDX}\r\n"
            "{\\*\\qrytbl AGENTS}\r\n{\\*\\tmpidx1 0 ID}\r\n"
            "{\\*\\qrylnk L1\tSALES\tAGENT\tAGENTS\tID\t1}\r\n"
            "{\\*\\qrycol PRICE\t1 }\r\n"
            "{\\*\\qrycnd C1\tSALES.PRICE\t802\t0\t1000\t} \r\n"
            "{\\*\\qrycnd C2\tSALES.NOTE\t808\t16\t} \r\n"
            "{\\*\\qryord PRICE\t1 1 }\r\n"
            "{\\map PRICE\\mapcol PRICE\\mapnum3}\r\n}\r\n"
            "{\\*\\qlwqry \\qrynam Q2\\inptyp1 \\no_shores {\\qry8 select 1} }\r\n"
            "{\\*\\qlwqry \\qrynam Q3\\inptyp2 \\no_shores {\\*\\hdrlin0} \r\n{\\*\\del ;} \r\n"
            "{\\qry8 select 2} }\r\n");
  // The delimiter from the settings is also stored in the query, so writing changes the record and
  // not only the file.
  EXPECT_EQ(csv->dlm, ';');
}

TEST_F(WrtTest, SectionGroupsCarryFlagsGroupsAndPrintMessage) {
  docobj* v = mkvar("city");
  docobj* g = mksct(SCT_GHD, 2, 720, 480);
  sctatr* a = sctrec(g);
  a->flg = SCF_UNLLST | SCF_KEPTGR | SCF_PAGBRK | SCF_LBL | SCF_RPTBRK | SCF_KEPNXT | SCF_RPLPAGFTR | SCF_RSTPAGNO |
           SCF_BFRFSTPHD | SCF_RPLFSTPHD;
  // An offset of -70000 does not fit in 16 bits, so a number cut short on its way out would show;
  // the grouping argument of 100000 does the same.
  a->blkcnt = 3, a->shdcnt = 2, a->sctoff = -70000;
  a->prtmsg = crestrsiz<varblk>(app(), STR_VARBLK);
  a->prtmsg->var = datrec(v);
  // The print message holds a reference to the variable, which has to be counted as any field's
  // would be.
  ++datrec(v)->usecnt;
  // tail points at the link to fill next, at first the section's own list head, so names are
  // appended in order without a special case for the first.
  grpvbl** tail = &a->grpvbllst;
  for (const char* n : {"city", "a b", "state"}) {  // a name with a blank cannot stand in the list
    *tail = malobj<grpvbl>(app());
    (*tail)->nam = dupstr(app(), n);
    tail = &(*tail)->nxt;
  }
  a->grpby = 3, a->grpbyarg = 100000;
  frememout(app());
  ASSERT_TRUE(wrtscthdr(app(), WRTMEM, g));
  // The rectangle's bottom is the top plus the height, 720 + 480 = 1200.
  EXPECT_EQ(mem(),
            "{\\*\\qlwsct {\\GHD480 {\\sctrct1440 720 10800 1200}\\unllst \\keptgr \\pagbrk \\lbl \\rptbrk "
            "\\kepnxt \\rplpagftr \\rstpagno \\bfrfstphd \\rplfstphd \\nstlev2 \\blkcnt3 \\shdcnt2 "
            "\\sctoff-70000 \\prtmsg city {\\grpvbllst city state}{\\grpby3 100000}}\r\n");
}

TEST_F(WrtTest, GraphicsInTheirOwnGroups) {
  docobj* b = mksct(SCT_BDY);
  add(b, {});
  auto* l = malobj<lindat>(app());
  *l = {{100, 200}, {1100, 200}, 22, 3};
  creobjchd(app(), OBJ_LIN, 0, {100, 200, 1100, 200}, l, b);
  rctdat* r = crerctdat(app());
  *r = {30, {1, 2, 15}, 4, 4 | 8};
  creobjchd(app(), OBJ_RCT, 0, {10, 20, 3010, 1020}, r, b);
  // Coordinates stay relative to the section, unlike the export, which adds the section's corner.
  // The rectangle's flags 4 | 8 are split into the two numbers 1 and 1 at its end.
  EXPECT_EQ(cnt(b),
            "\\pard\\plain\\ql {\\f0\\fs20 }\r\n"
            "{\\*\\qlwgrf {\\qlwlin 100 200 1100 200 22 3}}\r\n"
            "{\\*\\qlwgrf {\\qlwrct 10 20 3010 1020 30 1 2 15 4 1 1}}\r\n");
}

TEST_F(WrtTest, LockedFilesAreTransformedAndMemoryStaysPlain) {
  docobj* b = mksct(SCT_BDY);
  add(b, {"Hello"});
  std::string plain = wrtall();
  // Without this the next result would follow the first in the same block and could not equal it.
  // The header must also start its face table afresh, as frewrtfnt is not called in between.
  frememout(app());
  app()->wnd.appflg |= APF_LOCKED;
  EXPECT_EQ(wrtall(), plain);  // memory output is never transformed
  // An array and not a pointer to a literal, because mkstemp writes the chosen name into it.
  char path[] = "/tmp/kaldowrtXXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  wrtall(fd);
  ::close(fd);
  std::ifstream in(path, std::ios::binary);
  // The file is read whole before it is removed; its size must match first, so the loop can index
  // both texts.
  std::string got((std::istreambuf_iterator<char>(in)), {});
  ::unlink(path);
  ASSERT_EQ(got.size(), plain.size());
  for (size_t i = 0; i < got.size(); ++i)
    ASSERT_EQ(static_cast<uint8_t>(got[i]), tglchr(static_cast<uint8_t>(plain[i])));
  // The flag lies in the app and not in the document, so the test that set it takes it back.
  app()->wnd.appflg &= ~APF_LOCKED;
}

TEST_F(WrtTest, AFullDiskFailsEveryWriterWithItsMessage) {
  // Linux offers this device for just such tests: it opens normally, but each write fails for lack
  // of space.
  int fd = ::open("/dev/full", O_WRONLY);
  if (fd < 0) GTEST_SKIP() << "no /dev/full";
  docobj* b = mksct(SCT_BDY);
  add(b, {"x"});
  // Without a variable and a query, two of the writers would have nothing to write and would
  // succeed.
  mkvar("v");
  mkqry("Q", 5);
  // The low-level write reports failure as -1, the writers built on it as 0.
  EXPECT_EQ(wrtfilbuf(app(), fd, "abc", 3), -1);
  EXPECT_EQ(wrtrpthdr(app(), fd, 1), 0);
  EXPECT_EQ(wrtrptvbl(app(), fd), 0);
  EXPECT_EQ(wrtqrylst(app(), fd), 0);
  EXPECT_EQ(wrtscthdr(app(), fd, b), 0);
  EXPECT_EQ(wrtsctcnt(app(), fd, b, 0, 1, 1, 1, nullptr), 0);
  // Six calls fail above but five messages are expected, as many as there are writers answering 0.
  ASSERT_EQ(boxes().size(), 5u);
  for (const shownbox& x : boxes()) EXPECT_EQ(x.text, "An error occurred writing output to a file.");
  // Emptied so that the last check sees only what wrtrptend itself would show.
  boxes().clear();
  EXPECT_EQ(wrtrptend(app(), fd), 0);  // the end writers fail quietly
  EXPECT_TRUE(boxes().empty());
  ::close(fd);
}

}  // namespace
}  // namespace kaldotest
