// Profile files: the reader and writer behind the profile calls.
//
// A file is read whole into its lines on every call (the files are small) and written
// whole. Lines are kept as they stand, so a rewrite changes only the lines of the key or
// section written; comments, order and line endings stay.
#include "win16/profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "win16/ansi.h"
#include "win16/dosname.h"
#include "win16/newfile.h"
#include "win16/printer.h"

namespace win {

namespace {

ProfileCommitHook commithook = nullptr;

constexpr const char* kwinini = "win.ini";

// The WIN.INI of a freshly set-up machine.
constexpr const char* kfreshwinini =
    "[windows]\r\n"
    "device=KALDO PDF,KALDOPDF,FILE:\r\n"
    "\r\n"
    "[devices]\r\n"
    "KALDO PDF=KALDOPDF,FILE:\r\n"
    "\r\n"
    "[intl]\r\n"
    "iCountry=1\r\n"
    "iMeasure=1\r\n"
    "sShortDate=M/d/yy\r\n"
    "sLongDate=dddd, MMMM dd, yyyy\r\n"
    "sCurrency=$\r\n"
    "iCurrency=0\r\n"
    "iNegCurr=0\r\n"
    "iCurrDigits=2\r\n"
    "iDigits=2\r\n"
    "sThousand=,\r\n"
    "sDecimal=.\r\n"
    "sList=,\r\n"
    "iTime=0\r\n"
    "sTime=:\r\n"
    "s1159=AM\r\n"
    "s2359=PM\r\n"
    "iLZero=0\r\n";

bool isblank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && (isblank(s.front()) || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (isblank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Names compare by the platform's upper case (on the Windows-1252 form).
bool samename(std::string_view utf8, const char* name) {
  std::string a = fromutf8(utf8);
  size_t n = std::strlen(name);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i)
    if (AnsiUpperChar(a[i]) != AnsiUpperChar(name[i])) return false;
  return true;
}

struct line {
  std::string text;  // without its line ending
  enum Kind { Other, Section, Entry } kind = Other;
  std::string_view name() const;   // section or key name, trimmed
  std::string_view value() const;  // entry value, trimmed; empty without '='
  bool hasvalue() const { return kind == Entry && text.find('=') != std::string::npos; }
};

std::string_view line::name() const {
  std::string_view s = trim(text);
  if (kind == Section) {
    s.remove_prefix(1);
    size_t e = s.find(']');
    return trim(s.substr(0, e));
  }
  size_t eq = s.find('=');
  return trim(s.substr(0, eq));
}

std::string_view line::value() const {
  size_t eq = text.find('=');
  if (eq == std::string::npos) return {};
  std::string_view v = trim(std::string_view(text).substr(eq + 1));
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
    v.remove_prefix(1);
    v.remove_suffix(1);
  }
  return v;
}

struct inifile {
  std::vector<line> lines;
  std::string eol = "\r\n";

  // Index of the header of the section (first one), or -1.
  long findsection(const char* section) const {
    for (size_t i = 0; i < lines.size(); ++i)
      if (lines[i].kind == line::Section && samename(lines[i].name(), section)) return long(i);
    return -1;
  }
  // One past the section's last line (the next header or the end).
  size_t sectionend(long head) const {
    size_t i = size_t(head) + 1;
    while (i < lines.size() && lines[i].kind != line::Section) ++i;
    return i;
  }
  long findkey(long head, const char* key) const {
    for (size_t i = size_t(head) + 1, e = sectionend(head); i < e; ++i)
      if (lines[i].kind == line::Entry && samename(lines[i].name(), key)) return long(i);
    return -1;
  }
};

line parseline(std::string text) {
  line l;
  std::string_view t = trim(text);
  if (!t.empty() && t.front() == '[')
    l.kind = line::Section;
  else if (!t.empty() && t.front() != ';')
    l.kind = line::Entry;
  l.text = std::move(text);
  return l;
}

bool readfile(const std::string& path, std::string* out) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  char buf[8192];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out->append(buf, n);
  std::fclose(f);
  return true;
}

inifile load(const std::string& path) {
  inifile ini;
  std::string data;
  if (!readfile(path, &data)) return ini;
  size_t crlf = data.find("\r\n"), lf = data.find('\n');
  if (lf != std::string::npos && crlf == std::string::npos) ini.eol = "\n";
  size_t i = 0;
  while (i < data.size()) {
    size_t j = data.find('\n', i);
    if (j == std::string::npos) j = data.size();
    std::string t = data.substr(i, j - i);
    if (!t.empty() && t.back() == '\r') t.pop_back();
    ini.lines.push_back(parseline(std::move(t)));
    i = j + 1;
  }
  return ini;
}

// Writes the file whole through a temporary file in its folder, renamed over it.
bool save(const std::string& path, const inifile& ini) {
  std::string data;
  for (const line& l : ini.lines) data += l.text + ini.eol;
  std::string tmp = path + ".XXXXXX";
  int fd = ::mkstemp(tmp.data());
  if (fd < 0) return false;
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) ::fchmod(fd, st.st_mode & 07777);
  bool ok = WriteAll(fd, data) && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (ok && commithook) commithook(tmp.c_str(), path.c_str());
  if (ok) ok = ::rename(tmp.c_str(), path.c_str()) == 0;
  if (!ok) ::unlink(tmp.c_str());
  return ok;
}

bool mkdirs(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  size_t slash = path.find_last_of('/');
  if (slash != std::string::npos && slash > 0 && !mkdirs(path.substr(0, slash))) return false;
  return ::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

// Copies a list of zero-terminated names with a second zero at the end, cut as the
// platform cuts it: a list that does not fit ends with its last name cut and two zeros,
// and the result is size − 2.
int copylist(const std::vector<std::string>& names, char* buf, int size) {
  if (size <= 0) return 0;
  if (size == 1) {
    buf[0] = 0;
    return 0;
  }
  int pos = 0;
  for (const std::string& n : names) {
    for (char c : n) {
      if (pos >= size - 2) {
        buf[size - 2] = buf[size - 1] = 0;
        return size - 2;
      }
      buf[pos++] = c;
    }
    if (pos >= size - 1) {
      buf[size - 2] = buf[size - 1] = 0;
      return size - 2;
    }
    buf[pos++] = 0;
  }
  buf[pos] = 0;
  if (names.empty() && size >= 2) buf[1] = 0;
  return pos;
}

int copyvalue(std::string_view v, char* buf, int size) {
  if (size <= 0) return 0;
  size_t n = std::min(v.size(), size_t(size - 1));
  std::memcpy(buf, v.data(), n);
  buf[n] = 0;
  return int(n);
}

// WIN.INI's [devices] also lists the CUPS queues the file does not name.
bool isdevices(const std::string& path, const char* section) {
  return section && samename("devices", section) && path == profilepath("WIN.INI");
}

int getstring(const std::string& path, const char* section, const char* key, const char* dflt, char* buf, int size) {
  if (!buf || size <= 0) return 0;
  inifile ini = load(path);
  // The CUPS queues are asked for only when the file's own entries do not answer.
  auto extra = [&] { return isdevices(path, section) ? cupsdevices() : std::vector<ProfileEntry>(); };
  if (!section) {
    std::vector<std::string> names;
    for (const line& l : ini.lines)
      if (l.kind == line::Section) names.push_back(fromutf8(l.name()));
    return copylist(names, buf, size);
  }
  long head = ini.findsection(section);
  if (!key) {
    std::vector<std::string> names;
    if (head >= 0)
      for (size_t i = size_t(head) + 1, e = ini.sectionend(head); i < e; ++i)
        if (ini.lines[i].kind == line::Entry) names.push_back(fromutf8(ini.lines[i].name()));
    for (const ProfileEntry& e : extra())
      if (head < 0 || ini.findkey(head, e.key.c_str()) < 0) names.push_back(e.key);
    return copylist(names, buf, size);
  }
  long at = head >= 0 ? ini.findkey(head, key) : -1;
  if (at >= 0 && ini.lines[size_t(at)].hasvalue()) return copyvalue(fromutf8(ini.lines[size_t(at)].value()), buf, size);
  if (at < 0)
    for (const ProfileEntry& e : extra())
      if (samename(toutf8(e.key), key)) return copyvalue(e.value, buf, size);
  std::string_view d = dflt ? dflt : "";
  while (!d.empty() && isblank(d.back())) d.remove_suffix(1);
  return copyvalue(d, buf, size);
}

// A name or value as one line of the file: cut at its first line break, so that no text
// written (a file name, a printer's name) can add lines, keys or sections of its own.
std::string oneline(const char* text) {
  std::string_view t(text);
  return std::string(t.substr(0, t.find_first_of("\r\n")));
}

BOOL writestring(const std::string& path, const char* rawsection, const char* rawkey, const char* rawvalue) {
  if (!rawsection) return TRUE;  // nothing is cached: there is nothing to flush
  std::string sec = oneline(rawsection), k = rawkey ? oneline(rawkey) : "", v = rawvalue ? oneline(rawvalue) : "";
  const char* section = sec.c_str();
  const char* key = rawkey ? k.c_str() : nullptr;
  const char* value = rawvalue ? v.c_str() : nullptr;
  inifile ini = load(path);
  long head = ini.findsection(section);
  if (!key) {
    if (head < 0) return TRUE;
    size_t end = ini.sectionend(head);
    ini.lines.erase(ini.lines.begin() + head, ini.lines.begin() + long(end));
    return save(path, ini);
  }
  long at = head >= 0 ? ini.findkey(head, key) : -1;
  if (!value) {
    if (at < 0) return TRUE;
    ini.lines.erase(ini.lines.begin() + at);
    return save(path, ini);
  }
  if (at >= 0) {
    line& l = ini.lines[size_t(at)];
    l = parseline(std::string(l.name()) + "=" + toutf8(value));
    return save(path, ini);
  }
  line entry = parseline(toutf8(key) + "=" + toutf8(value));
  if (head < 0) {
    if (!ini.lines.empty() && !trim(ini.lines.back().text).empty()) ini.lines.push_back(line{});
    ini.lines.push_back(parseline("[" + toutf8(section) + "]"));
    ini.lines.push_back(entry);
    return save(path, ini);
  }
  // After the section's last line that is not blank.
  size_t pos = ini.sectionend(head);
  while (pos > size_t(head) + 1 && trim(ini.lines[pos - 1].text).empty()) --pos;
  ini.lines.insert(ini.lines.begin() + long(pos), entry);
  return save(path, ini);
}

int parseint(const char* text, int dflt) {
  if (!*text) return dflt;
  const char* p = text;
  bool neg = false;
  if (*p == '-' || *p == '+') neg = *p++ == '-';
  long v = 0;
  while (*p >= '0' && *p <= '9' && v < 0x7FFFFFFF / 10) v = v * 10 + (*p++ - '0');
  return neg ? int(-v) : int(v);
}

}  // namespace

void setprofilecommithook(ProfileCommitHook hook) { commithook = hook; }

std::string settingsfolder() {
  std::string dir;
  if (const char* home = std::getenv("KALDO_HOME"); home && *home) {
    dir = home;
  } else if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) {
    dir = std::string(xdg) + "/kaldo";
  } else {
    const char* h = std::getenv("HOME");
    dir = std::string(h && *h ? h : ".") + "/.config/kaldo";
  }
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  mkdirs(dir);
  if (findnocase(dir, kwinini).empty()) {
    inifile fresh;
    std::string_view t = kfreshwinini;
    while (!t.empty()) {
      size_t e = t.find("\r\n");
      fresh.lines.push_back(parseline(std::string(t.substr(0, e))));
      t.remove_prefix(e + 2);
    }
    save(dir + "/" + kwinini, fresh);
  }
  return dir;
}

std::string profilepath(const char* file) {
  std::string_view name = file ? file : "";
  bool plain = name.find_first_of("/\\:") == std::string_view::npos;
  if (!plain) return dosname(name);
  std::string dir = settingsfolder();
  std::string leaf = toutf8(samename(name, "WIN.INI") ? kwinini : name);
  std::string found = findnocase(dir, leaf);
  return dir + "/" + (found.empty() ? leaf : found);
}

int GetProfileString(const char* section, const char* key, const char* dflt, char* buf, int size) {
  return getstring(profilepath("WIN.INI"), section, key, dflt, buf, size);
}

BOOL WriteProfileString(const char* section, const char* key, const char* value) {
  return writestring(profilepath("WIN.INI"), section, key, value);
}

int GetProfileInt(const char* section, const char* key, int dflt) {
  return GetPrivateProfileInt(section, key, dflt, "WIN.INI");
}

int GetPrivateProfileString(const char* section, const char* key, const char* dflt, char* buf, int size,
                            const char* file) {
  return getstring(profilepath(file), section, key, dflt, buf, size);
}

BOOL WritePrivateProfileString(const char* section, const char* key, const char* value, const char* file) {
  return writestring(profilepath(file), section, key, value);
}

int GetPrivateProfileInt(const char* section, const char* key, int dflt, const char* file) {
  if (!section || !key) return dflt;
  char buf[64];
  getstring(profilepath(file), section, key, "", buf, sizeof buf);
  return parseint(buf, dflt);
}

}  // namespace win
