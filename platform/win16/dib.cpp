// Packed DIBs onto contexts, and palettes.
#include "win16/dib.h"

#include <algorithm>
#include <cstring>

#include "filters/dibfmt.h"
#include "filters/fltapi.h"
#include "win16/gdiobj.h"

namespace win {

namespace {

// Draws packed DIBs onto device contexts and keeps the logical palettes that programs create,
// select and realise. StretchDIBits has the bytes checked, dibimage unpacks them into a 32-bit
// image, and the wanted part is stretched onto the context. Palettes are registered GDI objects
// that count the contexts they are selected into. A context stores null for the stock palette, a
// convention SelectPalette and RealizePalette share.
Palette* mkpal(const PALETTEENTRY* ent, UINT n) {
  auto* p = new Palette;
  p->ent.assign(ent, ent + n);
  regobj(p);
  return p;
}

// The picture of a checked DIB, as 32-bit pixels top-down.
QImage dibimage(const uint8_t* p, const flt::dibinf& d) {
  QImage img(int(d.wid), int(d.hgt), QImage::Format_RGB32);
  if (img.isNull()) return img;
  const uint8_t* tbl = p + d.hdrsiz;
  // The colour table has three bytes an entry after a core header and four otherwise, stored blue,
  // green, red.
  int step = d.core ? 3 : 4;
  QRgb clr[256];
  for (uint32_t i = 0; i < 256; ++i) {
    // All 256 slots are filled, so no pixel byte can index outside clr, even when the DIB has a
    // short table.
    if (i < d.clrcnt)
      clr[i] = qRgb(tbl[i * step + 2], tbl[i * step + 1], tbl[i * step]);
    else
      clr[i] = qRgb(0, 0, 0);  // an index past the table: black
  }
  const uint8_t* rows = tbl + d.palsiz;
  for (uint32_t y = 0; y < d.hgt; ++y) {
    // Rows are stored bottom-up: with 10 rows, y = 0 reads stored row 9.
    const uint8_t* r = rows + size_t(d.hgt - 1 - y) * d.rowsiz;
    auto* out = reinterpret_cast<QRgb*>(img.scanLine(int(y)));
    for (uint32_t x = 0; x < d.wid; ++x) {
      switch (d.bits) {
        case 1:
          // The leftmost pixel is the highest bit: x = 10 reads byte 1 shifted right by 5.
          out[x] = clr[(r[x / 8] >> (7 - x % 8)) & 1];
          break;
        case 4:
          // The even pixel is the high half of the byte, the odd one the low half.
          out[x] = clr[x & 1 ? r[x / 2] & 15 : r[x / 2] >> 4];
          break;
        case 8:
          out[x] = clr[r[x]];
          break;
        default:
          out[x] = qRgb(r[3 * x + 2], r[3 * x + 1], r[3 * x]);
          break;
      }
    }
  }
  return img;
}

}  // namespace

HGDIOBJ gdiobject(HPALETTE h) { return h; }

HPALETTE CreatePalette(const LOGPALETTE* lp) {
  if (!lp || lp->palVersion != 0x300 || !lp->palNumEntries || lp->palNumEntries > 256) return nullptr;
  return mkpal(lp->palPalEntry, lp->palNumEntries);
}

HPALETTE GetStockPalette() {
  static Palette* stock = [] {
    // The 20 colours every display keeps: the 16 of the VGA and four of its own.
    static const BYTE vga[20][3] = {{0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},
                                    {0, 0, 128},     {128, 0, 128},   {0, 128, 128},   {192, 192, 192},
                                    {192, 220, 192}, {166, 202, 240}, {255, 251, 240}, {160, 160, 164},
                                    {128, 128, 128}, {255, 0, 0},     {0, 255, 0},     {255, 255, 0},
                                    {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};
    PALETTEENTRY ent[20];
    for (int i = 0; i < 20; ++i) ent[i] = {vga[i][0], vga[i][1], vga[i][2], 0};
    Palette* p = mkpal(ent, 20);
    p->stock = true;
    return p;
  }();
  return stock;
}

HPALETTE SelectPalette(HDC h, HPALETTE pal, BOOL) {
  DeviceContext* dc = dcp(h);
  Palette* p = gdip(pal, GdiKind::Palette);
  if (!dc || !p) return nullptr;
  // A null stored palette stands for the stock one, so the caller gets a real handle that it can
  // select back later.
  HPALETTE old = dc->s.pal ? dc->s.pal : GetStockPalette();
  if (old == pal) return old;
  // The old palette's count drops before the new one's rises; the stock palette is stored as null
  // and is not counted.
  if (GdiObject* o = gdip(static_cast<HGDIOBJ>(dc->s.pal))) --o->selected;
  dc->s.pal = p->stock ? nullptr : pal;
  if (!p->stock) ++p->selected;
  return old;
}

UINT RealizePalette(HDC h) {
  DeviceContext* dc = dcp(h);
  Palette* p = dc ? gdip(dc->s.pal, GdiKind::Palette) : nullptr;
  if (!p) return 0;
  // Realised once on the display: a second realisation of the same palette maps nothing
  // new. A memory context maps its palette into its own bitmap every time.
  if (dc->kind == DcKind::Memory) return UINT(p->ent.size());
  static std::vector<const Palette*> done;
  if (std::find(done.begin(), done.end(), p) != done.end()) return 0;
  done.push_back(p);
  return UINT(p->ent.size());
}

UINT GetPaletteEntries(HPALETTE pal, UINT first, UINT count, PALETTEENTRY* out) {
  Palette* p = gdip(pal, GdiKind::Palette);
  if (!p || first >= p->ent.size()) return 0;
  // first is already known to be below the size, so the subtraction cannot wrap: with 20 entries,
  // first 18 and count 5, n is 2.
  UINT n = std::min<UINT>(count, UINT(p->ent.size()) - first);
  if (out) std::copy_n(p->ent.begin() + first, n, out);
  return n;
}

int StretchDIBits(HDC h, int x, int y, int cx, int cy, int sx, int sy, int scx, int scy, const void* dib, size_t len,
                  UINT usage, DWORD rop) {
  DeviceContext* dc = dcp(h);
  flt::dibinf d;
  // dibimage reads without bounds tests of its own, so this check has to come first.
  if (!dc || usage != DIB_RGB_COLORS || flt::dibchk(dib, len, &d) != flt::FI_OK) return 0;
  QImage img = dibimage(static_cast<const uint8_t*>(dib), d);
  if (img.isNull()) return 0;
  // sy counts from the bottom while the image is top-down: with height 100, sy 10 and scy 20 the
  // part starts at row 70. It is then clipped to the image.
  QRect src = QRect(sx, int(d.hgt) - sy - scy, scx, scy).normalized() & img.rect();
  if (src.isEmpty()) return 0;
  if (!stretchimg(dc, x, y, cx, cy, src == img.rect() ? img : img.copy(src), rop)) return 0;
  return src.height();
}

}  // namespace win
