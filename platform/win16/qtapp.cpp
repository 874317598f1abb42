// The Qt application object.
#include "win16/qtapp.h"

#include <QApplication>

#include <clocale>
#include <cstdlib>

#include "win16/program.h"

namespace win {

namespace {
bool chosenoff = false;  // the platform chose offscreen itself
}

BOOL HasDisplay() {
  if (chosenoff) return FALSE;
  return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") || std::getenv("QT_QPA_PLATFORM");
}

void ensureqtapp() {
  if (QCoreApplication::instance()) return;
  // Without a display Qt would end the program: run offscreen then.
  if (!HasDisplay()) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    chosenoff = true;
  }
  static int argc = 1;
  static char name[] = "kaldorun";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);  // lives for the whole run
  // Qt takes every locale category from the environment; numbers are read and written with
  // a decimal point whatever the user's locale (atof, strtod and printf's %f follow it).
  setlocale(LC_NUMERIC, "C");
}

}  // namespace win
