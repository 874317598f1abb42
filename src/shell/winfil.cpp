// Report file commands.
#include "shell/winfil.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "base/windlg.h"
#include "base/winini.h"
#include "base/winlog.h"
#include "base/winmsg.h"
#include "base/winstr.h"
#include "base/winutl3.h"
#include "core/appctx.h"
#include "core/rptses.h"
#include "data/windb.h"
#include "data/windlgva.h"
#include "document/coldef.h"
#include "document/crsdef.h"
#include "document/datobj.h"
#include "document/docobj.h"
#include "document/qlwsct.h"
#include "document/qlwsel.h"
#include "document/winopn.h"
#include "document/winsav.h"
#include "engine/engllr.h"
#include "engine/engutl.h"
#include "shell/mcrdef.h"
#include "shell/winmcr.h"
#include "shell/wincdl.h"
#include "shell/windde.h"
#include "shell/winmdi.h"
#include "shell/winntf.h"
#include "win16/ansi.h"
#include "win16/controls.h"
#include "win16/dosname.h"
#include "win16/newfile.h"
#include "win16/mdi.h"
#include "win16/message.h"
#include "win16/window.h"

char* makfilflt(appctx* app, char* old, unsigned id, uint16_t* len) {
  char txt[256];
  cpystrz(txt, lodresstr(app, id), sizeof txt);
  size_t tl = std::strlen(txt);
  // The pattern runs from the '(' that matches the text's closing parenthesis.
  const char* pat = "";
  size_t pl = 0;
  if (tl && txt[tl - 1] == ')') {
    int dep = 0;
    for (size_t i = tl; i-- > 0;) {
      if (txt[i] == ')') ++dep;
      if (txt[i] == '(' && --dep == 0) {
        pat = txt + i + 1;
        pl = tl - i - 2;
        break;
      }
    }
  }
  size_t oldlen = old && *len ? *len - 1u : 0;  // drop the old final zero
  size_t need = oldlen + tl + 1 + pl + 1 + 1;
  if (need > 0xFFF0) {
    fresiz(app, old);
    dspnomem(app);
    return nullptr;
  }
  auto* buf = static_cast<char*>(malsiz(app, static_cast<uint16_t>(need)));
  if (buf) {
    if (oldlen) std::memcpy(buf, old, oldlen);
    std::memcpy(buf + oldlen, txt, tl);
    std::memcpy(buf + oldlen + tl + 1, pat, pl);
    *len = static_cast<uint16_t>(need);
  }
  fresiz(app, old);
  return buf;
}

int opnrptfil(appctx* app, const char* file, int qry, int keep) {
  wndsys& w = app->wnd;
  if (w.appflg & APF_RUN) {
    dspmsg(app, MSG_EXCL, nullptr, S_OPNRUN);
    return 0;
  }
  if (w.actses && (w.actses->rptflg & RSF_BUSY)) {
    win::MessageBeep(0);
    return 0;
  }
  // Without a name the Open dialog asks for the report, in the folder of the last one
  // opened. The path is copied: the dialog's buffer serves the next file dialog too.
  char path[sizeof app->cdlfil];
  if (!file || !*file) {
    char dir[257] = "";
    getinistr(app, "ReportDirectory", dir, sizeof dir, "");
    uint16_t len = 0;
    char* flt = makfilflt(app, nullptr, S_RPTFLT, &len);
    char ttl[16];
    const char* got = getopnfil(app, nullptr, "kdf", flt, dir, ttl, sizeof ttl, S_OPNRPTTIT, nullptr, 101);
    fresiz(app, flt);
    if (!got) return 0;
    file = cpystrz(path, got, sizeof path);
  }
  const char* shrt = file;
  for (const char* c = file; *c; ++c)
    if (*c == '\\' || *c == '/') shrt = c + 1;
  win::HWND wnd = crerptwnd(app, shrt);
  rptses* ses = wnd ? reinterpret_cast<rptses*>(win::GetWindowLongPtr(wnd, 0)) : nullptr;
  if (!ses) {
    if (wnd) win::DestroyWindow(wnd);
    return 0;
  }
  w.actses = ses;
  fresiz(app, ses->rptfil);
  ses->rptfil = dupstr(app, file);
  if (!qry) ses->rptflg2 |= RSF2_BNDFLD;
  if (!ses->rptfil || !lodrptfil(file, ses, qry, keep)) {
    w.actses = ses;
    clrrptdoc(app, 1);
    clsmdiwnd(app, wnd);
    return 0;
  }
  w.actses = ses;
  win::SetWindowText(wnd, shrt);
  if (!keep) {
    pmpmsg(app);
    w.actses = ses;
    addrcnfil(app, file);
  }
  // The subreports it names open in windows of their own; a report without all of them
  // does not open.
  if (!opnallsub(ses)) {
    w.actses = ses;
    clrrptdoc(app, 1);
    clsmdiwnd(app, wnd);
    return 0;
  }
  w.actses = ses;
  ses->rptflg &= ~RSF_NOUPD;
  if (!keep) setddetpc(app, file);
  return 1;
}

void clsmdiwnd(appctx* app, win::HWND wnd) {
  wndsys& w = app->wnd;
  if (w.actses && wnd == w.actses->rptwnd)
    win::DestroyWindow(wnd);
  else
    win::SendMessage(w.mdiclt, win::WM_MDIDESTROY, reinterpret_cast<win::WPARAM>(wnd), 0);
  if (win::IsWindow(wnd)) return;
  win::MSG m;
  while (win::PeekMessage(&m, w.tolbar, win::WM_MOUSEFIRST, win::WM_MOUSELAST, win::PM_REMOVE))
    if (trcflg & TRC_Y) wrtlogf(app, "MSEPRG %x\n", m.message);
}

void clrdocdat(appctx* app, int all) {
  rptses* ses = app->wnd.actses;
  if (!ses) return;
  clrsel(app);
  app->edt.inspos = {};
  app->edt.anchor = {};
  app->edt.fstpgh = nullptr;
  app->edt.dsp = nullptr;
  ses->edtobj = nullptr;
  ses->curpgh = nullptr;
  ses->newdsp = nullptr;
  if (ses->docroot) {
    while (docobj* s = ses->docroot->chd) {
      // The sections it displaced hang from a section; they go with it.
      for (docobj* a = s->alt; a;) {
        docobj* n = a->nxt;
        a->nxt = nullptr;
        freobjtre(app, a, 0);
        a = n;
      }
      s->alt = nullptr;
      delobj(app, s, 0);
    }
  }
  if (all) {
    // Variables and queries point at each other (formulas name queries, a bucket-table
    // query's field block names a variable): the formulas' links go first, then the
    // queries, then the variables.
    for (docobj* o = ses->dathed; o; o = o->nxt) frevbldep(datrec(o));
    freqrycol(ses);
    while (ses->qryhed) frestr(app, ses->qryhed);
    ses->qrytal = ses->rptqry = ses->curqry = nullptr;
    while (ses->dathed) freobjtre(app, ses->dathed, 0);
    ses->dattal = nullptr;
    ses->datnamcnt = 0;
  }
  for (uint16_t i = 1; i < COLDEFSLOTS; ++i) {
    fresiz(app, ses->coldefs[i]);
    ses->coldefs[i] = nullptr;
  }
  ses->coldefcnt = 1;
  if (all) {
    // The macros, the crosstab and the parameter prefix are the document's too.
    while (typrec* m = ses->mcrhed) {
      ses->mcrhed = static_cast<mcrdef*>(m->nxt);
      frerec(app, m);
    }
    if (crsdef* cd = ses->crs) {
      frelst(app, &cd->rowlst);
      frelst(app, &cd->vallst);
      fresiz(app, cd->colfld);
      fresiz(app, cd);
      ses->crs = nullptr;
    }
    fresiz(app, ses->prmnam);
    ses->prmnam = nullptr;
  }
  for (char** t : {&ses->rptfil, &ses->author, &ses->title, &ses->doccom, &ses->lsteditor}) {
    fresiz(app, *t);
    *t = nullptr;
  }
}

void clrrptdoc(appctx* app, int all) {
  clrdocdat(app, all);
  rptses* ses = app->wnd.actses;
  if (!ses) return;
  cresctcmd(app, 500, 0);
  ses->rptflg &= ~RSF_CHANGED;
}

// ---- saving ----

namespace {

// The backup name: the text after the leaf's last '.' replaced by "bak", or ".bak"
// appended when the leaf has none.
std::string bakname(const std::string& path) {
  size_t leaf = path.find_last_of('/');
  size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (leaf != std::string::npos && dot < leaf)) return path + ".bak";
  return path.substr(0, dot + 1) + "bak";
}

// A copy of the file under the other name: a second link to it, else its bytes.
bool cpyfil(const std::string& from, const std::string& to) {
  if (::link(from.c_str(), to.c_str()) == 0) return true;
  int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  bool ok = out >= 0;
  char buf[16384];
  ssize_t n;
  while (ok && (n = ::read(in, buf, sizeof buf)) > 0) ok = ::write(out, buf, size_t(n)) == n;
  ok = ok && n == 0 && ::fsync(out) == 0;
  if (out >= 0 && ::close(out) != 0) ok = false;
  ::close(in);
  if (!ok) ::unlink(to.c_str());
  return ok;
}

// The status text of a string-table form with one name.
void shwsts(appctx* app, unsigned id, const char* name) {
  char txt[300];
  fmtstr(txt, sizeof txt, lodresstr(app, id), name);
  setststxt(app, txt, 0);
}

}  // namespace

int wrtrpt(appctx* app, int fd, rptses* ses) {
  if (!wrtrpthdr(app, fd, 1) || !wrtrptvbl(app, fd) || !wrtqrylst(app, fd)) return 0;
  for (docobj* s = ses->sctpar ? ses->sctpar->chd : nullptr; s; s = s->nxt)
    if (objknd(s) == OBJ_SCT && (!wrtscthdr(app, fd, s) || !wrtsctcnt(app, fd, s, 0, 1, 1, 1, nullptr))) return 0;
  return wrtrptend(app, fd) ? 1 : wrterr(app, fd);
}

int savrpt(const char* file, rptses* ses) {
  appctx* app = ses->app ? ses->app : getappctx();
  rptses* act = app->wnd.actses;
  app->wnd.actses = ses;  // the writers write the active report

  fresiz(app, ses->lsteditor);
  ses->lsteditor = getusrstr(app);
  getdattim(&ses->revstp);
  if (ses->crtstp.yea == 0) ses->crtstp = ses->revstp;

  // The report is written whole beside its file, which it replaces only then.
  win::NewFile nf;
  if (!win::OpenNewFile(win::dosname(file), &nf, false)) {
    dspmsg(app, MSG_EXCL, nullptr, S_OPNFIL, file);
    app->wnd.actses = act;
    return 0;
  }
  const std::string& path = nf.path;
  struct stat old;
  bool had = ::stat(path.c_str(), &old) == 0;
  shwsts(app, S_SAVFIL, file);

  int ok = wrtrpt(app, nf.fd, ses);
  frewrtfnt(app);
  if (ok && had && (app->appopt & APO_BACKUP)) {
    std::string bak = bakname(path);
    std::string bakdos = win::fromutf8(bak);
    shwsts(app, S_SAVFIL, bakdos.c_str());
    ::unlink(bak.c_str());
    if (!cpyfil(path, bak)) dspmsg(app, MSG_EXCL, nullptr, S_BCKFIL, file);
  }
  if (!ok)
    win::DiscardNewFile(&nf);
  else if (!win::CommitNewFile(&nf))
    ok = wrterr(app, 0);  // a file's error, not memory
  setststxt(app, nullptr, 0);
  app->wnd.actses = act;
  if (!ok) return 0;

  ses->rptflg &= ~RSF_CHANGED;
  addrcnfil(app, file);
  char evt[300];
  fmtstr(evt, sizeof evt, "File.Save;%s", file);
  pstevttxt(app, evt, 0);
  return 1;
}

void addrcnfil(appctx* app, const char* file) {
  char** r = app->rcnfil;
  int n = 0;
  while (n < 4 && r[n]) ++n;
  int at = -1;
  for (int i = 0; i < n; ++i)
    if (std::strcmp(r[i], file) == 0) at = i;  // two names that differ in case are two files
  if (at == 0) return;
  char* top;
  if (at > 0) {
    top = r[at];
    for (int i = at; i > 0; --i) r[i] = r[i - 1];
  } else {
    top = dupstr(app, file);
    if (!top) return;
    if (n == 4) fresiz(app, r[--n]);
    for (int i = n; i > 0; --i) r[i] = r[i - 1];
  }
  r[0] = top;
  savinifil(app);
}

namespace {

// The Save As dialog over the "ReportDirectory" folder with one filter (the command is its
// help id): the chosen path copied to `path`; 0 when cancelled.
int asksavnam(appctx* app, uint16_t flt, const char* ext, unsigned cmd, char (&path)[sizeof appctx::cdlfil]) {
  char dir[257] = "";
  getinistr(app, "ReportDirectory", dir, sizeof dir, "");
  uint16_t len = 0;
  char* txt = makfilflt(app, nullptr, flt, &len);
  uint16_t idx = 1;
  char ttl[16];
  const char* got = getsavfil(app, nullptr, ext, txt, dir, ttl, sizeof ttl, nullptr, &idx, uint16_t(cmd));
  fresiz(app, txt);
  if (!got) return 0;
  cpystrz(path, got, sizeof path);
  return 1;
}

// Save and Save As of a macro editor's file, written by the editor's own writer: a name
// chosen becomes the editor's file only once the macro is in it.
const char* savmcrdlg(appctx* app, rptses* ses, unsigned cmd) {
  win::HWND wnd = ses->vwwnd;
  mcredt* e = mcredtof(wnd);
  if (!e) return nullptr;
  if ((cmd == 102 || cmd == 683) && e->fil) {
    savmcrfil(app, wnd, e->fil);
    return nullptr;
  }
  char path[sizeof app->cdlfil];
  if (!asksavnam(app, S_MCRFLT, "mcr", cmd, path)) return nullptr;
  char* nam = dupstr(app, path);
  if (!nam || !savmcrfil(app, wnd, path)) {
    fresiz(app, nam);
    return nullptr;
  }
  fresiz(app, e->fil);
  e->fil = nam;
  wrtinidir(app, "ReportDirectory", path);
  return app->cdlfil;
}

}  // namespace

const char* savasdlg(rptses* ses, unsigned cmd) {
  appctx* app = ses->app ? ses->app : getappctx();
  if (ses->wndknd == SES_MCR) return savmcrdlg(app, ses, cmd);
  rptses* rpt = ses->rptwnd ? wndses(ses->rptwnd) : nullptr;
  if (!rpt) rpt = ses;
  if (cmd == 102 && rpt->rptfil) {
    savrpt(rpt->rptfil, rpt);
    return nullptr;
  }
  char path[sizeof app->cdlfil];
  if (!asksavnam(app, S_RPTFLT, "kdf", cmd, path)) return nullptr;
  if (app->wnd.appflg & APF_LOCKED) {
    // The locked copy goes to the chosen file; the report keeps its own name and a later
    // Save writes the normal form there again.
    int ok = savrpt(path, rpt);
    app->wnd.appflg &= ~APF_LOCKED;
    return ok ? app->cdlfil : nullptr;
  }
  // A save that fails leaves the report its old name: nothing of it is in the new file.
  char* old = rpt->rptfil;
  rpt->rptfil = dupstr(app, path);
  if (!savrpt(path, rpt)) {
    fresiz(app, rpt->rptfil);
    rpt->rptfil = old;
    return nullptr;
  }
  fresiz(app, old);
  wrtinidir(app, "ReportDirectory", path);
  return app->cdlfil;
}
