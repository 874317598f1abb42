// Build tool: makes the string table and the header of text names from the strings/*.txt
// files.
//
// Each line of a strings file is the string id, one blank, an optional name and one blank,
// then the text as the body of a C string literal (escapes such as \" \\ \n, and \xE9 for
// Windows-1252 bytes: a byte above 0x7F may not stand as it is). A name is S_ followed by
// upper-case letters, digits and underscores (`1228 S_OPNFIL Unable to open file %s.`); a
// text that itself begins with such a word writes its first letter as \x53. Blank lines and
// lines starting with # are skipped. Ids and names must be unique across all files.
//
// The table lists {id, "text"} entries sorted by id; the header holds one constexpr per
// named text, the text beside it as a comment, so a call names its text by the constant.
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>

namespace {

struct entry {
  std::string name, text;
};

// The word at the start of `s` when it is a name followed by a blank or the line's end.
size_t namlen(const std::string& s) {
  if (s.compare(0, 2, "S_") != 0) return 0;
  size_t n = 2;
  while (n < s.size() && (std::isupper(static_cast<unsigned char>(s[n])) ||
                          std::isdigit(static_cast<unsigned char>(s[n])) || s[n] == '_'))
    ++n;
  if (n == 2 || (n < s.size() && s[n] != ' ')) return 0;
  return n;
}

// Writes `text` to `path` unless the file holds it already, so that what includes it is
// not rebuilt for nothing.
bool wrtifchg(const std::string& path, const std::string& text) {
  std::ifstream old(path, std::ios::binary);
  std::stringstream oldtext;
  oldtext << old.rdbuf();
  if (old && oldtext.str() == text) return true;
  old.close();
  std::string tmp = path + ".tmp";
  {
    std::ofstream f(tmp, std::ios::binary);
    f << text;
    if (!f) return false;
  }
  return std::rename(tmp.c_str(), path.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::cerr << "usage: mkstrtbl TABLE HEADER IN...\n";
    return 2;
  }
  std::map<unsigned long, entry> table;
  std::set<std::string> names;
  for (int i = 3; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    if (!in) {
      std::cerr << argv[i] << ": cannot open\n";
      return 1;
    }
    std::string line;
    int no = 0;
    while (std::getline(in, line)) {
      ++no;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty() || line[0] == '#') continue;
      size_t sp = line.find(' ');
      if (sp == std::string::npos || sp == 0 || line.find_first_not_of("0123456789") != sp) {
        std::cerr << argv[i] << ":" << no << ": not a string line\n";
        return 1;
      }
      unsigned long id = std::stoul(line.substr(0, sp));
      std::string text = line.substr(sp + 1);
      std::string name;
      if (size_t n = namlen(text)) {
        name = text.substr(0, n);
        text = n < text.size() ? text.substr(n + 1) : "";
        if (!names.insert(name).second) {
          std::cerr << argv[i] << ":" << no << ": name " << name << " is given twice\n";
          return 1;
        }
      }
      for (unsigned char c : text)
        if (c > 0x7F) {
          std::cerr << argv[i] << ":" << no << ": string " << id << " holds a byte above 0x7F; write it as \\xNN\n";
          return 1;
        }
      for (size_t k = 0; k < text.size(); ++k) {
        if (text[k] == '\\') {
          ++k;
          continue;
        }
        if (text[k] == '"') {
          std::cerr << argv[i] << ":" << no << ": string " << id << " has an unescaped quote\n";
          return 1;
        }
      }
      if (!table.emplace(id, entry{name, text}).second) {
        std::cerr << argv[i] << ":" << no << ": string " << id << " is defined twice\n";
        return 1;
      }
    }
  }
  std::ostringstream out;
  out << "// Generated from src/resources/strings/*.txt: do not edit.\n";
  size_t width = 0;
  for (const auto& [id, e] : table) {
    // A hexadecimal escape runs on over the hex digits that follow it: \xNN takes two
    // digits here, and the literal is split behind it when a hex digit comes next.
    const std::string& text = e.text;
    if (!e.name.empty() && e.name.size() + std::to_string(id).size() > width)
      width = e.name.size() + std::to_string(id).size();
    std::string lit;
    for (size_t k = 0; k < text.size(); ++k) {
      if (text[k] == '\\' && k + 3 < text.size() && text[k + 1] == 'x') {
        lit += text.substr(k, 4);
        k += 3;
        if (k + 1 < text.size() && std::isxdigit(static_cast<unsigned char>(text[k + 1]))) lit += "\" \"";
        continue;
      }
      if (text[k] == '\\' && k + 1 < text.size()) {
        lit += text.substr(k, 2);
        ++k;
        continue;
      }
      lit += text[k];
    }
    out << "{" << id << ", \"" << lit << "\"},\n";
  }
  // The text stands in quotes in the comment, which keeps its blanks in view and a final
  // backslash from joining the next line to the comment.
  std::ostringstream hdr;
  hdr << "// The string table's texts by name: a call that shows or loads a text names it here.\n"
         "// Generated from src/resources/strings/*.txt: do not edit.\n"
         "#pragma once\n\n";
  for (const auto& [id, e] : table) {
    if (e.name.empty()) continue;
    std::string num = std::to_string(id);
    hdr << "inline constexpr unsigned " << e.name << " = " << num << ";"
        << std::string(width - e.name.size() - num.size() + 2, ' ') << "// \"" << e.text << "\"\n";
  }
  if (!wrtifchg(argv[1], out.str())) {
    std::cerr << argv[1] << ": cannot write\n";
    return 1;
  }
  if (!wrtifchg(argv[2], hdr.str())) {
    std::cerr << argv[2] << ": cannot write\n";
    return 1;
  }
  return 0;
}
