// The fetch layer's status mapping and database messages: after every call into the
// database library its status becomes one of the few results the callers act on, and the
// library's own error text rides along with the program's message. Also the switching of
// the library's call trace.
#include <cstring>

#include "base/winlog.h"
#include "base/winmsg.h"
#include "base/winstr.h"
#include "base/winutl3.h"
#include "core/appctx.h"
#include "data/frt.h"
#include "ovlib/ovdb.h"
#include "ovlib/ovlib.h"

namespace {

// Turns a library status into a DBR_ result and keeps the details of a failure in the app's frtsta
// until a message needs them. mapdbssts clears that record on entry and fills it again on failure,
// so dspdbsmsgv has to run before the next status is mapped. chkdbssts maps the current status and
// at once logs and shows a result other than DBR_OK.
constexpr win::LONG HST_ESC1 = 4018, HST_ESC2 = 4507, HST_NOFILE = 30040;

void keperr(frtsta& f) {
  const char* e = ov::geterr();
  f.dbshaserr = e != nullptr;
  cpystrz(f.dbserr, e ? e : "", sizeof f.dbserr);
}

}  // namespace

frtsta& frtof(appctx* app) { return (app ? app : getappctx())->frt; }

int mapdbssts(appctx* app, int16_t sts) {
  frtsta& f = frtof(app);
  f.dbshaserr = false;
  f.dbserr[0] = 0;
  f.dbshst = 0;
  switch (sts) {
    case ov::OVS_OK:
      return DBR_OK;
    case ov::OVS_INTR: {
      if (trcflg & TRC_F) wrtlog(app, "Escape\n");
      const char* e = ov::geterr();
      wrtlog(app, e ? e : "");
      wrtlognl(app);
      return DBR_INTR;
    }
    case ov::OVS_EOD:
      return DBR_EOD;
    case ov::OVS_NOMEM:
      dspnomem(app);
      return DBR_ERR;
    case ov::OVS_NULL:
      return DBR_NULL;
    case ov::OVS_MORE:
      return DBR_MORE;
    case ov::OVS_HOST:
      f.dbshst = ov::gethst();
      // These two host codes count as an interruption, like OVS_INTR: the caller gets DBR_INTR and
      // no error text is kept, though dbshst still holds the code.
      if (f.dbshst == HST_ESC1 || f.dbshst == HST_ESC2) {
        if (trcflg & TRC_F) wrtlog(app, "Escape\n");
        return DBR_INTR;
      }
      wrtlogf(app, "Host database error: %ld\n", f.dbshst);
      break;
    default:
      break;
  }
  // Reached by the other host errors and by statuses without a case of their own; the text must be
  // fetched before the log lines below write it.
  keperr(f);
  wrtlogf(app, "Database error: %d\n  ", static_cast<int>(sts));
  wrtlog(app, f.dbserr);
  wrtlognl(app);
  return DBR_ERR;
}

int getdbssts(appctx* app) { return mapdbssts(app, ov::getsts()); }

int chkdbssts(appctx* app, const char* trc, unsigned msgid) {
  int r = getdbssts(app);
  if (r != DBR_OK) {
    wrtlog(app, trc);
    dspdbsmsg(app, MSG_EXCL, nullptr, msgid);
  }
  return r;
}

void dspdbsmsgv(appctx* app, int type, const char* caption, unsigned id, win::FmtArgs args) {
  char fmt[256], text[600];
  cpystrz(fmt, lodresstr(app, id), sizeof fmt);
  win::wvsprintf(text, sizeof text, fmt, args);
  size_t n = std::strlen(text);
  const frtsta& f = frtof(app);
  // The library's text is added whole or not at all: after 500 characters of message up to 99 more
  // fit, which leaves one of the 600 bytes for the terminator.
  if (f.dbshaserr && n + std::strlen(f.dbserr) < sizeof text) {
    std::strcat(text, f.dbserr);
    n = std::strlen(text);
  }
  if (f.dbshst == HST_NOFILE) {
    const char* more = lodresstr(app, S_FILRES);
    if (n + std::strlen(more) < sizeof text) std::strcat(text, more);
  }
  dsptxtlog(app, type, caption, id, text);
}

void opndbstrc(appctx* app) {
  if (frtof(app).dbstrc) return;
  ov::dbtrcopn("DATABASE.TRC");
  frtof(app).dbstrc = true;
}

void clsdbstrc(appctx* app) {
  ov::dbtrccls();
  frtof(app).dbstrc = false;
}
