// The macro engine binding: the session's instance, a macro's compile and run, the message
// that tells how a run ended, the automatic macros, the print export.
//
// A run goes: the instance (opened on first use), the macro compiled unless it still is
// (its handle is valid only in the instance that made it; a macro file is compiled on
// every run), the handle checked, the top level run (for a macro file that is the macro),
// then, when the top level went through, the macro's function or procedure called by name
// with the arguments. The instance is recorded in the context as the one running for as
// long as the run lasts.
#include "shell/mcreng.h"

#include <cstdlib>
#include <cstring>

#include "base/windlg.h"
#include "base/winini.h"
#include "base/winlog.h"
#include "base/winmsg.h"
#include "base/winstr.h"
#include "base/winutl3.h"
#include "core/appctx.h"
#include "core/rptses.h"
#include "shell/mcrbif.h"
#include "win16/resource.h"

namespace {

// The names of the engine's result codes, for the box of a failed run.
const char* resnam(int r) {
  switch (r) {
    case 0:
      return "TRELM_EXEC_OK";
    case 1:
      return "TRELM_EXEC_EOF";
    case 2:
      return "TRELM_EXEC_USRER";
    case 3:
      return "TRELM_EXEC_BP";
    case 5:
      return "TRELM_EXEC_STOP";
    case 6:
      return "TRELM_EXEC_APPSTOP1";
    case 7:
      return "TRELM_EXEC_APPSTOP2";
    case 8:
      return "TRELM_EXEC_APPSTOP3";
    case 9:
      return "TRELM_EXEC_EXITSYS";
    default:
      return "Unknown Execution Error";
  }
}

// The step limit of [definer] MacroSteps: a decimal number, 0 for none; anything else keeps
// the engine's default.
uint32_t mcrstp(appctx* app) {
  char buf[16];
  getinistr(app, "MacroSteps", buf, sizeof buf, "");
  char* end = nullptr;
  if (!buf[0] || buf[0] == '-') return trl::TRLSTEPS;
  unsigned long v = std::strtoul(buf, &end, 10);
  if (*end || v > 0xFFFFFFFFul) return trl::TRLSTEPS;
  return uint32_t(v);
}

// A run that went wrong, in an exclamation box.
void shwrun(appctx* app, const mcrdef* mcr, int r, trl::HTRL ins, trl::trlerr* errcpy) {
  char buf[600];
  if (r == trl::TRX_USRER) {
    const trl::trlerr* e = trl::geterr(ins);
    if (!e) return;
    if (errcpy) *errcpy = *e;
    const char* txt = e->txt ? e->txt : "";
    if (mcr->nam && *mcr->nam)
      win::wsprintf(buf, lodresstr(app, S_MCRERR), mcr->nam, txt, int(e->lin));
    else
      win::wsprintf(buf, lodresstr(app, S_MCRERRN), txt, int(e->lin));
  } else {
    cpystrz(buf, resnam(r), sizeof buf);
  }
  dspmsgtxt(app, MSG_EXCL, nullptr, buf);
}

}  // namespace

mcrdef* fndsesmcr(rptses* ses, const char* name, uint16_t flg) {
  if (!ses || !name) return nullptr;
  for (mcrdef* m = ses->mcrhed; m; m = static_cast<mcrdef*>(m->nxt))
    if ((m->flg & flg) == flg && m->nam && cmpstri(m->nam, name) == 0) return m;
  return nullptr;
}

int opnmcreng(rptses* ses) {
  if (!ses) return 0;
  if (ses->mcrins) return 1;
  appctx* app = ses->app ? ses->app : getappctx();
  trl::HTRL ins = trl::opneng(app->wnd.frmwnd, 1);
  if (!ins) {
    wrtlog(app, "Trelm could not be initiated\n");
    return 0;
  }
  // No chunk of the report's is in a new instance.
  for (mcrdef* m = ses->mcrhed; m; m = static_cast<mcrdef*>(m->nxt)) m->flg &= ~MCF_CMP;
  setmcrprt(app, ins);
  ses->mcrins = ins;
  ses->mcruse = 1;
  trl::setlim(ins, mcrstp(app));
  if (insbiflib(app, ins)) return 1;
  wrtlog(app, "InitTrelmLibrary Failed\n");
  return 0;
}

void clsmcreng(rptses* ses) {
  if (!ses || !ses->mcrins) return;
  if (ses->mcruse <= 1)
    trl::clseng(ses->mcrins);
  else
    --ses->mcruse;
  ses->mcrins = 0;
}

int insbiflib(appctx* app, trl::HTRL ins) {
  const win::DataResource* tbl = win::FindDataResource(app->hinst, "BIFFUNCS", "BIFDAT");
  if (!tbl) return 0;
  int r = trl::inslib(ins, "GENMDI", tbl->data, tbl->size, trelmdsp);
  if (r != 0) wrtlog(app, "eCode != 0 from TrelmInstallLibrary\n");
  return r == 0;
}

void setmcrprt(appctx* app, trl::HTRL ins) { trl::setprt(ins, trlprnt); }

int runmcr(appctx* app, mcrdef* mcr, const trl::mcrval* args, uint16_t cnt, trl::mcrval* res, trl::trlerr* errcpy,
           trl::HTRL* out) {
  rptses* ses = app->wnd.actses;
  if (ses && ses->wndknd == SES_PRV) ses = getwndses(ses);
  if (!ses || !mcr) return -1;
  if (!ses->mcrins) mcr->flg &= ~MCF_CMP;
  if (!opnmcreng(ses)) return -1;
  trl::HTRL ins = ses->mcrins;
  if (out) *out = ins;
  if (!(mcr->flg & MCF_CMP)) {
    mcr->cmphdl = trl::cmpmcr(ins, mcr->nam, mcr->src);
    if (!(mcr->flg & MCF_FIL)) mcr->flg |= MCF_CMP;
  }
  int chk = trl::chkmcr(ins, mcr->cmphdl);
  if (chk != trl::TCK_OK) {
    const trl::trlerr* e = trl::geterr(ins);
    if ((trcflg & TRC_Y) && e && e->txt && *e->txt)
      wrtlogf(app, "Macro %s does not compile: %s on line %d\n", mcr->nam ? mcr->nam : "", e->txt, int(e->lin));
    dspmsg(app, MSG_EXCL, nullptr, S_MCREXE, mcr->nam ? mcr->nam : "", chk);
    return -1;
  }
  uint16_t was = app->mcrrun;
  app->mcrrun = ins;
  // The records the macro runs in stay while it runs (nested runs keep the mark).
  uint16_t mark = ses->rptflg2 & RSF2_MCRRUN;
  ses->rptflg2 |= RSF2_MCRRUN;
  int r = trl::runtop(ins, 1);
  // The macro's function or procedure runs only when its chunk's top level went through:
  // an error there is the run's error, not lost behind a call that succeeds.
  if (!(mcr->flg & MCF_FIL) && (r == trl::TRX_OK || r == trl::TRX_EOF)) {
    trl::mcrval local{};
    bool fnc = mcr->flg & MCF_FNC;
    trl::mcrval* slot = fnc && res ? res : &local;
    const char* nam = mcr->nam ? mcr->nam : "";
    r = fnc ? trl::runfnc(ins, nam, 1, args, cnt, 0, slot) : trl::runprc(ins, nam, 1, args, cnt, 0, slot);
    if (slot == &local && trl::mvown(local)) trl::relstr(ins, const_cast<char*>(trl::mvstr(local)));
  }
  app->mcrrun = was;
  ses->rptflg2 = uint16_t((ses->rptflg2 & ~RSF2_MCRRUN) | mark);
  if (r != trl::TRX_OK && r != trl::TRX_EOF) shwrun(app, mcr, r, ins, errcpy);
  trl::endrun(ins);
  return r;
}

int runautmcr(rptses* ses, const char* name) {
  mcrdef* mcr = fndsesmcr(ses, name, 0);
  if (!mcr) return 1;
  appctx* app = ses->app ? ses->app : getappctx();
  rptses* act = app->wnd.actses;
  app->wnd.actses = ses;
  ses->rptflg2 |= RSF2_AUTMCR;
  int r = runmcr(app, mcr, nullptr, 0, nullptr, nullptr, nullptr);
  ses->rptflg2 &= ~RSF2_AUTMCR;
  app->wnd.actses = act;
  return r == trl::TRX_OK || r == trl::TRX_EOF;
}

int cvtmcrlng(const trl::mcrval& v, int64_t* out) {
  switch (trl::mvtyp(v)) {
    case trl::MVT_CHAR:
      *out = int8_t(v.b[0]);
      return 1;
    case trl::MVT_SHORT:
      *out = int16_t(v.b[0] | (v.b[1] << 8));
      return 1;
    case trl::MVT_UCHAR:
      *out = v.b[0];
      return 1;
    case trl::MVT_USHORT:
      *out = uint16_t(v.b[0] | (v.b[1] << 8));
      return 1;
    case trl::MVT_LONG:
      *out = trl::mvlng(v);
      return 1;
    case trl::MVT_ULONG:
      *out = uint32_t(trl::mvlng(v));
      return 1;
    case trl::MVT_FLOAT:
    case trl::MVT_DOUBLE: {
      double d = trl::mvtyp(v) == trl::MVT_FLOAT ? double(trl::mvflt(v)) : trl::mvdbl(v);
      // Beyond a long (or no number at all) there is no whole number to keep: such a value
      // is refused rather than turned into an arbitrary one.
      if (!(d > -2147483649.0 && d < 2147483648.0)) return 0;
      *out = int32_t(d);
      return 1;
    }
    default:
      return 0;
  }
}

int cvtmcrint(const trl::mcrval& v, int16_t* out) {
  int64_t x = 0;
  if (!cvtmcrlng(v, &x)) return 0;
  *out = int16_t(uint16_t(uint64_t(x) & 0xFFFF));
  return 1;
}

int ismcrstr(const trl::mcrval& v) { return trl::mvtyp(v) == trl::MVT_STRRES || trl::mvtyp(v) == trl::MVT_STRARG; }

mcrprm* fndmcrprm(mcrdef* mcr, uint16_t idx) {
  if (!mcr) return nullptr;
  for (typrec* r = mcr->prmlst.hed; r; r = r->nxt)
    if (static_cast<mcrprm*>(r)->idx == idx) return static_cast<mcrprm*>(r);
  return nullptr;
}

int trlprnt(trl::HTRL, const char* text) {
  appctx* app = getappctx();
  if (!app || !text) return 0;
  size_t n = std::strlen(text);
  // A line ends in a carriage return and a line feed, or a line feed alone.
  if (n >= 2 && text[n - 2] == '\r')
    n -= 2;
  else if (n >= 1 && text[n - 1] == '\n')
    n -= 1;
  if (n > 0xFFFE) n = 0xFFFE;  // the status bar's one line holds less
  char* line = static_cast<char*>(malsiz(app, uint16_t(n + 1)));
  if (!line) return 0;
  std::memcpy(line, text, n);
  setststxt(app, line, 1);
  fresiz(app, line);
  return 0;
}
