// A dialog template read back from the platform's binary layout (dialog.h): the dialog
// manager makes dialogs from it, and the file dialog adds a program template's controls to
// its own. Private to platform/win16.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "win16/types.h"

namespace win {

struct TmplItem {
  int x, y, cx, cy, id;
  DWORD style;
  std::string cls, text;
};

struct Tmpl {
  DWORD style = 0;
  int x = 0, y = 0, cx = 0, cy = 0;
  std::string cls, caption, face;
  int points = 0;
  std::vector<TmplItem> items;
};

// False for bytes that are no whole template.
bool readtmpl(std::span<const BYTE> bytes, Tmpl* t);
// A modal dialog of the common dialogs built in memory: caption, client size in dialog
// units, font 8 "Helv", and its controls (each a child shown at once; a predefined class
// byte, or 0 and the class by name).
struct DlgCtl {
  int x, y, cx, cy, id;
  DWORD style;
  BYTE cls;
  std::string clsname, text;
};
std::vector<BYTE> mkdlgtmpl(const char* caption, int cx, int cy, const std::vector<DlgCtl>& ctls);

// True while a test answers modal dialogs (setdialoghook).
bool dialoghookset();

}  // namespace win
