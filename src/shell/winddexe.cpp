// The execute interpreter: the busy and topic checks, the tokenizer, the command words and
// the argument readers of each command.
#include "shell/winddexe.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "base/winlog.h"
#include "base/winmsg.h"
#include "base/winstr.h"
#include "base/winutl3.h"
#include "core/appctx.h"
#include "core/strids.h"
#include "core/rptses.h"
#include "engine/engutl.h"
#include "shell/winddeact.h"
#include "shell/windde.h"
#include "shell/winntf.h"
#include "win16/ansi.h"

namespace {

bool isblank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool isdlm(char c, const char* dlm) { return c && std::strchr(dlm, c); }

// A syntax error at a token (null: one past the text's end); 0, the failure of the command.
int synerr(appctx* app, const ddetok* tok, const char* token) {
  psterrfmt(app, S_DDESYN, int(getddeoff(tok, token)));
  return 0;
}

// ---- numbers ----

// A 16-bit number as the command set reads it: decimal, cut to 16 bits; a text that is no
// number reads as 0.
int16_t num16(const char* t) {
  int16_t v = 0;
  cvtstrint(t ? t : "", &v);
  return v;
}

// A page number or row count, held whole: a negative value or one beyond 32 bits is a
// syntax error at its token, never cut; a text that is no number reads as 0.
bool num32(appctx* app, const ddetok* tok, const char* t, uint32_t max, uint32_t* out) {
  const char* p = t ? t : "";
  while (isblank(*p)) ++p;
  errno = 0;
  long long v = std::strtoll(p, nullptr, 10);
  if (v < 0 || uint64_t(v) > max || errno == ERANGE) {
    synerr(app, tok, t);
    return false;
  }
  *out = uint32_t(v);
  return true;
}

// A flag text of DISABLE.OPEN and DISABLE.MINIMIZE: absent or beginning with "1" gives 0.
int enbflg(const char* t) { return !t || *t == '1' ? 0 : 1; }

// ---- the command words ----

// One step of the command-word table: the next word (read with `dlm`), compared with the
// choices; the code of the first that matches, 0 for none (a syntax error at the word),
// -1 for no word at all.
struct choice {
  const char* wrd;
  int code;  // a command code, or a negative number that names a further table
};

}  // namespace

// ---- the tokenizer ----

void freddetok(appctx* app, ddetok* tok) {
  fresiz(app, tok->cpy);
  *tok = ddetok{};
}

char* getddetok(appctx* app, ddetok* tok, const char* text, const char* dlm, int nest) {
  if (text) {
    freddetok(app, tok);
    tok->cpy = dupstr(app, text);
    if (!tok->cpy) return nullptr;
    tok->len = uint32_t(std::strlen(tok->cpy));
    tok->pos = tok->cpy;
    if (isdlm(*tok->pos, dlm)) ++tok->pos;
  }
  if (!tok->cpy || !tok->pos) return nullptr;
  char* p = tok->pos;
  while (isblank(*p)) ++p;
  char* start = p;
  bool quoted = false;
  int depth = 0;
  // Removes the character at c: the rest of the copy moves one to the left.
  auto cut = [](char* c) { std::memmove(c, c + 1, std::strlen(c + 1) + 1); };
  while (*p) {
    char c = *p;
    if (c == '"' || c == '\'') {
      if (p == start) {
        quoted = true;
        cut(p);
      } else {
        ++p;
      }
      // The quoted run, to its closing quote.
      for (;;) {
        if (!*p) return nullptr;  // never closed
        if (*p == c && p[1] == c) {
          if (quoted)
            cut(p), ++p;
          else
            p += 2;
          continue;
        }
        if (*p == c) {
          if (quoted)
            cut(p);
          else
            ++p;
          break;
        }
        ++p;
      }
      continue;
    }
    if (nest && c == '(') {
      ++depth;
      ++p;
      continue;
    }
    if (nest && c == ')' && depth > 0) {
      --depth;
      ++p;
      continue;
    }
    if (isdlm(c, dlm)) {
      *p = 0;
      tok->pos = p + 1;
      return p == start ? nullptr : start;
    }
    ++p;
  }
  tok->pos = p;
  return p == start ? nullptr : start;
}

char* getddewrd(appctx* app, ddetok* tok, const char* text, const char* dlm, int upper) {
  char* t = getddetok(app, tok, text, dlm, 0);
  if (!t) return nullptr;
  size_t n = std::strlen(t);
  while (n && isblank(t[n - 1])) t[--n] = 0;
  if (upper)
    for (char* c = t; *c; ++c)
      if (*c >= 'a' && *c <= 'z') *c = char(*c - 'a' + 'A');
  return t;
}

uint32_t getddeoff(const ddetok* tok, const char* token) {
  if (!token || !tok->cpy) return tok->len + 1;
  return uint32_t(token - tok->cpy) + 1;
}

int chkddebsy(appctx* app) {
  rptses* ses = app->wnd.actses;
  return (ses && (ses->rptflg & RSF_BUSY)) || (app->wnd.appflg & APF_RUN) ? 1 : 0;
}

void psterrfmtv(appctx* app, unsigned id, win::FmtArgs args) {
  char buf[600];
  win::wvsprintf(buf, sizeof buf, lodresstr(app, id), args);
  for (char* c = buf; *c; ++c)
    if (*c == '\n') *c = ' ';
  psterrtxt(app, buf);
}

std::string mskddetxt(const char* text) {
  std::string s = text ? text : "";
  // The command words, as the interpreter reads them: DATABASE then CONNECT.
  std::string words;
  size_t k = 0;
  while (k < s.size() && (s[k] == '[' || isblank(s[k]))) ++k;
  size_t open = s.find('(', k);
  if (open == std::string::npos) return s;
  for (size_t i = k; i < open; ++i)
    if (s[i] != ' ' && s[i] != '\t') words += win::AnsiUpperChar(s[i]);
  if (words != "DATABASE.CONNECT") return s;
  // Everything after the type: the four texts, the password the third of them.
  size_t comma = s.find(',', open);
  if (comma == std::string::npos) return s;
  size_t end = s.rfind(')');
  if (end == std::string::npos || end < comma) end = s.size();
  return s.substr(0, comma + 1) + "****" + s.substr(end);
}

int exeddestr(appctx* app, const char* topic, const char* text) {
  rptses* ses = app->wnd.actses;
  if (chkddebsy(app)) {
    if (trcflg & TRC_Y) wrtlog(app, "ddecllbck execute busy\n");
    return 2;
  }
  if (topic && cmpstri(topic, "System") != 0 && !(ses && ses->rptfil && cmpstri(ses->rptfil, topic) == 0)) {
    psterrfmt(app, S_DDETPC, topic);
    return 1;
  }
  std::string shown = mskddetxt(text);
  if (trcflg & TRC_Y) wrtlogf(app, "dde execute %.50s rs=%x:%x\n", shown.c_str(), ptrseg(ses), ptroff(ses));
  app->lstresflg = 0;
  char* old = app->lstres;
  app->lstres = dupstr(app, lodresstr(app, S_DDEOK));
  fresiz(app, old);
  ddetok tok;
  int ok = prsddecmd(app, &tok, text);
  freddetok(app, &tok);
  if (!ok) {
    wrtlogf(app, "DDE command rejected: %s\n", shown.c_str());
    if (!app->lstresflg) psterrfmt(app, S_DDEFAIL);
  }
  if (trcflg & TRC_Y)
    wrtlogf(app, "DDE Execute done status datrtn=%x rs=%x:%x\n", ok ? 0 : 1, ptrseg(ses), ptroff(ses));
  return ok ? 0 : 1;
}

namespace {

// The tables of the command words: each further word of a command is looked up in the
// table its first word (or the word before) names.
constexpr int T_FILE = -1, T_WINDOW = -2, T_APP = -3, T_DATABASE = -4, T_SET = -5, T_DISABLE = -6, T_EXPORT = -7,
              T_PRINT = -8, T_PREVIEW = -9, T_SAVE = -10, T_DBSET = -11, T_DBREPORT = -12, T_PRINTER = -13,
              T_WNDCLOSE = -14;

const choice first[] = {{"EXPORT", T_EXPORT}, {"ACTIVATE", DDC_ACTIVATE}, {"FILE", T_FILE}, {"WINDOW", T_WINDOW},
                        {"APP", T_APP},       {"DATABASE", T_DATABASE},   {"SET", T_SET},   {"DISABLE", T_DISABLE}};
const choice file[] = {{"CLOSE", DDC_FILECLOSE}, {"EXIT", DDC_FILEEXIT}, {"OPEN", DDC_FILEOPEN}, {"PRINT", T_PRINT},
                       {"PREVIEW", T_PREVIEW},   {"NEW", DDC_FILENEW},   {"SAVE", T_SAVE}};
const choice window[] = {{"MAXIMIZE", DDC_WNDMAX}, {"MINIMIZE", DDC_WNDMIN}, {"CLOSE", T_WNDCLOSE}};
const choice app_[] = {{"MAXIMIZE", DDC_APPMAX}, {"MINIMIZE", DDC_APPMIN}, {"RESTORE", DDC_APPRESTORE},
                       {"MOVE", DDC_APPMOVE},    {"SIZE", DDC_APPSIZE},    {"HIDE", DDC_APPHIDE}};
const choice database[] = {{"CONNECT", DDC_DBCONNECT}, {"SET", T_DBSET}};
const choice dbset[] = {{"SQL", DDC_SETSQL}, {"REPORT", T_DBREPORT}};
const choice dbreport[] = {{"QUERY", DDC_SETRPTQRY}};
const choice set[] = {{"PARAMETER", DDC_SETPRM},  {"TITLE", DDC_SETTITLE},   {"USEQUICKDATA", DDC_QUICKDATA},
                      {"MAXROWS", DDC_MAXROWS},   {"HELP", DDC_SETHELP},     {"NOTIFICATION", DDC_SETNTF},
                      {"EXCLUSIVE", DDC_SETEXCL}, {"DIRECTORY", DDC_SETDIR}, {"PRINTER", T_PRINTER}};
const choice printer[] = {
    {"ORIENTATION", DDC_PRTORI}, {"PAPERSIZE", DDC_PRTSIZE}, {"PAPERSOURCE", DDC_PRTSRC}, {"DEVICE", DDC_PRTDEV}};
const choice disable[] = {{"OPEN", DDC_DISOPEN}, {"MINIMIZE", DDC_DISMIN}};
const choice save[] = {{"AS", DDC_SAVEAS}};
const choice wndclose[] = {{"ALL", DDC_CLOSEALL}};

struct table {
  int id;
  const choice* c;
  size_t n;
  bool synmiss;  // a missing word is a syntax error (else a plain failure)
};
template <size_t N>
constexpr table tbl(int id, const choice (&c)[N], bool synmiss) {
  return table{id, c, N, synmiss};
}
const table tables[] = {
    tbl(T_FILE, file, false),         tbl(T_WINDOW, window, false),    tbl(T_APP, app_, false),
    tbl(T_DATABASE, database, false), tbl(T_SET, set, true),           tbl(T_DISABLE, disable, true),
    tbl(T_SAVE, save, false),         tbl(T_DBSET, dbset, false),      tbl(T_DBREPORT, dbreport, false),
    tbl(T_PRINTER, printer, false),   tbl(T_WNDCLOSE, wndclose, true),
};

}  // namespace

int prsddecmd(appctx* app, ddetok* tok, const char* text) {
  if (!text) return 0;
  char* w = getddewrd(app, tok, text, DLM_WRD, 1);
  if (!w) return synerr(app, tok, nullptr);
  int code = 0;
  for (const choice& c : first)
    if (std::strcmp(w, c.wrd) == 0) code = c.code;
  if (!code) return synerr(app, tok, w);
  while (code < 0) {
    if (code == T_EXPORT || code == T_PRINT || code == T_PREVIEW) {
      // A look-ahead: the next word, whatever it is, may make it the waiting form.
      char* n = getddewrd(app, tok, nullptr, code == T_PREVIEW ? DLM_PRV : DLM_WRD, 1);
      bool wait = n && std::strcmp(n, "WAIT") == 0;
      code = code == T_EXPORT  ? (wait ? DDC_EXPORTWAIT : DDC_EXPORT)
             : code == T_PRINT ? (wait ? DDC_PRINTWAIT : DDC_PRINT)
                               : (wait ? DDC_PREVIEWWAIT : DDC_PREVIEW);
      break;
    }
    const table* t = nullptr;
    for (const table& x : tables)
      if (x.id == code) t = &x;
    if (!t) return 0;
    char* n = getddewrd(app, tok, nullptr, DLM_WRD, 1);
    if (!n) return t->synmiss ? synerr(app, tok, nullptr) : 0;
    code = 0;
    for (size_t k = 0; k < t->n; ++k)
      if (std::strcmp(n, t->c[k].wrd) == 0) code = t->c[k].code;
    if (!code) return synerr(app, tok, n);
  }
  return dspddecmd(app, tok, uint8_t(code), text);
}

namespace {

// The state of one argument reader: the tokenizer, the text and whether it went wrong.
struct rdr {
  appctx* app;
  ddetok* tok;
  const char* text;
  bool bad = false;

  // The command words again, skipped with the set; false (a syntax error) when missing.
  bool words(const char* dlm) {
    if (getddewrd(app, tok, text, dlm, 1)) return true;
    synerr(app, tok, nullptr);
    bad = true;
    return false;
  }
  // The next argument; a required one that is missing is a syntax error at its place.
  char* arg(const char* dlm, int upper, bool required) {
    if (bad) return nullptr;
    char* t = getddewrd(app, tok, nullptr, dlm, upper);
    if (!t && required) {
      synerr(app, tok, nullptr);
      bad = true;
    }
    return t;
  }
  // A raw token (no blanks cut, no case change), with nesting for SQL texts.
  char* raw(const char* dlm, int nest, bool required) {
    if (bad) return nullptr;
    char* t = getddetok(app, tok, nullptr, dlm, nest);
    if (!t && required) {
      synerr(app, tok, nullptr);
      bad = true;
    }
    return t;
  }
  // A page number or row count of 32 bits.
  bool num(char* t, uint32_t max, uint32_t* out) {
    if (bad) return false;
    if (!num32(app, tok, t, max, out)) bad = true;
    return !bad;
  }
};

// FILE.NEW's label number and report name: a token that ends the list is cut at the last
// ")" before its closing "]".
char* cutlst(char* t) {
  if (!t) return t;
  char* br = std::strrchr(t, ']');
  if (!br) return t;
  if (br == t) {
    *br = 0;
    return t;
  }
  *br = 0;
  if (char* par = std::strrchr(t, ')')) *par = 0;
  return t;
}

// The export commands' format word: TEXT or TXT, or RTF; another posts 1913.
bool expfmt(appctx* app, const char* w, uint16_t* fmt) {
  if (std::strcmp(w, "TEXT") == 0 || std::strcmp(w, "TXT") == 0)
    *fmt = 1;
  else if (std::strcmp(w, "RTF") == 0)
    *fmt = 0;
  else {
    psterrfmt(app, S_DDEFMT, w);
    return false;
  }
  return true;
}

int rdactivate(rdr& r) {
  char* t = r.words(DLM_ARG) ? r.arg(DLM_ARG, 0, true) : nullptr;
  return r.bad ? 0 : actdde(r.app, t);
}

int rdxy(rdr& r, int (*act)(appctx*, int, int)) {
  if (!r.words(DLM_XY)) return 0;
  char* x = r.arg(DLM_XY, 0, true);
  char* y = r.arg(DLM_ARG, 0, true);
  return r.bad ? 0 : act(r.app, num16(x), num16(y)) > 0;
}

int rdsetrptqry(rdr& r) {
  if (!chkrptopn(r.app) || !r.words(DLM_ARG)) return 0;
  char* n = r.arg(DLM_ARG, 1, true);
  return r.bad ? 0 : setrptqry(r.app, n);
}

int rdsetsql(rdr& r) {
  if (!chkrptopn(r.app) || !r.words(DLM_ARG)) return 0;
  char* typ = r.arg(DLM_ARG, 0, true);
  char* sql = r.raw(DLM_SQL, 1, true);
  return r.bad ? 0 : setqrysql(r.app, num16(typ), sql);
}

int rdexport(rdr& r, bool wait) {
  if (!chkrptopn(r.app) || !r.words(DLM_ARG)) return 0;
  char* f = r.arg(DLM_ARG, 0, true);
  char* w = r.arg(DLM_ARG, 1, true);
  uint16_t fmt = 0;
  if (r.bad || !expfmt(r.app, w, &fmt)) return 0;
  uint16_t saved = setnomsg(r.app);
  int ok = wait ? exprptwt(r.app, f, fmt) : exprpt(r.app, f, fmt);
  rstnomsg(r.app, saved);
  return ok;
}

int rdfilenew(rdr& r) {
  if (!r.words(DLM_ARG)) return 0;
  char* typ = r.arg(DLM_LST, 0, true);
  char* sty = r.arg(DLM_LST, 0, true);
  char* lbl = cutlst(r.arg(DLM_LST, 0, false));
  char* nam = cutlst(r.arg(DLM_LST, 0, false));  // a file name keeps its case
  char* sql = r.raw(DLM_SQL, 1, false);
  if (r.bad) return 0;
  return newrptdde(r.app, num16(typ), num16(sty), num16(lbl), nam, sql);
}

int rdfileopen(rdr& r) {
  if (!r.words(DLM_ARG)) return 0;
  char* f = r.arg(DLM_ARG, 0, true);  // the name keeps its case: file names are not folded here
  char* q = r.arg(DLM_ARG, 0, false);
  if (r.bad) return 0;
  r.app->cmdflg |= CMF_DDEOPN;
  int ok = opnrptdde(r.app, f, q && *q == '0' ? 0 : 1);
  r.app->cmdflg &= ~CMF_DDEOPN;
  if (ok && r.app->wnd.actses) r.app->wnd.actses->rptflg |= RSF_DDE;
  return ok;
}

int rdprint(rdr& r) {
  if (!chkrptopn(r.app) || !r.words(DLM_ARG)) return 0;
  char* f = r.arg(DLM_ARG, 0, true);
  char* l = r.arg(DLM_ARG, 0, true);
  char* c = r.arg(DLM_ARG, 0, false);
  uint32_t fst = 0, lst = 0;
  if (!r.num(f, DDEPAGMAX, &fst) || !r.num(l, DDEPAGMAX, &lst)) return 0;
  return prtrptdde(r.app, fst, lst, num16(c));
}

int rdsaveas(rdr& r) {
  if (!chkrptopn(r.app) || !r.words(DLM_ARG)) return 0;
  char* f = r.arg(DLM_ARG, 0, true);
  return r.bad ? 0 : savrptas(r.app, f);
}

int rdsetprm(rdr& r) {
  if (!chkrptopn(r.app) || !r.words(DLM_ARG)) return 0;
  char* n = r.arg(DLM_ARG, 0, true);
  char* v = r.raw(DLM_VAL, 0, false);
  return r.bad ? 0 : setprmdde(r.app, num16(n), v ? v : "");
}

int rdone(rdr& r, int (*act)(appctx*, const char*), int upper) {
  if (!r.words(DLM_ARG)) return 0;
  char* t = r.arg(DLM_ARG, upper, true);
  return r.bad ? 0 : act(r.app, t);
}

int rdconnect(rdr& r) {
  if (!r.words(DLM_ARG)) return 0;
  char* typ = getddetok(r.app, r.tok, nullptr, DLM_CON, 0);
  if (!typ) return 0;  // no type: a failure without a syntax message
  for (char* c = typ; *c; ++c)
    if (*c >= 'a' && *c <= 'z') *c = char(*c - 'a' + 'A');
  const char* txt[4] = {};
  for (const char*& t : txt) t = r.raw(DLM_CON, 0, false);
  return condbsdde(r.app, num16(typ), txt);
}

int rdflag(rdr& r, int (*act)(appctx*, int)) {
  if (!r.words(DLM_ARG)) return 0;
  return act(r.app, enbflg(r.arg(DLM_ARG, 0, false)));
}

int rdsethelp(rdr& r) {
  if (!r.words(DLM_ARG)) return 0;
  char* m = r.arg(DLM_ARG, 0, false);
  if (!m) return sethlpdde(r.app, nullptr, nullptr, nullptr);
  char* f = r.arg(DLM_ARG, 0, true);
  char* c = r.arg(DLM_ARG, 0, true);
  return r.bad ? 0 : sethlpdde(r.app, m, f, c);
}

int rdsetntf(rdr& r) {
  // The command words one by one, so that the section name keeps its dots.
  for (int k = 0; k < 2; ++k)
    if (!(k == 0 ? getddewrd(r.app, r.tok, r.text, DLM_NTF, 1) : getddewrd(r.app, r.tok, nullptr, DLM_NTF, 1)))
      return synerr(r.app, r.tok, nullptr);
  char* sct = r.arg(DLM_LST, 1, true);
  char* fld = r.arg(DLM_NTF, 1, false);
  if (r.bad) return 0;
  char* s = dupstr(r.app, sct);
  char* f = fld ? dupstr(r.app, fld) : nullptr;
  int ok = s && (!fld || f) ? setntfdde(r.app, s, f) : 0;
  fresiz(r.app, s);
  fresiz(r.app, f);
  return ok;
}

int rdnum(rdr& r, int (*act)(appctx*, int)) {
  if (!r.words(DLM_ARG)) return 0;
  char* v = r.arg(DLM_ARG, 1, true);
  return r.bad ? 0 : act(r.app, num16(v));
}

int rdprtdev(rdr& r) {
  if (!r.words(DLM_ARG)) return 0;
  char* d = r.arg(DLM_ARG, 0, true);
  char* p = r.arg(DLM_ARG, 1, false);
  if (r.bad) return 0;
  uint16_t saved = setnomsg(r.app);
  int ok = selprtdde(r.app, d, p);
  rstnomsg(r.app, saved);
  return ok;
}

int rdquick(rdr& r) {
  if (!r.words(DLM_ARG)) return 0;
  char* v = r.arg(DLM_ARG, 0, true);
  return r.bad ? 0 : setqukdat(r.app, num16(v) == 1 ? 1 : 0);
}

int rdmaxrows(rdr& r) {
  if (!r.words(DLM_ARG)) return 0;
  char* v = r.arg(DLM_ARG, 0, true);
  uint32_t n = 0;
  if (!r.num(v, INT32_MAX, &n)) return 0;
  return setmaxrow(r.app, int32_t(n));
}

int rdsetdir(rdr& r) {
  if (!r.words(DLM_ARG)) return 0;
  char* p = r.arg(DLM_ARG, 0, true);
  char* d = r.arg(DLM_CON, 0, false);
  return r.bad ? 0 : setdirdde(r.app, p, d);
}

int settit(appctx* app, const char* t) { return settitdde(app, t); }
int setexc(appctx* app, const char* t) { return setexcdde(app, t); }

}  // namespace

int dspddecmd(appctx* app, ddetok* tok, uint8_t code, const char* text) {
  rdr r{app, tok, text};
  switch (code) {
    case DDC_ACTIVATE:
      return rdactivate(r);
    case DDC_APPHIDE:
      return hidapp(app);
    case DDC_APPMAX:
      return maxapp(app);
    case DDC_APPMIN:
      return minapp(app);
    case DDC_APPMOVE:
      return rdxy(r, movapp);
    case DDC_APPRESTORE:
      return rstapp(app);
    case DDC_APPSIZE:
      return rdxy(r, sizapp);
    case DDC_SETRPTQRY:
      return rdsetrptqry(r);
    case DDC_SETSQL:
      return rdsetsql(r);
    case DDC_EXPORT:
      return rdexport(r, false);
    case DDC_EXPORTWAIT:
      return rdexport(r, true);
    case DDC_FILECLOSE:
      return clsrptdde(app);
    case DDC_FILEEXIT:
      return extapp(app);
    case DDC_FILENEW:
      return rdfilenew(r);
    case DDC_FILEOPEN:
      return rdfileopen(r);
    case DDC_PREVIEW:
      return chkrptopn(app) && prvrpt(app);
    case DDC_PREVIEWWAIT:
      return chkrptopn(app) && prvrptwt(app);
    case DDC_PRINT:
    case DDC_PRINTWAIT:
      return rdprint(r);
    case DDC_SAVEAS:
      return rdsaveas(r);
    case DDC_SETPRM:
      return rdsetprm(r);
    case DDC_SETTITLE:
      return rdone(r, settit, 0);
    case DDC_CLOSEALL:
      return clsallwnd(app);
    case DDC_WNDMAX:
      return maxwnd(app);
    case DDC_WNDMIN:
      return minwnd(app);
    case DDC_DBCONNECT:
      return rdconnect(r);
    case DDC_DISOPEN:
      return rdflag(r, disopn);
    case DDC_DISMIN:
      return rdflag(r, dismin);
    case DDC_SETHELP:
      return rdsethelp(r);
    case DDC_SETNTF:
      return rdsetntf(r);
    case DDC_SETEXCL:
      return rdone(r, setexc, 0);
    case DDC_PRTORI:
      return rdnum(r, setoridde);
    case DDC_PRTSIZE:
      return rdnum(r, setsizdde);
    case DDC_PRTSRC:
      return rdnum(r, setsrcdde);
    case DDC_PRTDEV:
      return rdprtdev(r);
    case DDC_QUICKDATA:
      return rdquick(r);
    case DDC_MAXROWS:
      return rdmaxrows(r);
    case DDC_SETDIR:
      return rdsetdir(r);
    default:
      return 0;
  }
}
