// Object geometry: rectangles and points, the hit test, the merge sort, column widths.
#include "docfix.h"

#include <vector>

namespace kaldotest {
namespace {

using ObjGeo = DocTest;

TEST(Geometry, RectanglesNormaliseAndHitTestWithTheirEdges) {
  lngrct r{10, 20, 0, 5};
  EXPECT_EQ(nrmrct(&r), 20);
  EXPECT_EQ(r.lft, 0);
  EXPECT_EQ(r.rgt, 10);
  EXPECT_EQ(r.top, 5);
  lngrct n = r;
  nrmrct(&n);
  EXPECT_EQ(n.lft, r.lft);
  EXPECT_EQ(n.btm, r.btm);

  struct Case {
    lngrct r;
    lngpnt p;
    int in;
  } cases[] = {
      {{0, 0, 100, 100}, {100, 100}, 1},                                      // edges included
      {{0, 0, 100, 100}, {101, 50}, 0},     {{100, 100, 0, 0}, {50, 50}, 1},  // normalised first
      {{0, 500, 1000, 500}, {500, 590}, 1},  // a horizontal line accepts 90 twips around it
      {{0, 500, 1000, 500}, {500, 591}, 0}, {{0, 500, 1000, 500}, {-90, 410}, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(ptinrct(c.r, c.p), c.in) << c.p.x << "," << c.p.y;

  lindat l{{500, 10}, {100, 20}, 0, 0};
  nrmlin(&l);
  EXPECT_EQ(l.bgn.x, 100);
  EXPECT_EQ(l.bgn.y, 20) << "whole points swap";
  lngpnt pts[2] = {{5, 6}, {7, 8}};
  suborgpnt(pts, {1, 2, 0, 0}, 2);
  EXPECT_EQ(pts[1].x, 6);
  addorgpnt(pts, {1, 2, 0, 0}, 2);
  EXPECT_EQ(pts[1].y, 8);
}

struct rec {
  rec* nxt;
  int key, ord;
};
int cmprec(const void* a, const void* b) { return static_cast<const rec*>(a)->key - static_cast<const rec*>(b)->key; }

TEST(Geometry, MergeSortIsStableAndEndsTheList) {
  EXPECT_EQ(srtlst(nullptr, cmprec), nullptr);
  rec one{reinterpret_cast<rec*>(0x1), 1, 0};
  one.nxt = nullptr;
  EXPECT_EQ(srtlst(&one, cmprec), &one);
  EXPECT_EQ(one.nxt, nullptr);
  for (int n : {2, 3, 7, 16, 33}) {
    std::vector<rec> v(n);
    for (int i = 0; i < n; ++i) v[i] = {i + 1 < n ? &v[i + 1] : nullptr, (i * 7) % 5, i};
    auto* r = static_cast<rec*>(srtlst(&v[0], cmprec));
    int cnt = 0;
    for (rec* p = r; p; p = p->nxt, ++cnt) {
      if (!p->nxt) continue;
      ASSERT_LE(p->key, p->nxt->key) << n;
      if (p->key == p->nxt->key) {
        EXPECT_LT(p->ord, p->nxt->ord) << "stable, n=" << n;
      }
    }
    EXPECT_EQ(cnt, n);
  }
}

TEST_F(ObjGeo, HitTestFindsTheSectionOrTheTopmostElement) {
  ses()->pagwid = 12240;
  docobj* bck = mksct(SCT_BCK, 1, 0, 15840);
  docobj* s1 = mksct(SCT_PHD, 1, 720, 1000);
  docobj* s2 = mksct(SCT_BDY, 1, 1720, 2000);
  (void)bck;
  docobj* pic = creobjchd(app(), OBJ_BMP, 0, {100, 100, 1100, 900}, nullptr, s2);
  docobj* rc = creobjchd(app(), OBJ_RCT, 0, {500, 500, 1500, 1500}, nullptr, s2);
  auto* ld = static_cast<lindat*>(alcobjdat(app(), OBJ_LIN, sizeof(lindat)));
  ld->wid = 200;
  docobj* ln = creobjchd(app(), OBJ_LIN, 0, {3000, 100, 6000, 100}, ld, s2);

  struct Case {
    lngpnt p;
    int elm, sel;
    docobj* want;
    int res;
  } cases[] = {
      {{1440 + 600, 1720 + 600}, 1, 0, rc, 1},  // both overlap: the one drawn last
      {{1440 + 200, 1720 + 200}, 1, 0, pic, 1},
      {{1440 + 200, 1720 + 200}, 0, 0, s2, 0},        // element flag 0: its section
      {{1440 + 4000, 1720 + 280}, 1, 0, ln, 1},       // a line is as thick as its width
      {{1440 + 200, 1720 + 1900}, 1, 0, s2->chd, 1},  // the text spans the page
      {{50, 1720 + 1900}, 1, 0, nullptr, 0},          // left of the margin: no section
      {{1440 + 200, 1000}, 1, 0, s1->chd, 1},
      {{1440 + 600, 1720 + 600}, 1, 1, s2->chd, 1},  // SelectTextFirst: only the text
      {{1440, 15000}, 1, 0, nullptr, 0},             // below every section but the Background
  };
  for (const Case& c : cases) {
    app()->wnd.appflg = c.sel ? APF_SELTXT : 0;
    docobj* obj = nullptr;
    lngrct r{};
    int res = fndobjpnt(app(), c.p, &obj, &r, c.elm);
    EXPECT_EQ(res, c.res) << c.p.x << "," << c.p.y << " elm " << c.elm;
    EXPECT_EQ(obj, c.want) << c.p.x << "," << c.p.y;
  }
  app()->wnd.appflg = 0;
  // With the selection tool current the sections after the first span the page.
  toldef tol[1];
  tol[0].id = 1;
  app()->toltbl = tol, app()->tolcnt = 1, app()->curtol = 0;
  docobj* obj = nullptr;
  lngrct r{};
  EXPECT_EQ(fndobjpnt(app(), {50, 1720 + 1900}, &obj, &r, 1), 1);
  EXPECT_EQ(obj, s2->chd);
  app()->toltbl = nullptr, app()->tolcnt = 0;
  fndobjpnt(app(), {1440 + 200, 1720 + 200}, &obj, &r, 1);
  EXPECT_EQ(r.lft, 1440 + 100) << "the element's rectangle, offset by its section";
  EXPECT_EQ(r.btm, 1720 + 900);
}

TEST_F(ObjGeo, ColumnWidthsMoveTheLaterColumnsAndSnapToTheGrid) {
  auto* cd = static_cast<coldef*>(malsiz(app(), coldefsiz(3)));
  cd->colcnt = 3;
  for (int i = 0; i < 3; ++i) cd->col[i] = {i * 3420, 3240, 180, 0};
  ses()->coldefs[1] = cd;
  ses()->snpstp = 0;
  setcolwid(app(), 1, 0, 2000);
  EXPECT_EQ(cd->col[1].x, 2180);
  EXPECT_EQ(cd->col[2].x, 2180 + 3420);
  ses()->snpstp = 90;
  setcolwid(app(), 1, 1, 1234);
  // Each right edge plus half its gutter goes to the grid: column 0 ends at 2000 + 90 ->
  // 2070, so it is 1980 wide and column 1 starts at 2160; 2160 + 1234 + 90 = 3484 -> 3510.
  EXPECT_EQ(cd->col[0].wid, 1980);
  EXPECT_EQ(cd->col[1].x, 2160);
  EXPECT_EQ(cd->col[1].wid, 1260);
  EXPECT_EQ(cd->col[2].x, 3600);
}

TEST_F(ObjGeo, VariableOfAColumnAndUnlinkingTheListHead) {
  docobj* a = mkvar("A");
  docobj* b = mkvar("B");
  datrec(b)->colnum = 3;
  EXPECT_EQ(fndvarcol(app(), 3), b);
  EXPECT_EQ(fndvarcol(app(), 4), nullptr);
  unlobj(app(), a);
  EXPECT_EQ(ses()->dathed, b);
  freobj(app(), a);
}

}  // namespace
}  // namespace kaldotest
