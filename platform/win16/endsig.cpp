#include "win16/endsig.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QSocketNotifier>

#include <cerrno>

#include "win16/qtapp.h"
#include "win16/wndobj.h"

namespace win {

namespace {

volatile sig_atomic_t caught = 0;
volatile sig_atomic_t waiting = 0;  // caught and not yet handed on
int wake[2] = {-1, -1};             // the handler writes a byte, the message loop reads it
EndSignalHook endhook = nullptr;

void onsignal(int sig) {
  caught = sig;
  waiting = 1;
  int e = errno;
  if (wake[1] >= 0) (void)!::write(wake[1], "!", 1);
  errno = e;
}

}  // namespace

void CatchEndSignals(EndSignalHook hook) {
  endhook = hook;
  if (wake[0] >= 0) return;
  if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) return;
  ensureqtapp();
  auto* n = new QSocketNotifier(wake[0], QSocketNotifier::Read);  // for the whole run
  QObject::connect(n, &QSocketNotifier::activated, [] {
    char b[16];
    while (::read(wake[0], b, sizeof b) > 0) {
    }
    waiting = 0;
    if (endhook && caught) endhook(caught);
  });
  struct sigaction sa {};
  sa.sa_handler = onsignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESETHAND | SA_RESTART;  // a second signal takes its default course
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(sig, &sa, nullptr);
}

int EndSignalCaught() { return caught; }

bool endsigwaiting() { return waiting != 0; }

}  // namespace win
