// Font objects, their realisation for a device context, metrics and extents, and the text
// calls TextOut, ExtTextOut, DrawText and GrayString.
#include "win16/font.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "win16/ansi.h"
#include "win16/fontmap.h"
#include "win16/gdiobj.h"
#include "win16/qtapp.h"
#include "win16/wndobj.h"

namespace win {

namespace {

// Qt's character for each Windows-1252 code.
const QChar* qchars() {
  static QChar table[256];
  static bool done = false;
  if (!done) {
    for (int c = 0; c < 256; ++c) {
      std::string u = toutf8(std::string(1, char(c)));
      QString q = QString::fromUtf8(u.data(), int(u.size()));
      table[c] = q.isEmpty() ? QChar('?') : q[0];
    }
    done = true;
  }
  return table;
}

// A new realisation of the font for the height `key` (curfont's), made at character height
// `px`; gives its place in the font's list.
size_t realize(Font* f, int key, int px) {
  FontReal r;
  r.px = key;
  r.qf = qfontfor(f->lf, px);
  QFontMetricsF fm(r.qf);
  TEXTMETRIC& tm = r.tm;
  tm.tmAscent = int(std::lround(fm.ascent()));
  tm.tmDescent = int(std::lround(fm.descent()));
  tm.tmHeight = tm.tmAscent + tm.tmDescent;
  tm.tmInternalLeading = std::max(0, tm.tmHeight - px);
  tm.tmExternalLeading = int(std::max(0L, std::lround(fm.leading())));
  tm.tmAveCharWidth = int(std::lround(fm.averageCharWidth()));
  tm.tmMaxCharWidth = int(std::lround(fm.maxWidth()));
  tm.tmWeight = (f->lf.lfWeight ? f->lf.lfWeight : FW_NORMAL);
  tm.tmItalic = f->lf.lfItalic;
  tm.tmUnderlined = f->lf.lfUnderline;
  tm.tmStruckOut = f->lf.lfStrikeOut;
  tm.tmFirstChar = 0x20;
  tm.tmLastChar = 0xFF;
  tm.tmDefaultChar = '?';
  tm.tmBreakChar = ' ';
  bool fixed = r.qf.fixedPitch() || (f->lf.lfPitchAndFamily & 0x03) == FIXED_PITCH;
  tm.tmPitchAndFamily =
      BYTE((f->lf.lfPitchAndFamily & 0xF0) | (fixed ? 0 : TMPF_FIXED_PITCH) | TMPF_VECTOR | TMPF_TRUETYPE);
  tm.tmCharSet = f->lf.lfCharSet;
  tm.tmDigitizedAspectX = tm.tmDigitizedAspectY = 96;
  std::fill(r.widths + 32, r.widths + 256, -1);
  f->reals.push_back(r);
  return f->reals.size() - 1;
}

}  // namespace

int FontReal::measure(unsigned char c) const {
  return widths[c] = int(std::lround(QFontMetricsF(qf).horizontalAdvance(qchars()[c])));
}

namespace {

struct TextRun {
  std::string text;
  int underline = -1;  // index of the character '&' marked
};

// The characters shown for a piece of DrawText's text: "&x" underlines x, "&&" is '&'.
TextRun prefixed(const char* s, int n, bool prefix) {
  TextRun r;
  for (int i = 0; i < n; ++i) {
    if (prefix && s[i] == '&') {
      if (i + 1 < n && s[i + 1] == '&') {
        r.text += '&';
        ++i;
      } else if (i + 1 < n) {
        r.underline = int(r.text.size());
      }
      continue;
    }
    r.text += s[i];
  }
  return r;
}

// The device units a break character gains from the justification in force.
int brkdev(const DeviceContext* dc) {
  if (!dc->s.brkcount) return 0;
  int per = dc->s.brkextra / dc->s.brkcount;
  return per < 0 ? -lptodevx(dc, -per) : lptodevx(dc, per);
}

// The width of n characters in the realised font, with the spacing in force; device units.
int runwidth(const DeviceContext* dc, const FontReal& fr, const char* s, int n) {
  int w = 0;
  for (int i = 0; i < n; ++i) w += fr.width(static_cast<unsigned char>(s[i]));
  int extra = dc->s.charextra ? lptodevx(dc, dc->s.charextra) : 0;
  int brk = brkdev(dc);
  if (extra || brk)
    for (int i = 0; i < n; ++i) w += extra + (static_cast<unsigned char>(s[i]) == fr.tm.tmBreakChar ? brk : 0);
  return w;
}

}  // namespace

int devtolpx(const DeviceContext* dc, int len) { return std::abs(mapext(len, dc->s.winext.cx, dc->s.vpext.cx)); }
int devtolpy(const DeviceContext* dc, int len) { return std::abs(mapext(len, dc->s.winext.cy, dc->s.vpext.cy)); }

const FontMemo& fontmemo(DeviceContext* dc) {
  const DcState& s = dc->s;
  unsigned deleted = fontsdeleted();
  for (const FontMemo& m : dc->fntmemo)
    if (m.font && m.sel == s.font && m.vpy == s.vpext.cy && m.winy == s.winext.cy && m.deleted == deleted) return m;
  Font* f = gdip(s.font, GdiKind::Font);
  if (!f) f = gdip(GetStockFont(SYSTEM_FONT), GdiKind::Font);
  int h = f->lf.lfHeight;
  // The stock fonts are the device's own: their size does not follow the mapping.
  int dev = h ? std::max(1, std::abs(f->stock ? h : lptodevy(dc, h))) : std::max(1, MulDiv(12, dc->dpiy, 72));
  int key = h > 0 ? dev : -dev;
  size_t i = 0;
  while (i < f->reals.size() && f->reals[i].px != key) ++i;
  if (i == f->reals.size()) i = realize(f, key, h > 0 ? charheightforcell(f->lf, dev) : dev);
  FontMemo& m = dc->fntmemo[dc->fntnext];
  dc->fntnext = uint8_t((dc->fntnext + 1) % std::size(dc->fntmemo));
  m = FontMemo{f, s.font, s.vpext.cy, s.winext.cy, deleted, i, devtolpy(dc, f->reals[i].tm.tmHeight)};
  return m;
}

const FontReal& curfont(DeviceContext* dc) {
  const FontMemo& m = fontmemo(dc);
  return m.font->reals[m.real];
}

HFONT CreateFontIndirect(const LOGFONT* lf) {
  if (!lf) return nullptr;
  auto* f = new Font;
  f->lf = *lf;
  f->lf.lfFaceName[LF_FACESIZE - 1] = 0;
  regobj(f);
  return f;
}

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic, BYTE underline,
                 BYTE strikeout, BYTE charset, BYTE outprec, BYTE clipprec, BYTE quality, BYTE pitchfamily,
                 const char* face) {
  LOGFONT lf{};
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  lf.lfItalic = italic;
  lf.lfUnderline = underline;
  lf.lfStrikeOut = strikeout;
  lf.lfCharSet = charset;
  lf.lfOutPrecision = outprec;
  lf.lfClipPrecision = clipprec;
  lf.lfQuality = quality;
  lf.lfPitchAndFamily = pitchfamily;
  if (face) std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return CreateFontIndirect(&lf);
}

BOOL GetTextMetrics(HDC h, TEXTMETRIC* tm) {
  DeviceContext* dc = dcp(h);
  if (!dc || !tm) return FALSE;
  *tm = curfont(dc).tm;
  for (int* v : {&tm->tmHeight, &tm->tmAscent, &tm->tmDescent, &tm->tmInternalLeading, &tm->tmExternalLeading})
    *v = devtolpy(dc, *v);
  for (int* v : {&tm->tmAveCharWidth, &tm->tmMaxCharWidth}) *v = devtolpx(dc, *v);
  return TRUE;
}

BOOL GetTextExtentPoint(HDC h, const char* text, int count, SIZE* size) {
  DeviceContext* dc = dcp(h);
  if (!dc || !size) return FALSE;
  const FontMemo& m = fontmemo(dc);
  size->cx = devtolpx(dc, runwidth(dc, m.font->reals[m.real], text, text ? std::max(count, 0) : 0));
  size->cy = m.height;
  return TRUE;
}

DWORD GetTextExtent(HDC h, const char* text, int count) {
  SIZE s;
  if (!GetTextExtentPoint(h, text, count, &s)) return 0;
  return MAKELONG(WORD(s.cx), WORD(s.cy));
}

int GetTextFace(HDC h, int size, char* face) {
  DeviceContext* dc = dcp(h);
  if (!dc || !face || size <= 0) return 0;
  Font* f = gdip(dc->s.font, GdiKind::Font);
  if (!f) f = gdip(GetStockFont(SYSTEM_FONT), GdiKind::Font);
  int n = std::min<int>(int(strnlen(f->lf.lfFaceName, LF_FACESIZE)), size - 1);
  std::memcpy(face, f->lf.lfFaceName, n);
  face[n] = 0;
  return n;
}

BOOL GetCharWidth(HDC h, UINT first, UINT last, int* widths) {
  DeviceContext* dc = dcp(h);
  if (!dc || !widths || first > last || last > 255) return FALSE;
  const FontReal& fr = curfont(dc);
  for (UINT c = first; c <= last; ++c) widths[c - first] = devtolpx(dc, fr.width(static_cast<unsigned char>(c)));
  return TRUE;
}

int SetTextCharacterExtra(HDC h, int extra) {
  DeviceContext* dc = dcp(h);
  if (!dc) return 0x80000000;
  int old = dc->s.charextra;
  dc->s.charextra = extra;
  return old;
}

namespace {

// The faces every device has: the Windows faces with a metric twin, then the installed
// ones (Windows-1252 names).
std::vector<std::string> facelist() {
  std::vector<std::string> out = {"Arial", "Courier New", "Times New Roman"};
  for (const QString& fam : QFontDatabase::families()) {
    if (QFontDatabase::isPrivateFamily(fam)) continue;
    std::string f = fromutf8(fam.toStdString());
    if (f.size() >= LF_FACESIZE) continue;
    bool dup = false;
    for (const std::string& o : out) dup = dup || lstrcmpi(o.c_str(), f.c_str()) == 0;
    if (!dup) out.push_back(f);
  }
  return out;
}

BYTE pitchfamilyof(const std::string& face, const QString& family) {
  if (lstrcmpi(face.c_str(), "Times New Roman") == 0) return VARIABLE_PITCH | FF_ROMAN;
  if (lstrcmpi(face.c_str(), "Arial") == 0) return VARIABLE_PITCH | FF_SWISS;
  if (QFontDatabase::isFixedPitch(family)) return FIXED_PITCH | FF_MODERN;
  if (family.contains("Serif") && !family.contains("Sans")) return VARIABLE_PITCH | FF_ROMAN;
  return VARIABLE_PITCH | FF_SWISS;
}

// One face (or style) as EnumFonts reports it: the LOGFONT and metrics of 12 points.
int enumone(HDC h, LOGFONT lf, FONTENUMPROC proc, LPARAM data) {
  lf.lfHeight = -MulDiv(12, GetDeviceCaps(h, LOGPIXELSY), 72);
  HFONT f = CreateFontIndirect(&lf);
  HFONT old = SelectObject(h, f);
  TEXTMETRIC tm;
  GetTextMetrics(h, &tm);
  SelectObject(h, old);
  DeleteObject(f);
  lf.lfHeight = tm.tmHeight;
  lf.lfWidth = tm.tmAveCharWidth;
  tm.tmPitchAndFamily =
      BYTE((lf.lfPitchAndFamily & 0xF0) | ((lf.lfPitchAndFamily & 3) == FIXED_PITCH ? 0 : TMPF_FIXED_PITCH) |
           TMPF_VECTOR | TMPF_TRUETYPE);
  return proc(&lf, &tm, TRUETYPE_FONTTYPE, data);
}

}  // namespace

int EnumFonts(HDC h, const char* face, FONTENUMPROC proc, LPARAM data) {
  if (!dcp(h) || !proc) return 0;
  ensureqtapp();
  // The family is looked up at the size enumone measures, so that both use one font
  // engine.
  int px = MulDiv(12, GetDeviceCaps(h, LOGPIXELSY), 72);
  int last = 0;
  for (const std::string& f : facelist()) {
    if (face && lstrcmpi(face, f.c_str()) != 0) continue;
    LOGFONT lf{};
    std::strncpy(lf.lfFaceName, f.c_str(), LF_FACESIZE - 1);
    QString family = QFontInfo(qfontfor(lf, px)).family();
    lf.lfPitchAndFamily = pitchfamilyof(f, family);
    if (!face) {
      if ((last = enumone(h, lf, proc, data)) == 0) break;
      continue;
    }
    for (const QString& style : QFontDatabase::styles(family)) {
      LOGFONT sl = lf;
      sl.lfWeight = QFontDatabase::weight(family, style);
      sl.lfItalic = QFontDatabase::italic(family, style) ? 1 : 0;
      if ((last = enumone(h, sl, proc, data)) == 0) return 0;
    }
    break;
  }
  return last;
}

BOOL SetTextJustification(HDC h, int extra, int count) {
  DeviceContext* dc = dcp(h);
  if (!dc) return FALSE;
  dc->s.brkextra = count ? extra : 0;
  dc->s.brkcount = count > 0 ? count : 0;
  return TRUE;
}

DWORD GetDialogBaseUnits() {
  HDC dc = GetDC(nullptr);
  TEXTMETRIC tm;
  GetTextMetrics(dc, &tm);
  ReleaseDC(nullptr, dc);
  return MAKELONG(WORD(tm.tmAveCharWidth), WORD(tm.tmHeight));
}

// ---- drawing text ----

namespace {

// The glyph of every character code in a realised font, looked up once.
void makeglyphs(const FontReal& fr) {
  fr.raw = QRawFont::fromFont(fr.qf);
  const QChar* qc = qchars();
  for (int c = 32; c < 256; ++c) {
    QList<quint32> g = fr.raw.glyphIndexesForString(QString(qc[c]));
    fr.glyph[c] = g.isEmpty() ? 0 : g[0];
  }
  fr.hasglyphs = true;
}

// Whether a region covers a rectangle whole.
bool covers(const QRegion& r, const QRect& b) {
  return r.rectCount() == 1 ? r.boundingRect().contains(b) : QRegion(b).subtracted(r).isEmpty();
}

// The lists one ExtTextOut draws from, kept from run to run so that drawing text allocates
// nothing once they have grown to the longest run; a list a painter still shares is copied
// before it is written.
struct RunLists {
  std::vector<int> adv;  // the advance of each character, device units
  QList<quint32> glyphs;
  QList<QPointF> pos;
  QString chars;       // the character of each glyph
  QList<int> natural;  // and its width in the font, without the spacing added
  QGlyphRun run;       // over glyphs and pos while a run is drawn
};

RunLists& runlists() {
  static RunLists& lists = *new RunLists;  // for the whole run
  return lists;
}

// The characters of one ExtTextOut as one glyph run: each at its own advance from the
// cell's top-left corner `at` (device units), never shaped. It is clipped only when its cell
// leaves the area the context may paint or the box of ETO_CLIPPED.
void drawrun(DeviceContext* dc, const FontReal& fr, const char* text, const std::vector<int>& adv, QPoint at,
             const QRect* box) {
  if (!fr.hasglyphs) makeglyphs(fr);
  // Made at the full length and cut to the glyphs shown.
  auto n = qsizetype(adv.size());
  RunLists& l = runlists();
  QList<quint32>& glyphs = l.glyphs;
  QList<QPointF>& pos = l.pos;
  QString& chars = l.chars;
  QList<int>& natural = l.natural;
  glyphs.resize(n);
  pos.resize(n);
  chars.resize(n);
  natural.resize(n);
  quint32* gp = glyphs.data();
  QPointF* pp = pos.data();
  QChar* cp = chars.data();
  int* np = natural.data();
  const QChar* qc = qchars();
  qsizetype k = 0;
  int x = 0;
  for (qsizetype i = 0; i < n; ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    if (c >= 32 && c != 0x7F) {
      gp[k] = fr.glyph[c];
      pp[k] = QPointF(x, 0);
      cp[k] = qc[c];
      np[k] = fr.widths[c];
      ++k;
    }
    x += adv[size_t(i)];
  }
  if (!k) return;
  glyphs.resize(k);
  pos.resize(k);
  chars.resize(k);
  natural.resize(k);
  QGlyphRun& run = l.run;
  run.setRawFont(fr.raw);
  run.setGlyphIndexes(glyphs);
  run.setPositions(pos);
  run.setUnderline(fr.qf.underline());
  run.setStrikeOut(fr.qf.strikeOut());
  QRect cell(at.x(), at.y(), x, fr.tm.tmHeight);
  QRegion area = drawclip(dc);
  QRect target = cell.translated(dc->org);
  bool clip = !covers(area, target) || (box && !box->contains(cell));
  if (clip && box) area &= box->translated(dc->org);
  QPointF base(at.x(), at.y() + fr.tm.tmAscent);
  QColor colour = qcolor(dc->s.textcolor);
  if (dc->prt) {
    prtglyphs(dc, run, base, clip ? &area : nullptr, colour, chars, natural);
  } else {
    QPainter pt(dc->dev);
    if (clip) pt.setClipRegion(area);
    pt.translate(dc->org);
    pt.setPen(colour);
    pt.drawGlyphRun(base, run);
  }
  // The run lets the lists go, so that the next one writes them in place.
  run.setGlyphIndexes({});
  run.setPositions({});
}

}  // namespace

BOOL ExtTextOut(HDC h, int x, int y, UINT options, const RECT* rc, const char* text, UINT count, const int* dx) {
  DeviceContext* dc = dcp(h);
  if (!dc || dc->meta) return FALSE;  // metafiles carry no text here
  const FontReal& fr = curfont(dc);
  bool updcp = dc->s.textalign & TA_UPDATECP;
  POINT start = updcp ? dc->s.cur : POINT{x, y};
  QPoint p = lptodev(dc, start.x, start.y);
  int extra = lptodevx(dc, dc->s.charextra);
  int brk = brkdev(dc);
  std::vector<int>& adv = runlists().adv;
  adv.resize(count);
  int total = 0;
  for (UINT i = 0; i < count; ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    adv[i] = dx ? lptodevx(dc, dx[i]) : fr.width(c) + extra + (c == fr.tm.tmBreakChar ? brk : 0);
    total += adv[i];
  }
  UINT ha = dc->s.textalign & TA_CENTER, va = dc->s.textalign & TA_BASELINE;
  int left = ha == TA_CENTER ? p.x() - total / 2 : ha == TA_RIGHT ? p.x() - total : p.x();
  int top = va == TA_BASELINE ? p.y() - fr.tm.tmAscent : va == TA_BOTTOM ? p.y() - fr.tm.tmHeight : p.y();
  QRect box;
  if (rc) box = rcdev(dc, rc->left, rc->top, rc->right, rc->bottom);
  if ((options & ETO_OPAQUE) && rc) fillrop(dc, box, dc->s.bkcolor, R2_COPYPEN);
  if (dc->s.bkmode == OPAQUE && count) {
    QRect cell(left, top, total, fr.tm.tmHeight);
    if ((options & ETO_CLIPPED) && rc) cell &= box;
    fillrop(dc, cell, dc->s.bkcolor, R2_COPYPEN);
  }
  if (count) drawrun(dc, fr, text, adv, QPoint(left, top), (options & ETO_CLIPPED) && rc ? &box : nullptr);
  if (updcp) {
    int lt = devtolpx(dc, total);
    if (ha == TA_LEFT)
      dc->s.cur.x = start.x + lt;
    else if (ha == TA_RIGHT)
      dc->s.cur.x = start.x - lt;
  }
  touched(dc);
  return TRUE;
}

BOOL TextOut(HDC h, int x, int y, const char* text, int count) {
  if (!text || count < 0) return FALSE;
  return ExtTextOut(h, x, y, 0, nullptr, text, UINT(count), nullptr);
}

int DrawText(HDC h, const char* text, int count, RECT* rc, UINT fmt) {
  DeviceContext* dc = dcp(h);
  if (!dc || !text || !rc) return 0;
  if (count < 0) count = int(std::strlen(text));
  bool prefix = !(fmt & DT_NOPREFIX);
  // Tabs to blanks up to the next stop of eight characters.
  std::string src;
  for (int i = 0; i < count; ++i) {
    if (text[i] == '\t' && (fmt & DT_EXPANDTABS)) {
      do src += ' ';
      while (src.size() % 8);
    } else {
      src += text[i];
    }
  }
  TEXTMETRIC tm;
  GetTextMetrics(h, &tm);
  int lineh = tm.tmHeight + ((fmt & DT_EXTERNALLEADING) ? tm.tmExternalLeading : 0);
  int width = rc->right - rc->left;
  auto extent = [&](const std::string& s) {
    SIZE sz;
    GetTextExtentPoint(h, s.data(), int(s.size()), &sz);
    return sz.cx;
  };

  // Lines: the text's own line breaks, then (DT_WORDBREAK) breaks at blanks to fit.
  std::vector<TextRun> lines;
  auto addline = [&](const std::string& raw) {
    if (!(fmt & DT_WORDBREAK) || (fmt & DT_SINGLELINE)) {
      lines.push_back(prefixed(raw.data(), int(raw.size()), prefix));
      return;
    }
    size_t pos = 0;
    while (true) {
      // The longest run of whole words that fits; a first word wider than the box stays whole.
      size_t best = std::string::npos, i = pos;
      while (true) {
        size_t next = raw.find(' ', i);
        if (next == std::string::npos) next = raw.size();
        std::string piece = raw.substr(pos, next - pos);
        bool fits = extent(prefixed(piece.data(), int(piece.size()), prefix).text) <= width;
        if (!fits && best != std::string::npos) break;
        best = next;
        if (next >= raw.size()) break;
        i = next + 1;
      }
      std::string piece = raw.substr(pos, best - pos);
      lines.push_back(prefixed(piece.data(), int(piece.size()), prefix));
      pos = best;
      while (pos < raw.size() && raw[pos] == ' ') ++pos;
      if (pos >= raw.size()) break;
    }
  };
  if (fmt & DT_SINGLELINE) {
    std::string one;
    for (char c : src)
      if (c != '\r' && c != '\n') one += c;
    addline(one);
  } else {
    size_t pos = 0;
    while (true) {
      size_t nl = src.find('\n', pos);
      std::string part = src.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
      if (!part.empty() && part.back() == '\r') part.pop_back();
      addline(part);
      if (nl == std::string::npos) break;
      pos = nl + 1;
    }
  }
  int total = lineh * int(lines.size());
  if (fmt & DT_CALCRECT) {
    int maxw = 0;
    for (const auto& l : lines) maxw = std::max(maxw, extent(l.text));
    if ((fmt & DT_SINGLELINE) || !(fmt & DT_WORDBREAK) || maxw > width) rc->right = rc->left + maxw;
    rc->bottom = rc->top + total;
    return total;
  }
  int saved = 0;
  if (!(fmt & DT_NOCLIP)) {
    saved = SaveDC(h);
    IntersectClipRect(h, rc->left, rc->top, rc->right, rc->bottom);
  }
  UINT align = SetTextAlign(h, TA_LEFT | TA_TOP);
  int y = rc->top;
  if (fmt & DT_SINGLELINE) {
    if (fmt & DT_VCENTER)
      y = rc->top + (rc->bottom - rc->top - lineh) / 2;
    else if (fmt & DT_BOTTOM)
      y = rc->bottom - lineh;
  }
  for (const auto& l : lines) {
    int w = extent(l.text);
    int x = (fmt & DT_CENTER) ? rc->left + (width - w) / 2 : (fmt & DT_RIGHT) ? rc->right - w : rc->left;
    TextOut(h, x, y, l.text.data(), int(l.text.size()));
    if (l.underline >= 0 && l.underline < int(l.text.size())) {
      int ux = x + extent(l.text.substr(0, l.underline));
      int uw = extent(l.text.substr(l.underline, 1));
      HBRUSH br = CreateSolidBrush(GetTextColor(h));
      RECT u{ux, y + tm.tmAscent + 1, ux + uw, y + tm.tmAscent + 2};
      FillRect(h, &u, br);
      DeleteObject(br);
    }
    y += lineh;
  }
  SetTextAlign(h, align);
  if (saved) RestoreDC(h, saved);
  return total;
}

BOOL GrayString(HDC h, HBRUSH, const char* text, int x, int y) {
  if (!dcp(h) || !text) return FALSE;
  COLORREF old = SetTextColor(h, GetSysColor(COLOR_GRAYTEXT));
  TextOut(h, x, y, text, int(std::strlen(text)));
  SetTextColor(h, old);
  return TRUE;
}

}  // namespace win
