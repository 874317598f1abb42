// The text model: positions, character editing, paragraph questions, field release.
#include "docfix.h"
#include "engine/engbkt.h"
#include "output/txtedt.h"

namespace kaldotest {
namespace {

using TxtModel = DocTest;

// A position between two blocks could be written as the end of one or the start of the next.
// Moving forward from the last character of "abc" gives the start of the field, not offset 3. The
// offset equal to the length is reached in the paragraph's last block, and the return value of 0
// tells that the move stopped there.
TEST_F(TxtModel, MovingAPositionCrossesBlocksAsTheLayoutExpects) {
  docobj* s = mksct(SCT_BDY);
  docobj* v = mkvar("F");
  pgh* p = addpgh(s, {"abc", v, "de"});
  blk* a = nth(p, 0);
  blk* f = nth(p, 1);
  blk* d = nth(p, 2);
  struct Case {
    txtpos from;
    int dir;
    txtpos to;
    int moved;
  } cases[] = {
      {{a, 2}, 1, {f, 0}, 1},  // from length - 1 with a next block
      {{a, 0}, 1, {a, 1}, 1}, {{f, 0}, 1, {d, 0}, 1},
      {{d, 1}, 1, {d, 2}, 0},                          // the paragraph's last block: to its length, not moved
      {{d, 0}, 0, {f, 0}, 1}, {{f, 0}, 0, {a, 2}, 1},  // back onto a text block lands at its length - 1
      {{a, 0}, 0, {a, 0}, 0}, {{a, 2}, 0, {a, 1}, 1},
  };
  for (const Case& c : cases) {
    // A copy, because movtxtpos changes the position in place.
    txtpos pos = c.from;
    EXPECT_EQ(movtxtpos(app(), nullptr, &pos, c.dir), c.moved);
    EXPECT_EQ(pos.blk, c.to.blk);
    EXPECT_EQ(pos.off, c.to.off);
  }
  txtpos from{a, 1}, to{d, 1};
  // From a,1 to d,1 lie "bc", the field, which counts as one character, and "d": four in all.
  EXPECT_EQ(getchrcnt(&from, &to), 2 + 1 + 1);
  EXPECT_EQ(chkpghend(&to), 0);
  to.off = 2;
  EXPECT_EQ(chkpghend(&to), 1);
  txtpos onf{f, 1};
  EXPECT_EQ(chkpghend(&onf), 0) << "a field never ends a paragraph";
  // The question has a direction: d is found after a, but a is not found after d.
  EXPECT_EQ(chkblkchn(a, d), 1);
  EXPECT_EQ(chkblkchn(d, a), 0);
  pgh* q = addpgh(s, {"next"});
  // getnxtblk goes on into the next paragraph and gives null at the end of the text.
  EXPECT_EQ(getnxtblk(d), q->fstblk);
  EXPECT_EQ(getnxtblk(q->fstblk), nullptr);
}

TEST_F(TxtModel, TypingAtAFieldThatBeginsItsParagraphPutsTextBeforeIt) {
  docobj* s = mksct(SCT_BDY);
  docobj* v = mkvar("F");
  pgh* p = addpgh(s, {v, ""});
  app()->edt.inspos = {p->fstblk, 0};
  // The flag goes in as 1 and comes back as 0 when the paragraph's first block has changed, so the
  // test has to start it at 1.
  int flg = 1;
  ASSERT_EQ(inschr(app(), &app()->edt.inspos, 'x', &flg), 1);
  EXPECT_EQ(flg, 0) << "the paragraph's first block changed";
  EXPECT_EQ(show(p), "x|{F}|");
  EXPECT_TRUE(istxtblk(p->fstblk));
  EXPECT_EQ(app()->edt.inspos.off, 1);
  // inschr moves the insertion point on with each character, so the calls can follow one another.
  // The block ends with 23 characters.
  for (char c : std::string("yz0123456789abcdefghij")) inschr(app(), &app()->edt.inspos, c, &flg);
  EXPECT_EQ(show(p), "xyz0123456789abcdefghij|{F}|") << "the buffer grew as needed";
}

TEST_F(TxtModel, TypingIntoASubreportParagraphIsRefused) {
  docobj* s = mksct(SCT_BDY);
  pgh* p = addpgh(s, {"t"});
  // The subreport is linked in by hand at the head of the paragraph. Its parent, both neighbour
  // links and the paragraph's first block must all be set for the chain to hold.
  auto* sub = crestrsiz<subblk>(app(), STR_SUBBLK);
  sub->par = p;
  sub->nxt = p->fstblk;
  p->fstblk->prv = sub;
  p->fstblk = sub;
  txtpos pos{sub, 0};
  EXPECT_EQ(inschr(app(), &pos, 'x', nullptr), 0);
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].text, "Cannot insert into paragraph containing a subreport.");
}

TEST_F(TxtModel, TypingInAnotherFontSplitsTheBlock) {
  // At offset 2 the block of four is split in two around the new one. At 0 and 4 there is nothing
  // on one side, so no empty block is left there.
  struct Case {
    uint16_t off;
    const char* want;
    int newblk;  // which block gets the new font
  } cases[] = {{2, "ab|X|cd", 1}, {0, "X|abcd", 0}, {4, "abcd|X", 1}};
  for (const Case& c : cases) {
    docobj* s = mksct(SCT_BDY);
    pgh* p = addpgh(s, {"abcd"});
    p->fstblk->fntidx = 1;
    // The typed character takes curfnt. As it differs from the block's font 1, the character can't
    // join that block.
    app()->curfnt = 2;
    app()->edt.inspos = {p->fstblk, c.off};
    ASSERT_EQ(inschr(app(), &app()->edt.inspos, 'X', nullptr), 1);
    EXPECT_EQ(show(p), c.want) << c.off;
    for (int i = 0; blk* b = nth(p, i); ++i) {
      EXPECT_EQ(b->fntidx, i == c.newblk ? 2 : 1) << c.off << " block " << i;
      // Stops at the last block, so nth isn't asked for one past the end.
      if (!b->nxt) break;
    }
    // The current font is put back, so that it doesn't carry over into the next case.
    app()->curfnt = 0;
    delobj(app(), s, 0);
  }
}

TEST_F(TxtModel, DeletingCharactersRemovesEmptiedBlocksButNeverTheLast) {
  docobj* s = mksct(SCT_BDY);
  docobj* v = mkvar("F");
  pgh* p = addpgh(s, {"ab", "cd"});
  txtpos pos{p->fstblk, 0};
  int flg = 1;
  // Taking both characters empties the "ab" block, which is removed. The position moves to the
  // block that follows, and the flag falls to 0 because the paragraph begins with another block
  // now.
  delchr(app(), &pos, 2, &flg, 0);
  EXPECT_EQ(show(p), "cd");
  EXPECT_EQ(pos.blk, p->fstblk);
  EXPECT_EQ(flg, 0);
  delchr(app(), &pos, 2, &flg, 0);
  EXPECT_EQ(show(p), "") << "the emptied last block stays";
  EXPECT_TRUE(boxes().empty());
  delchr(app(), &pos, 1, &flg, 0);
  ASSERT_EQ(boxes().size(), 1u) << "an empty block has nothing to delete";
  EXPECT_NE(boxes()[0].text.find("delchr"), std::string::npos);

  pgh* q = addpgh(s, {"ab", v, ""});
  // The position is on a block that is about to go, so delchr has to place it anew. With merge it
  // ends at "ab", offset 2, and the field's use is no longer counted.
  txtpos fp{nth(q, 1), 0};
  delchr(app(), &fp, 1, &flg, 1);
  EXPECT_EQ(show(q), "ab") << "with merge the empty block after the field goes too";
  EXPECT_EQ(fp.blk, q->fstblk);
  EXPECT_EQ(fp.off, 2);
  EXPECT_EQ(datrec(v)->usecnt, 0);

  // Without a text block after the field, the deletion has to supply an empty one, since a
  // paragraph ends with a text block.
  pgh* r = addpgh(s, {"x", v});
  txtpos lp{nth(r, 1), 0};
  delchr(app(), &lp, 1, &flg, 0);
  EXPECT_EQ(show(r), "x|") << "a field that ended the paragraph leaves a text block";
}

TEST_F(TxtModel, MovingTextGrowsTheTargetOnlyWhenNeeded) {
  txtblk* from = mktxt("hello world");
  txtblk* to = mktxt("ab");
  // The 6 characters from offset 5 on, " world", move over. The target grows to exactly 2 + 6 = 8,
  // which leaves no spare room. The source keeps its buffer, so its spare room of 4 rises to 10.
  txtpos pos{from, 5};
  ASSERT_EQ(movblktxt(app(), from, to, &pos), 1);
  EXPECT_EQ(std::string(to->buf, to->len), "ab world");
  EXPECT_EQ(to->frecap, 0);
  EXPECT_EQ(from->len, 5);
  EXPECT_EQ(from->frecap, 4 + 6);
  // These blocks belong to no paragraph, so the test releases them.
  frerec(app(), from);
  frerec(app(), to);
}

TEST_F(TxtModel, ParagraphsCountAsEmptyByContentOrByTheirElementVariable) {
  docobj* s = mksct(SCT_BDY);
  docobj* v = mkvar("Flag");
  pgh* e = addpgh(s, {"", ""});
  pgh* f = addpgh(s, {"", v});
  pgh* t = addpgh(s, {"text"});
  EXPECT_EQ(chkpghemp(e), 1);
  EXPECT_EQ(chkpghemp(f), 0) << "a field makes it non-empty";
  // The element variable decides before the content does: "text" counts as empty while the value
  // is false.
  setelmpgh(app(), t, datrec(v));
  t->elmvar->val = cretxtnod(app(), "FALSE");
  EXPECT_EQ(chkpghemp(t), 1) << "a false element value counts as empty";
  // The old value is freed before the pointer to it is overwritten.
  fresiz(app(), t->elmvar->val);
  t->elmvar->val = cretxtnod(app(), "TRUE");
  EXPECT_EQ(chkpghemp(t), 0);

  pgh* c0 = addpgh(s, {"a"}, 1, 0);
  pgh* c1a = addpgh(s, {""}, 1, 1);
  pgh* c1b = addpgh(s, {"b"}, 1, 1);
  // The paragraph's own text isn't what counts here: c0 holds "a" and gives 1, as it is alone in
  // its cell, while the empty c1a gives 0 because c1b shares its cell.
  EXPECT_EQ(chkcelemp(c0), 1);
  EXPECT_EQ(chkcelemp(c1a), 0) << "another paragraph of its cell has text";
  EXPECT_EQ(chkcelemp(e), 1) << "plain";
  EXPECT_EQ(cmppghcel(c1a, c1b), 1);
  EXPECT_EQ(cmppghcel(c0, c1a), 0);
  EXPECT_EQ(getendpgh(app(), s), c1b);
  EXPECT_EQ(chksubrpt(app(), s), 0);
}

TEST_F(TxtModel, NewParagraphsTakeTheSettingsAndElementVariableOfTheirModel) {
  docobj* s = mksct(SCT_BDY);
  docobj* v = mkvar("Show");
  pgh* p = addpgh(s, {"abc"}, 2, 1);
  p->aln = 0x0103, p->brdflg = BRD_BOX, p->brdwid = 30, p->brdspc = 40, p->linspc = 300;
  // Two flags are set to show which is taken over: the new paragraph gets PGF_NOBLK but not the
  // page break.
  p->flg = PGF_NOBLK | PGF_PAGBRK;
  setelmpgh(app(), p, datrec(v));
  p->elmvar->val = cretxtnod(app(), "T");
  // The new paragraph's text block is sized after this block: 3 characters and 4 spare give a
  // capacity of 7.
  app()->edt.inspos = {p->fstblk, 1};
  pgh* q = crepgh(app(), p);
  ASSERT_TRUE(q);
  EXPECT_EQ(p->nxt, q);
  EXPECT_EQ(q->prv, p);
  EXPECT_EQ(q->coldefidx, 2);
  EXPECT_EQ(q->colidx, 1);
  EXPECT_EQ(q->aln, 0x0103);
  EXPECT_EQ(q->brdwid, 30);
  EXPECT_EQ(q->brdspc, 40);
  EXPECT_EQ(q->flg, PGF_NOBLK);
  ASSERT_TRUE(q->elmvar);
  // The element variable is a record of its own with a copied value, so each paragraph can release
  // its own. The variable counts both uses.
  EXPECT_NE(q->elmvar, p->elmvar);
  EXPECT_STREQ(q->elmvar->val->txt, "T");
  EXPECT_EQ(datrec(v)->usecnt, 2);
  EXPECT_EQ(astxt(q->fstblk)->frecap, 3 + 4) << "capacity of the insertion point's block";
  // Without a model the paragraph is linked to nothing, so it has to be released here.
  pgh* alone = crepgh(app(), nullptr);
  EXPECT_EQ(alone->prv, nullptr);
  EXPECT_EQ(alone->nxt, nullptr);
  delpgh(app(), alone);
  EXPECT_TRUE(ses()->rptflg & RSF_CHANGED);
}

TEST_F(TxtModel, ClearingATextLeavesOneEmptyParagraphWithTheInsertionPoint) {
  docobj* s = mksct(SCT_BDY);
  addpgh(s, {"one"});
  addpgh(s, {"two"});
  // The insertion point is put into a paragraph that clearing removes. It has to move to the block
  // that is left, or it would point to freed memory.
  app()->edt.inspos = {txt(s)->fstpgh->fstblk, 2};
  ASSERT_EQ(clrtxtobj(app(), s), 1);
  pgh* p = txt(s)->fstpgh;
  EXPECT_EQ(p->nxt, nullptr);
  EXPECT_EQ(show(p), "");
  EXPECT_EQ(astxt(p->fstblk)->frecap, 20);
  EXPECT_EQ(app()->edt.inspos.blk, p->fstblk);
  txtblk* b = clrpgh(app(), p);
  EXPECT_EQ(p->fstblk, b);
  // clrpgh returns the paragraph's first block, and the insertion point is set to it so that it
  // doesn't rest on an earlier one.
  app()->edt.inspos = {b, 0};
}

TEST_F(TxtModel, ReleasingAFieldFreesItsValuesAndLowersTheUseCount) {
  docobj* v = mkvar("N", 8);
  auto* f = crestrsiz<varblk>(app(), STR_VARBLK);
  f->var = datrec(v);
  datrec(v)->usecnt = 1;
  f->val = cretxtnod(app(), "1");
  // A second value without text, so the release has to follow the chain and cope with a null text.
  f->val->nxt = cretxtnod(app(), nullptr);
  frevarref(app(), f);
  EXPECT_EQ(f->val, nullptr);
  EXPECT_EQ(datrec(v)->usecnt, 0);
  // A second release finds no values and a count of 0, and must leave both as they are.
  frevarref(app(), f);
  EXPECT_EQ(datrec(v)->usecnt, 0) << "never below 0";
  frerec(app(), f);
}

// Freeing a field of this type also frees the bucket table whose id its value holds as text.
TEST_F(TxtModel, ABucketTableFieldReleasesTheTableItsValueNames) {
  docobj* v = mkvar("Buckets", 11);
  double id = 0;
  ASSERT_EQ(crebkttbl(app(), 2, &id), 1);
  char idtxt[32];
  fmtstr(idtxt, sizeof idtxt, "%d", static_cast<int>(id));
  // The text that is no number comes first, while the table must survive. The id's own text comes
  // second and releases it, so the order can't be turned round.
  for (const char* first : {"not a number", static_cast<const char*>(idtxt)}) {
    auto* f = crestrsiz<varblk>(app(), STR_VARBLK);
    f->var = datrec(v);
    datrec(v)->usecnt = 1;
    f->val = cretxtnod(app(), first);
    frerec(app(), f);
    EXPECT_EQ(datrec(v)->usecnt, 0);
    // Compares pointers, not texts: true in the first pass, where the table must still be found,
    // and false in the second, where it must be gone.
    EXPECT_EQ(fndbkttbl(app(), id) != nullptr, first != idtxt) << first;
  }
}

}  // namespace
}  // namespace kaldotest
