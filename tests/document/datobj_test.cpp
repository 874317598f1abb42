// Report variables: creation, naming, update, parameter marks.
#include "docfix.h"

namespace kaldotest {
namespace {

using Variables = DocTest;

TEST_F(Variables, UnnamedVariablesAreNumberedAndNamedOnesUpdatedIgnoringCase) {
  // Without a name the variable gets a numbered one, and each new variable is linked at the tail
  // of the session's list.
  docobj* a = credatobj(app(), nullptr, 0, nullptr, nullptr, 0, 0, 1, nullptr);
  docobj* b = credatobj(app(), nullptr, 0, nullptr, nullptr, 0, 0, 1, nullptr);
  EXPECT_STREQ(datrec(a)->nam, "variable1");
  EXPECT_STREQ(datrec(b)->nam, "variable2");
  EXPECT_EQ(ses()->dathed, a);
  EXPECT_EQ(a->nxt, b);
  EXPECT_EQ(ses()->dattal, b);

  docobj* amt = credatobj(app(), "Amount", 10, "0.00", "Price*Qty", DKF_COL, 3, 8, "AMT");
  // The name matches in another case, so the existing record is updated and keeps its first
  // spelling. Length, column number and flags are overwritten, while a null column name, like a
  // null formula, leaves the old value.
  docobj* same = credatobj(app(), "amount", 12, nullptr, nullptr, DKF_TRIM, 4, 0, nullptr);
  EXPECT_EQ(same, amt);
  datobj* d = datrec(amt);
  EXPECT_STREQ(d->nam, "Amount");
  EXPECT_STREQ(d->pic, "") << "a null picture empties it";
  EXPECT_STREQ(d->fml, "Price*Qty") << "a null formula keeps it";
  EXPECT_STREQ(d->colnam, "AMT");
  EXPECT_EQ(d->len, 12);
  EXPECT_EQ(d->colnum, 4);
  EXPECT_EQ(d->kndflg, DKF_TRIM);
  credatobj(app(), "Amount", 0, "#", "Price", 0, 0, 8, "PRICE");
  EXPECT_STREQ(d->fml, "Price");
  EXPECT_STREQ(d->colnam, "PRICE");
  EXPECT_STREQ(d->pic, "#");

  // The name has 40 characters and is cut to 32: the 26 capitals and the first six small letters.
  docobj* lng = credatobj(app(), "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn", 0, nullptr, nullptr, 0, 0, 1, nullptr);
  EXPECT_STREQ(datrec(lng)->nam, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdef");
  EXPECT_EQ(fnddatobj(app(), "amount"), amt);
  EXPECT_EQ(fnddatobj(app(), nullptr), nullptr);
}

TEST_F(Variables, ParametersAreAskedForAgain) {
  docobj* p = mkvar("Region");
  docobj* q = mkvar("Other");
  datrec(p)->stsflg = DSF_PRM | DSF_ASK;
  datrec(q)->stsflg = DSF_ASK;
  // Clears DSF_ASK where DSF_PRM is set too, and leaves DSF_PRM itself alone.
  rstprmflg(app());
  EXPECT_EQ(datrec(p)->stsflg, DSF_PRM);
  EXPECT_EQ(datrec(q)->stsflg, DSF_ASK) << "not a parameter";
}

}  // namespace
}  // namespace kaldotest

#include <filesystem>
#include <fstream>

#include "output/picimp.h"
#include "support/picfix.h"
#include "win16/gdi.h"
#include "win16/gmem.h"
#include "win16/controls.h"
#include "win16/dialog.h"
#include "win16/msgbox.h"

namespace kaldotest {
namespace {

using Pictures = DocTest;

TEST_F(Pictures, APictureForAFileKeepsItsNameAndAMissingFileIsAskedFor) {
  docobj* s = mksct(SCT_BDY);
  std::filesystem::create_directory("Reports");
  // Two bytes are enough for the file to be found but not to be read as a bitmap, which separates
  // the search from the import.
  std::ofstream("Reports/LOGO.BMP") << "BM";
  docobj* p = lodpicobj(app(), s, {100, 100, 1540, 820}, "C:\\REPORTS\\logo.bmp");
  ASSERT_TRUE(p);
  auto* bd = static_cast<bmpdat*>(p->dat);
  EXPECT_STREQ(bd->filnam, "C:\\REPORTS\\logo.bmp") << "found ignoring case, kept as written";
  // The size comes from the rectangle given, not from the file: 1540 - 100 and 820 - 100.
  EXPECT_EQ(bd->wid, 1440);
  EXPECT_EQ(bd->hgt, 720);
  EXPECT_EQ(bd->bmp, nullptr) << "a file the import cannot read: no bitmap";
  EXPECT_EQ(p->par, s);
  // A missing file is asked for: cancelled, the frame stays empty; given a new place, the
  // frame names that file.
  int hlp = 0;
  std::string shown;
  // The handler runs while the dialog is open, so it can read the help number and the name shown
  // in field 506 before it cancels. It holds references to hlp and shown, which live until the
  // test ends.
  dialogs([&](win::HWND dlg, int) {
    hlp = app()->hlpid;
    char buf[260] = {};
    win::GetDlgItemText(dlg, 506, buf, sizeof buf);
    shown = buf;
    win::SendDlgItemMessage(dlg, win::IDCANCEL, win::BM_CLICK, 0, 0);
  });
  docobj* q = lodpicobj(app(), s, {0, 0, 10, 10}, "MISSING.BMP");
  ASSERT_TRUE(q);
  EXPECT_EQ(static_cast<bmpdat*>(q->dat)->filnam, nullptr);
  EXPECT_EQ(hlp, 966);
  EXPECT_EQ(shown, "MISSING.BMP");
  // Replaces the cancelling handler: this one types a path and accepts, and the frame stores the
  // path as typed.
  dialogs([](win::HWND dlg, int) {
    win::SetDlgItemText(dlg, 506, "Reports/LOGO.BMP");
    win::SendDlgItemMessage(dlg, win::IDOK, win::BM_CLICK, 0, 0);
  });
  docobj* m = lodpicobj(app(), s, {0, 0, 10, 10}, "MISSING.BMP");
  ASSERT_TRUE(m);
  EXPECT_STREQ(static_cast<bmpdat*>(m->dat)->filnam, "Reports/LOGO.BMP");
  dialogs(nullptr);
  // A picture made without a file is linked after the section's last child, here m.
  docobj* r = newpicobj(app(), {0, 0, 10, 10}, s);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->prv, m);
}

TEST_F(Pictures, APictureFileIsImportedWithItsDibAndBitmap) {
  setimpdir();
  wrtbytes("LOGO.BMP", bmpbytes(quarters(6, 4, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF)));
  docobj* p = lodpicobj(app(), mksct(SCT_BDY), {0, 0, 100, 100}, "logo.bmp");
  ASSERT_TRUE(p);
  auto* bd = static_cast<bmpdat*>(p->dat);
  EXPECT_TRUE(bd->bmp);
  EXPECT_TRUE(bd->dib);
  // The pixel size is read from the file and is separate from the frame's size in wid and hgt.
  EXPECT_EQ(bd->pixwid, 6);
  EXPECT_EQ(bd->pixhgt, 4);
  // The 40 is the bitmap information header, so the whole is 120 bytes, with neither a file header
  // nor a colour table counted.
  EXPECT_EQ(getdibsiz(app(), bd->dib), 40u + 20u * 4u) << "rows of 18 bytes padded to 20";
  delobj(app(), p, 0);
}

TEST_F(Pictures, ASharedPictureKeepsItsBitmapAndPackedDataWhenFreed) {
  setimpdir();
  wrtbytes("A.BMP", bmpbytes(quarters(2, 2, 0, 0, 0, 0)));
  docobj* s = mksct(SCT_BDY);
  for (bool shared : {true, false}) {
    docobj* p = crepicobj(app(), s, {0, 0, 100, 100});
    auto* bd = static_cast<bmpdat*>(p->dat);
    bd->bmp = win::CreateBitmap(4, 4, 1, 32, nullptr);
    ASSERT_TRUE(lodpicdib(app(), bd, "A.BMP"));
    // The test does not free this name below, so delobj has to free it for a shared picture too,
    // or the fixture would find a block left.
    bd->filnam = dupstr(app(), "A.BMP");
    if (shared) bd->flg = BMF_SHARED;
    // Both handles are copied out before delobj, because the record that holds them goes with the
    // object.
    win::HBITMAP bmp = bd->bmp;
    void* dib = bd->dib;
    delobj(app(), p, 0);
    EXPECT_EQ(win::IsGDIObject(bmp) != 0, shared);
    EXPECT_EQ(getdibsiz(app(), dib) != 0, shared) << "the DIB is given back with the record that owns it";
    // A shared picture's bitmap and DIB outlive the object, so the test, as their remaining
    // holder, gives them back.
    if (shared) {
      win::DeleteObject(bmp);
      dibfre(app(), dib);
    }
  }
}

}  // namespace
}  // namespace kaldotest
