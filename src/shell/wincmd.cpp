// The menu-command dispatcher: the guards every command passes, then the command by number.
// A command the program has no action for says so (message 1319).
#include "shell/wincmd.h"

#include "base/windlg.h"
#include "base/winlog.h"
#include "base/winmsg.h"
#include "data/windb.h"
#include "document/coldef.h"
#include "document/qlwsct.h"
#include "document/qlwsel.h"
#include "document/qlwtxt.h"
#include "document/qlwtxtut.h"
#include "document/winclp.h"
#include "output/txtedt.h"
#include "shell/appctx.h"
#include "shell/rptses.h"
#include "shell/winmain.h"
#include "shell/windde.h"
#include "shell/winmdi.h"
#include "win16/clipboard.h"
#include "win16/controls.h"
#include "win16/gmem.h"
#include "win16/menu.h"
#include "win16/message.h"

win::LRESULT do_mnucmd(appctx* app, win::HWND wnd, win::UINT, unsigned id, win::LPARAM) {
  setststxt(app, nullptr, 1);
  setrptsesact(app);
  rptses* ses = app->wnd.actses;
  if (ses && (ses->rptflg & RSF_BUSY)) {
    win::MessageBeep(0);
    return 0;
  }
  if (id > 999) {
    rundbgcmd(app, id);
    return 0;
  }
  switch (id) {
    case 107:
    case 257:
    case 659:
      win::PostMessage(app->wnd.frmwnd, win::WM_SYSCOMMAND, win::SC_CLOSE, 0);
      return 0;
    case CMD_CASCADE:
    case CMD_TILE:
    case CMD_CLSALL:
      // The frame's own commands, reached from a child window.
      win::SendMessage(app->wnd.frmwnd, win::WM_COMMAND, id, 0);
      return 0;
    case 303:
    case 304:
      consrvcmd(app, id == 304);
      return 0;
    case 801:
      runlogo(app);
      return 0;
    default:
      (void)wnd;
      dspnotimp(app);
      return 0;
  }
}

void delwrk(appctx* app, int flg) {
  rptses* ses = app->wnd.actses;
  if (!ses || !ses->sellst) return;
  ses->rptflg |= RSF_CHANGED;
  while (docobj* nod = ses->sellst) {
    docobj* obj = nod->chd;
    uint8_t k = obj ? objknd(obj) : 0;
    if (k == OBJ_SCT) {
      if (flg && clrtxtobj(app, obj)) {
        delselobj(app, obj);
        continue;
      }
      int others = 0;
      for (docobj* s = ses->sctpar ? ses->sctpar->chd : nullptr; s; s = s->nxt)
        if (objsub(s) != SCT_BCK) ++others;
      if (others <= 1) {
        dspmsg(app, MSG_EXCL, nullptr, 1170);
        break;
      }
      delobj(app, obj, 1);
      laysct(app, ses->docroot);
      docobj* s = ses->docroot->chd;
      while (s && objsub(s) == SCT_BCK) s = s->nxt;
      if (!s) {
        dspasrt(app, "delwrk", 1830, "wincmd");
        break;
      }
      settxtobjact(app, s);
      updtxtcur(app);
    } else if (k == OBJ_COL) {
      auto sty = static_cast<uint16_t>(obj->rct.lft);
      uint16_t col = objsub(obj);
      delselobj(app, obj);
      delcol(app, sty, col);
    } else if (k == OBJ_TXT) {
      deltxtsel(app, obj);
      delselobj(app, obj);
    } else if (obj) {
      delobj(app, obj, 1);
    } else {
      break;
    }
  }
  clrsel(app);
  setcurpgh(app, 1);
}

int cpysel(appctx* app) {
  if (!wrtclptxt(app)) return 0;
  win::HGLOBAL blk = tkememout(app);
  if (!win::OpenClipboard(app->wnd.frmwnd)) {
    win::GlobalFree(blk);
    return 0;
  }
  win::EmptyClipboard();
  if (!win::SetClipboardData(app->cfrtf, blk)) win::GlobalFree(blk);
  win::CloseClipboard();
  return 1;
}
