#include "support/runprog.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "resources/resources.h"
#include "support/testapp.h"
#include "win16/dialog.h"
#include "shell/winmain.h"
#include "win16/message.h"
#include "win16/msgbox.h"
#include "win16/program.h"
#include "win16/resource.h"
#include "win16/window.h"

namespace kaldotest {

namespace {
std::function<void(appctx*, win::HWND)> current;
progrun* result = nullptr;
win::UINT timer = 0;

int box(win::HWND, const char* text, const char*, win::UINT style) {
  if (result) result->boxes.push_back(text ? text : "");
  return (style & 0x0F) == win::MB_YESNO || (style & 0x0F) == win::MB_YESNOCANCEL ? win::IDYES : win::IDOK;
}

// The program's own message boxes are dialogs: recorded and answered as the platform's are.
void dialog(win::HWND dlg, int pass) {
  shownbox seen;
  if (!win::GetDlgItem(dlg, 999)) {
    win::EndDialog(dlg, win::IDCANCEL);
  } else if (pass == 0 && answerbox(dlg, 0, &seen) && result) {
    result->boxes.push_back(seen.text);
  }
}

void tick(win::HWND, win::UINT, win::UINT id, win::DWORD) {
  win::HWND frame = win::FindWindow("QLWRunFrame", nullptr);
  // Not up yet (start-up and the command line's work pump messages too), or a box or dialog
  // it owns is open (the tick comes from its modal loop).
  appctx* app = getappctx();
  if (!frame || !app || !app->inloop || !win::IsWindowEnabled(frame)) return;
  win::KillTimer(nullptr, id);
  result->ran = true;
  if (current) current(app, frame);
  if (win::IsWindow(frame)) win::PostMessage(frame, win::WM_CLOSE, 0, 0);
}
}  // namespace

progrun runprog(const std::vector<std::string>& args, const std::function<void(appctx*, win::HWND)>& piece) {
  progrun r;
  std::vector<const char*> argv = {"kaldorun"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  win::SetProgramArgs(int(argv.size()), argv.data());
  current = piece;
  result = &r;
  win::setmessageboxhook(box);
  win::setdialoghook(dialog);
  timer = win::SetTimer(nullptr, 0, 20, tick);
  r.code = WinMain(win::CreateInstance(&kaldores()), nullptr, "", win::SW_SHOWNORMAL);
  win::KillTimer(nullptr, timer);
  win::setmessageboxhook(nullptr);
  win::setdialoghook(nullptr);
  result = nullptr;
  current = nullptr;
  return r;
}

void pump() {
  win::MSG m;
  while (win::PeekMessage(&m, nullptr, 0, 0, win::PM_REMOVE)) {
    if (m.message == win::WM_QUIT) {
      win::PostQuitMessage(int(m.wParam));  // the program's loop sees it
      return;
    }
    win::TranslateMessage(&m);
    win::DispatchMessage(&m);
  }
}

const std::vector<std::string> nodisplay = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};

started startprog(const std::vector<std::string>& args, const std::vector<std::string>& env, const spawnopt& opt) {
  started st;
  st.seconds = opt.seconds;
  std::string exe = KALDO_BINARY_DIR "/src/kaldorun";
  std::vector<std::string> argv = {exe};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> av;
  for (std::string& a : argv) av.push_back(a.data());
  av.push_back(nullptr);
  // The sanitizers are told about the system libraries' leaks as the test programs are.
  std::vector<std::string> ev;
  auto removed = [&](const std::string& e) {  // removed, or given anew
    for (const std::string& c : env)
      if (e.rfind(c.substr(0, c.find('=')) + "=", 0) == 0) return true;
    return false;
  };
  for (char** e = environ; *e; ++e)
    if (!removed(*e)) ev.push_back(*e);
  ev.push_back("LSAN_OPTIONS=suppressions=" KALDO_SOURCE_DIR "/tests/lsan.supp:print_suppressions=0");
  for (const std::string& c : env)
    if (c.find('=') != std::string::npos) ev.push_back(c);
  std::vector<char*> ep;
  for (std::string& e : ev) ep.push_back(e.data());
  ep.push_back(nullptr);
  // stderr goes to a file: a pipe could fill while this copy waits.
  char errname[] = "/tmp/kaldoerr.XXXXXX";
  int errfd = mkstemp(errname);
  if (errfd < 0) return st;
  st.errname = errname;
  posix_spawn_file_actions_t acts;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&acts);
  posix_spawnattr_init(&attr);
  posix_spawn_file_actions_adddup2(&acts, errfd, 2);
  if (opt.cron) {
    posix_spawn_file_actions_addopen(&acts, 0, "/dev/null", O_RDONLY, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
  }
  pid_t pid;
  if (posix_spawn(&pid, exe.c_str(), &acts, &attr, av.data(), ep.data()) == 0) st.pid = pid;
  posix_spawn_file_actions_destroy(&acts);
  posix_spawnattr_destroy(&attr);
  close(errfd);
  return st;
}

procrun waitprog(started& st) {
  procrun r;
  if (st.pid < 0) {
    r.code = -2;
  } else {
    int status = 0;
    bool done = false;
    for (int i = 0; i < st.seconds * 100 && !done; ++i) {
      if (waitpid(st.pid, &status, WNOHANG) == st.pid) {
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -3;
        done = true;
      } else {
        pump();
        usleep(10000);
      }
    }
    if (!done) {
      kill(st.pid, SIGKILL);
      waitpid(st.pid, &status, 0);
    }
    st.pid = -1;
  }
  if (!st.errname.empty()) {
    std::ifstream f(st.errname, std::ios::binary);
    r.err.assign(std::istreambuf_iterator<char>(f), {});
    unlink(st.errname.c_str());
  }
  return r;
}

procrun spawnprog(const std::vector<std::string>& args, const std::vector<std::string>& env, const spawnopt& opt) {
  started st = startprog(args, env, opt);
  return waitprog(st);
}

}  // namespace kaldotest
