// A desktop of its own for a test: an X server (Xvfb) on a display number no one else uses,
// with or without a window manager (openbox), the program started on it as a user starts
// it, the X tools that drive and inspect it (xdotool, xprop, xwininfo) and pictures of the
// screen read back from the server. Everything is stopped when the desktop goes.
#pragma once

#include <QImage>
#include <QRect>
#include <functional>
#include <string>
#include <vector>

#include "support/runprog.h"

namespace kaldotest {

// Whether Xvfb (and with `wm` openbox) can be started here; the text says what is missing.
bool havedesk(bool wm, std::string* missing);

// Skips the test when the desktop cannot be had; under CI (CI=true) the test fails instead.
#define NEEDDESK(wm)                                                                      \
  do {                                                                                    \
    std::string missing_;                                                                 \
    if (!kaldotest::havedesk(wm, &missing_)) {                                            \
      const char* ci_ = std::getenv("CI");                                                \
      if (ci_ && std::string(ci_) == "true") FAIL() << missing_ << " (scripts/setup.sh)"; \
      GTEST_SKIP() << missing_ << " (scripts/setup.sh)";                                  \
    }                                                                                     \
  } while (0)

class Desktop {
 public:
  explicit Desktop(bool wm, int width = 1024, int height = 768);
  ~Desktop();
  Desktop(const Desktop&) = delete;
  Desktop& operator=(const Desktop&) = delete;

  bool up() const { return !display_.empty(); }
  const std::string& display() const { return display_; }
  QSize size() const { return size_; }

  // Runs an X tool's command line on this display (xdotool key ctrl+Next, xprop -root);
  // what it writes to standard output.
  std::string x(const std::string& cmd) const;
  // Starts kaldorun with the arguments, on this display, in the current folder.
  void start(const std::vector<std::string>& args);
  // Ends the program (if it has not ended) and gives what it wrote to stderr.
  procrun stop();

  // The screen (or a part of it) as the server holds it.
  QImage screen(const QRect& part = QRect()) const;
  // The screen once it has stopped changing: two pictures a little apart are equal.
  QImage settled(const QRect& part = QRect()) const;
  // Waits for the screen to differ from `before`, then for it to settle.
  QImage changed(const QImage& before, const QRect& part = QRect()) const;

  // The top-level windows (a window manager's clients), bottom of the stacking order first.
  std::vector<unsigned long> stacking() const;
  // The visible top-level windows whose name (title) matches the regular expression, as X
  // ids, bottom of the stacking order first.
  std::vector<unsigned long> windows(const std::string& name) const;
  // The first such window, waiting for it; 0 when none comes.
  unsigned long window(const std::string& name, double seconds = 10) const;
  // A window's rectangle on the screen (its frame from the window manager not included).
  QRect geometry(unsigned long xid) const;
  // A window's property as xprop prints it ("" when it has none).
  std::string prop(unsigned long xid, const std::string& name) const;

 private:
  std::string display_;
  QSize size_;
  int xpid_ = -1, wmpid_ = -1;
  started prog_;
};

// Waits until `done` gives true, trying for `seconds`; its last answer.
bool waitfor(const std::function<bool()>& done, double seconds = 10);

// Saves a picture as build/screenshots/desktop-<name>.png, the pictures the README lists.
void keepshot(const QImage& img, const std::string& name);

}  // namespace kaldotest
