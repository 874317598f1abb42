// The DDE server: start and stop, the callback's transactions, the topics and their request
// items, the report output runs of ALL and PAGE, and the memory output block.
#include "shell/windde.h"

#include <cstring>

#include "base/lst.h"
#include "base/winini.h"
#include "base/winlog.h"
#include "base/winmsg.h"
#include "base/winstr.h"
#include "base/winutl3.h"
#include "core/appctx.h"
#include "core/strids.h"
#include "core/lst.h"
#include "core/rptses.h"
#include "engine/engutl.h"
#include "output/bckrun.h"
#include "output/winrun.h"
#include "shell/winddeact.h"
#include "shell/winddexe.h"
#include "shell/winfil.h"
#include "shell/winntf.h"
#include "win16/ansi.h"
#include "win16/clipboard.h"
#include "win16/gmem.h"
#include "win16/window.h"

namespace {

// Serves DDE clients from one server block, app->dde, which strddesrv builds and endddesrv gives
// back; in between, ddecllbck routes the transactions. Requests and executes first bring the
// report topic in line with the active report, then look the topic up; a request goes on to the
// item's handler, with page items as the fallback. A handler answers either a short text or the
// bytes of a whole report run gathered in app->mem. That block holds one output at a time, so a
// run frees the old one before it starts.
constexpr uint32_t MEMSTP = 4096;
// The block never grows beyond this: an automation reply or a clipboard text of 16 MB is
// far more than any report gives, and the bound keeps a runaway export from taking the
// machine's memory.
constexpr uint32_t MEMMAX = 16u << 20;

ddesrv* srvof(appctx* app) { return app ? app->dde : nullptr; }

// ---- request handlers ----

// A data handle of a text and its zero for the request.
win::HDDEDATA txtdat(appctx* app, const ddereq& req, const char* txt, size_t len) {
  // The count takes in the closing zero. Once the callback returns the handle, DDEML owns it, so
  // nothing here frees it.
  return win::DdeCreateDataHandle(app->dde->inst, txt, win::DWORD(len + 1), 0, req.item, req.fmt, 0);
}

win::HDDEDATA reqtpc(appctx* app, const ddereq& req, int idx) {
  // Format index 0 is plain text and 1 is Rich Text Format, as ddecllbck works it out; items that
  // exist only as text answer no data for 1.
  if (idx != 0) return nullptr;
  ddesrv* s = app->dde;
  char buf[300];
  // With no report active, rfrtpc has just emptied rpttpc, so the answer is "System" and a tab.
  win::wsprintfn(buf, sizeof buf, "%s\t%s", s->tpc[0].nam, s->rpttpc);
  return txtdat(app, req, buf, std::strlen(buf));
}

// A topic without a string handle is passed over, which is how a cleared report topic stops being
// found while its table entry stays in place.
const ddetpc* tpcof(ddesrv* s, win::HSZ hsz) {
  for (const ddetpc& t : s->tpc)
    if (t.hsz && win::DdeCmpStringHandles(t.hsz, hsz) == 0) return &t;
  return nullptr;
}

win::HDDEDATA reqitm(appctx* app, const ddereq& req, int idx) {
  if (idx != 0) return nullptr;
  const ddetpc* t = tpcof(app->dde, req.topic);
  if (!t) return nullptr;
  char buf[256] = "";
  for (uint16_t k = 0; k < t->cnt; ++k) {
    if (k) catstrz(buf, "\t", sizeof buf);
    catstrz(buf, t->itm[k].nam, sizeof buf);
  }
  return txtdat(app, req, buf, std::strlen(buf));
}

win::HDDEDATA reqfmt(appctx* app, const ddereq& req, int idx) {
  if (idx != 0) return nullptr;
  static const char txt[] = "CF_TEXT\tRich Text Format";
  return txtdat(app, req, txt, sizeof txt - 1);
}

win::HDDEDATA reqhlp(appctx* app, const ddereq& req, int idx) {
  if (idx != 0) return nullptr;
  char buf[4096] = "";
  // The strings are joined with nothing between them, so any line breaks have to be in the
  // resources themselves.
  for (unsigned id = S_DDEHLP; id <= S_DDEHLPEND; ++id) catstrz(buf, lodresstr(app, id), sizeof buf);
  return txtdat(app, req, buf, std::strlen(buf));
}

win::HDDEDATA reqerr(appctx* app, const ddereq& req, int idx) {
  if (idx != 0) return nullptr;
  const char* t = app->dde->lsterr ? app->dde->lsterr : "";
  return txtdat(app, req, t, std::strlen(t));
}

// One run of the active report into the memory output block, its bytes the answer. A run
// already active (a request from a loop the run pumps) answers no data and leaves the
// block it writes alone.
win::HDDEDATA outrun(appctx* app, const ddereq& req, int idx, uint16_t expfmt, uint32_t fst, uint32_t lst) {
  if (app->wnd.appflg & APF_RUN) return nullptr;
  frememout(app);
  uint16_t saved = setnomsg(app);
  // The block is read as soon as this call returns, hence the synchronous run. The result is not
  // tested: whether a block exists afterwards decides between data and no data.
  runrpt(app, RUN_MEM | RUN_SYNC, expfmt, nullptr, fst, lst, nullptr, 0);
  rstnomsg(app, saved);
  if (!app->mem.hdl) return nullptr;
  win::HDDEDATA h = crememdat(app, req, idx);
  // The data handle holds its own copy of the bytes, so the block can go before DDEML has passed
  // the answer on.
  frememout(app);
  return h;
}

win::HDDEDATA reqallrtf(appctx* app, const ddereq& req, int idx) {
  // The item name states a format, so the clipboard format asked for has to agree with it;
  // otherwise there is no data.
  return idx == 1 ? outrun(app, req, idx, EXP_RTF, 0, 0) : nullptr;
}
win::HDDEDATA reqalltxt(appctx* app, const ddereq& req, int idx) {
  return idx == 0 ? outrun(app, req, idx, EXP_TXT, 0, 0) : nullptr;
}
// Without a suffix the export is EXP_RTF whatever the clipboard format: a client asking for
// CF_TEXT receives the report-file text itself.
win::HDDEDATA reqall(appctx* app, const ddereq& req, int idx) { return outrun(app, req, idx, EXP_RTF, 0, 0); }

bool isblank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A run of digits as a page number; false without digits or past the largest page number.
bool redpag(const char*& p, uint32_t* out) {
  if (*p < '0' || *p > '9') return false;
  uint64_t v = 0;
  while (*p >= '0' && *p <= '9') {
    v = v * 10 + uint64_t(*p++ - '0');
    // Testing after each digit keeps the value small however long the run of digits is. On failure
    // p has already moved and *out is untouched, so the caller has to give up the whole item.
    if (v > DDEPAGMAX) return false;
  }
  *out = uint32_t(v);
  return true;
}

// Any item that is not in the topic's table: "PAGE m[:n][/TEXT|/RTF]".
win::HDDEDATA reqpag(appctx* app, const ddereq& req, int idx) {
  char buf[256];
  if (!win::DdeQueryString(app->dde->inst, req.item, buf, sizeof buf, win::CP_WINANSI)) return nullptr;
  for (char* c = buf; *c; ++c)
    if (*c >= 'a' && *c <= 'z') *c = char(*c - 'a' + 'A');
  // For example "page 3 : 5 /rtf" is now in capitals and gives fst 3 and lst 5, accepted when the
  // request is for Rich Text Format. "PAGE 4" has no second number, so lst stays 4.
  const char* p = buf;
  auto skip = [&] {
    while (isblank(*p)) ++p;
  };
  skip();
  if (std::strncmp(p, "PAGE", 4) != 0) return nullptr;
  p += 4;
  skip();
  uint32_t fst = 0, lst = 0;
  if (!redpag(p, &fst)) return nullptr;
  lst = fst;
  skip();
  if (*p == ':') {
    ++p;
    skip();
    if (!redpag(p, &lst)) return nullptr;
    skip();
  }
  if (*p == '/') {
    ++p;
    skip();
    // The suffix only confirms the clipboard format and never chooses it: "/TEXT" with index 1 is
    // refused.
    if (std::strncmp(p, "TEXT", 4) == 0 && idx == 0)
      p += 4;
    else if (std::strncmp(p, "RTF", 3) == 0 && idx == 1)
      p += 3;
    else
      return nullptr;
    skip();
  }
  // Anything left over refuses the item, so "PAGE 3 5" does not pass as page 3.
  if (*p) return nullptr;
  return outrun(app, req, idx, idx == 1 ? EXP_RTF : EXP_TXT, fst, lst);
}

// These tables are templates without string handles. strddesrv copies them into the server block
// and makes the handles there, because a handle belongs to one DDEML instance. SysItems lists the
// names in this order.
const ddeitm sysitm0[DDESYSITM] = {
    {nullptr, reqtpc, "Topics"},      {nullptr, reqitm, "SysItems"},    {nullptr, reqfmt, "Formats"},
    {nullptr, reqhlp, "Help"},        {nullptr, reqerr, "KALDOERRORS"}, {nullptr, reqallrtf, "ALL/RTF"},
    {nullptr, reqalltxt, "ALL/TEXT"}, {nullptr, reqall, "ALL"},
};
const ddeitm rptitm0[DDERPTITM] = {
    {nullptr, reqallrtf, "ALL/RTF"}, {nullptr, reqalltxt, "ALL/TEXT"}, {nullptr, reqall, "ALL"}};

win::HSZ mkhsz(ddesrv* s, const char* t) { return win::DdeCreateStringHandle(s->inst, t, win::CP_WINANSI); }
void frehsz(ddesrv* s, win::HSZ& h) {
  if (h) win::DdeFreeStringHandle(s->inst, h);
  // Clearing the handle makes a second release harmless and marks a topic as absent for tpcof.
  h = nullptr;
}

// ---- the callback's transactions ----

bool chkcnvctx(const ddesrv* s, const win::CONVCONTEXT* c) {
  // A client that passes no context counts as having the default one: security 0 and the Windows
  // ANSI code page.
  if (!c) return s->ctx.dwSecurity == 0 && s->ctx.iCodePage == win::CP_WINANSI;
  return c->wFlags == s->ctx.wFlags && c->iCodePage == s->ctx.iCodePage && c->dwSecurity == s->ctx.dwSecurity;
}

// The report topic follows the active report before every request and execute.
void rfrtpc(appctx* app) {
  rptses* ses = app->wnd.actses;
  // A session counts only while its report window exists and it has a file name; otherwise the
  // topic is dropped and lookups for it fail.
  if (ses && win::IsWindow(ses->rptwnd) && ses->rptfil)
    setddetpc(app, ses->rptfil);
  else
    clrddetpc(app);
}

win::DdeResult connect(appctx* app, ddesrv* s, win::HSZ topic, const win::CONVCONTEXT* ctx) {
  if (app->wnd.appflg & APF_NODDE) return win::FALSE;
  // The System topic needs no report, so it is settled before anything that could open one.
  if (win::DdeCmpStringHandles(topic, s->tpc[0].hsz) == 0) return chkcnvctx(s, ctx) ? win::TRUE : win::FALSE;
  if (app->cmdrpt) return win::FALSE;  // started with a report file: no other report opens
  char name[256];
  win::DdeQueryString(s->inst, topic, name, sizeof name, win::CP_WINANSI);
  rptses* ses = app->wnd.actses;
  bool ok = false;
  if (ses && win::IsWindow(ses->rptwnd) && ses->rptfil && cmpstri(ses->rptfil, name) == 0) {
    setddetpc(app, name);
    ok = true;
  } else if (chkrptfile(app, name)) {
    // A topic naming another report file opens it for the client and opens its preview.
    uint16_t saved = setnomsg(app);
    app->cmdflg |= CMF_DDEOPN;
    // The preview run starts only when the file opened, and the conversation needs both. The topic
    // is not set in this branch; rfrtpc does that before a request or execute.
    ok = opnrptfil(app, name, 1, 0) && runrpt(app, RUN_PRV | RUN_HOLD | RUN_SYNC, EXP_RTF, nullptr, 0, 0, nullptr, 1);
    if (ok && app->wnd.actses) app->wnd.actses->rptflg |= RSF_DDE;
    app->cmdflg &= ~CMF_DDEOPN;
    rstnomsg(app, saved);
  }
  return ok && chkcnvctx(s, ctx) ? win::TRUE : win::FALSE;
}

win::HDDEDATA wildconnect(ddesrv* s, win::HSZ topic, win::HSZ svc, const win::CONVCONTEXT* ctx) {
  if (!chkcnvctx(s, ctx)) return nullptr;
  // A null service or a null topic from the client is a wildcard that matches whatever the server
  // has.
  if (svc && win::DdeCmpStringHandles(svc, s->svc) != 0) return nullptr;
  win::HSZPAIR pairs[3];
  int n = 0;
  for (const ddetpc& t : s->tpc)
    if (t.hsz && (!topic || win::DdeCmpStringHandles(t.hsz, topic) == 0)) pairs[n++] = {s->svc, t.hsz};
  // DDEML reads the pairs up to a null pair, hence room for two topics and the end mark. With no
  // report active and no topic named, n ends at 2.
  pairs[n++] = {};
  return win::DdeCreateDataHandle(s->inst, pairs, win::DWORD(n * sizeof(win::HSZPAIR)), 0, nullptr, 0, 0);
}

win::HDDEDATA request(appctx* app, ddesrv* s, const ddereq& req, int idx) {
  // This may free the report topic's handle and make a new one, so the lookup has to come after
  // it.
  rfrtpc(app);
  const ddetpc* t = tpcof(s, req.topic);
  if (!t) return nullptr;
  for (uint16_t k = 0; k < t->cnt; ++k)
    if (win::DdeCmpStringHandles(t->itm[k].hsz, req.item) == 0) return t->itm[k].hdl(app, req, idx);
  // Reached from either topic, so page items also work under System.
  return reqpag(app, req, idx);
}

win::DdeResult execute(appctx* app, ddesrv* s, win::HSZ topic, win::HDDEDATA data) {
  rfrtpc(app);
  const ddetpc* t = tpcof(s, topic);
  if (!t) return win::DDE_FNOTPROCESSED;
  win::DWORD n = 0;
  const auto* p = reinterpret_cast<const char*>(win::DdeAccessData(data, &n));
  // The client's data need not end in a zero, so the search is bounded by the size DDEML reports.
  size_t len = p ? ::strnlen(p, n) : 0;
  // A command longer than the heap's blocks is not processed.
  auto* txt = len < 0xFFF0 ? static_cast<char*>(malsiz(app, uint16_t(len + 1))) : nullptr;
  // The command works on its own zero-ended copy, which lets the client's data be released before
  // a possibly long execution.
  if (txt) {
    std::memcpy(txt, p, len);
    txt[len] = 0;
  }
  win::DdeUnaccessData(data);
  if (!txt) return win::DDE_FNOTPROCESSED;
  // One execute at a time: one that arrives while another waits (ACTIVATE, a run, a
  // section event) is busy.
  int r = 2;
  if (!s->exedep) {
    ++s->exedep;
    r = exeddestr(app, t->nam, txt);
    // The server block may be gone after exeddestr, so app->dde is read again; s and t must not be
    // used from here on.
    if (app->dde) app->dde->exedep = 0;  // the server may have stopped meanwhile
  }
  fresiz(app, txt);
  if (trcflg & TRC_Y)
    wrtlogf(app, "DDE Execute done status datrtn=%x rs=%x:%x\n", r, ptrseg(app->wnd.actses), ptroff(app->wnd.actses));
  // The result codes are 0 for done and 2 for busy, which is also what r keeps when the command
  // was not started; the rest count as not processed.
  if (r == 0) return win::DDE_FACK;
  if (r == 2) {
    if (trcflg & TRC_Y) wrtlog(app, "ddecllbck execute busy\n");
    return win::DDE_FBUSY;
  }
  return win::DDE_FNOTPROCESSED;
}

}  // namespace

// ---- start and stop ----

int strddesrv(appctx* app, win::HINSTANCE) {
  app->mem = memout{};
  auto* s = malobj<ddesrv>(app);
  if (!s) return 0;
  s->fmt[0] = win::CF_TEXT;
  s->fmt[1] = win::RegisterClipboardFormat("Rich Text Format");
  s->ctx.iCodePage = win::CP_WINANSI;
  if (win::DdeInitialize(
          &s->inst, ddecllbck,
          win::APPCLASS_STANDARD | win::CBF_FAIL_POKES | win::CBF_SKIP_REGISTRATIONS | win::CBF_SKIP_UNREGISTRATIONS,
          0) != win::DMLERR_NO_ERROR) {
    fresiz(app, s);
    return 0;
  }
  std::memcpy(s->sysitm, sysitm0, sizeof sysitm0);
  std::memcpy(s->rptitm, rptitm0, sizeof rptitm0);
  // The topics point at the item arrays and the name buffer inside this same block, so the block
  // must not be moved or copied.
  s->tpc[0] = {nullptr, s->sysitm, DDESYSITM, "System"};
  // The name is the rpttpc buffer itself, so setddetpc renames the topic by writing there. No
  // handle is made for this entry until a report becomes the topic.
  s->tpc[1] = {nullptr, s->rptitm, DDERPTITM, s->rpttpc};
  s->svc = mkhsz(s, "KALDORUN");
  s->tpc[0].hsz = mkhsz(s, "System");
  for (ddeitm& i : s->sysitm) i.hsz = mkhsz(s, i.nam);
  for (ddeitm& i : s->rptitm) i.hsz = mkhsz(s, i.nam);
  s->evtitm = mkhsz(s, "KALDOEVENTS");
  s->erritm = mkhsz(s, "KALDOERRORS");
  char wt[16];
  getinistr(app, "DDEWait", wt, sizeof wt, "60");
  int32_t secs = 60;
  cvtstrlng(wt, &secs);
  // "90" gives 90000 ms and "0" stays 0, while a negative value or one of 86400 and more falls
  // back to 60000. The upper bound also keeps the product within 32 bits.
  s->waitms = secs > 0 && secs < 86400 ? uint32_t(secs) * 1000 : secs == 0 ? 0 : 60000;
  // Until now srvof gave null and the callback answered 0 to everything. It has to be set before
  // the name is registered, because endddesrv finds what to release through it.
  app->dde = s;
  if (!win::DdeNameService(s->inst, s->svc, nullptr, win::DNS_REGISTER)) {
    // Another copy serves the name: this one runs without DDE.
    endddesrv(app);
    return 0;
  }
  app->hlpent = malobj<clthlp>(app);
  app->ntfcbk = pstddeadv;
  app->ntfdat = reinterpret_cast<intptr_t>(app);
  return 1;
}

void endddesrv(appctx* app) {
  ddesrv* s = srvof(app);
  if (!s) return;
  frememout(app);
  // The head is read afresh each time, since the node is unlinked and freed within the loop.
  while (auto* c = static_cast<ddecnv*>(app->ddecnv.hed)) {
    win::DdeDisconnect(c->cnv);
    dellstnod(&app->ddecnv, c);
    fresiz(app, c);
  }
  // A null service name withdraws every name this instance registered.
  win::DdeNameService(s->inst, nullptr, nullptr, win::DNS_UNREGISTER);
  frehsz(s, s->svc);
  for (ddetpc& t : s->tpc) frehsz(s, t.hsz);
  for (ddeitm& i : s->sysitm) frehsz(s, i.hsz);
  for (ddeitm& i : s->rptitm) frehsz(s, i.hsz);
  frehsz(s, s->evtitm);
  frehsz(s, s->erritm);
  // Disconnecting and freeing string handles need a live instance, so this comes after all of
  // them.
  win::DdeUninitialize(s->inst);
  // Another callback may have been installed since, and it is left in place. When the name
  // registration failed, ours was not set yet.
  if (app->ntfcbk == pstddeadv) app->ntfcbk = nullptr;
  fresiz(app, s->lstevt);
  fresiz(app, s->lsterr);
  app->dde = nullptr;
  fresiz(app, s);
  // Still null when strddesrv gives up at the name registration.
  if (app->hlpent) {
    sethlpdde(app, nullptr, nullptr, nullptr);
    freclthlp(app, app->hlpent);
    fresiz(app, app->hlpent);
    app->hlpent = nullptr;
  }
}

ddecnv* fndddecnv(appctx* app, win::HCONV conv) {
  for (auto* c = static_cast<ddecnv*>(app->ddecnv.hed); c; c = static_cast<ddecnv*>(c->nxt))
    if (c->cnv == conv) return c;
  return nullptr;
}

win::DdeResult ddecllbck(win::UINT type, win::UINT fmt, win::HCONV conv, win::HSZ hsz1, win::HSZ hsz2,
                         win::HDDEDATA data, uintptr_t data1, uintptr_t) {
  // A DDEML callback is given no pointer of the program's own, so the context has to be fetched
  // here.
  appctx* app = getappctx();
  ddesrv* s = srvof(app);
  if (!s) return 0;
  // A client may go on to read the file a run is writing: it holds every byte written so far.
  flsfilbuf(app, -1);
  if (trcflg & TRC_Y)
    wrtlogf(app, "ddecllbck typ %x rs=%x:%x\n", type, ptrseg(app->wnd.actses), ptroff(app->wnd.actses));
  int idx = 0;
  // Transactions without data carry format 0 and keep index 0; a format other than the two served
  // is refused before any handler sees it.
  if (fmt) {
    if (fmt == s->fmt[0])
      idx = 0;
    else if (fmt == s->fmt[1])
      idx = 1;
    else
      return 0;
  }
  auto* ctx = reinterpret_cast<const win::CONVCONTEXT*>(data1);
  // For most transactions hsz1 is the topic and hsz2 the item; for a wildcard connect hsz2 is the
  // service.
  bool sys = hsz1 && win::DdeCmpStringHandles(hsz1, s->tpc[0].hsz) == 0;
  switch (type) {
    case win::XTYP_CONNECT:
      return connect(app, s, hsz1, ctx);
    case win::XTYP_WILDCONNECT:
      return wildconnect(s, hsz1, hsz2, ctx);
    case win::XTYP_CONNECT_CONFIRM:
      // The conversation gets its record only here, once it is established. If there is no memory
      // it still goes on, but an event link then has no record to be noted in.
      if (auto* c = crestrsiz<ddecnv>(app, STR_DDECNV)) {
        c->cnv = conv;
        inslsttal(&app->ddecnv, c);
      }
      return 0;
    case win::XTYP_DISCONNECT:
      app->wnd.appflg &= ~APF_NODDE;
      if (ddecnv* c = fndddecnv(app, conv)) {
        dellstnod(&app->ddecnv, c);
        fresiz(app, c);
      }
      return 0;
    case win::XTYP_ADVSTART:
      // Advise links exist only on the System topic, for the event and error items. Only the event
      // link is noted in the conversation's record.
      if (!sys) return win::FALSE;
      if (win::DdeCmpStringHandles(hsz2, s->evtitm) == 0) {
        if (ddecnv* c = fndddecnv(app, conv)) c->flg |= CNV_EVTLNK;
        return win::TRUE;
      }
      return win::DdeCmpStringHandles(hsz2, s->erritm) == 0 ? win::TRUE : win::FALSE;
    case win::XTYP_ADVSTOP:
      if (sys && win::DdeCmpStringHandles(hsz2, s->evtitm) == 0)
        if (ddecnv* c = fndddecnv(app, conv)) c->flg &= ~(CNV_EVTLNK | CNV_EVTPND);
      return 0;
    case win::XTYP_ADVREQ: {
      if (trcflg & TRC_Y) wrtlog(app, "Advise request\n");
      const char* t = nullptr;
      if (win::DdeCmpStringHandles(hsz2, s->evtitm) == 0)
        t = s->lstevt ? s->lstevt : "";
      else if (win::DdeCmpStringHandles(hsz2, s->erritm) == 0)
        t = s->lsterr ? s->lsterr : "";
      else
        return 0;
      return win::DdeCreateDataHandle(s->inst, t, win::DWORD(std::strlen(t) + 1), 0, hsz2, fmt, 0);
    }
    case win::XTYP_ADVACK:
      // The client took the event: the event counts as fetched only now.
      if (win::DdeCmpStringHandles(hsz2, s->evtitm) == 0)
        if (ddecnv* c = fndddecnv(app, conv)) c->flg &= ~CNV_EVTPND;
      return 0;
    case win::XTYP_REQUEST:
      return request(app, s, ddereq{conv, hsz1, hsz2, fmt}, idx);
    case win::XTYP_EXECUTE:
      return execute(app, s, hsz1, data);
    default:
      return 0;
  }
}

// ---- the report topic ----

void setddetpc(appctx* app, const char* name) {
  ddesrv* s = srvof(app);
  if (!s) return;
  // An unchanged name keeps its handle, so the refresh before each request normally costs one
  // comparison.
  if (s->tpc[1].hsz && cmpstri(s->rpttpc, name) == 0) return;
  // This empties rpttpc before the copy, so name must not point into that buffer.
  clrddetpc(app);
  cpystrz(s->rpttpc, name, sizeof s->rpttpc);
  s->tpc[1].hsz = mkhsz(s, s->rpttpc);
}

void clrddetpc(appctx* app) {
  ddesrv* s = srvof(app);
  if (!s) return;
  frehsz(s, s->tpc[1].hsz);
  s->rpttpc[0] = 0;
}

uint16_t setnomsg(appctx* app) {
  uint16_t saved = app->wnd.appflg & APF_NOMSG;
  app->wnd.appflg |= APF_NOMSG;
  // Returning the earlier state lets pairs nest: an inner pair gets the bit already set and puts
  // it back set, so messages stay off until the outer pair ends.
  return saved;
}

void rstnomsg(appctx* app, uint16_t saved) {
  // Only this one bit is put back; other flags that changed in between keep their new values.
  app->wnd.appflg = uint16_t((app->wnd.appflg & ~APF_NOMSG) | (saved & APF_NOMSG));
}

// ---- the memory output block ----

win::HGLOBAL grwmemout(appctx* app) {
  memout& m = app->mem;
  if (!m.hdl) {
    m.hdl = win::GlobalAlloc(win::GMEM_MOVEABLE | win::GMEM_ZEROINIT, MEMSTP);
    if (!m.hdl) return nullptr;
    // Windows may hand out more than was asked for, so the free count starts from the real size.
    m.siz = m.fre = win::GlobalSize(m.hdl);
    m.usd = 0;
    m.stp = 1;
    return m.hdl;
  }
  // A block of 16 MB less 4096 bytes may still grow to exactly MEMMAX; the next step is refused.
  win::HGLOBAL h = m.siz + MEMSTP <= MEMMAX ? win::GlobalReAlloc(m.hdl, m.siz + MEMSTP, win::GMEM_MOVEABLE) : nullptr;
  // A failed reallocation leaves the old block allocated, so it is freed here; the output gathered
  // so far is lost with it.
  if (!h) {
    frememout(app);
    return nullptr;
  }
  uint32_t now = win::GlobalSize(h);
  m.hdl = h;
  // Growing from 4096 to 8192 bytes with 10 free leaves 4106 free.
  m.fre += now - m.siz;
  m.siz = now;
  ++m.stp;
  return h;
}

uint32_t wrtmemout(appctx* app, const void* data, uint32_t count) {
  memout& m = app->mem;
  // One byte more than the data is needed for the closing zero: a fresh 4096-byte block takes 4095
  // bytes as it is, while 4096 bytes make it grow first.
  while (!m.hdl || m.fre < count + 1) {
    if (!grwmemout(app)) {
      m.siz = m.fre = 0;
      return 0;
    }
  }
  auto* p = static_cast<char*>(win::GlobalLock(m.hdl));
  if (count) std::memcpy(p + m.usd, data, count);
  p[m.usd + count] = 0;
  win::GlobalUnlock(m.hdl);
  // The zero is not counted as used, so the next write starts on top of it and the pieces join
  // into one text.
  m.fre -= count;
  m.usd += count;
  return count;
}

void frememout(appctx* app, int clr) {
  if (clr) clrddetpc(app);
  memout& m = app->mem;
  if (m.hdl) win::GlobalFree(m.hdl);
  // Resetting the whole record keeps a stale handle or count from reaching the next output.
  m = memout{};
}

win::HGLOBAL tkememout(appctx* app) {
  // The block passes to the caller, who now has to free it or hand it on; the record is emptied so
  // that frememout cannot free it as well.
  win::HGLOBAL h = app->mem.hdl;
  app->mem = memout{};
  return h;
}

win::HDDEDATA crememdat(appctx* app, const ddereq& req, int) {
  memout& m = app->mem;
  if (!m.hdl || !app->dde) return nullptr;
  auto* p = static_cast<const char*>(win::GlobalLock(m.hdl));
  // usd leaves out the closing zero, hence the one more. The bytes are copied, and the block stays
  // with app->mem for the caller to free.
  win::HDDEDATA h = win::DdeCreateDataHandle(app->dde->inst, p, m.usd + 1, 0, req.item, req.fmt, 0);
  win::GlobalUnlock(m.hdl);
  return h;
}
