// Engine records: creation and freeing by structure type, reference-counted instances, the
// release passes, the freeing of a whole run context; engine code names; rounding; sorts.
#include "engine/engutl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

#include "base/winstr.h"
#include "base/winutl3.h"
#include "core/appctx.h"
#include "core/rptses.h"
#include "data/windb.h"
#include "document/datobj.h"
#include "document/qlwsct.h"
#include "document/txtobj.h"
#include "engine/engbkt.h"
#include "engfix.h"

using kaldotest::EngTest;
using kaldotest::livblk;
using kaldotest::takelog;

namespace {

// Checks bytes from up to but not including to. Callers pass 1 to skip the type byte that crestr
// writes at offset 0, and 0 for a placeholder, which takrec hands out with no type set.
bool zeros(const void* p, size_t from, size_t to) {
  auto* b = static_cast<const unsigned char*>(p);
  for (size_t k = from; k < to; ++k)
    if (b[k]) return false;
  return true;
}

}  // namespace

TEST_F(EngTest, RecordsAreMadeByTypeZeroFilledAndFreedByType) {
  // The size is how far the zero check reads. A value and a code record have one operand slot
  // beyond their struct, so that slot is checked as well.
  const struct {
    uint8_t typ;
    size_t size;
  } known[] = {
      {STR_CTX, sizeof(engctx)},
      {STR_IST, sizeof(sctist)},
      {STR_VAL, sizeof(val) + sizeof(val*)},
      {STR_VBL, sizeof(VBL)},
      {STR_COD, sizeof(COD) + sizeof(void*)},
      {STR_SCT, sizeof(engsct)},
      {STR_BRK, sizeof(struct brk)},
      {STR_DEP, sizeof(deplnk)},
      {STR_INP, sizeof(inp)},
      {STR_PAG, sizeof(pagref)},
  };
  unsigned before = livblk();
  for (const auto& k : known) {
    SCOPED_TRACE(int(k.typ));
    auto* rec = static_cast<uint8_t*>(crestr(app(), k.typ, 0));
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec[0], k.typ);
    EXPECT_TRUE(zeros(rec, 1, k.size));
    if (k.typ == STR_DEP)
      fresiz(app(), rec);  // a dependency link goes with its variable, not through frestr
    else
      frestr(app(), rec);
  }
  // The count of live blocks is back where it started, so neither a record nor anything allocated
  // along with it stayed behind.
  EXPECT_EQ(livblk(), before);
  EXPECT_TRUE(boxes().empty());
}

// The values, placeholders, instances and output nodes a run frees are held for its next
// rows: what is taken back is zero-filled like a new record and costs no allocation, at most
// KEPREC of a kind are held, and the end of the run context frees them all.
TEST_F(EngTest, FreedRowRecordsAreHeldForTheNextRowsBoundedAndFreedWithTheRun) {
  // The fixture's run context is already alive and is part of this count, which is why the last
  // check of the test expects before - 1.
  unsigned before = livblk();
  VBL* vbl = mkvbl(VK_USR, DT_TXT);
  // Ten more values than may be held, so the release pass has to give some back to the heap.
  for (int k = 0; k < KEPREC + 10; ++k) {
    val* v = mkval(vbl);
    // VLF_DON with no references makes the value releasable. The other flag, the crosstab index
    // and the text are leftovers that must be gone when the record is taken back.
    v->flg = VLF_DON | VLF_OUT;
    v->refcnt = 0;
    v->crsidx = 7;
    v->itm.txt.ptr = dupstr(app(), "row");
    v->itm.txt.len = 3;
  }
  ASSERT_EQ(fvd(ctx), 1);
  EXPECT_EQ(vbl->vblvallst, nullptr);
  EXPECT_EQ(ctx->kep.cnt[RK_VAL], KEPREC);
  EXPECT_EQ(livblk(), before + 1 + KEPREC);  // the variable and the held values: the texts went
  // The head of the held list is what the next request gets, so mkval below must return this very
  // address.
  void* held = ctx->kep.hed[RK_VAL];
#if defined(__SANITIZE_ADDRESS__)
  EXPECT_TRUE(__asan_address_is_poisoned(held)) << "a held value is no live record";
#endif

  sctist* ist;
  ASSERT_EQ(creist(ctx, &ist), 1);
  ist->rownum = 41;
  ist->flg = ISF_BRK;
  // A placeholder hung on the instance shows that frestrkep holds both: the instance and the
  // placeholder from its list each raise the count of their own kind.
  auto* vrt = static_cast<varreftxt*>(takrec(ctx, RK_VRT));
  ASSERT_NE(vrt, nullptr);
  vrt->txt = dupstr(app(), "placeholder");
  ist->istvarreftxtlst = vrt;
  frestrkep(app(), &ctx->kep, ist);
  EXPECT_EQ(ctx->kep.cnt[RK_IST], 1);
  EXPECT_EQ(ctx->kep.cnt[RK_VRT], 1);

  // alccnt counts allocations, so an unchanged number after the three requests below proves that
  // they were all served from held records.
  uint32_t alc = app()->alccnt;
  val* v = mkval(vbl);
  sctist* again;
  ASSERT_EQ(creist(ctx, &again), 1);
  auto* vrt2 = static_cast<varreftxt*>(takrec(ctx, RK_VRT));
  EXPECT_EQ(app()->alccnt, alc);  // no allocation
  EXPECT_EQ(v, held);
  EXPECT_EQ(again, ist);
  EXPECT_EQ(vrt2, vrt);
#if defined(__SANITIZE_ADDRESS__)
  EXPECT_FALSE(__asan_address_is_poisoned(held)) << "taken back";
#endif
  EXPECT_EQ(v->typ, STR_VAL);
  EXPECT_EQ(v->vbl, vbl);
  EXPECT_EQ(v->itm.dattyp, DT_TXT);
  EXPECT_EQ(v->itm.txt.ptr, nullptr);
  EXPECT_EQ(v->flg, 0);
  EXPECT_EQ(v->crsidx, 0);
  EXPECT_EQ(v->ist, nullptr);
  EXPECT_EQ(v->lnklst, nullptr);
  EXPECT_EQ(again->typ, STR_IST);
  EXPECT_TRUE(zeros(again, 1, sizeof(sctist)));
  EXPECT_TRUE(zeros(vrt2, 0, sizeof(varreftxt)));
  // The test has linked neither record into a list of the run, so they are handed back for frectx
  // to find and free.
  keprec(app(), &ctx->kep, RK_VRT, vrt2);
  keprec(app(), &ctx->kep, RK_IST, again);

  frectx(ctx);
  ctx = nullptr;
  EXPECT_EQ(livblk(), before - 1);  // the context itself went too
  EXPECT_TRUE(boxes().empty());
}

TEST_F(EngTest, UnknownTypesAreInternalErrors) {
  // The first four are real structure types, but crestr makes none of them: they get the same
  // internal error and null result as the meaningless 99.
  for (int typ : {int(STR_ITM), int(STR_VRT), int(STR_CON), int(STR_CRS), 99}) {
    boxes().clear();
    EXPECT_EQ(crestr(app(), static_cast<uint8_t>(typ), 0), nullptr);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_NE(boxes()[0].text.find("engutl: 303 crestr"), std::string::npos) << boxes()[0].text;
  }
  // Freeing a connection record or a crosstab category is the unknown-type error, and the
  // record is left alone.
  for (uint8_t typ : {uint8_t(STR_CON), uint8_t(STR_CRS)}) {
    boxes().clear();
    // Built by hand, because crestr refuses these types. frestr decides by the first byte alone,
    // so a bare block with that byte set is enough.
    auto* rec = static_cast<uint8_t*>(malsiz(app(), 32));
    rec[0] = typ;
    frestr(app(), rec);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_NE(boxes()[0].text.find("unknown structure type=" + std::to_string(typ)), std::string::npos);
    EXPECT_EQ(rec[0], typ);
    // frestr refused the record, so the block still belongs to the test and has to be freed here.
    fresiz(app(), rec);
  }
}

TEST_F(EngTest, ValuesAndCodesHaveAtLeastOneOperandSlot) {
  VBL* vbl = mkvbl(VK_USR, DT_NUM);
  // A one-shot request: creval turns it into VLF_FST on the next value and clears it on the
  // variable. The loop starts with n = 0, so that value alone has the flag.
  vbl->flg |= VBF_NXTFST;
  for (uint8_t n : {0, 1, 5}) {
    val* v;
    ASSERT_EQ(creval(ctx, vbl, &v, n), 1);
    EXPECT_EQ(v->opdcnt, n);
    EXPECT_EQ(v->itm.knd, STR_ITM);
    EXPECT_EQ(v->itm.dattyp, DT_NUM);
    EXPECT_EQ(v->vbl, vbl);
    // With n = 0 the operand count is 0, yet one slot exists and must be null, so the loop still
    // looks at opd[0].
    for (int i = 0; i < (n ? n : 1); ++i) EXPECT_EQ(v->opd[i], nullptr);
    // Only the first value after the variable asked for it gets fst.
    EXPECT_EQ((v->flg & VLF_FST) != 0, n == 0);
    frestr(app(), v);  // frees the base size plus the extra slots: fresiz checks the guards
  }
  EXPECT_EQ(vbl->flg & VBF_NXTFST, 0);
  EXPECT_TRUE(boxes().empty());

  // Code records keep the address of the current assignment in asslnk. This one is on the stack,
  // so curass is reset before the test ends.
  COD ass;  // the assignment being compiled
  ctx->curass = &ass;
  auto* sct = crestrtyp<engsct>(app(), STR_SCT);
  COD *c1, *c2;
  // The arguments 1, 0, 1 after the code come out as CDF_ALL | CDF_DON; the zero in the middle
  // leaves its flag off.
  ASSERT_EQ(crecod(ctx, &c1, COD_ADD, 1, 0, 1, 0), 1);
  EXPECT_EQ(c1->flg, CDF_ALL | CDF_DON);
  EXPECT_EQ(c1->cod, COD_ADD);
  EXPECT_EQ(c1->asslnk, &ass);
  appcodsct(sct, c1);
  // No operand count is passed here: crecodsct settles on 4 for COD_OUTSCT itself. It also appends
  // the record to the section's list, behind c1, which appcodsct put there.
  ASSERT_EQ(crecodsct(ctx, &c2, sct, vbl, COD_OUTSCT, 0, 1, 0), 1);
  EXPECT_EQ(c2->opdcnt, 4);
  EXPECT_EQ(c2->resvbl, vbl);
  EXPECT_EQ(sct->codlst.hed, c1);
  EXPECT_EQ(c1->nxt, c2);
  EXPECT_EQ(sct->codlst.tal, c2);
  frestr(app(), sct);  // with its code list
  ctx->curass = nullptr;
}

TEST_F(EngTest, AnInstanceHeldByTwoValuesGoesWithTheSecond) {
  unsigned before = livblk();
  VBL* vbl = mkvbl(VK_USR, DT_TXT);
  sctist* ist;
  ASSERT_EQ(creist(ctx, &ist), 1);
  val* v1 = mkval(vbl);
  val* v2 = mkval(vbl);
  for (val* v : {v1, v2}) {
    v->ist = ist;
    // VLF_ISTREF says that this value holds one count on its instance. The test sets refcnt to 2
    // by hand below to match the two flagged values.
    v->flg |= VLF_ISTREF;
    v->itm.txt.ptr = dupstr(app(), "held");
    v->itm.txt.len = 4;
  }
  ist->refcnt = 2;
  auto* vrt = static_cast<varreftxt*>(malsiz(app(), sizeof(varreftxt)));
  vrt->typ = STR_VRT;
  vrt->txt = dupstr(app(), "placeholder");
  ist->istvarreftxtlst = vrt;

  // With refcnt at 2 the instance can't go yet. frestr sets ISF_FREPND, and the last freval later
  // acts on that mark.
  frestr(app(), ist);  // only marked: its placeholders go, the record stays
  EXPECT_EQ(ist->flg & ISF_FREPND, ISF_FREPND);
  EXPECT_EQ(ist->istvarreftxtlst, nullptr);
  EXPECT_EQ(ist->refcnt, 2);
  // v2 is the newer value and so the head of the variable's list. Freeing it must make v1 the head
  // and clear v1's back pointer.
  freval(ctx, v2);
  EXPECT_EQ(ist->refcnt, 1);
  EXPECT_EQ(vbl->vblvallst, v1);
  EXPECT_EQ(v1->vblvalprvlst, nullptr);
  EXPECT_EQ(ctx->kep.cnt[RK_IST], 0);
  // The count reaches 0 with ISF_FREPND set, so the instance is released. It goes to the held
  // records of the run, not straight to the heap.
  freval(ctx, v1);  // the last holder frees the instance
  EXPECT_EQ(ctx->kep.cnt[RK_IST], 1);
  EXPECT_EQ(vbl->vblvallst, nullptr);
  frestr(app(), vbl);
  // The variable was freed directly, so the context must forget it, or its own cleanup would walk
  // into freed memory.
  ctx->vblhed = ctx->vbltal = nullptr;
  // Held records are still live blocks. They have to be dropped before the count can match the one
  // taken at the start.
  frereckep(app(), &ctx->kep);
  EXPECT_EQ(livblk(), before);
  EXPECT_TRUE(boxes().empty());
}

TEST_F(EngTest, ReleasePassKeepsTheNewestDoneValuesItIsToldTo) {
  // Newest first the list is 4 open, 3 done, 2 referenced, 1 done, 0 done. VBF_KEP1 keeps 3 and
  // frees 1 and 0, leaving three values. VBF_KEP2 keeps 3 and 1, leaving four. Both flags together
  // keep two, not three.
  const struct {
    uint16_t flg;
    int kept;
  } cases[] = {{0, 0}, {VBF_KEP1, 1}, {VBF_KEP2, 2}, {VBF_KEP1 | VBF_KEP2, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flg);
    VBL* vbl = mkvbl(VK_USR, DT_NUM);
    vbl->flg = c.flg;
    val* vals[5];
    for (val*& v : vals) v = mkval(vbl);  // vals[4] is the newest
    vals[4]->flg = 0;                     // open: never freed
    for (int k = 0; k < 4; ++k) vals[k]->flg = VLF_DON;
    vals[2]->refcnt = 1;  // referenced: never freed, never counted
    ASSERT_EQ(fvd(ctx), 1);
    int left = 0;
    for (val* v = vbl->vblvallst; v; v = v->vblvallst) ++left;
    EXPECT_EQ(left, 2 + c.kept);  // the open one, the referenced one, and the kept ones
    EXPECT_EQ(vbl->vblvallst, vals[4]);
    // The newest counted value is the one kept first.
    EXPECT_EQ(vals[4]->vblvallst, c.kept ? vals[3] : vals[2]);
  }
  // Literals and parameters are never released.
  VBL* prm = mkvbl(VK_PRM, DT_NUM);
  // Done and unreferenced, which would be enough to free a value of a user variable; the kind of
  // the variable is what protects it.
  mkval(prm)->flg = VLF_DON;
  ASSERT_EQ(fvd(ctx), 1);
  EXPECT_NE(prm->vblvallst, nullptr);
}

TEST_F(EngTest, ValuesAPageSectionNeedsHoldTheirInstanceOnce) {
  VBL* vbl = mkvbl(VK_USR, DT_NUM);
  vbl->flg = VBF_PAGOPD;
  // Row 5 is the oldest row still needed: the value from row 4 is freed, the one from row 5 stays.
  vbl->rownumusd = 5;
  sctist *old, *cur;
  creist(ctx, &old);
  creist(ctx, &cur);
  old->rownum = 4;
  cur->rownum = 5;
  ctx->isthed = cur;
  cur->nxt = old;
  ctx->isttal = old;
  val* gone = mkval(vbl);
  gone->ist = old;
  gone->flg = VLF_DON;
  val* kept = mkval(vbl);
  kept->ist = cur;
  kept->flg = VLF_DON;
  // The second pass meets the same value again. VLF_ISTREF is already set by then, and the
  // instance's count must stay at 1.
  for (int pass = 0; pass < 2; ++pass) {
    ASSERT_EQ(fvd(ctx), 1);
    EXPECT_EQ(vbl->vblvallst, kept);
    EXPECT_EQ(kept->vblvallst, nullptr);
    EXPECT_EQ(kept->flg & VLF_ISTREF, VLF_ISTREF);
    EXPECT_EQ(cur->refcnt, 1);  // taken once, not once per pass
  }
  // The page-section pass frees what no later page needs, once the run is closing.
  vbl->outsct = ctx->bdy = crestrtyp<engsct>(app(), STR_SCT);
  ctx->scthed = ctx->bdy;
  // The same value survived two passes of fvd. With the run closing, fvdp may let it go, and its
  // count on the instance is given back with it.
  ctx->flg |= CXF_CLS;
  ASSERT_EQ(fvdp(ctx, ctx->bdy), 1);
  EXPECT_EQ(vbl->vblvallst, nullptr);
  EXPECT_EQ(cur->refcnt, 0);
  EXPECT_TRUE(boxes().empty());
}

TEST_F(EngTest, ReleaseFaultsAreInternalErrors) {
  VBL* vbl = mkvbl(VK_USR, DT_NUM);
  val* v = mkval(vbl);
  v->flg = VLF_DON | VLF_OUTWHNDON;
  // freval reports the fault and returns with the value still in the variable's list, so nothing
  // is lost or left dangling.
  freval(ctx, v);  // a value still to be output when done is kept
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_NE(boxes()[0].text.find("freval.owd"), std::string::npos);
  EXPECT_EQ(vbl->vblvallst, v);

  // The earlier flag is dropped so that fvd treats the value as releasable and reaches the check
  // of the list links.
  v->flg = VLF_DON;
  // The first value of a list has no predecessor, so any back pointer here is a fault. fvd stops
  // with 0 instead of following it.
  v->vblvalprvlst = v;  // a corrupt list
  EXPECT_EQ(fvd(ctx), 0);
  ASSERT_EQ(boxes().size(), 2u);
  EXPECT_NE(boxes()[1].text.find("engutl: 1446"), std::string::npos);
  // The link is repaired so that the fixture can free the variable and its value normally.
  v->vblvalprvlst = nullptr;
}

TEST_F(EngTest, FreeingTheRunContextFreesAllItOwns) {
  // With the fixture's context gone, the count below includes no context at all, so freeing the
  // new one must return to exactly that number.
  frectx(ctx);  // start from a context made here, fully populated
  ctx = nullptr;
  unsigned before = livblk();
  auto* c = crestrtyp<engctx>(app(), STR_CTX);
  c->app = app();
  // Both the application and its window point at the running context, and frectx has to clear both
  // pointers.
  app()->runctx = c;
  app()->wnd.runctx = c;
  ctx = c;

  for (int lev = 1; lev <= 2; ++lev) {
    auto* b = crestrtyp<struct brk>(app(), STR_BRK);
    b->nstlev = static_cast<uint16_t>(lev);
    b->prv = c->brktal;
    (c->brktal ? c->brktal->nxt : c->brkhed) = b;
    c->brktal = b;
  }
  for (int k = 0; k < 2; ++k) {
    engsct* s = crestrtyp<engsct>(app(), STR_SCT);
    s->nxt = c->scthed;
    c->scthed = s;
    COD* cod;
    crecodsct(c, &cod, s, nullptr, COD_NOP, 1, 0, 0);
    s->pagreflst = crestrtyp<pagref>(app(), STR_PAG);
  }
  // The parameter's definition belongs to the document, here the stack. frectx must not free it,
  // only clear its vbl pointer and the 0x0010 bit: 0x0018 becomes 0x0008.
  datobj prmdef;
  prmdef.stsflg = 0x0018;  // a parameter asked for in this run
  VBL* prm = mkvbl(VK_PRM, DT_TXT);
  prm->dat = &prmdef;
  prmdef.vbl = prm;
  val* pv = mkval(prm);
  pv->itm.txt.ptr = dupstr(app(), "parameter value");
  VBL* col = mkvbl(VK_COL, DT_NUM);
  // A read-ahead value is owned through redahd. It has two operand slots, so its size differs from
  // that of a plain value.
  col->redahd = [&] {
    val* v;
    creval(c, col, &v, 2);
    return v;
  }();
  auto* o = static_cast<onesht*>(malsiz(app(), sizeof(onesht)));
  col->oneshtlst = o;
  col->wailst = crestrtyp<deplnk>(app(), STR_DEP);
  VBL* lit = mkvbl(VK_LIT, DT_BOL);
  c->truvbl = lit;
  c->truval = mkval(lit);
  // Instances: one pending (held by a value), one read ahead, one on the page list.
  sctist *pnd, *ahd, *pag;
  creist(c, &pnd);
  creist(c, &ahd);
  creist(c, &pag);
  // The three instances are reachable by different paths: the pending list, ahdist and the page
  // list. Missing one of them would show as extra live blocks at the end.
  c->isthed = c->isttal = pnd;
  c->ahdist = ahd;
  c->pagisthed = c->pagisttal = pag;
  val* hold = mkval(col);
  hold->ist = pnd;
  hold->flg |= VLF_ISTREF;
  // Matches the VLF_ISTREF flag on hold, so the instance and the value that refers to it must be
  // freed without either being released twice.
  pnd->refcnt = 1;
  auto* obj = static_cast<objnod*>(malsiz(app(), sizeof(objnod)));
  pag->objvec = obj;
  // Crosstab categories of a Text column variable, with their index.
  c->crscolvbl = mkvbl(VK_USR, DT_TXT);
  for (const char* t : {"East", "West"}) {
    auto* cv = static_cast<crsval*>(crestrsiz(app(), STR_CRS, sizeof(crsval)));
    cv->txt = dupstr(app(), t);
    inslsttal(&c->crslst, cv);
    // Each category has two records. The index entry merely points at the category, which is owned
    // by crslst, so the category and its text must be freed through that list alone.
    auto* e = static_cast<crsidxent*>(crestrsiz(app(), STR_CRSIDX, sizeof(crsidxent)));
    e->crs = cv;
    inslsttal(&c->crsidxlst, e);
  }
  c->crsidxvec = static_cast<uint16_t*>(malsiz(app(), 4));

  EXPECT_EQ(frectx(c), 1);
  ctx = nullptr;
  EXPECT_EQ(livblk(), before);
  EXPECT_EQ(app()->runctx, nullptr);
  EXPECT_EQ(app()->wnd.runctx, nullptr);
  EXPECT_EQ(prmdef.stsflg, 0x0008);  // the next run asks again
  EXPECT_EQ(prmdef.vbl, nullptr);
  EXPECT_TRUE(boxes().empty());
}

TEST_F(EngTest, FreeingAQueryUnlinksItFromTheSession) {
  rptses* ses = app()->wnd.actses;
  // Three queries cover the cases of unlinking: one from the middle, then the tail, then the last
  // one left.
  inp* q[3];
  for (inp*& x : q) {
    x = crestrtyp<inp>(app(), STR_INP);
    (ses->qrytal ? ses->qrytal->nxt : ses->qryhed) = x;
    ses->qrytal = x;
  }
  unsigned before = livblk();
  inp* mid = q[1];
  mid->nam = dupstr(app(), "QUERY2");
  mid->sql = dupstr(app(), "SELECT 1");
  mid->lgn[2] = dupstr(app(), "user");
  inslsttal(&mid->tbllst, crestrsiz(app(), 40, 24));
  inslsttal(&mid->cndlst, crestrsiz(app(), 41, 24));
  // The query is also made the report's query, so freeing it must clear that pointer too.
  ses->rptqry = mid;
  frestr(app(), mid);
  EXPECT_EQ(ses->rptqry, nullptr);
  EXPECT_EQ(ses->qryhed, q[0]);
  EXPECT_EQ(q[0]->nxt, q[2]);
  EXPECT_EQ(ses->qrytal, q[2]);
  // The tail pointer must step back to q[0], whose nxt becomes null; otherwise the next append
  // would write into a freed record.
  frestr(app(), q[2]);  // the tail
  EXPECT_EQ(ses->qrytal, q[0]);
  EXPECT_EQ(q[0]->nxt, nullptr);
  frestr(app(), q[0]);
  EXPECT_EQ(ses->qryhed, nullptr);
  EXPECT_EQ(ses->qrytal, nullptr);
  // The starting count has the three queries but not the five blocks hung on mid afterwards. Had
  // those stayed, the count would be two above the start, not below it.
  EXPECT_LT(livblk(), before);  // the texts and list records went too (and the queries)
  EXPECT_TRUE(boxes().empty());
}

TEST_F(EngTest, ABucketTableValueReleasesItsTable) {
  double id;
  ASSERT_EQ(crebkttbl(app(), 2, &id), 1);
  double id2;
  // Creation counts as one reference and this adds a second, one for each of the two values made
  // below.
  ASSERT_EQ(refbkttbl(app(), &id2, id), 1);
  VBL* vbl = mkvbl(VK_USR, DT_BKT);
  // A bucket table is named by a number kept in the item's dbl field, so both values can refer to
  // the same table.
  for (int k = 0; k < 2; ++k) mkval(vbl)->itm.dbl = id;
  // The first freval drops one reference and the table can still be found; the second drops the
  // last one and removes it.
  freval(ctx, vbl->vblvallst);
  EXPECT_NE(fndbkttbl(app(), id), nullptr);
  freval(ctx, vbl->vblvallst);
  EXPECT_EQ(fndbkttbl(app(), id), nullptr);
  EXPECT_EQ(app()->bkthed, nullptr);
}

TEST(EngineCodes, NamesAsTheTracesSpellThem) {
  kaldotest::TestApp t;
  takelog(t.app());
  const struct {
    int32_t cod;
    const char* nam;
  } named[] = {{2, "VBLDEF"}, {11, "Clear"},  {31, "Add"},       {47, "Anf"},       {48, "Or"},
               {61, "IF"},    {65, "OUTSCT"}, {165, "In"},       {170, "TrilLeft"}, {173, "FV"},
               {175, "PV"},   {185, "Half"},  {186, "Previous"}, {189, "SumVarCol"}};
  for (const auto& n : named) EXPECT_STREQ(getcodnam(t.app(), n.cod), n.nam);
  EXPECT_EQ(takelog(t.app()), "");
  // Counts the codes from 0 to 199 that have a name. Adding or dropping a name in the table
  // changes this number, even for codes not listed above.
  int named_count = 0;
  for (int32_t c = 0; c < 200; ++c)
    if (*getcodnam(t.app(), c)) ++named_count;
  EXPECT_EQ(named_count, 168);
  // The loop above logged a line for every code without a name; they are thrown away so that each
  // check below sees its own line alone.
  takelog(t.app());
  // Gaps inside the table, a code past its last name, a negative one, and 0x10000 + 48, which
  // would be taken for 48, "Or", if the code were cut to 16 bits.
  for (int32_t c : {131, 9, 190, -1, 0x10000 + 48}) {
    EXPECT_STREQ(getcodnam(t.app(), c), "");
    EXPECT_EQ(takelog(t.app()), "Unknown: " + std::to_string(c) + "\n");
  }
}

TEST_F(EngTest, RecordsNameTheFieldTheyCompute) {
  datobj amount;
  std::strcpy(amount.nam, "Amount");
  VBL* res = mkvbl(VK_USR, DT_NUM);
  res->dat = &amount;
  COD* ass;
  // Made while no assignment is current, so it has no link to one and is named "?". The operand
  // below is made with curass set and finds Amount through the assignment's result variable.
  crecod(ctx, &ass, COD_ASS, 0, 1, 0, 1);
  ass->resvbl = res;
  ctx->curass = ass;
  COD *opd, *other;
  crecod(ctx, &opd, COD_ADD, 1, 1, 0, 2);  // an operand's record, made while compiling Amount
  ctx->curass = nullptr;
  crecod(ctx, &other, COD_ADD, 1, 1, 0, 2);
  EXPECT_STREQ(getcodfldnam(ass), "?");  // the assignment itself was made before it was current
  EXPECT_STREQ(getcodfldnam(opd), "Amount");
  EXPECT_STREQ(getcodfldnam(other), "?");
  for (COD* c : {ass, opd, other}) frestr(app(), c);

  VBL* tmp = mkvbl(VK_TMP, DT_NUM);
  tmp->tmpnum = 3;
  VBL* lit = mkvbl(VK_LIT, DT_NUM);
  VBL* anon = mkvbl(VK_USR, DT_NUM);
  takelog(app());
  // The bar after each name makes an empty one visible: the user variable with no data object
  // leaves nothing between the last two bars.
  for (VBL* v : {tmp, lit, res, anon}) {
    wrtlogvbl(app(), v);
    wrtlog(app(), "|");
  }
  EXPECT_EQ(takelog(app()), "T3|Lit|Amount||");
  wrtlogstr(app(), tmp);
  std::string s = takelog(app());
  EXPECT_EQ(s.rfind("T3(", 0), 0u) << s;
  EXPECT_EQ(s.back(), ')');
  // amount is on this function's stack, while the variable lives until the fixture frees the
  // context, so the pointer is cut first.
  res->dat = nullptr;
}

TEST(Rounding, HalvesAwayFromZeroAndTruncationTowardZero) {
  // A negative n works left of the decimal point: 1234.5 with -2 gives 1200. 2.675 and 0.29 are
  // cases where binary fractions matter: 0.29 * 100 is slightly below 29, and plain truncation
  // would give 0.28.
  const struct {
    char op;  // r rnddbl, t trndbl
    double x;
    int n;
    double want;
  } cases[] = {
      {'r', 2.5, 0, 3},         {'r', -2.5, 0, -3},   {'r', 1234.5, -2, 1200}, {'r', 2.675, 2, 2.68},
      {'r', 1249.99, -2, 1200}, {'r', -0.004, 2, 0},  {'r', 0, 2, 0},          {'t', -7.99, 1, -7.9},
      {'t', 7.99, 0, 7},        {'t', 0.29, 2, 0.29}, {'t', 1250, -2, 1200},
  };
  for (const auto& c : cases) {
    double x = c.x;
    if (c.op == 'r')
      rnddbl(&x, c.n);
    else
      trndbl(&x, c.n);
    EXPECT_NEAR(x, c.want, 1e-9) << c.op << " " << c.x << " " << c.n;
    // -0.004 rounded to two places is zero and must lose its sign, which a comparison with 0 alone
    // would not notice.
    EXPECT_FALSE(x == 0 && std::signbit(x)) << "negative zero for " << c.x;
  }
  double x = 123.0;
  // A step of 0 has no multiples to fall back to; the result is 0, not a division by zero. With a
  // step of 5, 17 goes down to 15.
  trnstp(&x, 0);
  EXPECT_EQ(x, 0);
  x = 17.0;
  trnstp(&x, 5);
  EXPECT_EQ(x, 15);
}

TEST_F(EngTest, SortsKeysByDatatypeAndMovesTheItemsAlong) {
  int32_t ints[] = {5, -3, 9, 0, -3};
  double dbls[] = {2.5, -1.0, 1e9, 0.0};
  const char* txts[] = {"b", "B", "a", "ab"};
  auto check = [&](uint8_t dattyp, void** keys, uint16_t n, auto value) {
    void* items[8];
    void* orig[8];
    // Items start as the same pointers as the keys, so after the sort any position where they
    // differ shows an item that did not move with its key.
    for (int k = 0; k < n; ++k) items[k] = orig[k] = keys[k];
    srtptr(ctx, keys, items, n, dattyp);
    for (int k = 0; k < n; ++k) EXPECT_EQ(items[k], keys[k]);  // moved in parallel
    // Less or equal, not less, because the integers hold -3 twice.
    for (int k = 1; k < n; ++k) EXPECT_LE(value(keys[k - 1]), value(keys[k]));
  };
  void* ik[5];
  for (int k = 0; k < 5; ++k) ik[k] = &ints[k];
  check(DT_INT, ik, 5, [](void* p) { return *static_cast<int32_t*>(p); });
  void* dk[4];
  for (int k = 0; k < 4; ++k) dk[k] = &dbls[k];
  check(DT_NUM, dk, 4, [](void* p) { return *static_cast<double*>(p); });
  void* tk[4];
  for (int k = 0; k < 4; ++k) tk[k] = const_cast<char*>(txts[k]);
  // Text is checked by hand, since its order comes from collation and can't be tested by comparing
  // pointers or bytes.
  void* ti[4] = {tk[0], tk[1], tk[2], tk[3]};
  srtptr(ctx, tk, ti, 4, DT_TXT);
  // The platform's collation: lower case before upper case, then longer after shorter.
  EXPECT_STREQ(static_cast<char*>(tk[0]), "a");
  EXPECT_STREQ(static_cast<char*>(tk[1]), "ab");
  EXPECT_STREQ(static_cast<char*>(tk[2]), "b");
  EXPECT_STREQ(static_cast<char*>(tk[3]), "B");

  // One key or none needs no sorting: the calls must leave the item alone, accept null arrays and
  // report nothing.
  void* one[1] = {&ints[0]};
  void* oneitem[1] = {nullptr};
  srtptr(ctx, one, oneitem, 1, DT_INT);
  srtptr(ctx, nullptr, nullptr, 0, DT_INT);
  EXPECT_EQ(oneitem[0], nullptr);
  EXPECT_TRUE(boxes().empty());
  void* bk[2] = {&ints[2], &ints[1]};
  srtptr(ctx, bk, bk, 2, DT_BOL);  // no order for Booleans: nothing is sorted
  EXPECT_EQ(bk[0], &ints[2]);
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_NE(boxes()[0].text.find("srtptr9"), std::string::npos);
}

TEST(DatatypeNames, LoadedFromTheStringTable) {
  kaldotest::TestApp t;
  ASSERT_EQ(lodtypnam(t.app()), 1);
  const char* want[7] = {"Integer", "Text", "Number", "Boolean", "Date", "Unknown", "BucketTable"};
  for (int k = 0; k < 7; ++k) EXPECT_STREQ(dattypnam[k], want[k]);
  ASSERT_EQ(lodtypnam(t.app()), 1);  // loading again replaces the copies
  EXPECT_STREQ(dattypnam[6], "BucketTable");
}

TEST_F(EngTest, ItemsPrintWithTheirDatatype) {
  // prtitm ends each item with its datatype name, so the names have to be loaded before the first
  // print.
  lodtypnam(app());
  auto item = [&](uint8_t dattyp, auto fill) {
    val* v = mkval(mkvbl(VK_TMP, dattyp));
    fill(v->itm);
    // Empties the log first, so that the returned text is the print of this item alone.
    takelog(app());
    prtitm(ctx, &v->itm);
    return takelog(app());
  };
  // A null integer still prints its number before NULL, while a Text item counts as null through
  // its missing pointer and prints no value.
  EXPECT_EQ(item(DT_INT, [](ITM& i) { i.flg |= ITF_NUL; }), "0NULL (Integer)");
  EXPECT_EQ(item(DT_INT, [](ITM& i) { i.lng = -42; }), "-42(Integer)");
  EXPECT_EQ(item(DT_TXT, [](ITM&) {}), "NULL(Text)");
  EXPECT_EQ(item(DT_NUM, [](ITM& i) { i.dbl = 2.5; }), "2.500000(Number)");
  EXPECT_EQ(item(DT_BKT, [](ITM& i) { i.dbl = 3; }), "3.000000(BucketTable)");
  EXPECT_EQ(item(DT_BOL, [](ITM& i) { i.bol = 1; }), "1(Boolean)");
  // Dates are Julian day numbers: 2449354 is 1 January 1994, so 2449358 is the fifth, printed
  // month first.
  EXPECT_EQ(item(DT_DAT, [](ITM& i) { i.dbl = 2449358; }), "1/5/94(Date)");
  EXPECT_TRUE(boxes().empty());
  item(DT_UNK, [](ITM&) {});
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_NE(boxes()[0].text.find("engutl: 828 can't print value for type 2"), std::string::npos);

  // A record of another type is named by its type and dumps nothing.
  VBL* vbl = mkvbl(VK_USR, DT_NUM);
  takelog(app());
  // Records start with their type byte, so dmpval can tell a variable from a value before it reads
  // any other field.
  dmpval(ctx, reinterpret_cast<val*>(vbl));
  EXPECT_NE(boxes().back().text.find("engutl: 842 strtyp=4"), std::string::npos);
  val* v = mkval(vbl, 0);
  takelog(app());
  dmpval(ctx, v);
  std::string log = takelog(app());
  EXPECT_NE(log.find("refcnt=0\n\tITM @"), std::string::npos) << log;
  EXPECT_NE(log.find(", val=0.000000(Number)\n"), std::string::npos) << log;
}

TEST_F(EngTest, TheCompiledReportDumpFollowsReportOrder) {
  lodtypnam(app());
  sctatr grp;
  grp.lvl = 2;
  docobj gsct;
  // The high byte is the kind of object and the low byte the kind of section. With level 2 from
  // grp and the name, the dump prints this section as "GH2 Region".
  gsct.knd = static_cast<uint16_t>(OBJ_SCT << 8 | SCT_GHD);
  gsct.dat = &grp;
  gsct.nam = const_cast<char*>("Region");
  datobj amount;
  std::strcpy(amount.nam, "Amount");
  amount.fml = const_cast<char*>("Price * Qty");

  auto mksct = [&](uint8_t knd, engsct** slot) {
    auto* s = crestrtyp<engsct>(app(), STR_SCT);
    s->knd = knd;
    // Sections are pushed at the front, so scthed runs in reverse order of creation. The dump must
    // therefore take its order from the header, body and break pointers instead.
    s->nxt = ctx->scthed;
    ctx->scthed = s;
    if (slot) *slot = s;
    return s;
  };
  mksct(SK_RPTHDR, &ctx->rpthdr);
  mksct(SK_BDY, &ctx->bdy);
  for (uint16_t lev = 1; lev <= 2; ++lev) {
    auto* b = crestrtyp<struct brk>(app(), STR_BRK);
    b->nstlev = lev;
    b->grphdr = mksct(SK_GRPHDR, nullptr);
    b->grpftr = mksct(SK_GRPFTR, nullptr);
    b->prv = ctx->brktal;
    (ctx->brktal ? ctx->brktal->nxt : ctx->brkhed) = b;
    ctx->brktal = b;
  }
  ctx->brktal->grphdr->sct = &gsct;
  VBL* res = mkvbl(VK_USR, DT_NUM);
  res->dat = &amount;
  res->sctdon = ctx->bdy;
  VBL* tmp = mkvbl(VK_TMP, DT_NUM);
  tmp->tmpnum = 1;
  VBL* lit = mkvbl(VK_LIT, DT_NUM);
  COD* c;
  // The body computes Amount in two steps: the product goes to temporary T1, then the assignment
  // moves T1 to Amount. The expected lines below follow that chain.
  crecodsct(ctx, &c, ctx->bdy, tmp, COD_MULTIPLY, 1, 1, 0);
  c->opd[0] = lit;
  c->opd[1] = res;
  crecodsct(ctx, &c, ctx->bdy, res, COD_ASS, 1, 1, 1);
  c->opd[0] = tmp;
  crecodsct(ctx, &c, ctx->brktal->grphdr, nullptr, COD_OUTSCT, 0, 1, 0);
  c->outsct = ctx->brktal->grphdr;
  crecodsct(ctx, &c, ctx->rpthdr, res, COD_NOP, 1, 0, 1);
  varblk fld;
  fld.var = &amount;
  crecodsct(ctx, &c, ctx->brkhed->grpftr, nullptr, COD_OUTVAL, 0, 1, 0);
  c->outref = &fld;

  takelog(app());
  dmprpt(ctx);
  std::string log = takelog(app());
  // Each search starts where the last heading was found, so the headings must appear in this
  // order: group headers from the outer level in, footers from the inner level out.
  size_t at = 0;
  for (const char* head :
       {"\nRPTHDR:\n", "\nGRPHDR 1:\n", "\nGRPHDR 2:\n", "\nBODY:\n", "\nGRPFTR 2:\n", "\nGRPFTR 1:\n"}) {
    size_t p = log.find(head, at);
    ASSERT_NE(p, std::string::npos) << head << log;
    at = p;
  }
  EXPECT_EQ(log.find("PAGHDR"), std::string::npos);  // no such section, no heading
  for (const char* line : {
           "Multiply COD: @",
           "    OPD[0]: LITERAL @",
           "    OPD[1]: Amount @",
           "    RESVBL: T1 @",
           "    Amount = Price * Qty\n    sctdon=0:0, allsct=0:0, outsct=0:0\n",
           "    OPD[0]: TEMPORARY T1 @",
           "    sct obj=GH2 Region, sct=",
           "    VARREF.id=Amount @",
           "    VBL Amount ALLOCATE VBL Amount.  DONE.\n",
           "    all=T, chg=F, don=T, out=F, lnk=F, que=F, ref=F, der=F, computing='?'\n",
       })
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;

  dmpvbl(ctx, res);
  log = takelog(app());
  EXPECT_NE(log.find(", typ=User\n"), std::string::npos) << log;
  EXPECT_NE(log.find("dattyp=Number, outdattyp=Number, elmrptval=F"), std::string::npos) << log;

  sctist* ist;
  creist(ctx, &ist);
  // One output node tied to the level 2 group header, so the dump of the instance has a section to
  // name as "GH2/Region".
  auto* n = static_cast<objnod*>(malsiz(app(), sizeof(objnod)));
  n->sct = ctx->brktal->grphdr;
  ist->objvec = n;
  ist->rownum = 7;
  ctx->isthed = ctx->isttal = ist;
  takelog(app());
  dmpist(ctx, ist);
  log = takelog(app());
  EXPECT_NE(log.find("row#=7"), std::string::npos);
  EXPECT_NE(log.find("   objvec[0]=GH2/Region ("), std::string::npos) << log;
  EXPECT_TRUE(boxes().empty());
  res->dat = nullptr;
}

TEST_F(EngTest, InstancesReleaseTheBucketTablesTheirTextsName) {
  double id;
  ASSERT_EQ(crebkttbl(app(), 1, &id), 1);
  double ref;
  // The table now has two references: the one from its creation and one that stands for the
  // instance's text.
  refbkttbl(app(), &ref, id);
  datobj tbl;
  tbl.typ = DT_BKT;
  varblk fld;
  fld.var = &tbl;
  VBL* vbl = mkvbl(VK_USR, DT_BKT);
  vbl->ref = &fld;
  fld.vbl = vbl;
  sctist* ist;
  creist(ctx, &ist);
  auto* p = static_cast<varreftxt*>(malsiz(app(), sizeof(varreftxt)));
  p->typ = STR_VRT;
  // The text holds the table's number as digits. Since the field's variable is a bucket table,
  // freeing the instance reads that number and releases one reference.
  p->txt = dupstr(app(), "1");
  p->ref = &fld;
  ist->istvarreftxtlst = p;
  frestr(app(), ist);
  EXPECT_EQ(fndbkttbl(app(), id)->refcnt, 1);
  // Gives back the reference from creation, the last one, so the table disappears.
  frebkttbl(app(), id);
  EXPECT_EQ(fndbkttbl(app(), id), nullptr);
  // Freeing the variable clears the field block's pointer to it.
  frectx(ctx);
  ctx = nullptr;
  EXPECT_EQ(fld.vbl, nullptr);
}
