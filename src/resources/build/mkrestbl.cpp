// Build tool: makes the dialog-template table from dialogs/*.dlg, the icon table from
// icons/*.txt, the menu table from menus/*.mnu, the accelerator tables from accels/*.acl and
// the bitmap table from bitmaps/*.txt.
//
// A .dlg file holds dialogs in the resource-script form:
//   NAME DIALOG x, y, cx, cy
//   STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
//   CAPTION "Print"
//   FONT 8, "Helv"
//   BEGIN
//     LTEXT "Printer:", 1093, 4, 4, 40, 8
//     EDITTEXT 1152, 52, 78, 26, 12, ES_AUTOHSCROLL
//     DEFPUSHBUTTON "OK", IDOK, 170, 4, 50, 14
//     CONTROL "text", id, "class", style, x, y, cx, cy
//   END
// The control statements LTEXT, RTEXT, CTEXT, ICON, PUSHBUTTON, DEFPUSHBUTTON, CHECKBOX,
// AUTOCHECKBOX, STATE3, AUTO3STATE, RADIOBUTTON, AUTORADIOBUTTON, GROUPBOX, EDITTEXT,
// LISTBOX, COMBOBOX, SCROLLBAR and CONTROL take the usual default styles; a style list
// joins names and numbers with "|", and "NOT name" takes a style away. Texts are C string
// bodies ("\xE9" for bytes above 0x7F); "//" starts a comment. Each icon file is named for
// its icon and holds 32 rows of 32 picture characters after its comment lines ("#"); a
// bitmap file is named for its bitmap (a number names a numbered one) and holds rows of
// one width.
//
// A .mnu file holds menus:
//   NAME MENU
//   BEGIN
//     POPUP "&File"
//     BEGIN
//       MENUITEM "&Open...\tCtrl+F12", 111
//       MENUITEM SEPARATOR
//       MENUITEM "E&xit", 107, GRAYED
//     END
//   END
// (the options after an item: GRAYED, INACTIVE, CHECKED, HELP); an .acl file accelerator
// tables:
//   NAME ACCELERATORS
//   BEGIN
//     VK_F12, 111, VIRTKEY, CONTROL
//   END
// (the options: VIRTKEY, SHIFT, CONTROL, ALT).
//
// A .bif file holds a data resource of type BIFDAT, a library of macro built-ins in the
// macro engine's table layout (platform/trelm/trelm.h):
//   NAME BIFDAT
//   BEGIN
//     PROC Activate 1, 1, "Activate(window_text)"    (name, index, argument count, prototype)
//     FUNC KALDOEvent 35, 0, "KALDOEvent()"
//     LONG _Hwnd 9                                     (the constants: LONG, DOUBLE, TEXT)
//     DOUBLE _PI 3.141592653589793
//     TEXT _SampleString "Testing"
//   END
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "win16/controls.h"
#include "win16/dialog.h"
#include "win16/accel.h"
#include "win16/dlgtmpl.h"
#include "win16/menu.h"
#include "win16/message.h"
#include "win16/msgbox.h"
#include "win16/window.h"

using namespace win;

namespace {

const std::map<std::string, DWORD>& names() {
  static const std::map<std::string, DWORD> m = {
#define N(x) {#x, DWORD(x)}
      N(WS_OVERLAPPED),
      N(WS_POPUP),
      N(WS_CHILD),
      N(WS_MINIMIZE),
      N(WS_VISIBLE),
      N(WS_DISABLED),
      N(WS_CLIPSIBLINGS),
      N(WS_CLIPCHILDREN),
      N(WS_MAXIMIZE),
      N(WS_CAPTION),
      N(WS_BORDER),
      N(WS_DLGFRAME),
      N(WS_VSCROLL),
      N(WS_HSCROLL),
      N(WS_SYSMENU),
      N(WS_THICKFRAME),
      N(WS_GROUP),
      N(WS_TABSTOP),
      N(WS_MINIMIZEBOX),
      N(WS_MAXIMIZEBOX),
      N(DS_ABSALIGN),
      N(DS_SYSMODAL),
      N(DS_LOCALEDIT),
      N(DS_SETFONT),
      N(DS_MODALFRAME),
      N(DS_NOIDLEMSG),
      N(BS_PUSHBUTTON),
      N(BS_DEFPUSHBUTTON),
      N(BS_CHECKBOX),
      N(BS_AUTOCHECKBOX),
      N(BS_RADIOBUTTON),
      N(BS_3STATE),
      N(BS_AUTO3STATE),
      N(BS_GROUPBOX),
      N(BS_AUTORADIOBUTTON),
      N(BS_OWNERDRAW),
      N(BS_LEFTTEXT),
      N(ES_LEFT),
      N(ES_CENTER),
      N(ES_RIGHT),
      N(ES_MULTILINE),
      N(ES_UPPERCASE),
      N(ES_LOWERCASE),
      N(ES_PASSWORD),
      N(ES_AUTOVSCROLL),
      N(ES_AUTOHSCROLL),
      N(ES_NOHIDESEL),
      N(ES_OEMCONVERT),
      N(ES_READONLY),
      N(ES_WANTRETURN),
      N(SS_LEFT),
      N(SS_CENTER),
      N(SS_RIGHT),
      N(SS_ICON),
      N(SS_BLACKRECT),
      N(SS_GRAYRECT),
      N(SS_WHITERECT),
      N(SS_BLACKFRAME),
      N(SS_GRAYFRAME),
      N(SS_WHITEFRAME),
      N(SS_SIMPLE),
      N(SS_LEFTNOWORDWRAP),
      N(SS_NOPREFIX),
      N(LBS_NOTIFY),
      N(LBS_SORT),
      N(LBS_NOREDRAW),
      N(LBS_MULTIPLESEL),
      N(LBS_OWNERDRAWFIXED),
      N(LBS_OWNERDRAWVARIABLE),
      N(LBS_HASSTRINGS),
      N(LBS_USETABSTOPS),
      N(LBS_NOINTEGRALHEIGHT),
      N(LBS_MULTICOLUMN),
      N(LBS_WANTKEYBOARDINPUT),
      N(LBS_EXTENDEDSEL),
      N(LBS_DISABLENOSCROLL),
      N(LBS_STANDARD),
      N(CBS_SIMPLE),
      N(CBS_DROPDOWN),
      N(CBS_DROPDOWNLIST),
      N(CBS_OWNERDRAWFIXED),
      N(CBS_OWNERDRAWVARIABLE),
      N(CBS_AUTOHSCROLL),
      N(CBS_OEMCONVERT),
      N(CBS_SORT),
      N(CBS_HASSTRINGS),
      N(CBS_NOINTEGRALHEIGHT),
      N(SBS_HORZ),
      N(SBS_VERT),
      N(IDOK),
      N(IDCANCEL),
      N(IDABORT),
      N(IDRETRY),
      N(IDIGNORE),
      N(IDYES),
      N(IDNO),
      N(VK_BACK),
      N(VK_TAB),
      N(VK_RETURN),
      N(VK_ESCAPE),
      N(VK_SPACE),
      N(VK_PRIOR),
      N(VK_NEXT),
      N(VK_END),
      N(VK_HOME),
      N(VK_LEFT),
      N(VK_UP),
      N(VK_RIGHT),
      N(VK_DOWN),
      N(VK_INSERT),
      N(VK_DELETE),
      N(VK_F1),
      N(VK_F2),
      N(VK_F3),
      N(VK_F4),
      N(VK_F5),
      N(VK_F6),
      N(VK_F7),
      N(VK_F8),
      N(VK_F9),
      N(VK_F10),
      N(VK_F11),
      N(VK_F12),
#undef N
  };
  return m;
}

struct Lexer {
  std::string s;
  size_t at = 0;
  std::string file;
  int line = 1;

  [[noreturn]] void fail(const std::string& why) {
    std::cerr << file << ":" << line << ": " << why << "\n";
    std::exit(1);
  }
  void blanks() {
    while (at < s.size()) {
      if (s[at] == '\n') ++line;
      if (std::isspace(static_cast<unsigned char>(s[at])))
        ++at;
      else if (s.compare(at, 2, "//") == 0)
        while (at < s.size() && s[at] != '\n') ++at;
      else
        break;
    }
  }
  bool end() {
    blanks();
    return at >= s.size();
  }
  char peek() {
    blanks();
    return at < s.size() ? s[at] : 0;
  }
  bool punct(char c) {
    if (peek() != c) return false;
    ++at;
    return true;
  }
  void expect(char c) {
    if (!punct(c)) fail(std::string("'") + c + "' expected");
  }
  std::string word() {
    blanks();
    size_t b = at;
    while (at < s.size() && (std::isalnum(static_cast<unsigned char>(s[at])) || s[at] == '_')) ++at;
    if (b == at) fail("a name or number expected");
    return s.substr(b, at - b);
  }
  // A string literal: the body of a C string.
  std::string text() {
    if (peek() != '"') fail("a text in quotes expected");
    ++at;
    std::string out;
    while (at < s.size() && s[at] != '"') {
      char c = s[at++];
      if (c == '\\' && at < s.size()) {
        char e = s[at++];
        if (e == 'n')
          out += '\n';
        else if (e == 't')
          out += '\t';
        else if (e == 'x') {
          int v = std::stoi(s.substr(at, 2), nullptr, 16);
          at += 2;
          out += char(v);
        } else
          out += e;
      } else if (static_cast<unsigned char>(c) > 0x7F) {
        fail("a byte above 0x7F: write it as \\xNN");
      } else {
        out += c;
      }
    }
    if (at >= s.size()) fail("unterminated text");
    ++at;
    return out;
  }
  long number() {
    bool neg = punct('-');
    std::string w = word();
    long v;
    if (std::isdigit(static_cast<unsigned char>(w[0])))
      v = std::stol(w, nullptr, 0);
    else {
      auto it = names().find(w);
      if (it == names().end()) fail("unknown name " + w);
      v = long(it->second);
    }
    return neg ? -v : v;
  }
  // name | name | NOT name ...
  DWORD styles(DWORD base) {
    DWORD v = base;
    do {
      blanks();
      if (s.compare(at, 4, "NOT ") == 0) {
        at += 4;
        v &= ~DWORD(number());
      } else {
        v |= DWORD(number());
      }
    } while (punct('|'));
    return v;
  }
};

struct Control {
  const char* keyword;
  bool hastext;
  BYTE cls;
  DWORD style;
};

const Control controls[] = {
    {"LTEXT", true, DLGC_CLS_STATIC, SS_LEFT | WS_GROUP},
    {"RTEXT", true, DLGC_CLS_STATIC, SS_RIGHT | WS_GROUP},
    {"CTEXT", true, DLGC_CLS_STATIC, SS_CENTER | WS_GROUP},
    {"ICON", true, DLGC_CLS_STATIC, SS_ICON},
    {"PUSHBUTTON", true, DLGC_CLS_BUTTON, BS_PUSHBUTTON | WS_TABSTOP},
    {"DEFPUSHBUTTON", true, DLGC_CLS_BUTTON, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"CHECKBOX", true, DLGC_CLS_BUTTON, BS_CHECKBOX | WS_TABSTOP},
    {"AUTOCHECKBOX", true, DLGC_CLS_BUTTON, BS_AUTOCHECKBOX | WS_TABSTOP},
    {"STATE3", true, DLGC_CLS_BUTTON, BS_3STATE | WS_TABSTOP},
    {"AUTO3STATE", true, DLGC_CLS_BUTTON, BS_AUTO3STATE | WS_TABSTOP},
    {"RADIOBUTTON", true, DLGC_CLS_BUTTON, BS_RADIOBUTTON},
    {"AUTORADIOBUTTON", true, DLGC_CLS_BUTTON, BS_AUTORADIOBUTTON},
    {"GROUPBOX", true, DLGC_CLS_BUTTON, BS_GROUPBOX},
    {"EDITTEXT", false, DLGC_CLS_EDIT, ES_LEFT | WS_BORDER | WS_TABSTOP},
    {"LISTBOX", false, DLGC_CLS_LISTBOX, LBS_NOTIFY | WS_BORDER | WS_VSCROLL},
    {"COMBOBOX", false, DLGC_CLS_COMBOBOX, CBS_SIMPLE | WS_TABSTOP},
    {"SCROLLBAR", false, DLGC_CLS_SCROLLBAR, SBS_HORZ},
};

std::vector<BYTE> dialog(Lexer& lx, long x, long y, long cx, long cy) {
  DWORD style = WS_POPUP | WS_BORDER | WS_SYSMENU;
  std::string caption, face, cls;
  long points = 0;
  for (;;) {
    std::string w = lx.word();
    if (w == "STYLE")
      style = lx.styles(0);
    else if (w == "CAPTION")
      caption = lx.text(), style |= WS_CAPTION;
    else if (w == "CLASS")
      cls = lx.text();
    else if (w == "FONT") {
      points = lx.number();
      lx.expect(',');
      face = lx.text();
    } else if (w == "BEGIN")
      break;
    else
      lx.fail("STYLE, CAPTION, CLASS, FONT or BEGIN expected, not " + w);
  }
  struct Item {
    long x, y, cx, cy, id;
    DWORD style;
    BYTE cls;
    std::string clsname, text;
  };
  std::vector<Item> items;
  for (;;) {
    std::string w = lx.word();
    if (w == "END") break;
    Item it{};
    if (w == "CONTROL") {
      it.text = lx.text();
      lx.expect(',');
      it.id = lx.number();
      lx.expect(',');
      it.clsname = lx.text();
      lx.expect(',');
      it.style = lx.styles(WS_CHILD | WS_VISIBLE);
      for (long* v : {&it.x, &it.y, &it.cx, &it.cy}) {
        lx.expect(',');
        *v = lx.number();
      }
    } else {
      const Control* c = nullptr;
      for (const Control& k : controls)
        if (w == k.keyword) c = &k;
      if (!c) lx.fail("unknown control statement " + w);
      if (c->hastext) {
        it.text = lx.text();
        lx.expect(',');
      }
      it.id = lx.number();
      lx.expect(',');
      it.x = lx.number();
      lx.expect(',');
      it.y = lx.number();
      bool icon = std::string(w) == "ICON";
      if (!icon || lx.peek() == ',') {
        lx.expect(',');
        it.cx = lx.number();
        lx.expect(',');
        it.cy = lx.number();
      }
      it.cls = c->cls;
      it.style = WS_CHILD | WS_VISIBLE | c->style;
      if (lx.punct(',')) it.style = lx.styles(it.style);
    }
    // Named classes that are predefined travel as their class byte.
    static const char* const predefined[] = {"button", "edit", "static", "listbox", "scrollbar", "combobox"};
    for (int k = 0; k < 6 && !it.clsname.empty(); ++k) {
      std::string lower;
      for (char ch : it.clsname) lower += char(std::tolower(static_cast<unsigned char>(ch)));
      if (lower == predefined[k]) it.cls = BYTE(0x80 + k), it.clsname.clear();
    }
    items.push_back(it);
  }
  const char* f = face.empty() ? nullptr : face.c_str();
  const char* k = cls.empty() ? nullptr : cls.c_str();
  std::vector<BYTE> out(writedlghdr(nullptr, style, int(items.size()), x, y, cx, cy, caption.c_str(), points, f, k));
  writedlghdr(out.data(), style, int(items.size()), x, y, cx, cy, caption.c_str(), points, f, k);
  for (const Item& it : items) {
    const char* cn = it.clsname.empty() ? nullptr : it.clsname.c_str();
    size_t at = out.size();
    out.resize(at + writedlgitem(nullptr, it.x, it.y, it.cx, it.cy, it.id, it.style, it.cls, cn, it.text.c_str()));
    writedlgitem(out.data() + at, it.x, it.y, it.cx, it.cy, it.id, it.style, it.cls, cn, it.text.c_str());
  }
  return out;
}

// A C string literal of a text.
std::string cliteral(const std::string& t) {
  std::string out = "\"";
  for (unsigned char c : t) {
    if (c == '"' || c == '\\')
      out += '\\', out += char(c);
    else if (c == '\n')
      out += "\\n";
    else if (c == '\t')
      out += "\\t";
    else if (c < 0x20 || c > 0x7E) {
      char b[8];
      std::snprintf(b, sizeof b, "\\x%02X\"\"", c);
      out += b;
    } else
      out += char(c);
  }
  return out + "\"";
}

// The items of one menu level after its BEGIN, up to its END, as resource items.
void menulevel(Lexer& lx, std::vector<std::string>& out) {
  std::vector<size_t> mine;
  for (;;) {
    std::string w = lx.word();
    if (w == "END") break;
    bool popup = w == "POPUP";
    if (!popup && w != "MENUITEM") lx.fail("MENUITEM, POPUP or END expected, not " + w);
    UINT flags = popup ? MF_POPUP : 0;
    long id = 0;
    std::string text;
    if (!popup && lx.peek() != '"') {
      if (lx.word() != "SEPARATOR") lx.fail("a text or SEPARATOR expected");
      flags |= MF_SEPARATOR;
    } else {
      text = lx.text();
      if (!popup) {
        lx.expect(',');
        id = lx.number();
      }
      while (lx.punct(',')) {
        std::string o = lx.word();
        if (o == "GRAYED")
          flags |= MF_GRAYED;
        else if (o == "INACTIVE")
          flags |= MF_DISABLED;
        else if (o == "CHECKED")
          flags |= MF_CHECKED;
        else if (o == "HELP")
          flags |= MF_HELP;
        else
          lx.fail("unknown menu option " + o);
      }
    }
    mine.push_back(out.size());
    out.push_back(std::to_string(flags) + ", " + std::to_string(id) + ", " +
                  (flags & MF_SEPARATOR ? std::string("nullptr") : cliteral(text)));
    if (popup) {
      if (lx.word() != "BEGIN") lx.fail("BEGIN expected after POPUP");
      menulevel(lx, out);
    }
  }
  if (mine.empty()) lx.fail("an empty menu level");
  // The last item of the level carries MF_END in its flags.
  std::string& last = out[mine.back()];
  size_t comma = last.find(',');
  last = std::to_string(std::stoul(last.substr(0, comma)) | MF_END) + last.substr(comma);
}

std::vector<std::string> acceltable(Lexer& lx) {
  std::vector<std::string> out;
  for (;;) {
    std::string w;
    if (lx.peek() != '"') {
      size_t at = lx.at;
      w = lx.word();
      if (w == "END") break;
      lx.at = at;
    }
    long key = lx.number();
    lx.expect(',');
    long cmd = lx.number();
    BYTE flags = 0;
    while (lx.punct(',')) {
      std::string o = lx.word();
      if (o == "VIRTKEY")
        flags |= FVIRTKEY;
      else if (o == "SHIFT")
        flags |= FSHIFT;
      else if (o == "CONTROL")
        flags |= FCONTROL;
      else if (o == "ALT")
        flags |= FALT;
      else
        lx.fail("unknown accelerator option " + o);
    }
    out.push_back(std::to_string(flags) + ", " + std::to_string(key) + ", " + std::to_string(cmd));
  }
  return out;
}

// A BIFDAT library: its entries, then its constants, little-endian and packed.
std::vector<BYTE> biflib(Lexer& lx) {
  if (lx.word() != "BEGIN") lx.fail("BEGIN expected");
  std::vector<BYTE> fns, csts;
  auto u16 = [](std::vector<BYTE>& b, long v) {
    b.push_back(BYTE(v));
    b.push_back(BYTE(v >> 8));
  };
  auto str = [](std::vector<BYTE>& b, const std::string& t) {
    b.insert(b.end(), t.begin(), t.end());
    b.push_back(0);
  };
  int nfn = 0, ncst = 0;
  for (std::string kw = lx.word(); kw != "END"; kw = lx.word()) {
    std::string name = lx.word();
    if (kw == "PROC" || kw == "FUNC") {
      long idx = lx.number();
      lx.expect(',');
      long argc = lx.number();
      lx.expect(',');
      std::string proto = lx.text();
      str(fns, name);
      fns.push_back(kw == "PROC" ? 1 : 0);
      u16(fns, idx);
      u16(fns, 0);
      u16(fns, argc);
      u16(fns, 0);
      str(fns, proto);
      ++nfn;
    } else if (kw == "LONG") {
      long v = lx.number();
      csts.push_back(3);
      for (int k = 0; k < 4; ++k) csts.push_back(BYTE(v >> (8 * k)));
      str(csts, name);
      ++ncst;
    } else if (kw == "DOUBLE") {
      lx.blanks();
      char* end = nullptr;
      double v = std::strtod(lx.s.c_str() + lx.at, &end);
      if (end == lx.s.c_str() + lx.at) lx.fail("a number expected");
      lx.at = size_t(end - lx.s.c_str());
      BYTE b[8];
      std::memcpy(b, &v, 8);
      csts.push_back(8);
      csts.insert(csts.end(), b, b + 8);
      str(csts, name);
      ++ncst;
    } else if (kw == "TEXT") {
      std::string t = lx.text();
      csts.push_back(10);
      u16(csts, long(t.size()));
      csts.insert(csts.end(), t.begin(), t.end());
      str(csts, name);
      ++ncst;
    } else {
      lx.fail("PROC, FUNC, LONG, DOUBLE, TEXT or END expected");
    }
  }
  std::vector<BYTE> out;
  u16(out, nfn);
  out.insert(out.end(), fns.begin(), fns.end());
  u16(out, ncst);
  out.insert(out.end(), csts.begin(), csts.end());
  return out;
}

std::string readall(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::cerr << path << ": cannot open\n";
    std::exit(1);
  }
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void writeifchanged(const std::string& path, const std::string& text) {
  std::ifstream old(path, std::ios::binary);
  std::stringstream s;
  s << old.rdbuf();
  if (old && s.str() == text) return;
  std::string tmp = path + ".tmp";
  {
    std::ofstream f(tmp, std::ios::binary);
    f << text;
  }
  std::rename(tmp.c_str(), path.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 7) {
    std::cerr << "usage: mkrestbl DIALOGS.inc ICONS.inc MENUS.inc ACCELS.inc BITMAPS.inc DATA.inc FILE...\n";
    return 2;
  }
  std::ostringstream dlg, dlgtab, ico, mnu, mnutab, acl, acltab, bmp, dat, dattab;
  dat << "// Generated from src/resources/data/*.bif: do not edit.\n";
  dlg << "// Generated from src/resources/dialogs/*.dlg: do not edit.\n";
  ico << "// Generated from src/resources/icons/*.txt: do not edit.\n"
      << "const win::IconResource icotbl[] = {\n";
  mnu << "// Generated from src/resources/menus/*.mnu: do not edit.\n";
  acl << "// Generated from src/resources/accels/*.acl: do not edit.\n";
  bmp << "// Generated from src/resources/bitmaps/*.txt: do not edit.\n"
      << "const win::BitmapResource bmptbl[] = {\n";
  std::map<std::string, bool> seen, seenmnu;
  for (int i = 7; i < argc; ++i) {
    std::string path = argv[i];
    std::filesystem::path p(path);
    if (p.extension() == ".dlg") {
      Lexer lx{readall(path), 0, path, 1};
      while (!lx.end()) {
        std::string name = lx.word();
        if (lx.word() != "DIALOG") lx.fail("DIALOG expected after " + name);
        long v[4];
        for (int k = 0; k < 4; ++k) {
          if (k) lx.expect(',');
          v[k] = lx.number();
        }
        if (seen[name]) lx.fail("dialog " + name + " is defined twice");
        seen[name] = true;
        std::vector<BYTE> bytes = dialog(lx, v[0], v[1], v[2], v[3]);
        dlg << "const win::BYTE dlg_" << name << "[] = {";
        for (size_t k = 0; k < bytes.size(); ++k) dlg << (k % 16 ? " " : "\n  ") << int(bytes[k]) << ",";
        dlg << "\n};\n";
        dlgtab << "  {\"" << name << "\", dlg_" << name << ", sizeof dlg_" << name << "},\n";
      }
    } else if (p.extension() == ".bif") {
      Lexer lx{readall(path), 0, path, 1};
      while (!lx.end()) {
        std::string name = lx.word();
        std::string type = lx.word();
        if (type != "BIFDAT") lx.fail("BIFDAT expected after " + name);
        if (seenmnu["BIFDAT" + name]) lx.fail(name + " is defined twice");
        seenmnu["BIFDAT" + name] = true;
        std::vector<BYTE> bytes = biflib(lx);
        dat << "const win::BYTE dat_" << name << "[] = {";
        for (size_t k = 0; k < bytes.size(); ++k) dat << (k % 16 ? " " : "\n  ") << int(bytes[k]) << ",";
        dat << "\n};\n";
        dattab << "  {\"" << name << "\", \"" << type << "\", dat_" << name << ", sizeof dat_" << name << "},\n";
      }
    } else if (p.extension() == ".mnu" || p.extension() == ".acl") {
      // Menus and accelerator tables: NAME KEYWORD BEGIN ... END, one array of items each.
      bool menu = p.extension() == ".mnu";
      const char* keyword = menu ? "MENU" : "ACCELERATORS";
      std::ostringstream& out = menu ? mnu : acl;
      std::ostringstream& tab = menu ? mnutab : acltab;
      Lexer lx{readall(path), 0, path, 1};
      while (!lx.end()) {
        std::string name = lx.word();
        if (lx.word() != keyword) lx.fail(std::string(keyword) + " expected after " + name);
        if (lx.word() != "BEGIN") lx.fail("BEGIN expected");
        if (seenmnu[std::string(keyword) + name]) lx.fail(name + " is defined twice");
        seenmnu[std::string(keyword) + name] = true;
        std::vector<std::string> items;
        if (menu)
          menulevel(lx, items);
        else
          items = acceltable(lx);
        std::string arr = (menu ? "mnu_" : "acl_") + name;
        out << "const win::" << (menu ? "MenuItemResource " : "AccelResource ") << arr << "[] = {\n";
        for (const std::string& it : items) out << "  {" << it << "},\n";
        out << "};\n";
        tab << "  {\"" << name << "\", " << arr << "},\n";
      }
    } else {
      bool bitmap = p.parent_path().filename() == "bitmaps";
      std::istringstream in(readall(path));
      std::string line, px;
      size_t width = 0;
      int rows = 0;
      while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        if (!width) width = line.size();
        if (line.size() != width || (!bitmap && width != 32) ||
            line.find_first_not_of(".0123456789ABCDEFabcdef") != std::string::npos) {
          std::cerr << path
                    << (bitmap ? ": every row holds as many picture characters as the first"
                               : ": every row holds 32 picture characters")
                    << "\n";
          return 1;
        }
        px += line;
        ++rows;
      }
      std::string stem = p.stem().string();
      if (bitmap) {
        if (!rows) {
          std::cerr << path << ": a bitmap has rows\n";
          return 1;
        }
        bool numbered = stem.find_first_not_of("0123456789") == std::string::npos;
        bmp << "  {" << (numbered ? "nullptr" : "\"" + stem + "\"") << ", " << (numbered ? stem : "0") << ", " << width
            << ", " << rows << ",\n   \"" << px << "\"},\n";
        continue;
      }
      if (rows != 32) {
        std::cerr << path << ": an icon has 32 rows\n";
        return 1;
      }
      ico << "  {\"" << stem << "\",\n   \"" << px << "\"},\n";
    }
  }
  dlg << "const win::DialogResource dlgtbl[] = {\n" << dlgtab.str() << "  {nullptr, nullptr, 0}\n};\n";
  writeifchanged(argv[1], dlg.str());
  ico << "  {nullptr, nullptr}\n};\n";
  writeifchanged(argv[2], ico.str());
  mnu << "const win::MenuResource mnutbl[] = {\n" << mnutab.str() << "  {nullptr, {}}\n};\n";
  writeifchanged(argv[3], mnu.str());
  acl << "const win::AccelTableResource acltbl[] = {\n" << acltab.str() << "  {nullptr, {}}\n};\n";
  writeifchanged(argv[4], acl.str());
  bmp << "  {nullptr, 0, 0, 0, nullptr}\n};\n";
  writeifchanged(argv[5], bmp.str());
  dat << "const win::DataResource dattbl[] = {\n" << dattab.str() << "  {nullptr, nullptr, nullptr, 0}\n};\n";
  writeifchanged(argv[6], dat.str());
  return 0;
}
