/*
 * Runs the program either inside the test or as a process of its own. Inside, runprog sets the
 * shared state and the hooks, then calls WinMain; tick waits for the frame, runs the test's piece
 * once and asks the frame to close, while box and dialog record messages and answer them so that
 * nothing blocks. Because that state is global, one runprog must end before the next begins.
 * Outside, startprog and waitprog use the process helpers, with pump keeping this copy responsive.
 */
#include "support/runprog.h"

#include <stdlib.h>
#include <unistd.h>

#include "resources/resources.h"
#include "support/files.h"
#include "support/procrun.h"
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
  // The low four bits hold the button set, so an icon flag does not disturb the choice: 0x24 gives
  // 4, a Yes/No box.
  return (style & 0x0F) == win::MB_YESNO || (style & 0x0F) == win::MB_YESNOCANCEL ? win::IDYES : win::IDOK;
}

// The program's own message boxes are dialogs: recorded and answered as the platform's are.
void dialog(win::HWND dlg, int pass) {
  shownbox seen;
  // Control 999 tells a message box from other dialogs; those are cancelled, as nobody is there to
  // fill them in.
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
  // Stopped before the piece runs, because a piece that pumps messages would otherwise be entered
  // again by the next tick.
  win::KillTimer(nullptr, id);
  result->ran = true;
  if (current) current(app, frame);
  // The piece may already have closed the frame. Posting lets the close run from the program's
  // loop after this callback has returned.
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
  // The hooks and the timer are in place before WinMain, since boxes may already appear during
  // start-up.
  win::setmessageboxhook(box);
  win::setdialoghook(dialog);
  timer = win::SetTimer(nullptr, 0, 20, tick);
  r.code = WinMain(win::CreateInstance(&kaldores()), nullptr, "", win::SW_SHOWNORMAL);
  // Still needed when the program ended before tick could run the piece.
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
      // The return matters: going on would fetch the same quit message again without end.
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
  // stdout and stderr go to files: a pipe could fill while this copy waits.
  char dir[] = "/tmp/kaldoerr.XXXXXX";
  // Without a folder st keeps pid -1 and no errname, so waitprog reports -2 and has nothing to
  // remove.
  if (!mkdtemp(dir)) return st;
  proc p = startproc(KALDO_BINARY_DIR "/src/kaldorun", args, env, std::string(dir) + "/prog", opt.cron);
  st.pid = p.pid;
  st.errname = p.err;
  return st;
}

procrun waitprog(started& st) {
  procrun r;
  proc p{st.pid, {}, st.errname};
  r.code = st.pid < 0 ? -2 : waitproc(p, st.seconds, pump);
  // A second waitprog then returns -2 instead of waiting for an id that may belong to another
  // process.
  st.pid = -1;
  if (!st.errname.empty()) {
    r.err = slurp(st.errname);
    // For /tmp/kaldoerr.abc123/prog.err this is /tmp/kaldoerr.abc123; both files must go first, as
    // rmdir removes only an empty folder.
    std::string dir = st.errname.substr(0, st.errname.rfind('/'));
    unlink(st.errname.c_str());
    unlink((dir + "/prog.out").c_str());
    rmdir(dir.c_str());
  }
  return r;
}

procrun spawnprog(const std::vector<std::string>& args, const std::vector<std::string>& env, const spawnopt& opt) {
  started st = startprog(args, env, opt);
  return waitprog(st);
}

}  // namespace kaldotest
