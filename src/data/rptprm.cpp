// Report parameters at run time.
#include "data/rptprm.h"

#include "base/winmsg.h"
#include "base/winstr.h"
#include "base/winutl3.h"
#include "core/appctx.h"
#include "document/datobj.h"
#include "engine/engcvt.h"
#include "engine/engutl.h"

int getprmval(appctx* app, datobj* prm) {
  if (noboxes(app)) {
    char* txt = nullptr;
    switch (prm->typ) {
      case DT_TXT:
        txt = dupstr(app, "");
        break;
      case DT_DAT:
        if (!cvtdatstr(app, DATMIN, "Short Date", &txt)) return 0;
        break;
      default:
        txt = dupstr(app, "0");
        break;
    }
    if (!txt) return 0;
    fresiz(app, prm->fml);
    prm->fml = txt;
    return 1;
  }
  // The parameter prompt belongs to the dialog layer; without it no value can be asked for
  // and the run does not start.
  return 0;
}
