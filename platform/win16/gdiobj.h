// The objects behind GDI handles and device contexts. Private to platform/win16.
//
// A device context draws onto a raster image (a window's backing image or a memory
// bitmap) or, for the printer and other paint devices, through a QPainter alone. Logical
// coordinates become device coordinates through lptodev (origins, and the extents of the
// mapping modes); primitives then follow GDI's pixel rules in device space: a rectangle
// covers left..right-1 and top..bottom-1, a line leaves out its last point, and the
// raster-operation code combines pen and destination bit by bit on raster images.
#pragma once

#include <QFont>
#include <QImage>
#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <QRegion>
#include <climits>
#include <initializer_list>
#include <vector>

#include "win16/dc.h"
#include "win16/font.h"
#include "win16/dib.h"
#include "win16/gdi.h"

namespace win {

struct Window;

enum class GdiKind : uint8_t { Pen, Brush, Font, Bitmap, Region, Palette };

struct GdiObject {
  static constexpr uint32_t SIG = 0x4F494447;  // "GDIO"
  uint32_t sig = SIG;
  GdiKind kind;
  bool stock = false;
  int selected = 0;  // how many device contexts hold it
  explicit GdiObject(GdiKind k) : kind(k) {}
  virtual ~GdiObject() = default;
};

struct Pen : GdiObject {
  Pen() : GdiObject(GdiKind::Pen) {}
  LOGPEN lp;
};

struct Brush : GdiObject {
  Brush() : GdiObject(GdiKind::Brush) {}
  LOGBRUSH lb;
  QImage pattern;  // BS_PATTERN: the bitmap, 8 × 8
};

// A font realised at one character height in device units.
struct FontReal {
  int px = 0;  // the character height the realisation was asked for, device units
  QFont qf;
  TEXTMETRIC tm{};  // device units
  // The advance of a character code, device units, measured on its first use: a font
  // answers for its rarer characters only after a search of the fallback fonts.
  int width(unsigned char c) const { return widths[c] >= 0 ? widths[c] : measure(c); }
  int measure(unsigned char c) const;
  mutable int widths[256] = {};  // -1: not measured yet
  // The glyphs text is drawn with, made on the first drawing: the raw font and the glyph of
  // each character code (0: none).
  mutable QRawFont raw;
  mutable quint32 glyph[256] = {};
  mutable bool hasglyphs = false;
};

struct Font : GdiObject {
  Font() : GdiObject(GdiKind::Font) {}
  LOGFONT lf{};
  std::vector<FontReal> reals;
};

struct Bitmap : GdiObject {
  Bitmap() : GdiObject(GdiKind::Bitmap) {}
  QImage img;
  int planes = 1, bpp = 32;
};

struct Region : GdiObject {
  Region() : GdiObject(GdiKind::Region) {}
  QRegion rgn;
};

struct Palette : GdiObject {
  Palette() : GdiObject(GdiKind::Palette) {}
  std::vector<PALETTEENTRY> ent;
};

// The live GDI object behind a handle, or null; `kind` checks the type.
GdiObject* gdip(HGDIOBJ h);
template <class T>
T* gdip(T* h, GdiKind kind) {
  GdiObject* o = gdip(static_cast<HGDIOBJ>(h));
  return o && o->kind == kind ? static_cast<T*>(o) : nullptr;
}
void regobj(GdiObject* o);

enum class DcKind : uint8_t { Client, Whole, Memory, Device, Metafile };

struct DcState {
  HPEN pen = nullptr;
  HBRUSH brush = nullptr;
  HFONT font = nullptr;
  HBITMAP bmp = nullptr;
  HPALETTE pal = nullptr;  // null: the default palette
  COLORREF textcolor = 0, bkcolor = 0xFFFFFF;
  int bkmode = OPAQUE;
  int rop2 = R2_COPYPEN;
  UINT textalign = TA_LEFT | TA_TOP;
  POINT cur;
  int mapmode = MM_TEXT;
  POINT winorg, vporg;
  SIZE winext{1, 1}, vpext{1, 1};
  int charextra = 0;
  int brkextra = 0, brkcount = 0;  // SetTextJustification: extra logical units over the breaks
  QRegion userclip;                // device coordinates of the target; empty with hasclip false: none
  bool hasclip = false;
};

struct FontMemo {
  Font* font = nullptr;  // null: nothing remembered
  HFONT sel = nullptr;   // s.font when it was found (null: the system font)
  int vpy = 0, winy = 0;
  unsigned deleted = 0;  // fontsdeleted() then
  size_t real = 0;
  int height = 0;
};
// How many fonts have been deleted so far in the run.
unsigned fontsdeleted();

struct PrinterDc;  // prtdc.cpp
struct MetaRec;    // metafile.cpp

struct DeviceContext {
  static constexpr uint32_t SIG = 0x43444B44;  // "DKDC"
  uint32_t sig = SIG;
  DcKind kind = DcKind::Memory;
  Window* wnd = nullptr;        // window contexts
  QImage* img = nullptr;        // the raster target, or null
  QPaintDevice* dev = nullptr;  // the target when it is not a raster image
  QPoint org;                   // where device (0, 0) lies in the target (a client's origin)
  QRegion bound;                // what the context may touch, in target coordinates
  int dpix = 96, dpiy = 96;     // LOGPIXELSX and LOGPIXELSY of the device
  bool paintdc = false;         // BeginPaint's context: `bound` is the invalid area
  DcState s;
  std::vector<DcState> saved;
  HBITMAP defbmp = nullptr;  // a memory context's 1 × 1 start bitmap
  PrinterDc* prt = nullptr;  // printing and information contexts of a printer
  MetaRec* meta = nullptr;   // a metafile's recording context: the records so far
  // The realisations curfont found last (the two fonts a layout measures in turn), each for
  // the font selected then and the y extents then (fontmemo).
  FontMemo fntmemo[2];
  uint8_t fntnext = 0;  // the one to replace next
};

// The realisation of the font a context uses, remembered while that font is selected with
// the same y extents and no font has been deleted since: a deleted font's address may come
// back as a new font's. The realisation is named by its place, since the font's list moves
// when it grows; `height` is its cell height in the context's logical units.
const FontMemo& fontmemo(DeviceContext* dc);

// The recording of a metafile context (metafile.cpp): a record of simple parameters; the
// selection of an object (its creation first when the metafile does not hold it; false for
// an object a metafile cannot carry); the release of a deleted object in every metafile
// that holds it; a stretched copy of a picture; the end of the recording with its context.
void metarec(DeviceContext* dc, WORD fn, std::initializer_list<WORD> prm);
void metarecv(DeviceContext* dc, WORD fn, const std::vector<WORD>& prm);
bool metaselect(DeviceContext* dc, GdiObject* o);
void metadelete(GdiObject* o);
void metastretch(DeviceContext* dc, int x, int y, int cx, int cy, const QImage& src, DWORD rop);
void freemeta(DeviceContext* dc);

// A picture stretched onto the logical rectangle with a raster operation (StretchBlt and
// StretchDIBits): into a metafile as a DIB record, on a raster target pixel by pixel, on
// the printer as an image drawn without loss.
BOOL stretchimg(DeviceContext* d, int x, int y, int cx, int cy, const QImage& src, DWORD rop);

// The printer part of a context: its capabilities, and freed with the context.
int prtcaps(const DeviceContext* dc, int index);
void freeprtdc(PrinterDc* prt);
// Text on a printer: one glyph run drawn straight into the job's painter at `at` (device
// units) in colour `c`, clipped to `clip` (target coordinates) when given; `chars` holds
// the character of each glyph and `widths` its width in the font (device units).
void prtglyphs(DeviceContext* dc, const QGlyphRun& run, QPointF at, const QRegion* clip, const QColor& c,
               const QString& chars, const QList<int>& widths);

DeviceContext* dcp(HDC h);
// A new context drawing into `img` (and `dev` for Qt painting, the image when null).
HDC newdc(DcKind kind, QImage* img, QPaintDevice* dev, int dpix, int dpiy);

// len × num / den rounded as MulDiv rounds it, for the extents of a mapping: a ratio of
// one (the printer's twips) gives len itself, as MulDiv does, without the division.
inline int mapext(int len, int num, int den) {
  return num == den && den && len != INT_MIN ? len : MulDiv(len, num, den);
}

// Logical to device coordinates (device = the target's pixels less org).
QPoint lptodev(const DeviceContext* dc, int x, int y);
int lptodevx(const DeviceContext* dc, int len);  // a length along x
int lptodevy(const DeviceContext* dc, int len);
QRect rcdev(const DeviceContext* dc, int l, int t, int r, int b);  // normalised, in device units
// The area a primitive may paint: the context's bound and clip, in target coordinates.
QRegion drawclip(const DeviceContext* dc);
// A painter on the target with the clip set and device coordinates as its own.
void beginpainter(DeviceContext* dc, QPainter& p);
// The image of a window context changed.
void touched(DeviceContext* dc);

// Raster helpers on the target (device coordinates, clipped).
void fillrop(DeviceContext* dc, const QRect& r, COLORREF c, int rop2);
void fillbrush(DeviceContext* dc, const QRect& r, HBRUSH br, int rop2);
COLORREF applyrop2(int rop2, COLORREF pen, COLORREF dst);

// The font a context uses (the system font when none is selected), realised for the
// context's device and mapping.
const FontReal& curfont(DeviceContext* dc);
// Device lengths back into logical ones.
int devtolpx(const DeviceContext* dc, int len);
int devtolpy(const DeviceContext* dc, int len);

// A picture of the resource alphabet (w × h characters: '0'-'9', 'A'-'F' the sixteen VGA
// colours, any other character `clear`), as icons and bitmaps of the resources hold them.
QImage frompicture(const char* px, int w, int h, QRgb clear);

}  // namespace win
