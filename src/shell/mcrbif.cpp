// The macros' built-in functions: the dispatch export and the adapters, one per index of
// the built-in table, each checking its arguments as the built-in declares them and calling
// the automation action the DDE command of the same meaning uses (winddeact.h; the actions
// post their own error texts, which KALDOError reads back).
//
// A call in progress is a record (bifcal) handed to its adapter: the argument slots, the
// first lowest, their count and the result slot of a function. An argument of the wrong
// kind or a count that differs fails the built-in; a failed built-in hands the engine
// "Error in %s()" with its error name, which the engine raises as a run-time error.
//
// Where a built-in differs from its DDE command: Export and FilePreview always wait for the
// whole run, DisableOpen and DisableMinimize take the enabled state, Export refuses an
// unknown format without a message, SetPrinterDevice keeps message boxes, SetNotification
// names no field, FileOpenReport opens as the program does and only then marks the report
// a client's, WindowCloseAll only asks for the close once the run is over. A text argument
// is always checked to be a text (an engine value of another kind holds no text to read).
// Page numbers and the row count are read whole (32 bits), never cut to 16.
#include "shell/mcrbif.h"

#include <cstring>

#include "base/windlg.h"
#include "base/winlog.h"
#include "base/winmsg.h"
#include "base/winprt.h"
#include "base/winstr.h"
#include "core/appctx.h"
#include "core/rptses.h"
#include "shell/mcreng.h"
#include "shell/winddeact.h"
#include "shell/winntf.h"

namespace {

struct bifcal {
  appctx* app;
  trl::HTRL ins;
  const trl::mcrval* args;
  uint16_t cnt;
  trl::mcrval* res;
};

// Argument i as a 16-bit number; false when it is none.
bool num(const bifcal& c, int i, int16_t* out) { return i < c.cnt && cvtmcrint(c.args[i], out); }
// Argument i as a whole number from 0 to max (a page number, a row count), kept whole: a
// negative or larger one is refused, never cut.
bool num32(const bifcal& c, int i, uint32_t max, uint32_t* out) {
  int64_t v = 0;
  if (i >= c.cnt || !cvtmcrlng(c.args[i], &v) || v < 0 || uint64_t(v) > max) return false;
  *out = uint32_t(v);
  return true;
}
// Argument i as a text (engine texts end with a zero); null when it is none.
const char* txt(const bifcal& c, int i) {
  return i < c.cnt && ismcrstr(c.args[i]) && trl::mvstr(c.args[i]) ? trl::mvstr(c.args[i]) : nullptr;
}

// A function's result: a copy of the text in an engine text (ordinal 51), which the engine
// releases once it has read it.
int restxt(bifcal& c, const char* text) {
  if (!c.res) return 0;
  size_t n = text ? std::strlen(text) : 0;
  char* t = trl::alcstr(c.ins, n + 1);
  if (!t) return 0;
  if (n) std::memcpy(t, text, n);
  trl::setmvstr(*c.res, trl::MVT_STRRES, t, n, true);
  return 1;
}

// ---- the adapters, by index ----

int bifactivate(bifcal& c) { return c.cnt == 1 && txt(c, 0) && actdde(c.app, txt(c, 0)); }
int bifapphide(bifcal& c) { return hidapp(c.app); }
int bifappmax(bifcal& c) { return maxapp(c.app); }
int bifappmin(bifcal& c) { return minapp(c.app); }
int bifapprst(bifcal& c) { return rstapp(c.app); }
int bifappmove(bifcal& c) {
  int16_t x, y;
  return c.cnt == 2 && num(c, 0, &x) && num(c, 1, &y) && movapp(c.app, x, y) > 0;
}
int bifappsize(bifcal& c) {
  int16_t cx, cy;
  return c.cnt == 2 && num(c, 0, &cx) && num(c, 1, &cy) && sizapp(c.app, cx, cy) > 0;
}
int bifsetrptqry(bifcal& c) { return c.cnt == 1 && txt(c, 0) && setrptqry(c.app, txt(c, 0)); }
int bifsetsql(bifcal& c) {
  int16_t typ;
  return c.cnt == 2 && num(c, 0, &typ) && txt(c, 1) && setqrysql(c.app, typ, txt(c, 1));
}
// The low 16 bits of a long: 0 takes the minimize box away, any other value gives it back.
int bifdismin(bifcal& c) {
  return c.cnt == 1 && trl::mvtyp(c.args[0]) == trl::MVT_LONG && dismin(c.app, (trl::mvlng(c.args[0]) & 0xFFFF) != 0);
}
// 1 enables the open commands, any other value disables them.
int bifdisopn(bifcal& c) {
  int16_t v;
  return c.cnt == 1 && num(c, 0, &v) && disopn(c.app, v == 1);
}
int bifexport(bifcal& c) {
  const char* fil = txt(c, 0);
  const char* fmt = txt(c, 1);
  if (c.cnt != 2 || !fil || !fmt) return 0;
  uint16_t f;
  if (cmpstri(fmt, "TEXT") == 0 || cmpstri(fmt, "TXT") == 0)
    f = 1;
  else if (cmpstri(fmt, "RTF") == 0)
    f = 0;
  else
    return 0;
  return exprptwt(c.app, fil, f);
}
// The close is posted: what waits is dispatched once, so the report is closed when the
// macro goes on (the report the macro itself runs in closes once the macro is over).
int bifclsrpt(bifcal& c) {
  if (!clsrptdde(c.app)) return 0;
  pmpmsg(c.app);
  return 1;
}
int bifexit(bifcal& c) { return extapp(c.app); }
int bifnew(bifcal& c) {
  int16_t typ, sty, lbl;
  return c.cnt == 5 && num(c, 0, &typ) && num(c, 1, &sty) && num(c, 2, &lbl) && txt(c, 3) && txt(c, 4) &&
         newrptdde(c.app, typ, sty, lbl, txt(c, 3), txt(c, 4));
}
int bifopen(bifcal& c) {
  int16_t qry;
  if (c.cnt != 2 || !txt(c, 0) || !num(c, 1, &qry) || !opnrptdde(c.app, txt(c, 0), qry)) return 0;
  if (rptses* ses = c.app->wnd.actses) ses->rptflg |= RSF_DDE;
  return 1;
}
int bifpreview(bifcal& c) { return prvrptwt(c.app); }
int bifprint(bifcal& c) {
  uint32_t fst, lst;
  int16_t cop;
  return c.cnt == 3 && num32(c, 0, DDEPAGMAX, &fst) && num32(c, 1, DDEPAGMAX, &lst) && num(c, 2, &cop) &&
         prtrptdde(c.app, fst, lst, cop);
}
int bifsaveas(bifcal& c) { return c.cnt == 1 && txt(c, 0) && savrptas(c.app, txt(c, 0)); }
int bifexclusive(bifcal& c) { return c.cnt == 1 && txt(c, 0) && setexcdde(c.app, txt(c, 0)); }
int bifhelp(bifcal& c) {
  return c.cnt == 3 && txt(c, 0) && txt(c, 1) && txt(c, 2) && sethlpdde(c.app, txt(c, 0), txt(c, 1), txt(c, 2));
}
int bifnotify(bifcal& c) { return c.cnt == 1 && txt(c, 0) && setntfdde(c.app, txt(c, 0), nullptr); }
int bifparam(bifcal& c) {
  int16_t n;
  return c.cnt == 2 && num(c, 0, &n) && txt(c, 1) && setprmdde(c.app, n, txt(c, 1));
}
int biforient(bifcal& c) {
  int16_t v;
  return c.cnt == 1 && num(c, 0, &v) && setoridde(c.app, v);
}
int bifpapsiz(bifcal& c) {
  int16_t v;
  return c.cnt == 1 && num(c, 0, &v) && setsizdde(c.app, v);
}
int bifpapsrc(bifcal& c) {
  int16_t v;
  return c.cnt == 1 && num(c, 0, &v) && setsrcdde(c.app, v);
}
int bifdevice(bifcal& c) {
  const char* dev = txt(c, 0);
  const char* port = txt(c, 1);
  return c.cnt == 2 && dev && port && selprtnam(c.app, dev, port);
}
// The database type, then up to four texts; an absent one is none.
int bifconnect(bifcal& c) {
  int16_t typ;
  if (c.cnt < 1 || c.cnt > 5 || !num(c, 0, &typ)) return 0;
  const char* lgn[4] = {};
  for (int i = 1; i < c.cnt; ++i)
    if (!(lgn[i - 1] = txt(c, i))) return 0;
  return condbsdde(c.app, typ, lgn);
}
int biftitle(bifcal& c) { return c.cnt == 1 && txt(c, 0) && settitdde(c.app, txt(c, 0)); }
int bifclsall(bifcal& c) {
  // Carried out when the macro run returns to the macro window or prompt that started it,
  // or when the run driver finishes a report run.
  c.app->wnd.clsrun |= CLS_ALL;
  return 1;
}
int bifwndmax(bifcal& c) { return maxwnd(c.app); }
int bifwndmin(bifcal& c) { return minwnd(c.app); }
int bifquick(bifcal& c) {
  int16_t v;
  return c.cnt == 1 && num(c, 0, &v) && setqukdat(c.app, v);
}
int bifmaxrow(bifcal& c) {
  uint32_t n;
  return c.cnt == 1 && num32(c, 0, INT32_MAX, &n) && setmaxrow(c.app, int32_t(n));
}
int bifevent(bifcal& c) { return restxt(c, getevttxt(c.app)); }
int bifyield(bifcal& c) {
  pmpmsg(c.app);
  return 1;
}
int bifdir(bifcal& c) { return c.cnt == 2 && txt(c, 0) && txt(c, 1) && setdirdde(c.app, txt(c, 0), txt(c, 1)); }
int biferror(bifcal& c) { return restxt(c, geterrtxt(c.app)); }

struct bifent {
  const char* errnam;  // the name in the failure text
  int (*adp)(bifcal& c);
};

// By index, from 1.
constexpr bifent biftbl[] = {
    {"Activate", bifactivate},
    {"AppHide", bifapphide},
    {"AppMaximize", bifappmax},
    {"AppMinimize", bifappmin},
    {"AppMove", bifappmove},
    {"AppRestore", bifapprst},
    {"AppSize", bifappsize},
    {"DatabaseSetReportQuery", bifsetrptqry},
    {"DatabaseSetSQL", bifsetsql},
    {"DisableMinimize", bifdismin},
    {"DisableOpen", bifdisopn},
    {"Export", bifexport},
    {"FileCloseReport", bifclsrpt},
    {"FileExit", bifexit},
    {"FileNew", bifnew},
    {"FileOpenReport", bifopen},
    {"FilePreview", bifpreview},
    {"FilePrint", bifprint},
    {"FileSaveAs", bifsaveas},
    {"SetExclusize", bifexclusive},
    {"SetHelp", bifhelp},
    {"SetNotification", bifnotify},
    {"SetParameter", bifparam},
    {"SetPrinterOrientation", biforient},
    {"SetPrinterPaperSize", bifpapsiz},
    {"SetPrinterPaperSource", bifpapsrc},
    {"SetPrinterDevice", bifdevice},
    {"DatabaseConnect", bifconnect},
    {"SetTitle", biftitle},
    {"WindowCloseAll", bifclsall},
    {"WindowMaximize", bifwndmax},
    {"WindowMinimize", bifwndmin},
    {"SetUseQuickData", bifquick},
    {"SetMaxRows", bifmaxrow},
    {"KALDOEvent", bifevent},
    {"KALDOYield", bifyield},
    {"SetDirectory", bifdir},
    {"KALDOError", biferror},
};
constexpr uint16_t BIFCNT = sizeof biftbl / sizeof biftbl[0];
static_assert(BIFCNT == 38);

}  // namespace

const char* getbifnam(uint16_t idx) { return idx >= 1 && idx <= BIFCNT ? biftbl[idx - 1].errnam : "Unknown function"; }

char* trelmdsp(trl::HTRL ins, trl::mcrval* top, uint16_t idx, uint16_t cnt, uint16_t fur, trl::mcrval* res) {
  appctx* app = getappctx();
  if (app->wnd.appflg & APF_RUN) {
    if (trcflg & TRC_Y) wrtlogf(app, "Macro built-in %s during a report run: nothing done\n", getbifnam(idx));
    return nullptr;
  }
  bifcal c{app, ins, top - fur - cnt, cnt, res};
  if (idx >= 1 && idx <= BIFCNT && biftbl[idx - 1].adp(c)) return nullptr;
  char* t = trl::alcstr(ins, 255);
  if (t) win::wsprintfn(t, 255, lodresstr(app, S_BIFERR), getbifnam(idx));
  return t;
}
