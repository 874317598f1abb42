// Label stocks.
#include "designer/lblsty.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/hep.h"
#include "base/winmsg.h"
#include "base/winstr.h"
#include "base/winutl3.h"
#include "core/appctx.h"
#include "document/qlwgen.h"
#include "shell/windlgut.h"
#include "win16/controls.h"
#include "win16/dialog.h"
#include "win16/dosname.h"
#include "win16/message.h"
#include "win16/module.h"
#include "win16/msgbox.h"
#include "win16/window.h"

namespace {

// Reads the label stock file and applies one of its lines to the active report. The dialog fills
// its list with the names in the file, and on OK passes the selected name to lodlblsty, which
// reads the file afresh, finds the line and hands its fields to setlbllay. Both walk the text line
// by line and skip those that begin with "*". The field readers share one moving pointer, so
// fields must be read in file order.
constexpr const char* LBLFIL = "qlwlabel.dat";
constexpr int LSTSTK = 162;       // the dialog's list of stocks
constexpr size_t LBLNAMMAX = 79;  // a stock name's length at most

// The label file in a heap block: from the current folder, else from the program's.
char* redlblfil(appctx* app) {
  if (char* buf = redfilmem(app, LBLFIL)) return buf;
  char prg[260];
  int n = win::GetModuleFileName(nullptr, prg, sizeof prg);
  if (n <= 0) return nullptr;
  std::string dir(prg, size_t(n));
  size_t cut = dir.find_last_of('\\');
  if (cut == std::string::npos) return nullptr;
  // The cut keeps the backslash: "C:\APP\P.EXE" gives "C:\APP\qlwlabel.dat".
  return redfilmem(app, (dir.substr(0, cut + 1) + LBLFIL).c_str());
}

// The number after the next comma; p moves past it.
const char* nxtfld(const char* p) {
  while (*p && *p != ',' && *p != '\n') ++p;
  // At a line end or the end of the text p stays there, so a line with too few fields yields empty
  // texts instead of running into the next stock.
  return *p == ',' ? p + 1 : p;
}

// The text of the next field, at most 21 characters; p moves to it.
void nxttxt(const char*& p, char (&buf)[22]) {
  // The step to the next comma comes first, so p must still stand in the field before the wanted
  // one; afterwards it stands at the start of the field just read.
  p = nxtfld(p);
  size_t n = 0;
  while (p[n] && p[n] != ',' && p[n] != '\n' && n < 21) buf[n] = p[n], ++n;
  buf[n] = 0;
}

double dblfld(const char*& p) {
  char buf[22];
  nxttxt(p, buf);
  // An empty field or one that is no number gives 0.
  return std::strtod(buf, nullptr);
}

int intfld(const char*& p) {
  char buf[22];
  nxttxt(p, buf);
  // Only the low 16 bits are kept, as a signed number: 70000 becomes 4464.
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
    dspmsg(app, MSG_EXCL, nullptr, S_NOLBLFIL);
    return 0;
  }
  size_t len = std::strlen(name);
  int found = 0;
  for (const char* lin = buf; *lin;) {
    const char* end = std::strchr(lin, '\n');
    if (*lin != '*' && begnam(lin, name, len)) {
      // A name can begin several lines: "AB" fits both "AB1" and "AB2". The second match ends the
      // search with 0, after the first has been laid out.
      if (found) {
        fresiz(app, buf);
        return 0;
      }
      found = 1;
      const char* p = nxtfld(lin);  // past the name; the second field follows
      // Each call moves p one field on, and the declarations run from left to right. For
      // "A,x,0.5,0.2,3" p starts at "x", so top gets 0.5, lft 0.2 and across 3.
      double top = dblfld(p), lft = dblfld(p);
      int across = intfld(p), down = intfld(p);
      double wid = dblfld(p), hgt = dblfld(p), gap = dblfld(p);
      int cont = intfld(p);
      setlbllay(app, top, lft, across, down, wid, hgt, gap, cont);
    }
    // The last line may lack a line break; there is nothing after it to step to.
    if (!end) break;
    lin = end + 1;
  }
  fresiz(app, buf);
  return found;
}

win::LRESULT labstydlgprc(win::HWND dlg, win::UINT msg, win::WPARAM wp, win::LPARAM lp) {
  appctx* app = getappctx();
  switch (msg) {
    case win::WM_INITDIALOG: {
      win::EnableWindow(win::GetDlgItem(dlg, win::IDOK), win::FALSE);
      char* buf = redlblfil(app);
      if (!buf) {
        // The dialog takes no input while the message is up, and is enabled again before it ends.
        win::EnableWindow(dlg, win::FALSE);
        dspmsg(app, MSG_EXCL, nullptr, S_NOLBLFIL);
        win::EnableWindow(dlg, win::TRUE);
        win::EndDialog(dlg, win::IDCANCEL);
        return win::TRUE;
      }
      for (const char* lin = buf; *lin;) {
        const char* end = std::strchr(lin, '\n');
        size_t len = end ? size_t(end - lin) : std::strlen(lin);
        if (*lin != '*') {
          // The search stops at the line's end, so a line without a comma is left out rather than
          // borrowing one from the next line.
          const char* cma = static_cast<const char*>(std::memchr(lin, ',', len));
          if (cma) {
            // Cut to the length that the buffer in the OK branch can hold with its terminator.
            std::string nam(lin, std::min<size_t>(size_t(cma - lin), LBLNAMMAX));
            win::SendDlgItemMessage(dlg, LSTSTK, win::LB_ADDSTRING, 0, reinterpret_cast<win::LPARAM>(nam.c_str()));
          }
        }
        if (!end) break;
        lin = end + 1;
      }
      fresiz(app, buf);
      ctrdlgwnd(dlg);
      return win::TRUE;
    }
    case win::WM_COMMAND: {
      unsigned id = win::LOWORD(static_cast<win::DWORD>(wp));
      unsigned ntf = win::HIWORD(static_cast<win::DWORD>(wp));
      if (id == LSTSTK) {
        if (ntf == win::LBN_SELCHANGE) win::EnableWindow(win::GetDlgItem(dlg, win::IDOK), win::TRUE);
        // Posted rather than handled here, so the list finishes its own notification before the
        // dialog ends.
        if (ntf == win::LBN_DBLCLK) win::PostMessage(dlg, win::WM_COMMAND, win::IDOK, 0);
        return win::TRUE;
      }
      if (id == win::IDOK) {
        auto sel = win::SendDlgItemMessage(dlg, LSTSTK, win::LB_GETCURSEL, 0, 0);
        if (sel >= 0) {
          char nam[LBLNAMMAX + 1] = {};
          auto len = win::SendDlgItemMessage(dlg, LSTSTK, win::LB_GETTEXTLEN, win::WPARAM(sel), 0);
          // LB_GETTEXT takes no buffer size, so the length is checked before the text is fetched.
          if (len >= 0 && size_t(len) <= LBLNAMMAX) {
            win::SendDlgItemMessage(dlg, LSTSTK, win::LB_GETTEXT, win::WPARAM(sel), reinterpret_cast<win::LPARAM>(nam));
            lodlblsty(app, nam);
          }
        }
        win::EndDialog(dlg, win::IDOK);
        return win::TRUE;
      }
      if (id == win::IDCANCEL) {
        win::EndDialog(dlg, win::IDCANCEL);
        return win::TRUE;
      }
      break;
    }
  }
  return prcdlgmsg(app, dlg, msg, wp, lp);
}
