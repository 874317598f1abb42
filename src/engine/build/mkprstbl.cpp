// Build tool: makes the formula parser's tables from the grammar and bison's report.
//
//   mkprstbl GRAMMAR.y REPORT.xml TABLES.inc ACTIONS.inc
//
// Bison does the LALR(1) construction (with default reductions) and describes the automaton
// in its XML report; this tool reads that report and writes the tables in the form the
// parse driver walks: per state its accessing symbol, its shift row and goto row (target
// states), its default production and its explicit (lookahead, production) reduce entries;
// per production its left side, its length and its semantic action. Terminals are numbered
// as the scanner numbers them (the terminal-name table of engprs.h), nonterminals from 1 in
// the order bison lists them.
//
// Bison's report does not carry the rules' action code, so the tool also reads the rules
// section of the grammar file for the actions ({ name } or { name "trace text" }) and checks
// that its rules are bison's rules, one for one. Every mismatch stops the build.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/engprs.h"

namespace {

[[noreturn]] void die(const std::string& msg) {
  std::cerr << "mkprstbl: " << msg << "\n";
  std::exit(1);
}

std::string slurp(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) die(std::string(path) + ": cannot open");
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// ---- a small reader for bison's XML report ----

struct xel {
  std::string name;
  std::map<std::string, std::string> attr;
  std::vector<std::unique_ptr<xel>> kids;
  std::string text;

  std::vector<const xel*> all(const std::string& n) const {
    std::vector<const xel*> r;
    for (auto& k : kids)
      if (k->name == n) r.push_back(k.get());
    return r;
  }
  const xel* one(const std::string& n) const {
    for (auto& k : kids)
      if (k->name == n) return k.get();
    return nullptr;
  }
  const xel& need(const std::string& n) const {
    const xel* e = one(n);
    if (!e) die("report: <" + name + "> has no <" + n + ">");
    return *e;
  }
  const std::string& at(const std::string& n) const {
    auto it = attr.find(n);
    if (it == attr.end()) die("report: <" + name + "> has no attribute " + n);
    return it->second;
  }
};

std::string unxml(const std::string& s) {
  std::string r;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '&') {
      r += s[i];
      continue;
    }
    size_t e = s.find(';', i);
    if (e == std::string::npos) die("report: bad entity");
    std::string ent = s.substr(i + 1, e - i - 1);
    if (ent == "quot")
      r += '"';
    else if (ent == "lt")
      r += '<';
    else if (ent == "gt")
      r += '>';
    else if (ent == "amp")
      r += '&';
    else if (ent == "apos")
      r += '\'';
    else
      die("report: unknown entity &" + ent + ";");
    i = e;
  }
  return r;
}

std::unique_ptr<xel> parsexml(const std::string& s) {
  auto root = std::make_unique<xel>();
  std::vector<xel*> open{root.get()};
  size_t i = 0;
  while (i < s.size()) {
    if (s[i] != '<') {
      size_t e = s.find('<', i);
      if (e == std::string::npos) e = s.size();
      open.back()->text += unxml(s.substr(i, e - i));
      i = e;
      continue;
    }
    if (s.compare(i, 4, "<!--") == 0) {
      size_t e = s.find("-->", i);
      if (e == std::string::npos) die("report: open comment");
      i = e + 3;
      continue;
    }
    if (s.compare(i, 2, "<?") == 0) {
      size_t e = s.find("?>", i);
      if (e == std::string::npos) die("report: open declaration");
      i = e + 2;
      continue;
    }
    size_t e = s.find('>', i);
    if (e == std::string::npos) die("report: open tag");
    std::string tag = s.substr(i + 1, e - i - 1);
    i = e + 1;
    if (!tag.empty() && tag[0] == '/') {
      if (open.size() < 2 || open.back()->name != tag.substr(1)) die("report: unbalanced </" + tag + ">");
      open.pop_back();
      continue;
    }
    bool selfclose = !tag.empty() && tag.back() == '/';
    if (selfclose) tag.pop_back();
    auto el = std::make_unique<xel>();
    size_t p = 0;
    while (p < tag.size() && !isspace(static_cast<unsigned char>(tag[p]))) ++p;
    el->name = tag.substr(0, p);
    while (p < tag.size()) {
      while (p < tag.size() && isspace(static_cast<unsigned char>(tag[p]))) ++p;
      if (p >= tag.size()) break;
      size_t eq = tag.find('=', p);
      if (eq == std::string::npos || eq + 1 >= tag.size() || tag[eq + 1] != '"')
        die("report: bad attribute in <" + el->name + ">");
      size_t q = tag.find('"', eq + 2);
      if (q == std::string::npos) die("report: open attribute");
      el->attr[tag.substr(p, eq - p)] = unxml(tag.substr(eq + 2, q - eq - 2));
      p = q + 1;
    }
    xel* raw = el.get();
    open.back()->kids.push_back(std::move(el));
    if (!selfclose) open.push_back(raw);
  }
  if (open.size() != 1) die("report: unclosed elements");
  return root;
}

// ---- the rules section of the grammar file ----

struct gramrule {
  std::string lhs;
  std::vector<std::string> rhs;  // nonterminal names; terminals as "quoted" aliases
  std::string act, trc;          // action function, trace text
  bool hastrc = false;
  int line = 0;
};

struct gramtok {
  enum kind { END, ID, STR, COLON, BAR, SEMI, EMPTY, ACT } k;
  std::string s;
  int line;
};

std::vector<gramtok> lexgram(const std::string& src, size_t pos, int line) {
  std::vector<gramtok> out;
  size_t i = pos;
  auto readstr = [&](size_t& j) {
    std::string r = "\"";
    ++j;
    while (j < src.size() && src[j] != '"') {
      if (src[j] == '\\' && j + 1 < src.size()) r += src[j++];
      if (src[j] == '\n') die("grammar:" + std::to_string(line) + ": line break in string");
      r += src[j++];
    }
    if (j >= src.size()) die("grammar: open string");
    ++j;
    return r + "\"";
  };
  while (i < src.size()) {
    char c = src[i];
    if (c == '\n') {
      ++line;
      ++i;
    } else if (isspace(static_cast<unsigned char>(c))) {
      ++i;
    } else if (src.compare(i, 2, "/*") == 0) {
      size_t e = src.find("*/", i + 2);
      if (e == std::string::npos) die("grammar: open comment");
      for (size_t k = i; k < e; ++k)
        if (src[k] == '\n') ++line;
      i = e + 2;
    } else if (src.compare(i, 2, "//") == 0) {
      while (i < src.size() && src[i] != '\n') ++i;
    } else if (src.compare(i, 2, "%%") == 0) {
      break;  // the epilogue
    } else if (src.compare(i, 6, "%empty") == 0) {
      out.push_back({gramtok::EMPTY, "", line});
      i += 6;
    } else if (c == ':' || c == '|' || c == ';') {
      out.push_back({c == ':' ? gramtok::COLON : c == '|' ? gramtok::BAR : gramtok::SEMI, "", line});
      ++i;
    } else if (c == '"') {
      out.push_back({gramtok::STR, readstr(i), line});
    } else if (c == '{') {
      int depth = 0;
      size_t b = i;
      for (; i < src.size(); ++i) {
        if (src[i] == '"') {
          readstr(i);
          --i;
          continue;
        }
        if (src[i] == '\n') ++line;
        if (src[i] == '{') ++depth;
        if (src[i] == '}' && --depth == 0) break;
      }
      if (i >= src.size()) die("grammar: open action");
      out.push_back({gramtok::ACT, src.substr(b + 1, i - b - 1), line});
      ++i;
    } else if (isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '.') {
      size_t b = i;
      while (i < src.size() &&
             (isalnum(static_cast<unsigned char>(src[i])) || src[i] == '_' || src[i] == '.' || src[i] == '-'))
        ++i;
      out.push_back({gramtok::ID, src.substr(b, i - b), line});
    } else {
      die("grammar:" + std::to_string(line) + ": unexpected '" + std::string(1, c) + "' in the rules");
    }
  }
  out.push_back({gramtok::END, "", line});
  return out;
}

// The action block: a function name, optionally a trace text.
void parseact(const gramtok& t, gramrule& r) {
  std::string s = t.s;
  size_t i = 0;
  auto skip = [&] {
    while (i < s.size() && isspace(static_cast<unsigned char>(s[i]))) ++i;
  };
  skip();
  size_t b = i;
  while (i < s.size() && (isalnum(static_cast<unsigned char>(s[i])) || s[i] == '_')) ++i;
  r.act = s.substr(b, i - b);
  if (r.act.empty() || isdigit(static_cast<unsigned char>(r.act[0])))
    die("grammar:" + std::to_string(t.line) + ": an action is { name } or { name \"trace\" }");
  skip();
  if (i < s.size() && s[i] == '"') {
    size_t e = s.find('"', i + 1);
    if (e == std::string::npos) die("grammar:" + std::to_string(t.line) + ": open trace text");
    r.trc = s.substr(i + 1, e - i - 1);
    r.hastrc = true;
    i = e + 1;
    skip();
  }
  if (i != s.size()) die("grammar:" + std::to_string(t.line) + ": an action is { name } or { name \"trace\" }");
}

std::vector<gramrule> readgram(const std::string& src) {
  size_t p = 0;
  int line = 1;
  for (;;) {  // the rules begin after the first line that is "%%"
    size_t e = src.find('\n', p);
    std::string l = src.substr(p, e == std::string::npos ? std::string::npos : e - p);
    if (l == "%%") {
      p = e + 1;
      ++line;
      break;
    }
    if (e == std::string::npos) die("grammar: no %% line");
    p = e + 1;
    ++line;
  }
  std::vector<gramtok> toks = lexgram(src, p, line);
  std::vector<gramrule> rules;
  size_t i = 0;
  while (toks[i].k != gramtok::END) {
    if (toks[i].k != gramtok::ID || toks[i + 1].k != gramtok::COLON)
      die("grammar:" + std::to_string(toks[i].line) + ": a rule begins with its name and ':'");
    std::string lhs = toks[i].s;
    i += 2;
    for (;;) {
      gramrule r;
      r.lhs = lhs;
      r.line = toks[i].line;
      bool empty = false;
      while (toks[i].k == gramtok::ID || toks[i].k == gramtok::STR || toks[i].k == gramtok::EMPTY) {
        if (toks[i].k == gramtok::EMPTY)
          empty = true;
        else
          r.rhs.push_back(toks[i].s);
        ++i;
      }
      if (empty && !r.rhs.empty()) die("grammar:" + std::to_string(r.line) + ": %empty in a rule with symbols");
      if (toks[i].k == gramtok::ACT) parseact(toks[i++], r);
      rules.push_back(r);
      if (toks[i].k == gramtok::BAR) {
        ++i;
        continue;
      }
      if (toks[i].k == gramtok::SEMI) {
        ++i;
        break;
      }
      die("grammar:" + std::to_string(toks[i].line) + ": an action must end its rule");
    }
  }
  return rules;
}

std::string cstr(const std::string& s) {
  std::string r = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') r += '\\';
    r += c;
  }
  return r + "\"";
}

template <class T>
void wrtarr(std::ostream& o, const char* type, const char* name, const std::vector<T>& v) {
  o << "static const " << type << " " << name << "[" << (v.empty() ? 1 : v.size()) << "] = {";
  for (size_t i = 0; i < v.size(); ++i) o << (i % 16 ? " " : "\n   ") << v[i] << ",";
  if (v.empty()) o << "0";
  o << "};\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: mkprstbl GRAMMAR.y REPORT.xml TABLES.inc ACTIONS.inc\n";
    return 2;
  }
  std::vector<gramrule> gram = readgram(slurp(argv[1]));
  std::unique_ptr<xel> doc = parsexml(slurp(argv[2]));
  const xel& rep = doc->need("bison-xml-report");
  const xel& grm = rep.need("grammar");

  // Terminals: bison's names are the quoted terminal names of the scanner.
  std::map<std::string, int> trm;  // quoted name -> terminal number
  for (const xel* t : grm.need("terminals").all("terminal")) {
    const std::string& n = t->at("name");
    if (n == "error") continue;  // bison's own, never used here
    if (n.size() < 2 || n.front() != '"' || n.back() != '"') die("terminal " + n + " has no quoted name");
    int no = -1;
    for (int k = 0; k < TRMCNT; ++k)
      if (n.substr(1, n.size() - 2) == trmnam[k]) no = k;
    if (no < 0) die("terminal " + n + " is not a terminal of the scanner");
    trm[n] = no;
  }
  // Nonterminals, from 1; bison's $accept is the start symbol and gets 0.
  std::map<std::string, int> ntm;
  std::vector<std::string> ntmnam;
  for (const xel* t : grm.need("nonterminals").all("nonterminal")) {
    const std::string& n = t->at("name");
    ntm[n] = static_cast<int>(ntmnam.size());
    ntmnam.push_back(n == "$accept" ? "accept" : n);
  }
  if (ntm.count("$accept") != 1 || ntm["$accept"] != 0) die("bison's $accept is not the first nonterminal");

  // Rules: bison's rule n is the grammar file's rule n (n from 1).
  std::vector<const xel*> brules = grm.need("rules").all("rule");
  if (brules.size() != gram.size() + 1)
    die("the report has " + std::to_string(brules.size()) + " rules, the grammar " + std::to_string(gram.size() + 1));
  std::vector<int> prdlhs, prdlen, prdact;
  std::vector<std::string> prdtxt;
  std::vector<std::string> actfn{""}, acttrc{""};
  std::map<std::string, int> actno;
  for (size_t r = 0; r < brules.size(); ++r) {
    const xel& br = *brules[r];
    if (std::stoul(br.at("number")) != r) die("the report's rules are not numbered in order");
    if (br.attr.count("usefulness") && br.at("usefulness") != "useful")
      die("rule " + std::to_string(r) + " is useless");
    std::string lhs = br.need("lhs").text;
    std::vector<std::string> rhs;
    for (const xel* s : br.need("rhs").all("symbol")) rhs.push_back(s->text);
    int act = 0;
    if (r > 0) {
      const gramrule& g = gram[r - 1];
      if (g.lhs != lhs || g.rhs != rhs)
        die("grammar line " + std::to_string(g.line) + ": rule " + std::to_string(r) + " differs from bison's");
      if (!g.act.empty()) {
        std::string trc = g.hastrc ? g.trc : g.act;
        auto it = actno.find(g.act);
        if (it == actno.end()) {
          act = static_cast<int>(actfn.size());
          actno[g.act] = act;
          actfn.push_back(g.act);
          acttrc.push_back(trc);
        } else {
          act = it->second;
          if (acttrc[act] != trc)
            die("grammar line " + std::to_string(g.line) + ": action " + g.act + " with a second trace text");
        }
      }
    }
    if (!ntm.count(lhs)) die("rule " + std::to_string(r) + ": unknown left side " + lhs);
    prdlhs.push_back(ntm[lhs]);
    prdlen.push_back(static_cast<int>(rhs.size()));
    prdact.push_back(act);
    std::string txt = ntmnam[ntm[lhs]] + ":";
    for (auto& s : rhs) txt += " " + s;
    if (rhs.empty()) txt += " %empty";
    prdtxt.push_back(txt);
  }

  // The automaton.
  std::vector<const xel*> states = rep.need("automaton").all("state");
  const size_t nst = states.size();
  std::vector<int> acc(nst, 0);
  std::vector<bool> entered(nst, false);
  std::vector<int> shfidx{0}, shftgt, gtoidx{0}, gtotgt, dfl(nst, -1), redidx{0};
  std::vector<std::pair<int, int>> red;
  int nexplicit = 0;
  for (size_t s = 0; s < nst; ++s) {
    const xel& st = *states[s];
    if (std::stoul(st.at("number")) != s) die("the report's states are not numbered in order");
    const xel& acts = st.need("actions");
    if (!acts.need("errors").kids.empty()) die("state " + std::to_string(s) + " has explicit error actions");
    for (const xel* t : acts.need("transitions").all("transition")) {
      int to = std::stoi(t->at("state"));
      const std::string& sym = t->at("symbol");
      int a;
      if (t->at("type") == "shift") {
        if (!trm.count(sym)) die("state " + std::to_string(s) + ": shift on unknown terminal " + sym);
        a = trm[sym];
        shftgt.push_back(to);
      } else if (t->at("type") == "goto") {
        if (!ntm.count(sym)) die("state " + std::to_string(s) + ": goto on unknown nonterminal " + sym);
        a = -ntm[sym];
        gtotgt.push_back(to);
      } else {
        die("state " + std::to_string(s) + ": unknown transition " + t->at("type"));
      }
      if (to <= 0 || static_cast<size_t>(to) >= nst)
        die("state " + std::to_string(s) + ": transition to state " + std::to_string(to));
      if (entered[to] && acc[to] != a) die("state " + std::to_string(to) + " is entered by two symbols");
      entered[to] = true;
      acc[to] = a;
    }
    shfidx.push_back(static_cast<int>(shftgt.size()));
    gtoidx.push_back(static_cast<int>(gtotgt.size()));
    for (const xel* r : acts.need("reductions").all("reduction")) {
      if (r->at("enabled") != "true") die("state " + std::to_string(s) + " has a disabled reduction (a conflict)");
      const std::string& rule = r->at("rule");
      int p = rule == "accept" ? 0 : std::stoi(rule);
      if (p < 0 || static_cast<size_t>(p) >= prdlhs.size())
        die("state " + std::to_string(s) + ": reduction by rule " + rule);
      const std::string& sym = r->at("symbol");
      if (sym == "$default") {
        dfl[s] = p;
      } else {
        if (!trm.count(sym)) die("state " + std::to_string(s) + ": reduction on unknown terminal " + sym);
        red.push_back({trm[sym], p});
        ++nexplicit;
      }
    }
    redidx.push_back(static_cast<int>(red.size()));
  }

  std::ofstream o(argv[3], std::ios::binary);
  if (!o) die(std::string(argv[3]) + ": cannot write");
  o << "// Generated by mkprstbl from engprs.y and bison's report; do not edit.\n";
  o << "inline constexpr int PRSSTTCNT = " << nst << ";  // states\n";
  o << "inline constexpr int PRSPRDCNT = " << prdlhs.size() << ";  // productions, 0 = accept\n";
  o << "inline constexpr int PRSNTMCNT = " << ntmnam.size() - 1 << ";  // nonterminals, without accept\n";
  o << "inline constexpr int PRSREDCNT = " << nexplicit << ";  // explicit reduce entries\n";
  o << "// Accessing symbol of each state: a terminal, or the negated nonterminal of a goto.\n";
  wrtarr(o, "int16_t", "sttacc", acc);
  o << "// Shift row of state s: shftgt[shfidx[s]] up to shftgt[shfidx[s + 1]]; goto rows alike.\n";
  wrtarr(o, "uint16_t", "shfidx", shfidx);
  wrtarr(o, "uint16_t", "shftgt", shftgt);
  wrtarr(o, "uint16_t", "gtoidx", gtoidx);
  wrtarr(o, "uint16_t", "gtotgt", gtotgt);
  o << "// Default production of each state: 0 accepts, -1 is an error.\n";
  wrtarr(o, "int16_t", "sttdfl", dfl);
  o << "// Explicit reduce entries of state s: redtbl[redidx[s]] up to redtbl[redidx[s + 1]].\n";
  wrtarr(o, "uint16_t", "redidx", redidx);
  o << "static const prsred redtbl[" << (red.empty() ? 1 : red.size()) << "] = {";
  for (auto& [t, p] : red) o << "{" << t << ", " << p << "}, ";
  if (red.empty()) o << "{0, 0}";
  o << "};\n";
  o << "// Per production: left side, length of the right side, semantic action.\n";
  wrtarr(o, "uint8_t", "prdlhs", prdlhs);
  wrtarr(o, "uint8_t", "prdlen", prdlen);
  wrtarr(o, "uint8_t", "prdact", prdact);
  o << "// Per production, its rule as the grammar writes it (for traces and tests).\n";
  o << "static const char* const prdtxt[" << prdtxt.size() << "] = {\n";
  for (auto& t : prdtxt) o << "    " << cstr(t) << ",\n";
  o << "};\n";
  o << "static const char* const ntmnam[" << ntmnam.size() << "] = {\n";
  for (auto& t : ntmnam) o << "    " << cstr(t) << ",\n";
  o << "};\n";
  if (!o) die(std::string(argv[3]) + ": write failed");

  std::ofstream a(argv[4], std::ios::binary);
  if (!a) die(std::string(argv[4]) + ": cannot write");
  a << "// Generated by mkprstbl from engprs.y; do not edit.\n";
  a << "// PRSACT(function, trace text): the semantic actions, numbered from 1 in this order.\n";
  for (size_t k = 1; k < actfn.size(); ++k) a << "PRSACT(" << actfn[k] << ", " << cstr(acttrc[k]) << ")\n";
  if (!a) die(std::string(argv[4]) + ": write failed");
  return 0;
}
