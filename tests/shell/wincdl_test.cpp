// The Open dialog as the program fills it: what the dialog is given, the shared file-name
// buffer, the help id and the nesting stack while it is up, and what it hands back.
#include "shell/wincdl.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/appctx.h"
#include "core/strids.h"
#include "support/testapp.h"
#include "win16/filedlg.h"

namespace {

// A filter text up to its closing second zero, the zeros kept.
std::string fltstr(const char* f) {
  const char* e = f;
  while (*e) e += std::strlen(e) + 1;
  return std::string(f, e);
}

struct seen {
  std::string title, flt, dir, file, defext;
  unsigned flags = 0, fltidx = 0, hlpid = 0, nst = 0;
};

TEST(OpenDialog, IsFilledForTheProgramAndHandsBackThePath) {
  kaldotest::TestApp t;
  appctx* app = t.app();
  seen s;
  std::string answer = "/srv/reports/Sales Summary.kdf";
  win::setfiledialoghook([&](const win::OPENFILENAME& o) {
    s.title = o.lpstrTitle ? o.lpstrTitle : "";
    s.flt = fltstr(o.lpstrFilter);
    s.dir = o.lpstrInitialDir ? o.lpstrInitialDir : "";
    s.file = o.lpstrFile;
    s.defext = o.lpstrDefExt ? o.lpstrDefExt : "";
    s.flags = o.Flags, s.fltidx = o.nFilterIndex, s.hlpid = app->hlpid, s.nst = app->dlgnstcnt;
    return answer;
  });
  const char flt[] = "KALDO reports (*.kdf)\0*.kdf\0";
  char title[16];
  uint16_t idx = 0;
  const char* path = getopnfil(app, "old.kdf", "kdf", flt, "/srv/reports", title, sizeof title, S_RPTFLT, &idx, 101);
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(path, app->cdlfil) << "the shared buffer";
  EXPECT_EQ(std::string(path), answer);
  EXPECT_STREQ(title, "Sales Summary.k") << "the base name, cut to its buffer";
  EXPECT_EQ(s.title, "KALDO reports (*.kdf)");
  EXPECT_EQ(s.flt, std::string("KALDO reports (*.kdf)\0*.kdf\0", 28));
  EXPECT_EQ(s.dir, "/srv/reports");
  EXPECT_EQ(s.file, "old.kdf");
  EXPECT_EQ(s.defext, "kdf");
  EXPECT_EQ(s.flags, win::OFN_HIDEREADONLY | win::OFN_NOCHANGEDIR | win::OFN_FILEMUSTEXIST);
  EXPECT_EQ(s.fltidx, 1u) << "the first filter when none is given";
  EXPECT_EQ(s.hlpid, 101u);
  EXPECT_EQ(s.nst, 1u);
  EXPECT_EQ(idx, 1);
  EXPECT_EQ(app->hlpid, 0);
  EXPECT_EQ(app->dlgnstcnt, 0);

  // Cancel, and a path too long for the buffer, give nothing; without a filter the dialog
  // offers all files.
  for (std::string a : {std::string(), std::string(300, 'x')}) {
    answer = a;
    EXPECT_EQ(getopnfil(app, nullptr, nullptr, nullptr, "", nullptr, 0, 0, nullptr, 0), nullptr);
    EXPECT_EQ(s.flt, std::string("All Files\0*.*\0", 14));
    EXPECT_EQ(s.title, "");
    EXPECT_EQ(s.file, "");
  }
  // With no one to answer it the dialog is not shown and ends as Cancel.
  app->wnd.appflg |= APF_NOMSG;
  answer = "/srv/reports/x.kdf";
  s.file = "not shown";
  EXPECT_EQ(getopnfil(app, "old.kdf", "kdf", flt, "/srv/reports", title, sizeof title, S_RPTFLT, &idx, 101), nullptr);
  EXPECT_EQ(s.file, "not shown");
  EXPECT_EQ(app->dlgnstcnt, 0);
  win::setfiledialoghook(nullptr);
}

}  // namespace
