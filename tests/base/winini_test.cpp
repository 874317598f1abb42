// Settings: defaults of a missing kaldo.ini, the exact "On" rule, units, margins against the
// page, the WIN.INI keys read, and writing the settings back.
#include "base/winini.h"

#include <gtest/gtest.h>

#include <fstream>

#include "base/winstr.h"
#include "base/winutl3.h"
#include "ovlib/ovlib.h"
#include "support/apptest.h"
#include "win16/profile.h"
#include "win16/window.h"

namespace {

// Each test writes keys, loads them and looks at the session and the application. The teardown
// frees the recent file names and the settings file's name, which loading leaves in app.
class Settings : public kaldotest::AppTest {
 protected:
  void TearDown() override {
    for (char*& f : app->rcnfil) fresiz(app, f), f = nullptr;
    fresiz(app, app->ininam);
    app->ininam = nullptr;
  }
  // A null value deletes the key, which is how the tables below express a missing one.
  void set(const char* key, const char* value) { win::WritePrivateProfileString("definer", key, value, "kaldo.ini"); }
};

}  // namespace

TEST_F(Settings, MissingFileGivesTheDefaults) {
  // Letter paper in twips, 8.5 * 1440 by 11 * 1440. The page must be known before loading, since
  // margins are checked against it.
  ses->pagwid = 12240, ses->paghgt = 15840;
  ASSERT_EQ(lodiniset(ses), 1);
  EXPECT_STREQ(app->ininam, "kaldo.ini");
  EXPECT_EQ(ses->lftmrg, 1440);
  // After loading, rgtedg is the distance from the page's right edge, not a position on the page.
  EXPECT_EQ(ses->rgtedg, 1440);
  EXPECT_EQ(ses->topmrg, 1440);
  EXPECT_EQ(ses->btmmrg, 1440);
  EXPECT_EQ(ses->vwflg[0], VWF_STRUCT | VWF_RULER | VWF_SCTDIV | VWF_MARGINS | VWF_VARNAM | VWF_COLDIV | VWF_VRULER);
  // The lowest bit is set by loading itself: the test of saved settings stores APO_BACKUP alone
  // and reads it back with this bit added.
  EXPECT_EQ(app->appopt, 1 | APO_TOOLBAR | APO_BACKUP);
  EXPECT_EQ(ses->unt, 0);
  EXPECT_EQ(ses->snpstp, 90);
  EXPECT_TRUE(ses->rptflg & RSF_CTRCOL);
  EXPECT_TRUE(app->wnd.appflg & APF_SHOWQRY);
  EXPECT_FALSE(app->wnd.appflg & APF_EXACTNAME);
  EXPECT_TRUE(app->ftrflg & APX_BKTTBL);
  EXPECT_EQ(app->decsep, '.');
  EXPECT_EQ(app->thosep, ',');
  EXPECT_EQ(lodinimax(app), 1);
  EXPECT_FALSE(std::filesystem::exists(home_.path() / "kaldo.ini"));  // reading writes nothing
}

TEST_F(Settings, OnlyTheExactWordOnSwitchesOn) {
  set("ToolBar", "on");
  set("PghMark", "On");
  set("Ruler", "ON");
  set("CenterColumns", "Off");
  set("ShowQueryResults", "Yes");
  ASSERT_EQ(lodiniset(ses), 1);
  // A wrong word is not treated as a missing key: the toolbar is on by default, yet "on" in small
  // letters switches it off.
  EXPECT_FALSE(app->appopt & APO_TOOLBAR);
  EXPECT_TRUE(ses->vwflg[0] & VWF_PGHMRK);
  EXPECT_FALSE(ses->vwflg[0] & VWF_RULER);
  EXPECT_FALSE(ses->rptflg & RSF_CTRCOL);
  EXPECT_FALSE(app->wnd.appflg & APF_SHOWQRY);
}

// In WIN.INI iMeasure 1 means English units and 0 metric, and it counts only when Units is
// missing. Of the words tried, just the exact "Inch" gives 0; "inch" gives 1.
TEST_F(Settings, UnitsAndTheirDefaultFromIMeasure) {
  struct {
    const char* imeasure;
    const char* units;  // null: no key
    uint16_t want;
  } cases[] = {
      {"1", nullptr, 0}, {"0", nullptr, 1},      {"1", "Inch", 0}, {"1", "inch", 1},
      {"1", "CM", 1},    {"1", "Centimeter", 1}, {"1", "cm", 1},   {"0", "Inch", 0},
  };
  for (auto& c : cases) {
    win::WriteProfileString("intl", "iMeasure", c.imeasure);
    set("Units", c.units);
    // 7 is neither result, so a load that leaves the unit alone is caught.
    ses->unt = 7;
    lodiniset(ses);
    EXPECT_EQ(ses->unt, c.want) << c.imeasure << " " << (c.units ? c.units : "(none)");
  }
}

TEST_F(Settings, MarginsThatFillThePageBecomeZero) {
  ses->pagwid = 12240, ses->paghgt = 15840;
  // Margins are judged in pairs. 6120 + 6120 = 12240 fills the width, so both become 0, while 6119
  // + 6120 leaves one twip and stays. 7920 + 7920 = 15840 does the same to the height without
  // touching the sides.
  struct {
    const char *lft, *rgt, *top, *btm;
    uint16_t wl, wr, wt, wb;
  } cases[] = {
      {"6120", "6120", "1000", "2000", 0, 0, 1000, 2000},
      {"6119", "6120", "7920", "7920", 6119, 6120, 0, 0},
      {"720", "720", "720", "720", 720, 720, 720, 720},
  };
  for (auto& c : cases) {
    set("LeftMargin", c.lft), set("RightMargin", c.rgt);
    set("TopMargin", c.top), set("BottomMargin", c.btm);
    uint16_t l, r, t, b;
    lodinimrg(app, &l, &r, &t, &b);
    EXPECT_EQ(l, c.wl);
    EXPECT_EQ(r, c.wr);
    EXPECT_EQ(t, c.wt);
    EXPECT_EQ(b, c.wb);
  }
}

// -1 gives the same answer as a missing key, whereas 2 counts as not maximized.
TEST_F(Settings, MaximizedOnlyWhenMissingOrOne) {
  struct {
    const char* value;
    int want;
  } cases[] = {{nullptr, 1}, {"1", 1}, {"0", 0}, {"2", 0}, {"-1", 1}};
  for (auto& c : cases) {
    set("Maximized", c.value);
    EXPECT_EQ(lodinimax(app), c.want) << (c.value ? c.value : "(none)");
  }
}

TEST_F(Settings, ReadsSeparatorsAndTheExactNameOption) {
  // Only the first character of a separator is used, so ",x" gives a comma.
  win::WriteProfileString("intl", "sDecimal", ",x");
  win::WriteProfileString("intl", "sThousand", ".");
  std::filesystem::create_directories(home_.path() / "tarn");
  std::ofstream(home_.path() / "tarn" / "ovtarn.ini") << "[OPTIONS]\nEXACTNAME=yes\n";
  // WIN.INI names the folder in which ovtarn.ini is looked for.
  win::WriteProfileString("OV-TARN", "TARNPATH", (home_.path() / "tarn").c_str());
  app->wnd.appflg |= APF_EXACTNAME;
  lodiniset(ses);
  EXPECT_EQ(app->decsep, ',');
  EXPECT_EQ(app->thosep, '.');
  EXPECT_TRUE(app->wnd.appflg & APF_EXACTNAME);
  // With the path gone the file is no longer found, and loading clears the flag instead of keeping
  // its old value.
  win::WriteProfileString("OV-TARN", "TARNPATH", nullptr);
  lodiniset(ses);
  EXPECT_FALSE(app->wnd.appflg & APF_EXACTNAME);
}

TEST_F(Settings, HandsTheRegionalFormsToTheDatabaseLibrary) {
  // Days are counted as Julian day numbers: 1 January 2000 is 2451545, and this is 2187 days
  // earlier.
  const double day = 2449358;  // 5 January 1994
  lodiniset(ses);
  EXPECT_STREQ(ov::fmtdbl(day, "GD"), "1/5/94");
  EXPECT_STREQ(ov::fmtdbl(-1234.5, "GC"), "($1,234.50)");
  win::WriteProfileString("intl", "sShortDate", "dd.MM.yyyy");
  win::WriteProfileString("intl", "sDecimal", ",");
  win::WriteProfileString("intl", "sThousand", ".");
  win::WriteProfileString("intl", "sCurrency", "DM");
  // Form 8 puts the minus in front and the currency after a space; the first load used
  // parentheses.
  win::WriteProfileString("intl", "iNegCurr", "8");
  win::WriteProfileString("intl", "iLZero", "1");
  win::WriteProfileString("intl", "iCurrDigits", nullptr);  // missing: 2 as in the United States
  // The library formats with what it was last handed, so changed keys take effect only after
  // another load.
  lodiniset(ses);
  EXPECT_STREQ(ov::fmtdbl(day, "GD"), "05.01.1994");
  EXPECT_STREQ(ov::fmtdbl(-1234.5, "GC"), "-1.234,50 DM");
  EXPECT_STREQ(ov::fmtdbl(0.5, "GF"), "0,50");
  // These forms live in the library, not in app or ses, so the fixture's teardown would not undo
  // them.
  ov::setintl(nullptr);
}

TEST_F(Settings, SavedSettingsReadBackIntoANewSession) {
  ses->pagwid = 12240, ses->paghgt = 15840;
  // Before saving, rgtedg is a position from the left, 11240 here; what gets written is 12240 -
  // 11240 = 1000.
  ses->lftmrg = 720, ses->rgtedg = 12240 - 1000, ses->topmrg = 360, ses->btmmrg = 500;
  ses->vwflg[0] = VWF_PGHMRK | VWF_VWPRT | VWF_RULER;
  ses->unt = 1;
  ses->snpstp = 120;
  app->appopt = APO_BACKUP;
  saviniset(ses, 1);
  saviniset(ses, 0);
  char buf[20];
  // getinistr returns the length of the value, here the four digits.
  EXPECT_EQ(getinistr(app, "RightMargin", buf, sizeof buf, ""), 4);
  EXPECT_STREQ(buf, "1000");
  getinistr(app, "Units", buf, sizeof buf, "");
  EXPECT_STREQ(buf, "Centimeter");

  // The new session shares app, so loading it also overwrites app->appopt, checked last. It needs
  // its own page size before the load.
  rptses fresh;
  fresh.app = app;
  fresh.pagwid = 12240, fresh.paghgt = 15840;
  lodiniset(&fresh);
  EXPECT_EQ(fresh.lftmrg, 720);
  EXPECT_EQ(fresh.rgtedg, 1000);  // the settings keep the distance from the page's edge
  EXPECT_EQ(fresh.topmrg, 360);
  EXPECT_EQ(fresh.btmmrg, 500);
  EXPECT_EQ(fresh.vwflg[0], ses->vwflg[0]);
  EXPECT_EQ(fresh.unt, 1);
  EXPECT_EQ(fresh.snpstp, 120);
  EXPECT_EQ(app->appopt, 1 | APO_BACKUP);
}

TEST_F(Settings, RecentFilesStopAtTheFirstEmptySlot) {
  set("File1", "C:\\A.KDF");
  set("File2", "C:\\B.KDF");
  ASSERT_EQ(lodinifil(app), 1);
  EXPECT_STREQ(app->rcnfil[0], "C:\\A.KDF");
  EXPECT_STREQ(app->rcnfil[1], "C:\\B.KDF");
  EXPECT_EQ(app->rcnfil[2], nullptr);
  // Each slot owns its string: the old one is freed before the new copy goes in, and the teardown
  // frees the rest.
  fresiz(app, app->rcnfil[0]);
  app->rcnfil[0] = dupstr(app, "C:\\NEW.KDF");
  // Slot 2 is empty, so saving stops there and this name never reaches File4.
  app->rcnfil[3] = dupstr(app, "C:\\LOST.KDF");
  savinifil(app);
  char buf[40];
  getinistr(app, "File1", buf, sizeof buf, "");
  EXPECT_STREQ(buf, "C:\\NEW.KDF");
  getinistr(app, "File4", buf, sizeof buf, "none");
  EXPECT_STREQ(buf, "none");
}

TEST_F(Settings, DriverFileGetsItsTwoKeys) {
  savqexini();
  char buf[8];
  win::GetPrivateProfileString("QETXT", "FieldGuessing", "", buf, sizeof buf, "zur.ini");
  EXPECT_STREQ(buf, "1");
  // Section, key and file names are found whatever their case, hence the different spelling from
  // the first read.
  win::GetPrivateProfileString("qedbf", "fileopencache", "", buf, sizeof buf, "ZUR.INI");
  EXPECT_STREQ(buf, "0");
}

TEST_F(Settings, MaximizedIsSavedFromTheFrame) {
  win::WNDCLASS wc;
  wc.lpfnWndProc = win::DefWindowProc;
  wc.lpszClassName = "IniFrame";
  win::RegisterClass(&wc);
  win::HWND frm =
      win::CreateWindow("IniFrame", "", win::WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
  // The frame has not been maximized yet, so 0 is saved, and that is not the default a missing key
  // would give.
  savinimax(app, frm);
  EXPECT_EQ(lodinimax(app), 0);
  win::ShowWindow(frm, win::SW_SHOWMAXIMIZED);
  savinimax(app, frm);
  EXPECT_EQ(lodinimax(app), 1);
  win::DestroyWindow(frm);
}
