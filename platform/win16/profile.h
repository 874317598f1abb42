// Profile files: WIN.INI and the program's private settings files, with the platform's
// rules.
//
// A profile file is lines of "[section]" headers and "key=value" entries; sections and keys
// are found ignoring case, a value loses its surrounding blanks and one pair of matching
// quotes, lines beginning with ';' are comments. A missing key gives the default. With a
// null key the call lists the section's keys, with a null section the file's sections,
// each name followed by a zero and the list by a second zero. Values are cut to the buffer
// as the platform cuts them. Writing a null value removes the key, a null key the section.
//
// WIN.INI, and every private file named without a directory, lives in the settings folder:
// $KALDO_HOME, else $XDG_CONFIG_HOME/kaldo, else ~/.config/kaldo. A settings folder without
// WIN.INI gets the WIN.INI of a freshly set-up machine (United States settings, the
// built-in PDF printer as the only printer). A file named with a directory is a DOS name
// (see dosname.h). Every write replaces the whole file at once (a temporary file renamed
// over it), so an interrupted write leaves the old file whole. Files are UTF-8 on disk;
// the calls speak Windows-1252 like the rest of the program.
#pragma once

#include <string>

#include "win16/types.h"

namespace win {

int GetProfileString(const char* section, const char* key, const char* dflt, char* buf, int size);
BOOL WriteProfileString(const char* section, const char* key, const char* value);
// The value's leading decimal number (with its sign); 0 when it begins with none, the
// default when the key is missing or empty.
int GetProfileInt(const char* section, const char* key, int dflt);

int GetPrivateProfileString(const char* section, const char* key, const char* dflt, char* buf, int size,
                            const char* file);
BOOL WritePrivateProfileString(const char* section, const char* key, const char* value, const char* file);
int GetPrivateProfileInt(const char* section, const char* key, int dflt, const char* file);

// The settings folder (UTF-8 path), made, with its fresh WIN.INI, when it does not exist.
std::string settingsfolder();
// The file a profile name stands for (UTF-8 path): a name without a directory is looked up
// in the settings folder ignoring case ("WIN.INI" is "win.ini"); another is a DOS name.
std::string profilepath(const char* file);

// For tests: called with the temporary file and the target after the new contents are
// written and before the rename makes them the file's.
using ProfileCommitHook = void (*)(const char* tmppath, const char* path);
void setprofilecommithook(ProfileCommitHook hook);

}  // namespace win
