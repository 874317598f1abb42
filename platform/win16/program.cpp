// The program's arguments and its single running copy (a lock file and a local socket).
#include "win16/program.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QLocalServer>
#include <QLocalSocket>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "win16/ansi.h"
#include "win16/rundir.h"
#include "win16/window.h"
#include "win16/wndobj.h"

namespace win {

namespace {

std::vector<std::string>& args = *new std::vector<std::string>;  // for the whole run
// Runs parallel to args: both are cleared and filled together, so one index serves both.
std::vector<bool>& exact = *new std::vector<bool>;               // each held exactly

// A lockfd of -1 means no claim is held; both claiming and releasing test it.
struct Claim {
  int lockfd = -1;
  QLocalServer* server = nullptr;
  std::string cls;
};
Claim claim;

// The display the copy runs on, as a name part.
std::string displayname() {
  const char* d = std::getenv("DISPLAY");
  if (!d || !*d) d = std::getenv("WAYLAND_DISPLAY");
  std::string s = d && *d ? d : "nodisplay";
  // The name becomes part of a file name, so a '/' must not survive: ":0" gives "_0".
  for (char& c : s)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-')) c = '_';
  return s;
}

// The kernel supplies these credentials, so the peer cannot choose the uid it is judged by.
bool peerisuser(QLocalSocket* s) {
  struct ucred cred;
  socklen_t len = sizeof cred;
  int fd = int(s->socketDescriptor());
  return fd >= 0 && ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == ::getuid();
}

// A later start: one line "RAISE", answered "OK" once the window has been told.
void serve(QLocalSocket* s) {
  if (!peerisuser(s)) {
    s->abort();
    s->deleteLater();
    return;
  }
  auto read = [s] {
    if (!s->canReadLine()) {
      // An unfinished line waits for the next readyRead, but a peer that sends over 256 bytes
      // without a newline is dropped.
      if (s->bytesAvailable() > 256) s->abort();
      return;
    }
    QByteArray line = s->readLine(256).trimmed();
    if (line == "RAISE") {
      if (HWND w = FindWindow(claim.cls.c_str(), nullptr)) postinput(w, WM_KDRAISE, 0, 0);
      s->write("OK\n");
      s->flush();
    }
    s->disconnectFromServer();
  };
  QObject::connect(s, &QLocalSocket::readyRead, s, read);
  QObject::connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
  // Bytes that arrived before the connect above raise no new signal, so they are read here.
  if (s->bytesAvailable()) read();
}

// Asks the running copy to come to the front; a copy still starting up gets a moment.
void askfirst(const std::string& sock) {
  // The first copy takes its lock before it listens, so a failed connect may only mean it is
  // early. The pauses add up to 2 seconds; then the request is given up.
  for (int attempt = 0; attempt < 20; ++attempt) {
    QLocalSocket s;
    s.connectToServer(QString::fromStdString(sock));
    if (s.waitForConnected(500)) {
      s.write("RAISE\n");
      s.waitForBytesWritten(1000);
      s.waitForReadyRead(2000);
      return;
    }
    ::usleep(100 * 1000);
  }
}

}  // namespace

void SetProgramArgs(int argc, const char* const* argv) {
  args.clear();
  exact.clear();
  for (int i = 0; i < argc && argv && argv[i]; ++i) {
    args.push_back(fromutf8(argv[i]));
    // The round trip shows any loss: a character that became '?' comes back as '?' and differs
    // from the original bytes.
    exact.push_back(toutf8(args.back()) == argv[i]);
  }
}

BOOL IsProgramArgExact(int index) { return index >= 0 && size_t(index) < exact.size() && exact[index]; }

int GetProgramArgCount() { return int(args.size()); }

// The pointer lasts until SetProgramArgs is called again.
const char* GetProgramArg(int index) {
  return index >= 0 && size_t(index) < args.size() ? args[index].c_str() : nullptr;
}

void KeepNoCoreDump() {
  // Zero for the hard limit too, so an unprivileged process cannot raise it again. The limit does
  // not bind dumps piped to a handler; clearing the dumpable flag covers those.
  struct rlimit none {
    0, 0
  };
  ::setrlimit(RLIMIT_CORE, &none);
  ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}

DWORD GetVersion() { return 0x0A03; }

BOOL ClaimSingleInstance(const char* name, const char* cls) {
  if (claim.lockfd >= 0) return TRUE;
  std::string dir = runfolder();
  if (dir.empty()) {
    std::fprintf(stderr, "kaldorun: no private runtime folder; the single-copy check is skipped\n");
    return TRUE;
  }
  std::string base = dir + "/" + (name ? name : "program") + "-" + displayname();
  // Without O_CLOEXEC a program started from here would inherit the descriptor and could keep the
  // lock held after this copy ends.
  int fd = ::open((base + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return TRUE;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    qtstart();
    askfirst(base + ".sock");
    return FALSE;
  }
  claim.lockfd = fd;
  claim.cls = cls ? cls : "";
  qtstart();
  QString sock = QString::fromStdString(base + ".sock");
  // This must follow the lock: only its holder gets here, so the path removed is not one a running
  // copy listens on.
  QLocalServer::removeServer(sock);  // a socket left by a copy that ended without closing
  claim.server = new QLocalServer;
  claim.server->setSocketOptions(QLocalServer::UserAccessOption);
  // A failed listen keeps the claim: later starts still get FALSE but cannot raise the window.
  if (!claim.server->listen(sock)) {
    std::fprintf(stderr, "kaldorun: cannot listen on %s\n", sock.toLocal8Bit().constData());
  } else {
    QObject::connect(claim.server, &QLocalServer::newConnection, claim.server, [] {
      while (QLocalSocket* s = claim.server->nextPendingConnection()) serve(s);
    });
  }
  return TRUE;
}

void ReleaseSingleInstance() {
  // The socket closes before the lock goes; in the other order the next copy could already be
  // listening on the same path when it is removed.
  if (claim.server) {
    claim.server->close();
    delete claim.server;
    claim.server = nullptr;
  }
  if (claim.lockfd >= 0) {
    ::close(claim.lockfd);
    claim.lockfd = -1;
  }
}

}  // namespace win
