// The application font table.
#include "base/winfnt.h"

#include <cstring>

#include "base/windlg.h"
#include "base/winini.h"
#include "base/winmsg.h"
#include "base/winmsr.h"
#include "base/winprt.h"
#include "base/winstr.h"
#include "core/appctx.h"
#include "core/rptses.h"
#include "document/qlwsel.h"
#include "output/drwobj.h"
#include "output/txtedt.h"
#include "win16/commdlg.h"
#include "win16/controls.h"
#include "win16/message.h"
#include "win16/dc.h"
#include "win16/font.h"
#include "win16/gdi.h"
#include "win16/window.h"

// Turns a request for a face, size and style into an index in app->fnttbl, and keeps the typing
// font, the printer's face list and the size box in step with that table. fndcrefnt looks for a
// like entry and otherwise makes, measures and appends one; setcurfnt and setcurfntr pass its
// index on to makecur, which updates the screen and the document. The printer information context
// app->hic serves both the measuring and the face enumerations, so the face list has to be emptied
// by enuprtfnt when the printer changes. dellogfnt deletes the fonts again and puts the typing
// font back to entry 1.
fntsizlst fntsiz;

namespace {

// Metrics of a font on a context, the font selected only for the measuring.
win::TEXTMETRIC measure(win::HDC dc, win::HFONT f, char* face = nullptr) {
  win::TEXTMETRIC tm;
  win::HFONT old = win::SelectObject(dc, f);
  win::GetTextMetrics(dc, &tm);
  if (face) win::GetTextFace(dc, 32, face);
  // The old font goes back before the caller releases the context or deletes the font, since a
  // font still selected must not be deleted.
  win::SelectObject(dc, old);
  return tm;
}

// The character height in whole points, for contexts of 20 units to the point. Adding 10 rounds to
// the nearest: a cell of 230 with 30 of internal leading gives 210 / 20 = 10.
uint16_t chrpts(const win::TEXTMETRIC& tm) {
  return static_cast<uint16_t>((tm.tmHeight - tm.tmInternalLeading + 10) / 20);
}

// Enumeration callback: 1 goes on, 0 stops. It does not check for room before it writes, so the
// list must hold fewer than FNTMAX faces when an enumeration starts; from then on the result stops
// it as soon as the list is full.
int addface(const win::LOGFONT* lf, const win::TEXTMETRIC*, int type, win::LPARAM data) {
  auto* l = reinterpret_cast<prtfntlst*>(data);
  // A printer may report one face several times, once for each size or style; the first report is
  // kept.
  for (uint16_t i = 0; i < l->cnt; ++i)
    if (cmpstr(l->ent[i].fac, lf->lfFaceName) == 0) return 1;
  prtfntent& e = l->ent[l->cnt++];
  cpystrz(e.fac, lf->lfFaceName, sizeof e.fac);
  e.pitfam = lf->lfPitchAndFamily;
  e.chrset = lf->lfCharSet;
  e.typ = static_cast<uint16_t>(type);
  return l->cnt < FNTMAX;
}

// The first font of the face asked for is its entry, as in the whole list.
int addfirst(const win::LOGFONT* lf, const win::TEXTMETRIC* tm, int type, win::LPARAM data) {
  addface(lf, tm, type, data);
  return 0;
}

}  // namespace

// An entry matches on requested face, size, flags and weight. The pitch and family are not
// compared, so the first request for a font settles them for later ones.
uint16_t fndcrefnt(appctx* app, const char* face, uint16_t pts, uint16_t flg, uint16_t weight, uint8_t pitfam,
                   int scronly) {
  if (!face) return 1;
  for (uint16_t i = 0; i < app->fntcnt; ++i) {
    const fntent& e = app->fnttbl[i];
    if (e.pts == pts && cmpstr(e.reqfac, face) == 0 && e.flg == flg && e.weight == weight) return i;
  }
  if (app->fntcnt >= FNTMAX) {
    if (!(app->wnd.appflg & APF_FNTMSG)) {
      app->wnd.appflg |= APF_FNTMSG;
      dspmsg(app, MSG_STOP, nullptr, S_FNTMAX);
    }
    return 0;
  }
  // Measured at 100 %; without an active session there is no zoom to put aside.
  rptses* ses = app->wnd.actses;
  uint16_t savmod = ses ? ses->vwmod : 0;
  // The view mode influences what getdczom returns, so it must be put back on each way out from
  // here on.
  if (ses) ses->vwmod = 1;

  win::LOGFONT lf{};
  // A negative height asks GDI for the character height without internal leading: 10 points become
  // -200.
  lf.lfHeight = -20 * pts;
  lf.lfWeight = weight;
  lf.lfItalic = (flg & FNF_ITALIC) ? 1 : 0;
  lf.lfUnderline = (flg & FNF_UNDER) ? 1 : 0;
  // What the printer reports for the face goes before the caller's pitch and family, which count
  // only for a face the printer does not have.
  const prtfntent* pe = fndprtfac(app, face);
  lf.lfPitchAndFamily = pe ? pe->pitfam : pitfam;
  lf.lfCharSet = pe ? pe->chrset : win::ANSI_CHARSET;
  cpystrz(lf.lfFaceName, face, sizeof lf.lfFaceName);
  win::HFONT hf = win::CreateFontIndirect(&lf);
  if (!hf) {
    dspmsg(app, MSG_EXCL, nullptr, S_MEMFNT);
    if (ses) ses->vwmod = savmod;
    // The caller still gets an index it can use: its text takes the typing font, and the table is
    // unchanged.
    return app->curfnt;
  }

  fntent e;
  win::TEXTMETRIC tm;
  win::HWND frm = app->wnd.frmwnd;
  if (scronly) {
    e.hscr = hf;
    win::HDC dc = getdczom(app, frm);
    tm = measure(dc, hf);
    win::ReleaseDC(frm, dc);
    cpystrz(e.relfac, face, sizeof e.relfac);
  } else {
    e.hprt = hf;
    if (!app->hic) rstprtic(app);
    // relfac receives the face GDI really selected, which may differ from the one asked for; the
    // request itself stays in reqfac for the search.
    tm = measure(app->hic, hf, e.relfac);
    e.relpts = chrpts(tm);
  }
  cpystrz(e.reqfac, face, sizeof e.reqfac);
  e.pts = pts;
  e.flg = flg;
  e.cellhgt = static_cast<uint16_t>(tm.tmHeight);
  e.extlead = static_cast<uint16_t>(tm.tmExternalLeading);
  e.prtasc = static_cast<uint16_t>(tm.tmAscent);
  e.pitfam = tm.tmPitchAndFamily;
  e.weight = weight;
  if (scronly) e.reqfac[0] = 0;  // no search finds it

  if (!scronly) {
    // The screen font at the printer font's character height.
    win::LOGFONT sl = lf;
    // The size comes from the measured printer font, not from pts. If the printer has only a near
    // size, with a cell of 210 and 20 of leading, the screen font is made at -190 although -200
    // was asked for.
    sl.lfHeight = -(tm.tmHeight - tm.tmInternalLeading);
    e.hscr = win::CreateFontIndirect(&sl);
    win::HDC dc = getdczom(app, frm);
    e.scrasc = static_cast<uint16_t>(measure(dc, e.hscr).tmAscent);
    win::ReleaseDC(frm, dc);
  }
  if (ses) ses->vwmod = savmod;
  app->fnttbl[app->fntcnt] = e;
  // The result is the index of the new entry, the count before it grew.
  return app->fntcnt++;
}

win::HFONT subfnt(appctx* app, uint16_t idx) {
  fntent& e = app->fnttbl[idx < FNTMAX ? idx : 0];
  // A null result is remembered too, because subchk is set before the measuring. An entry without
  // a printer font, such as the status font, never gets a substitute.
  if (e.subchk || !e.hscr || !e.hprt) return e.hsub;
  e.subchk = 1;
  // The smallest page view: where the screen cannot show the size, a substitute.
  win::HWND frm = app->wnd.frmwnd;
  win::HDC dc = win::GetDC(frm);
  win::SetMapMode(dc, win::MM_ANISOTROPIC);
  // 5760 units are 4 inches at 1440 to the inch, shown on one inch of screen pixels, so the page
  // appears at a quarter of its size.
  win::SetWindowExt(dc, 5760, 5760);
  win::SetViewportExt(dc, app->scrlpx, app->scrlpy);
  uint16_t shown = chrpts(measure(dc, e.hscr));
  win::ReleaseDC(frm, dc);
  // The screen font comes out larger than asked when the screen has nothing so small: 4 points
  // shown as 6 need the substitute, 10 shown as 10 do not.
  if (e.pts < shown) {
    win::LOGFONT sub{};
    // Height, weight, italic and underline are taken over from the screen font; just the face,
    // character set and pitch are replaced.
    win::GetObject(e.hscr, sizeof sub, &sub);
    getinistr(app, "PreviewFont", sub.lfFaceName, sizeof sub.lfFaceName, "Modern");
    sub.lfCharSet = win::OEM_CHARSET;
    sub.lfPitchAndFamily = win::DEFAULT_PITCH;
    e.hsub = win::CreateFontIndirect(&sub);
  }
  return e.hsub;
}

uint16_t fndfnt(appctx* app, const char* face, uint16_t pts, uint16_t flg, uint16_t weight) {
  return fndcrefnt(app, face, pts, flg, weight, win::VARIABLE_PITCH, 0);
}

namespace {

// Shows the bold, italic and underline buttons of the new font when they change.
void updfnttol(appctx* app, uint16_t oldidx, uint16_t newidx, int force) {
  rptses* ses = app->wnd.actses;
  // The first three tool table entries are taken to be bold, italic and underline, so a shorter
  // table is left alone.
  if (!(app->appopt & APO_TOOLBAR) || (ses && (ses->rptflg & RSF_NOUPD)) || app->tolcnt < 3) return;
  const fntent& o = app->fnttbl[oldidx];
  const fntent& n = app->fnttbl[newidx];
  // Only a weight of exactly 700 shows as bold.
  const struct {
    bool was, now;
  } btn[3] = {{o.weight == 700, n.weight == 700},
              {(o.flg & FNF_ITALIC) != 0, (n.flg & FNF_ITALIC) != 0},
              {(o.flg & FNF_UNDER) != 0, (n.flg & FNF_UNDER) != 0}};
  bool shown = false;
  for (int i = 0; i < 3; ++i) {
    if (!force && btn[i].was == btn[i].now) continue;
    app->toltbl[i].sts = btn[i].now ? 1 : 0;
    shown = true;
  }
  if (shown && app->wnd.tolbar) win::InvalidateRect(app->wnd.tolbar, nullptr, win::FALSE);
}

// Returns before any repainting when font and colour are both unchanged. The old index is kept
// aside because updfnttol compares the two entries.
uint16_t makecur(appctx* app, uint16_t idx, uint16_t clr, int redraw) {
  uint16_t old = app->curfnt;
  if (idx == old && clr == app->curclr) return clr;
  app->curfnt = idx;
  app->curclr = clr;
  if (redraw) {
    if (app->wnd.stsbar) win::InvalidateRect(app->wnd.stsbar, nullptr, win::TRUE);
    updfnttol(app, old, idx, 0);
  }
  rptses* ses = app->wnd.actses;
  // The document is told only when its root has a child.
  if (ses && ses->docroot && ses->docroot->chd) setfntidx(app, idx, clr);
  return clr;
}

}  // namespace

// If the font cannot be made, fndcrefnt gives the current index, so just the colour changes; a
// full table gives entry 0 and a null face entry 1.
uint16_t setcurfnt(appctx* app, const char* face, uint16_t pts, uint16_t flg, uint16_t weight, uint16_t clr,
                   int redraw) {
  return makecur(app, fndfnt(app, face, pts, flg, weight), clr, redraw);
}

uint16_t setcurfntr(appctx* app, const char* face, uint16_t pts, uint16_t flg, uint16_t weight, uint16_t clr,
                    uint8_t pitfam) {
  return makecur(app, fndcrefnt(app, face, pts, flg, weight, pitfam, 0), clr, 0);
}

void dellogfnt(appctx* app, int all) {
  // Going back to the saved state takes the table's fonts out of the context, so that they can be
  // deleted. The SaveDC at the end provides the state the next call goes back to.
  if (app->hic) win::RestoreDC(app->hic, -1);
  // The end is read once, because fntcnt falls with each entry emptied. Without all, entries 0 to
  // 4 keep their indexes.
  for (uint16_t i = all ? 0 : 5, end = app->fntcnt; i < end; ++i) {
    fntent& e = app->fnttbl[i];
    const struct {
      win::HFONT h;
      int line;
    } fonts[3] = {{e.hscr, 262}, {e.hprt, 278}, {e.hsub, 292}};
    for (const auto& f : fonts) {
      if (!f.h) continue;
      if (!win::IsGDIObject(f.h)) {
        dspasrt(app, "Invalid GDI Object during dellogfnt", f.line, "winfnt");
        return;
      }
      if (!win::DeleteObject(f.h)) dspmsg(app, MSG_EXCL, nullptr, S_DELFNT, i, e.reqfac, e.pts);
    }
    e = fntent{};
    --app->fntcnt;
  }
  // Entry 1 is the base font. After a deletion of all entries it does not exist until the settings
  // fonts are made again, which is why users of curfnt compare it with fntcnt.
  app->curfnt = 1;
  if (app->hic) win::SaveDC(app->hic);
}

void enuprtfnt(appctx* app) {
  app->prtfnt.cnt = 0;
  app->prtfnt.all = 0;
  app->curfnt = 1;
}

// The result points into app->prtfnt, and getprtfnt refills that list from the start, so the
// pointer should not be kept across such a call.
const prtfntent* fndprtfac(appctx* app, const char* face) {
  prtfntlst& l = app->prtfnt;
  auto find = [&]() -> const prtfntent* {
    for (uint16_t i = 0; i < l.cnt; ++i)
      if (cmpstri(l.ent[i].fac, face) == 0) return &l.ent[i];
    return nullptr;
  };
  const prtfntent* e = find();
  // Once the whole list is loaded a missing face is not asked for again; before that, each request
  // for it enumerates anew.
  if (!e && !l.all && face && app->hic && l.cnt < FNTMAX) {
    win::EnumFonts(app->hic, face, addfirst, reinterpret_cast<win::LPARAM>(&l));
    e = find();
  }
  return e;
}

const prtfntlst* getprtfnt(appctx* app) {
  prtfntlst& l = app->prtfnt;
  if (!l.all && app->hic) {
    l.cnt = 0;  // in the printer's order, whatever was asked for before
    win::EnumFonts(app->hic, nullptr, addface, reinterpret_cast<win::LPARAM>(&l));
    // Set only after an enumeration, so a call without a printer context tries again next time.
    l.all = 1;
  }
  return &l;
}

// Intentionally empty: the hook after the typing font or paragraph style changed.
void ntffntchg(appctx*) {}

namespace {

int addsize(const win::LOGFONT* lf, const win::TEXTMETRIC* tm, int type, win::LPARAM data) {
  auto* l = reinterpret_cast<fntsizlst*>(data);
  if (!(type & win::RASTER_FONTTYPE)) {
    // A scalable face: the usual sizes, and no more enumerating.
    l->cnt = 0;
    // This gives 14 sizes, within the 16 places of the list.
    for (uint16_t p = 6; p <= 32 && l->cnt < 16; p += 2) {
      l->pts[l->cnt] = p;
      l->lf[l->cnt] = *lf;
      l->lf[l->cnt].lfHeight = -20 * p;
      ++l->cnt;
    }
    return 0;
  }
  // A raster face reports each size it has. Repeated sizes are skipped, the order stays the
  // printer's, and a new size beyond 16 ends the enumeration.
  uint16_t p = chrpts(*tm);
  for (uint16_t i = 0; i < l->cnt; ++i)
    if (l->pts[i] == p) return 1;
  if (l->cnt >= 16) return 0;
  l->pts[l->cnt] = p;
  l->lf[l->cnt++] = *lf;
  return 1;
}

}  // namespace

void getfntsiz(appctx* app, fntsizlst* list, const char* face, int refill) {
  // Without a printer context or a face, both the list and the size box keep their contents.
  if (!app->hic || !face || !face[0]) return;
  *list = fntsizlst{};
  win::EnumFonts(app->hic, face, addsize, reinterpret_cast<win::LPARAM>(list));
  // The count stays 0, so the size box ends up empty, but the first LOGFONT still names the face.
  if (list->cnt == 0) {
    list->lf[0] = win::LOGFONT{};
    cpystrz(list->lf[0].lfFaceName, face, sizeof list->lf[0].lfFaceName);
  }
  if (!refill || !app->sizbox) return;
  win::SendMessage(app->sizbox, win::CB_RESETCONTENT, 0, 0);
  for (uint16_t i = 0; i < list->cnt; ++i) {
    char t[8];
    // The same padded form that updfntbox shows in the box.
    fmtstr(t, sizeof t, "%2d", list->pts[i]);
    win::SendMessage(app->sizbox, win::CB_ADDSTRING, 0, reinterpret_cast<win::LPARAM>(t));
  }
}

void updsizbox(appctx* app, int refill) {
  if (!refill || app->curfnt >= app->fntcnt) return;
  const fntent& e = app->fnttbl[app->curfnt];
  // A screen-only entry has no requested face, so the face stored in relfac stands in.
  getfntsiz(app, &fntsiz, e.reqfac[0] ? e.reqfac : e.relfac, 1);
}

// ---- the Format Character dialog ----

void dlgfmtchr(appctx* app) {
  using namespace win;
  if (noboxes(app)) return;  // the dialog ends as Cancel
  rptses* ses = app->wnd.actses;
  app->hlpid = 400;
  setststxt(app, lodresstr(app, S_DLGHLP), 1);
  // From the selection's common format, else from the typing font.
  char face[LF_FACESIZE] = "";
  int32_t pts = 0, wgt = FW_NORMAL;
  uint16_t flg = 0;
  bool sel = ses && ses->sellst;
  if (sel) {
    uint16_t aln = 0;
    getselfmt(app, face, &pts, &flg, &wgt, &aln);
    if (pts < 0 || pts == 0xFFFF) pts = 0;  // mixed sizes
    if (flg & 8) wgt = FW_NORMAL;           // mixed weights
  } else if (app->curfnt < app->fntcnt) {
    const fntent& f = app->fnttbl[app->curfnt];
    cpystrz(face, f.reqfac, sizeof face);
    pts = f.pts, flg = f.flg, wgt = f.weight;
  }
  LOGFONT lf;
  // Points to screen pixels, rounded by the 36: 10 points at 96 pixels to the inch give 996 / 72 =
  // 13, so -13.
  lf.lfHeight = -(pts * (app->scrlpy ? app->scrlpy : 96) + 36) / 72;
  lf.lfWeight = int(wgt);
  lf.lfItalic = (flg & FNF_ITALIC) ? 1 : 0;
  lf.lfUnderline = (flg & FNF_UNDER) ? 1 : 0;
  cpystrz(lf.lfFaceName, face, sizeof lf.lfFaceName);
  CHOOSEFONT cf;
  cf.hwndOwner = IsWindow(app->wnd.frmwnd) ? app->wnd.frmwnd : nullptr;
  cf.hDC = creprtdc(app);
  cf.lpLogFont = &lf;
  cf.iPointSize = int(pts) * 10;
  cf.Flags = CF_PRINTERFONTS | CF_EFFECTS | CF_ENABLETEMPLATE | CF_INITTOLOGFONTSTRUCT;
  cf.rgbColors = getclr(app->curclr);
  cf.lpTemplateName = "FMTCHR";
  cf.hInstance = app->hinst;
  if (ChooseFont(&cf)) {
    // Counting down lets the lowest index win when the palette holds a colour twice.
    uint16_t clr = 0;  // a colour outside the palette is black
    for (uint16_t i = CLRCNT; i-- > 0;)
      if (clrtbl[i] == cf.rgbColors) clr = i;
    // The dialog gives tenths of a point and the table holds whole points, so 105 becomes 10.
    auto npts = static_cast<uint16_t>(cf.iPointSize / 10);
    auto nflg = static_cast<uint16_t>((lf.lfItalic ? FNF_ITALIC : 0) | (lf.lfUnderline ? FNF_UNDER : 0));
    auto nwgt = static_cast<uint16_t>(lf.lfWeight);
    if (sel)
      setselfmt(app, 7, lf.lfFaceName, npts, nflg, nwgt, 0, clr);
    else
      setcurfnt(app, lf.lfFaceName, npts, nflg, nwgt, clr, 1);
  }
  // The context was made for this dialog alone; the clean-up from here on also runs after Cancel.
  if (cf.hDC) DeleteDC(cf.hDC);
  setststxt(app, nullptr, 1);
  app->hlpid = 0;
}
