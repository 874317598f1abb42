// The macros' built-in functions: the dispatch export and the adapters, one per index of
// the built-in table, each checking its arguments as the built-in declares them and calling
// the automation action the DDE command of the same meaning uses (the actions post their
// own error texts).
//
// A call in progress is a record (bifcal) handed to its adapter: the argument slots, the
// first lowest, their count and the result slot of a function. An argument of the wrong
// kind or a count that differs fails the built-in; a failed built-in hands the engine
// "Error in %s()" with its error name, which the engine raises as a run-time error.
//
// The actions of the automation server are not all there yet: an adapter whose action is
// missing checks its arguments and then fails as the action would (noact, with a trace line
// under letter Y that names the action).
#include "shell/mcrbif.h"

#include "base/windlg.h"
#include "base/winlog.h"
#include "base/winmsg.h"
#include "base/winprt.h"
#include "base/winstr.h"
#include "core/appctx.h"
#include "shell/mcreng.h"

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
// Argument i as a text (engine texts end with a zero); null when it is none.
const char* txt(const bifcal& c, int i) {
  return i < c.cnt && ismcrstr(c.args[i]) && trl::mvstr(c.args[i]) ? trl::mvstr(c.args[i]) : nullptr;
}

// The action is not built yet: the built-in fails as the action would.
int noact(const bifcal& c, const char* action) {
  if (trcflg & TRC_Y) wrtlogf(c.app, "Macro built-in: the automation action %s is not built yet\n", action);
  return 0;
}

// ---- the adapters, by index ----

int bifactivate(bifcal& c) { return c.cnt == 1 && txt(c, 0) ? noact(c, "actdde") : 0; }
int bifapphide(bifcal& c) { return noact(c, "hidapp"); }
int bifappmax(bifcal& c) { return noact(c, "maxapp"); }
int bifappmin(bifcal& c) { return noact(c, "minapp"); }
int bifapprst(bifcal& c) { return noact(c, "rstapp"); }
int bifappmove(bifcal& c) {
  int16_t x, y;
  return c.cnt == 2 && num(c, 0, &x) && num(c, 1, &y) ? noact(c, "movapp") : 0;
}
int bifappsize(bifcal& c) {
  int16_t cx, cy;
  return c.cnt == 2 && num(c, 0, &cx) && num(c, 1, &cy) ? noact(c, "sizapp") : 0;
}
int bifsetrptqry(bifcal& c) { return c.cnt == 1 && txt(c, 0) ? noact(c, "setrptqry") : 0; }
int bifsetsql(bifcal& c) {
  int16_t typ;
  return c.cnt == 2 && num(c, 0, &typ) && txt(c, 1) ? noact(c, "setqrysql") : 0;
}
int bifdismin(bifcal& c) { return c.cnt == 1 && trl::mvtyp(c.args[0]) == trl::MVT_LONG ? noact(c, "dismin") : 0; }
int bifdisopn(bifcal& c) {
  int16_t v;
  return c.cnt == 1 && num(c, 0, &v) ? noact(c, "disopn") : 0;
}
int bifexport(bifcal& c) {
  const char* fil = txt(c, 0);
  const char* fmt = txt(c, 1);
  if (c.cnt != 2 || !fil || !fmt) return 0;
  if (cmpstri(fmt, "TEXT") != 0 && cmpstri(fmt, "TXT") != 0 && cmpstri(fmt, "RTF") != 0) return 0;
  return noact(c, "exprptwt");
}
int bifclsrpt(bifcal& c) { return noact(c, "clsrptdde"); }
int bifexit(bifcal& c) { return noact(c, "extapp"); }
int bifnew(bifcal& c) {
  int16_t typ, sty, lbl;
  return c.cnt == 5 && num(c, 0, &typ) && num(c, 1, &sty) && num(c, 2, &lbl) && txt(c, 3) && txt(c, 4)
             ? noact(c, "newrptdde")
             : 0;
}
int bifopen(bifcal& c) {
  int16_t qry;
  return c.cnt == 2 && txt(c, 0) && num(c, 1, &qry) ? noact(c, "opnrptdde") : 0;
}
int bifpreview(bifcal& c) { return noact(c, "prvrptwt"); }
int bifprint(bifcal& c) {
  int16_t fst, lst, cop;
  return c.cnt == 3 && num(c, 0, &fst) && num(c, 1, &lst) && num(c, 2, &cop) ? noact(c, "prtrptdde") : 0;
}
int bifsaveas(bifcal& c) { return c.cnt == 1 && txt(c, 0) ? noact(c, "savrptas") : 0; }
int bifexclusive(bifcal& c) { return c.cnt == 1 && txt(c, 0) ? noact(c, "setexcdde") : 0; }
int bifhelp(bifcal& c) { return c.cnt == 3 && txt(c, 0) && txt(c, 1) && txt(c, 2) ? noact(c, "sethlpdde") : 0; }
int bifnotify(bifcal& c) { return c.cnt == 1 && txt(c, 0) ? noact(c, "setntfdde") : 0; }
int bifparam(bifcal& c) {
  int16_t n;
  return c.cnt == 2 && num(c, 0, &n) && txt(c, 1) ? noact(c, "setprmdde") : 0;
}
int biforient(bifcal& c) {
  int16_t v;
  return c.cnt == 1 && num(c, 0, &v) ? noact(c, "setoridde") : 0;
}
int bifpapsiz(bifcal& c) {
  int16_t v;
  return c.cnt == 1 && num(c, 0, &v) && setprtsiz(c.app, v);
}
int bifpapsrc(bifcal& c) {
  int16_t v;
  return c.cnt == 1 && num(c, 0, &v) && setprtsrc(c.app, v);
}
int bifdevice(bifcal& c) {
  const char* dev = txt(c, 0);
  const char* port = txt(c, 1);
  return c.cnt == 2 && dev && port && selprtnam(c.app, dev, port);
}
int bifconnect(bifcal& c) {
  int16_t typ;
  if (c.cnt < 1 || c.cnt > 5 || !num(c, 0, &typ)) return 0;
  for (int i = 1; i < c.cnt; ++i)
    if (!txt(c, i)) return 0;
  return noact(c, "condbsdde");
}
int biftitle(bifcal& c) { return c.cnt == 1 && txt(c, 0) ? noact(c, "settitdde") : 0; }
int bifclsall(bifcal& c) {
  // Carried out when the macro run returns to the macro window or prompt that started it,
  // or when the run driver finishes a report run.
  c.app->wnd.clsrun |= CLS_ALL;
  return 1;
}
int bifwndmax(bifcal& c) { return noact(c, "maxwnd"); }
int bifwndmin(bifcal& c) { return noact(c, "minwnd"); }
int bifquick(bifcal& c) {
  int16_t v;
  return c.cnt == 1 && num(c, 0, &v) ? noact(c, "setqukdat") : 0;
}
int bifmaxrow(bifcal& c) {
  int16_t v;
  return c.cnt == 1 && num(c, 0, &v) ? noact(c, "setmaxrow") : 0;
}
int bifevent(bifcal& c) { return c.res ? noact(c, "getevttxt") : 0; }
int bifyield(bifcal& c) {
  pmpmsg(c.app);
  return 1;
}
int bifdir(bifcal& c) { return c.cnt == 2 && txt(c, 0) && txt(c, 1) ? noact(c, "setdirdde") : 0; }
int biferror(bifcal& c) { return c.res ? noact(c, "geterrtxt") : 0; }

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
