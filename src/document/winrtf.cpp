// The RTF export pieces: page breaks, metafile pictures and their hexadecimal lines.
#include "document/winrtf.h"

#include <cstdlib>
#include <cstring>

#include "base/winmsr.h"
#include "core/appctx.h"
#include "core/rptses.h"
#include "document/datobj.h"
#include "document/docobj.h"
#include "document/winsav.h"
#include "output/bckrun.h"
#include "output/drwobj.h"
#include "output/twpcrd.h"
#include "win16/dc.h"
#include "win16/gdi.h"
#include "win16/gmem.h"
#include "win16/metafile.h"
#include "win16/wsprintf.h"

namespace {

// The object's rectangle on the page; false when its top lies below the final part of the
// page.
bool plcgrf(const docobj* obj, const docobj* sct, const bckrpt* rpt, lngrct* out) {
  lngrct r = obj->rct;
  // The object's rectangle is relative to its section, so the section's origin is added to place
  // it on the page. The caller gets the result even when the function returns false.
  addrctorg(&r, sct->rct);
  *out = r;
  // Without a report or a run there is no limit, and the object is always placed.
  return !(rpt && rpt->run && r.top > rpt->run->btmlim);
}

// Closes the recording and writes the metafile as the picture of the rectangle.
int wrtmetdc(appctx* app, int fd, win::HDC mdc, const lngrct& r) {
  // Closing ends the recording: mdc is used up, and the memory obtained from the metafile passes
  // to wrtmetpic, which frees it.
  win::HMETAFILE mf = win::CloseMetaFile(mdc);
  win::HGLOBAL bits = mf ? win::GetMetaFileBits(mf) : nullptr;
  if (!bits) return -1;
  uint32_t words = 0;
  if (const auto* p = static_cast<const uint8_t*>(win::GlobalLock(bits))) {
    // Bytes 6 to 9 of the metafile header hold its size in 16-bit words, low byte first: 10 01 00
    // 00 gives 272 words, or 544 bytes.
    words = uint32_t(p[6]) | (uint32_t(p[7]) << 8) | (uint32_t(p[8]) << 16) | (uint32_t(p[9]) << 24);
    win::GlobalUnlock(bits);
  }
  return wrtmetpic(app, fd, bits, words, clpcrd(r.btm), r.rgt, r.top, r.lft);
}

}  // namespace

// A page break stands in a paragraph of its own outside any table and frame: RTF readers
// drop one that follows a table row directly or sits in a positioned picture's paragraph,
// which would run two pages together. After a table a one-point paragraph ends it first.
int wrtpagbrk(appctx* app, int fd) {
  return wrtstr(app, fd, chkrowlst(app) ? "\\pard\\plain\\fs2\\par\\page\r\n" : "\\pard\\page\r\n");
}

// Collects hexadecimal digits in the line buffer of app->wrt and writes only full lines. With 10
// places left, 64 digits put 10 on this line and carry 54 on. Returns the characters written to
// the file, 0 when all were just buffered, or -1.
int addhexlin(appctx* app, int fd, const char* txt, uint16_t len) {
  wrtsta& w = app->wrt;
  int put = 0;
  // A line that is exactly full stays buffered until more digits or the flush come.
  while (w.hexcnt + len > RTFHEXLIN) {
    uint16_t n = static_cast<uint16_t>(RTFHEXLIN - w.hexcnt);
    std::memcpy(w.hex + w.hexcnt, txt, n);
    txt += n;
    len = static_cast<uint16_t>(len - n);
    if (wrtfilbuf(app, fd, w.hex, RTFHEXLIN) < 0 || wrtfilbuf(app, fd, "\r\n", 2) < 0) return -1;
    put += RTFHEXLIN + 2;
    w.hexcnt = 0;
  }
  std::memcpy(w.hex + w.hexcnt, txt, len);
  w.hexcnt = static_cast<uint16_t>(w.hexcnt + len);
  return put;
}

// Writes the unfinished last line without a line break; the buffer counts as empty even if the
// write fails.
int flshexlin(appctx* app, int fd) {
  wrtsta& w = app->wrt;
  uint16_t n = w.hexcnt;
  w.hexcnt = 0;
  if (n && wrtfilbuf(app, fd, w.hex, n) < 0) return -1;
  return n;
}

// The last digits may still be buffered on return, so flshexlin has to follow.
int wrthexbyt(appctx* app, int fd, const uint8_t* bytes, uint32_t count) {
  int put = 0;
  for (uint32_t i = 0; i < count; i += 32) {  // 16 words at a time
    char txt[65];
    uint32_t n = count - i < 32 ? count - i : 32;
    // The size 3 covers two digits and the terminator, which the next pair overwrites; the last
    // one lands in txt[64].
    for (uint32_t k = 0; k < n; ++k) win::wsprintfn(txt + 2 * k, 3, "%02x", static_cast<unsigned>(bytes[i + k]));
    int w = addhexlin(app, fd, txt, static_cast<uint16_t>(2 * n));
    if (w < 0) return -1;
    put += w;
  }
  return put;
}

// Takes over bits and frees it on success and failure alike.
int wrtmetpic(appctx* app, int fd, win::HGLOBAL bits, uint32_t words, int32_t btm, int32_t rgt, int32_t top,
              int32_t lft) {
  app->wrt.hexcnt = 0;
  char hdr[200];
  // Type 8 is the anisotropic mapping mode, so the reader scales the metafile to the goal size,
  // given in twips.
  win::wsprintf(hdr, "\\pvpg\\phpg\\posx%d\\posy%d{\\pict\\wmetafile8\\picw0\\pich0\\picwgoal%d\\pichgoal%d ",
                static_cast<int16_t>(lft), static_cast<int16_t>(top), static_cast<int16_t>(rgt - lft),
                static_cast<int16_t>(btm - top));
  int ok = wrtstr(app, fd, hdr);
  if (ok) {
    const auto* p = static_cast<const uint8_t*>(win::GlobalLock(bits));
    uint32_t bytes = words * 2;
    // The header's size is capped at the block's real size, so the reading stays inside it.
    if (bytes > win::GlobalSize(bits)) bytes = win::GlobalSize(bits);
    ok = p && wrthexbyt(app, fd, p, bytes) >= 0;
    win::GlobalUnlock(bits);
  }
  // The buffered digits must go out before the brace that closes the picture.
  ok = ok && flshexlin(app, fd) >= 0 && wrtstr(app, fd, "} \\par \r\n");
  win::GlobalFree(bits);
  return ok ? 1 : -1;
}

// A line without data or below the limit counts as success, so 1 does not prove that something was
// written.
int wrtlinpic(appctx* app, int fd, docobj* obj, docobj* sct, bckrpt* rpt) {
  lngrct r;
  const auto* lin = static_cast<const lindat*>(obj->dat);
  if (!lin || !plcgrf(obj, sct, rpt, &r)) return 1;
  win::HDC mdc = win::CreateMetaFile(nullptr);
  if (!mdc) return -1;
  setdczom(app, mdc);
  drwlinobj(mdc, lin, -obj->rct.top, -obj->rct.lft);
  // A level line's rectangle has no height, hence this adjustment; the recording is already drawn
  // and keeps its coordinates.
  infrct(&r, 90);
  return wrtmetdc(app, fd, mdc, r);
}

int wrtrctpic(appctx* app, int fd, docobj* obj, docobj* sct, bckrpt* rpt) {
  lngrct r;
  if (!plcgrf(obj, sct, rpt, &r)) return 1;
  win::HDC mdc = win::CreateMetaFile(nullptr);
  if (!mdc) return -1;
  setdczom(app, mdc);
  win::HPEN pen = win::CreatePen(win::PS_INSIDEFRAME, 0, win::RGB(0, 0, 0));
  win::HPEN old = win::SelectObject(mdc, pen);
  // Drawn from 0,0 because the position on the page comes from the picture's header.
  win::Rectangle(mdc, 0, 0, clpcrd(obj->rct.rgt - obj->rct.lft), clpcrd(obj->rct.btm - obj->rct.top));
  win::SelectObject(mdc, old);
  win::DeleteObject(pen);
  infrct(&r, 2);
  return wrtmetdc(app, fd, mdc, r);
}

int wrtbmppic(appctx* app, int fd, docobj* obj, docobj* sct, bckrpt* rpt) {
  lngrct r;
  const auto* b = static_cast<const bmpdat*>(obj->dat);
  if (!b || !b->bmp || !plcgrf(obj, sct, rpt, &r)) return 1;
  // The picture's size in pixels of the zoomed screen.
  win::HWND wnd = app->wnd.actses ? app->wnd.actses->vwwnd : nullptr;
  win::POINT pt[2] = {{0, 0}, {clpcrd(obj->rct.rgt - obj->rct.lft), clpcrd(obj->rct.btm - obj->rct.top)}};
  if (win::HDC zdc = getdczom(app, wnd)) {
    win::LPtoDP(zdc, pt, 2);
    win::ReleaseDC(wnd, zdc);
  }
  // The mapping may flip an axis, so only the distances count.
  int pw = std::abs(pt[1].x - pt[0].x), ph = std::abs(pt[1].y - pt[0].y);
  win::HDC mdc = win::CreateMetaFile(nullptr);
  if (!mdc) return -1;
  win::SetWindowOrg(mdc, 0, 0);
  // The window matches the stretched bitmap exactly, so the bitmap fills the whole picture.
  win::SetWindowExt(mdc, pw, ph);
  if (win::HDC mem = win::CreateCompatibleDC(nullptr)) {
    win::HBITMAP old = win::SelectObject(mem, b->bmp);
    win::StretchBlt(mdc, 0, 0, pw, ph, mem, 0, 0, b->pixwid, b->pixhgt, win::SRCCOPY);
    win::SelectObject(mem, old);
    win::DeleteDC(mem);
  }
  return wrtmetdc(app, fd, mdc, r);
}
