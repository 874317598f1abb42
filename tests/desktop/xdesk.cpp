/*
 * Runs a private virtual X screen for the desktop tests and reads back what is on it. The
 * constructor starts Xvfb, takes the display number from a pipe and, if asked, starts openbox; an
 * empty display_ is what a failed start leaves behind. The program under test is then started on
 * that display, driven by shell tools through x(), and observed through short-lived xcb
 * connections that grab pixels or read the stacking order. Nothing signals when drawing is done,
 * so everything that depends on timing polls through waitfor().
 */
#include "xdesk.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>

extern char** environ;

namespace kaldotest {

namespace {

// The lookup is a shell builtin, hence system() rather than a direct spawn.
bool onpath(const char* prog) {
  std::string cmd = std::string("command -v ") + prog + " >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

// Starts a program with the environment changed by `env` (NAME=value); its pid, or -1.
int spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, int outfd = -1) {
  std::vector<std::string> ev;
  for (char** e = environ; *e; ++e) {
    std::string s = *e;
    bool gone = false;
    // The name is compared with its '=' included: "DISPLAY=:5" drops an inherited "DISPLAY=:0" but
    // leaves "DISPLAYX=1" alone.
    for (const std::string& c : env)
      if (s.rfind(c.substr(0, c.find('=')) + "=", 0) == 0) gone = true;
    if (!gone) ev.push_back(s);
  }
  // An entry without '=' is not added back, so it only removes that variable.
  for (const std::string& c : env)
    if (c.find('=') != std::string::npos) ev.push_back(c);
  std::vector<char*> av, ep;
  // The pointer arrays point into args and ev, so neither may change between here and the spawn.
  std::vector<std::string> args = argv;
  for (std::string& a : args) av.push_back(a.data());
  av.push_back(nullptr);
  for (std::string& e : ev) ep.push_back(e.data());
  ep.push_back(nullptr);
  posix_spawn_file_actions_t acts;
  posix_spawn_file_actions_init(&acts);
  posix_spawn_file_actions_addopen(&acts, 0, "/dev/null", O_RDONLY, 0);
  if (outfd >= 0)
    posix_spawn_file_actions_adddup2(&acts, outfd, 1);
  else
    posix_spawn_file_actions_addopen(&acts, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&acts, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, av[0], &acts, nullptr, av.data(), ep.data());
  posix_spawn_file_actions_destroy(&acts);
  return rc == 0 ? pid : -1;
}

// Asks politely first, polls for about 3 seconds (300 times 10 ms), then kills. The child is
// reaped either way, and pid becomes -1 so that a second call does nothing.
void end(int& pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  int status;
  for (int i = 0; i < 300; ++i) {
    if (waitpid(pid, &status, WNOHANG) == pid) {
      pid = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  pid = -1;
}

// Creates the atom if the server does not know it yet; XCB_ATOM_NONE means the request failed.
xcb_atom_t atom(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* r =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
  xcb_atom_t a = r ? r->atom : XCB_ATOM_NONE;
  std::free(r);
  return a;
}

// True when a window manager holds the screen's WM_S0 selection.
bool hasmanager(const std::string& display) {
  xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
  bool has = false;
  if (!xcb_connection_has_error(c)) {
    xcb_get_selection_owner_reply_t* r =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom(c, "WM_S0")), nullptr);
    has = r && r->owner != XCB_WINDOW_NONE;
    std::free(r);
  }
  // xcb_connect returns an object even when connecting failed, so it is released on both paths.
  xcb_disconnect(c);
  return has;
}

}  // namespace

// Writes *missing only when it returns false, for example "not installed: xprop, openbox".
bool havedesk(bool wm, std::string* missing) {
  std::string m;
  for (const char* p : {"Xvfb", "xdotool", "xprop", "xwininfo"})
    if (!onpath(p)) m += std::string(m.empty() ? "" : ", ") + p;
  if (wm && !onpath("openbox")) m += std::string(m.empty() ? "" : ", ") + "openbox";
  if (!m.empty()) *missing = "not installed: " + m;
  return m.empty();
}

// The condition is tried before the clock is looked at, so it runs at least once even with no time
// given. It is called repeatedly and must bear that.
bool waitfor(const std::function<bool()>& done, double seconds) {
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(int(seconds * 1000));
  for (;;) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

void keepshot(const QImage& img, const std::string& name) {
  QString dir = KALDO_BINARY_DIR "/screenshots";
  QDir().mkpath(dir);
  img.save(dir + "/desktop-" + QString::fromStdString(name) + ".png");
}

Desktop::Desktop(bool wm, int width, int height) : size_(width, height) {
  // The server writes the display number it found free to the pipe once it takes clients.
  int fds[2];
  if (pipe(fds) != 0) return;
  std::string geom = std::to_string(width) + "x" + std::to_string(height) + "x24";
  xpid_ = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", geom, "-nolisten", "tcp", "-noreset"},
                {}, -1);
  // The child inherited the write end under its own number: Xvfb writes to that descriptor.
  close(fds[1]);
  std::string num;
  char ch;
  // Without O_NONBLOCK the read would block inside the condition, and waitfor could not give up on
  // a server that never answers.
  fcntl(fds[0], F_SETFL, O_NONBLOCK);
  waitfor([&] {
    while (read(fds[0], &ch, 1) == 1) {
      if (ch == '\n') return true;
      num += ch;
    }
    return false;
  });
  close(fds[0]);
  if (num.empty()) {
    end(xpid_);
    return;
  }
  display_ = ":" + num;
  if (wm) {
    wmpid_ = spawn({"openbox", "--sm-disable"}, {"DISPLAY=" + display_});
    // Windows opened before the manager has taken over the screen would be handled differently, so
    // the constructor returns only once the selection is owned, or takes both processes down.
    if (!waitfor([&] { return hasmanager(display_); })) {
      end(wmpid_);
      end(xpid_);
      display_.clear();
    }
  }
}

// Clients go before the server they are connected to: program, window manager, then Xvfb.
Desktop::~Desktop() {
  stop();
  end(wmpid_);
  end(xpid_);
}

// Blocks until the command ends and returns its standard output. Errors are dropped, so a failed
// command usually shows as an empty string. The text goes through a shell, so callers do the
// quoting.
std::string Desktop::x(const std::string& cmd) const {
  std::string full = "DISPLAY=" + display_ + " " + cmd + " 2>/dev/null";
  std::string out;
  if (FILE* p = popen(full.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

void Desktop::start(const std::vector<std::string>& args) {
  spawnopt opt;
  opt.seconds = 1;  // stop() ends it
  prog_ = startprog(args, {"DISPLAY=" + display_, "QT_QPA_PLATFORM=xcb", "WAYLAND_DISPLAY"}, opt);
}

procrun Desktop::stop() {
  if (prog_.pid > 0) kill(prog_.pid, SIGTERM);
  // No program was started and no start error recorded: there is nothing to wait for.
  if (prog_.pid < 0 && prog_.errname.empty()) return {};
  return waitprog(prog_);
}

QImage Desktop::screen(const QRect& part) const {
  QImage img;
  xcb_connection_t* c = xcb_connect(display_.c_str(), nullptr);
  if (!xcb_connection_has_error(c)) {
    xcb_screen_t* s = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    QRect r = part.isNull() ? QRect(0, 0, s->width_in_pixels, s->height_in_pixels) : part;
    // The server refuses an image request reaching outside the root window, so the part is
    // clipped; the picture may be smaller than asked for.
    r &= QRect(0, 0, s->width_in_pixels, s->height_in_pixels);
    xcb_get_image_reply_t* g =
        xcb_get_image_reply(c,
                            xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, s->root, int16_t(r.x()), int16_t(r.y()),
                                          uint16_t(r.width()), uint16_t(r.height()), ~0u),
                            nullptr);
    // Expects 4 bytes a pixel, rows without padding: 480 x 260 needs 499200 bytes. With less, the
    // null image is returned.
    if (g && xcb_get_image_data_length(g) >= r.width() * r.height() * 4) {
      img = QImage(r.size(), QImage::Format_RGB32);
      const uint8_t* d = xcb_get_image_data(g);
      for (int y = 0; y < r.height(); ++y) std::memcpy(img.scanLine(y), d + size_t(y) * r.width() * 4, r.width() * 4);
    }
    std::free(g);
  }
  xcb_disconnect(c);
  return img;
}

// Settled means two grabs in a row, at least 150 ms apart, are equal. If the screen keeps changing
// until waitfor gives up, the latest grab is returned.
QImage Desktop::settled(const QRect& part) const {
  QImage last = screen(part);
  QImage now;
  waitfor([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    now = screen(part);
    bool same = now == last;
    last = now;
    return same;
  });
  return last;
}

QImage Desktop::changed(const QImage& before, const QRect& part) const {
  // Waiting for a difference comes first: settled() alone could return the old picture before the
  // program has reacted. `before` must show the same part, as a different size counts as a change.
  waitfor([&] { return screen(part) != before; });
  return settled(part);
}

std::vector<unsigned long> Desktop::stacking() const {
  std::vector<unsigned long> ids;
  xcb_connection_t* c = xcb_connect(display_.c_str(), nullptr);
  if (!xcb_connection_has_error(c)) {
    xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    // A window manager lists its clients bottom first; without one the server's own order
    // of the root's children is the stacking order, bottom first too.
    xcb_get_property_reply_t* p = xcb_get_property_reply(
        c, xcb_get_property(c, 0, root, atom(c, "_NET_CLIENT_LIST_STACKING"), XCB_ATOM_WINDOW, 0, 4096), nullptr);
    if (p && p->type == XCB_ATOM_WINDOW) {
      auto* w = static_cast<xcb_window_t*>(xcb_get_property_value(p));
      // The length is in bytes and an id takes 4, so 12 bytes are 3 windows.
      ids.assign(w, w + xcb_get_property_value_length(p) / 4);
    } else if (xcb_query_tree_reply_t* t = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr)) {
      xcb_window_t* w = xcb_query_tree_children(t);
      ids.assign(w, w + xcb_query_tree_children_length(t));
      std::free(t);
    }
    std::free(p);
  }
  xcb_disconnect(c);
  return ids;
}

std::vector<unsigned long> Desktop::windows(const std::string& name) const {
  std::vector<unsigned long> found;
  std::istringstream in(x("xdotool search --onlyvisible --name '" + name + "'"));
  for (unsigned long id; in >> id;) found.push_back(id);
  // The search also finds nested windows; keeping only ids from stacking() drops those and gives
  // the result its order, bottom first.
  std::vector<unsigned long> ids;
  for (unsigned long id : stacking())
    if (std::find(found.begin(), found.end(), id) != found.end()) ids.push_back(id);
  return ids;
}

// Returns the lowest match in the stacking order, or 0 if none appears in time.
unsigned long Desktop::window(const std::string& name, double seconds) const {
  unsigned long id = 0;
  waitfor(
      [&] {
        auto v = windows(name);
        if (!v.empty()) id = v.front();
        return id != 0;
      },
      seconds);
  return id;
}

QRect Desktop::geometry(unsigned long xid) const {
  std::string info = x("xwininfo -id " + std::to_string(xid));
  // A missing key gives 0, so a window that is gone has an empty rectangle. The search is
  // case-sensitive, which keeps "Width:" from matching "Border width:".
  auto num = [&](const char* key) {
    size_t p = info.find(key);
    return p == std::string::npos ? 0 : std::atoi(info.c_str() + p + std::strlen(key));
  };
  return QRect(num("Absolute upper-left X:"), num("Absolute upper-left Y:"), num("Width:"), num("Height:"));
}

std::string Desktop::prop(unsigned long xid, const std::string& name) const {
  std::string out = x("xprop -id " + std::to_string(xid) + " " + name);
  // xprop reports an absent property in words; callers get an empty string instead.
  if (out.find("not found") != std::string::npos || out.find("no such atom") != std::string::npos) return "";
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

}  // namespace kaldotest
