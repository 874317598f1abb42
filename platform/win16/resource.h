// Resources of a program instance: its string table, dialog templates, menus, accelerator
// tables, icons, bitmaps and data blocks. The program hands its resource set to the
// platform when it makes its instance; the calls that load resources look there.
#pragma once

#include <span>

#include "win16/forward.h"

namespace win {

struct StringResource {
  UINT id;
  const char* text;  // Windows-1252
};

// A dialog template in the platform's binary layout (dialog.h).
struct DialogResource {
  const char* name;
  const BYTE* data;
  size_t size;
};

// A 32 × 32 icon picture: 32 rows of 32 characters, '.' clear, '0'-'9' and 'A'-'F' the
// sixteen colours of the VGA palette (0 black, 4 navy, 7 light grey, 9 red, B yellow,
// C blue, F white ...).
struct IconResource {
  const char* name;
  const char* pixels;
};

// A menu as the resource compiler lays it out: the items of a level in order, the last one
// marked MF_END; an MF_POPUP item's own items follow it directly. Texts are Windows-1252,
// with '&' before the mnemonic and a tab before the accelerator's name.
struct MenuItemResource {
  UINT flags;  // MF_POPUP, MF_END, MF_SEPARATOR, MF_GRAYED, MF_CHECKED, MF_HELP (menu.h)
  UINT id;     // the command of a plain item
  const char* text;
};
struct MenuResource {
  const char* name;
  std::span<const MenuItemResource> items;
};

// An accelerator: a virtual key with the modifiers that must be down, and its command.
struct AccelResource {
  BYTE flags;  // FVIRTKEY, FSHIFT, FCONTROL, FALT (accel.h)
  WORD key;
  WORD cmd;
};
struct AccelTableResource {
  const char* name;
  std::span<const AccelResource> entries;
};

// A bitmap by name or number: `rows` rows of `width` characters in the icon alphabet
// ('.' takes the light grey of button faces here; '0'-'9', 'A'-'F' the VGA colours).
struct BitmapResource {
  const char* name;  // null for a numbered bitmap
  UINT id;
  int width, height;
  const char* pixels;
};

// A block of the program's own data by name and type (the bytes as the resource holds them).
struct DataResource {
  const char* name;
  const char* type;
  const BYTE* data;
  size_t size;
};

struct ResourceSet {
  std::span<const StringResource> strings;  // sorted by id
  std::span<const DialogResource> dialogs;
  std::span<const IconResource> icons;
  std::span<const MenuResource> menus;
  std::span<const AccelTableResource> accelerators;
  std::span<const BitmapResource> bitmaps;
  std::span<const DataResource> data;
};

struct Instance {
  const ResourceSet* resources = nullptr;
};

// The program's instance; made once by the program's entry (and by each test program).
HINSTANCE CreateInstance(const ResourceSet* resources);

// Copies string `id` into buf (size bytes, cut to fit); returns the characters copied,
// 0 when the instance has no such string.
int LoadString(HINSTANCE inst, UINT id, char* buf, int size);

// Resources by name (any case); null when the instance has none of that name.
const DialogResource* FindDialog(HINSTANCE inst, const char* name);
const IconResource* FindIconResource(HINSTANCE inst, const char* name);
const MenuResource* FindMenuResource(HINSTANCE inst, const char* name);
const AccelTableResource* FindAccelResource(HINSTANCE inst, const char* name);
// A data resource by name and type (both any case).
const DataResource* FindDataResource(HINSTANCE inst, const char* name, const char* type);
// A bitmap by name, or by number when `name` is null.
const BitmapResource* FindBitmapResource(HINSTANCE inst, const char* name, UINT id);

}  // namespace win
