// The file dialogs as the program fills them: what the dialog shows (caption, types, name,
// folder), the help id and the nesting stack while it is up, the shared file-name buffer it
// hands back, and Save As with the program's lock option beneath the dialog's own controls.
#include "shell/wincdl.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/appctx.h"
#include "core/strids.h"
#include "support/filedlg.h"
#include "support/testapp.h"
#include "win16/msgbox.h"

namespace kaldotest {
namespace {

namespace fs = std::filesystem;

struct seen {
  std::string cap, name, dir;
  std::vector<std::string> types;
  int type = -1;
  unsigned hlpid = 0, nst = 0;
  bool lockbox = false;
};

seen look(appctx* app, win::HWND dlg) {
  seen s;
  s.cap = FileDialogs::caption(dlg);
  char buf[256] = {};
  win::GetDlgItemText(dlg, win::edt1, buf, sizeof buf);
  s.name = buf;
  s.dir = win::filedlgfolder(dlg);
  int n = int(win::SendDlgItemMessage(dlg, win::cmb1, win::CB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    win::SendDlgItemMessage(dlg, win::cmb1, win::CB_GETLBTEXT, i, reinterpret_cast<win::LPARAM>(buf));
    s.types.emplace_back(buf);
  }
  s.type = int(win::SendDlgItemMessage(dlg, win::cmb1, win::CB_GETCURSEL, 0, 0));
  s.hlpid = app->hlpid, s.nst = app->dlgnstcnt;
  win::HWND box = win::GetDlgItem(dlg, win::chx1);
  if (box) {
    win::GetWindowText(box, buf, sizeof buf);
    s.lockbox = std::string(buf) == "&Lock Report";
  }
  return s;
}

TEST(OpenDialog, IsFilledForTheProgramAndHandsBackThePath) {
  TestApp t;
  appctx* app = t.app();
  fs::path dir = fs::absolute("opendlg");
  fs::create_directories(dir);
  std::ofstream(dir / "Sales Summary.kdf") << "x";
  seen s;
  std::string answer = (dir / "Sales Summary.kdf").string();
  FileDialogs files([&](win::HWND dlg) {
    s = look(app, dlg);
    return answer;
  });
  const char flt[] = "KALDO reports (*.kdf)\0*.kdf\0";
  char title[16];
  uint16_t idx = 0;
  const char* path =
      getopnfil(app, "old.kdf", "kdf", flt, dir.string().c_str(), title, sizeof title, S_RPTFLT, &idx, 101);
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(path, app->cdlfil) << "the shared buffer";
  EXPECT_EQ(std::string(path), answer);
  EXPECT_STREQ(title, "Sales Summary.k") << "the base name, cut to its buffer";
  EXPECT_EQ(s.cap, "KALDO reports (*.kdf)");
  EXPECT_EQ(s.types, std::vector<std::string>{"KALDO reports (*.kdf)"});
  EXPECT_EQ(s.type, 0);
  EXPECT_EQ(s.dir, dir.string());
  EXPECT_EQ(s.name, "old.kdf");
  EXPECT_EQ(s.hlpid, 101u);
  EXPECT_EQ(s.nst, 1u);
  EXPECT_FALSE(s.lockbox);
  EXPECT_EQ(idx, 1);
  EXPECT_EQ(app->hlpid, 0);
  EXPECT_EQ(app->dlgnstcnt, 0);

  // Cancel, and a file that does not exist, give nothing; without a filter the dialog
  // offers all files.
  for (std::string a : {std::string(), (dir / "none.kdf").string()}) {
    answer = a;
    EXPECT_EQ(getopnfil(app, nullptr, nullptr, nullptr, "", nullptr, 0, 0, nullptr, 0), nullptr);
    EXPECT_EQ(s.types, std::vector<std::string>{"All Files"});
    EXPECT_EQ(s.name, "");
  }
  // With no one to answer it the dialog is not shown and ends as Cancel.
  app->wnd.appflg |= APF_NOMSG;
  s.name = "not shown";
  EXPECT_EQ(getopnfil(app, "old.kdf", "kdf", flt, dir.string().c_str(), title, sizeof title, S_RPTFLT, &idx, 101),
            nullptr);
  EXPECT_EQ(s.name, "not shown");
  EXPECT_EQ(app->dlgnstcnt, 0);
}

// Save As of a report carries the lock option: ticked, the locked form is asked for; a
// name without an extension takes the default one; an existing file is replaced only
// after the question.
TEST(SaveDialog, LockReportAndReplacingAFile) {
  TestApp t;
  appctx* app = t.app();
  fs::path dir = fs::absolute("savedlg");
  fs::create_directories(dir);
  std::ofstream(dir / "old.kdf") << "x";
  static bool lock;
  seen s;
  std::string answer;
  FileDialogs files([&](win::HWND dlg) {
    s = look(app, dlg);
    if (lock) win::CheckDlgButton(dlg, win::chx1, win::BST_CHECKED);
    return answer;
  });
  static std::vector<std::string> asked;
  static int reply;
  win::setmessageboxhook([](win::HWND, const char* text, const char*, win::UINT) {
    asked.emplace_back(text);
    return reply;
  });
  const char flt[] = "KALDO reports (*.kdf)\0*.kdf\0";
  char ttl[16];
  struct cas {
    const char* what;
    unsigned cmd;
    bool lock;
    std::string name;
    int reply;
    const char* want;  // null: cancelled
    bool locked, asked;
  };
  const std::vector<cas> cases = {
      {"Save As with the box ticked", 103, true, "new", win::IDYES, "new.kdf", true, false},
      {"Save As, box clear", 103, false, "new", win::IDYES, "new.kdf", false, false},
      {"an existing file, kept", 103, false, "old.kdf", win::IDNO, nullptr, false, true},
      {"an existing file, replaced", 102, false, "old.kdf", win::IDYES, "old.kdf", false, true},
  };
  for (const cas& c : cases) {
    SCOPED_TRACE(c.what);
    lock = c.lock, answer = c.name, reply = c.reply;
    asked.clear();
    app->wnd.appflg |= APF_LOCKED;  // cleared first in every case
    const char* got =
        getsavfil(app, nullptr, "kdf", flt, dir.string().c_str(), ttl, sizeof ttl, nullptr, nullptr, uint16_t(c.cmd));
    EXPECT_EQ(s.lockbox, c.cmd == 103);
    EXPECT_EQ(s.hlpid, c.cmd);
    if (!c.want) {
      EXPECT_EQ(got, nullptr);
    } else {
      ASSERT_NE(got, nullptr);
      EXPECT_EQ(std::string(got), (dir / c.want).string());
    }
    EXPECT_EQ((app->wnd.appflg & APF_LOCKED) != 0, c.locked);
    EXPECT_EQ(asked.size(), c.asked ? 1u : 0u);
    if (c.asked && !asked.empty()) EXPECT_NE(asked[0].find("already exists"), std::string::npos) << asked[0];
  }
  win::setmessageboxhook(nullptr);
}

}  // namespace
}  // namespace kaldotest
