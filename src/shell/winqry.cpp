// The rows of the query window.
#include "shell/winqry.h"

#include "base/lst.h"
#include "base/windlg.h"
#include "base/winlog.h"
#include "base/winmsg.h"
#include "base/winstr.h"
#include "base/winutl3.h"
#include "core/appctx.h"
#include "core/strids.h"
#include "core/rptses.h"
#include "data/frt.h"
#include "data/qrydef.h"
#include "data/windb.h"
#include "document/docobj.h"
#include "engine/engcvt.h"
#include "engine/engutl.h"
#include "output/bckrun.h"

namespace {

constexpr int32_t FSTROWS = 25;

// A fetch is under way (a paint during a fetch gets no row).
bool fetching = false;

qryrow* mkrow(appctx* app) { return crestrsiz<qryrow>(app, STR_QRYROW); }

bool addcel(appctx* app, qryrow* r, const char* txt) {
  auto* c = crestrsiz<qrycel>(app, STR_QRYCEL);
  if (!c) return false;
  c->txt = dupstr(app, txt ? txt : "");
  inslsttal(&r->cellst, c);
  return c->txt != nullptr;
}

// Reads the next result row into a new row record; null at the end or after an error.
qryrow* redrow(appctx* app, inp* q, int32_t n) {
  int r = frtred(q);
  if (r != 1) {
    q->roweod = 1;
    return nullptr;
  }
  qryrow* row = mkrow(app);
  if (!row) return nullptr;
  for (uint16_t col = 1; col <= q->rowcol; ++col) {
    uint8_t typ = q->rowtyp ? q->rowtyp[col - 1] : uint8_t(DT_TXT), got = typ;
    void* data = nullptr;
    uint16_t len = 0, nul = 0;
    int k = frtredcol(q, col, typ, &got, &data, &len, &nul);
    if (k != 1) {
      if (trcflg & TRC_Y) wrtlogf(app, "red err: row %ld, col %d, cnt=%d\n", long(n), int(col), int(q->rowcol));
      if (got == DT_TXT) fresiz(app, data);
      frerec(app, row);
      q->roweod = 1;
      return nullptr;
    }
    const char* txt = "";
    if (!nul) {
      double d = got == DT_INT ? double(*static_cast<int32_t*>(data)) : got == DT_TXT ? 0 : *static_cast<double*>(data);
      cvtvaltxt(app, got, got == DT_TXT ? static_cast<const char*>(data) : nullptr, d, &txt);
    }
    bool ok = addcel(app, row, txt);
    if (got == DT_TXT) fresiz(app, data);
    if (!ok) {
      frerec(app, row);
      return nullptr;
    }
    if (trcflg & TRC_Y) wrtlogf(app, "red row %ld, col %d\n", long(n), int(col));
  }
  inslsttal(&q->rowcac, row);
  return row;
}

}  // namespace

qryrow* getqryrow(appctx* app, inp* q, int32_t n) {
  if (fetching || n < 0) return nullptr;
  // The list's first row holds the column names.
  typrec* r = q->rowcac.hed ? q->rowcac.hed->nxt : nullptr;
  int32_t k = 0;
  for (; r && k < n; r = r->nxt) ++k;
  if (r) return static_cast<qryrow*>(r);
  if (q->roweod) return nullptr;
  fetching = true;
  setststxt(app, lodresstr(app, S_QRYFETCH), 1);
  qryrow* got = nullptr;
  while (k <= n && (got = redrow(app, q, k))) ++k;
  fetching = false;
  return k > n ? got : nullptr;
}

int lodqryrow(appctx* app, inp* q) {
  if (!(q->flg & QRF_SHOW)) return 1;
  if (q->cnn && q->cur && !frtcls(q)) return 0;
  rptses* ses = app->wnd.actses;
  uint16_t cnt = 0;
  if (!ses || !frtopn(ses, q) || !frtnumcol(q, &cnt)) return 0;
  q->rowcol = cnt;
  q->roweod = 0;
  setrunbsy(app, 0, 1);
  setststxt(app, lodresstr(app, S_QRYFETCH), 1);
  frelst(app, &q->rowcac);
  fresiz(app, q->rowtyp);
  q->rowtyp = cnt ? static_cast<uint8_t*>(malsiz(app, cnt)) : nullptr;
  qryrow* hdr = mkrow(app);
  int ok = hdr && (!cnt || q->rowtyp);
  if (hdr) inslsttal(&q->rowcac, hdr);
  for (uint16_t col = 1; ok && col <= cnt; ++col) {
    const char* nam = nullptr;
    uint8_t typ = DT_TXT;
    uint16_t len = 0;
    ok = frtcoltyp(q, col, &nam, &typ, &len) && addcel(app, hdr, nam);
    if (ok) q->rowtyp[col - 1] = typ;
  }
  for (int32_t n = 0; ok && n < FSTROWS && getqryrow(app, q, n); ++n) {
  }
  q->rowcnt = 0;
  setrunbsy(app, 1, 1);
  setststxt(app, nullptr, 1);
  if (ses->wndknd == SES_QRY) ses->hrzpos = ses->vrtpos = 0;
  return ok;
}
