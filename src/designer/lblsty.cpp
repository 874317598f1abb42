// Label stocks.
#include "designer/lblsty.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "base/hep.h"
#include "base/winmsg.h"
#include "base/winstr.h"
#include "base/winutl3.h"
#include "document/qlwgen.h"
#include "win16/dosname.h"
#include "win16/module.h"

namespace {

constexpr const char* LBLFIL = "qlwlabel.dat";

// The label file in a heap block: from the current folder, else from the program's.
char* redlblfil(appctx* app) {
  if (char* buf = redfilmem(app, LBLFIL)) return buf;
  char prg[260];
  int n = win::GetModuleFileName(nullptr, prg, sizeof prg);
  if (n <= 0) return nullptr;
  std::string dir(prg, size_t(n));
  size_t cut = dir.find_last_of('\\');
  if (cut == std::string::npos) return nullptr;
  return redfilmem(app, (dir.substr(0, cut + 1) + LBLFIL).c_str());
}

// The number after the next comma; p moves past it.
const char* nxtfld(const char* p) {
  while (*p && *p != ',' && *p != '\n') ++p;
  return *p == ',' ? p + 1 : p;
}

// The text of the next field, at most 21 characters; p moves to it.
void nxttxt(const char*& p, char (&buf)[22]) {
  p = nxtfld(p);
  size_t n = 0;
  while (p[n] && p[n] != ',' && p[n] != '\n' && n < 21) buf[n] = p[n], ++n;
  buf[n] = 0;
}

double dblfld(const char*& p) {
  char buf[22];
  nxttxt(p, buf);
  return std::strtod(buf, nullptr);
}

int intfld(const char*& p) {
  char buf[22];
  nxttxt(p, buf);
  return static_cast<int16_t>(static_cast<int32_t>(std::strtol(buf, nullptr, 10)));
}

// The line begins with the name, ignoring case.
bool begnam(const char* lin, const char* nam, size_t len) {
  for (size_t i = 0; i < len; ++i)
    if (!lin[i] || lwrchr(lin[i]) != lwrchr(nam[i])) return false;
  return true;
}

}  // namespace

int lodlblsty(appctx* app, const char* name) {
  char* buf = redlblfil(app);
  if (!buf) {
    dspmsg(app, MSG_EXCL, nullptr, 1295);
    return 0;
  }
  size_t len = std::strlen(name);
  int found = 0;
  for (const char* lin = buf; *lin;) {
    const char* end = std::strchr(lin, '\n');
    if (*lin != '*' && begnam(lin, name, len)) {
      if (found) {
        fresiz(app, buf);
        return 0;
      }
      found = 1;
      const char* p = nxtfld(lin);  // past the name; the second field follows
      double top = dblfld(p), lft = dblfld(p);
      int across = intfld(p), down = intfld(p);
      double wid = dblfld(p), hgt = dblfld(p), gap = dblfld(p);
      int cont = intfld(p);
      setlbllay(app, top, lft, across, down, wid, hgt, gap, cont);
    }
    if (!end) break;
    lin = end + 1;
  }
  fresiz(app, buf);
  return found;
}
