// The built-in PDF printer's paint engine: the painter's drawing as PDF operators.
//
// A page's content begins with the matrix from device units to points (y downwards, as on
// the device) and one group (`q`) that holds the clip: a new clip ends the group and begins another (`Q q`), so the
// graphics state inside starts from the defaults again; a clip that narrows the one in
// force is added to the group. What the group already holds (fill and stroke, font, opacity)
// is kept in `gstate` and written only when it changes. Text objects turn y back up with
// their own matrix.
#include "win16/pdfdev.h"

#include <QPaintEngine>
#include <QPainterPath>
#include <QPixmap>
#include <QRawFont>
#include <QTextItem>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string_view>
#include <vector>

#include "win16/pdfdoc.h"

namespace win {

namespace {
// How far (device units) right of where the program put it a glyph may lie, and where a
// correction puts it.
constexpr double MAXDRIFT = 0.05, AIM = 0.002;

// What follows the backslash of a byte a string must escape, by byte (0: none): its
// brackets, the backslash, and line ends, as a bare one would be read as another.
constexpr auto ESCAPED = [] {
  std::array<char, 256> e{};
  e['('] = '(';
  e[')'] = ')';
  e['\\'] = '\\';
  e['\r'] = 'r';
  e['\n'] = 'n';
  return e;
}();
}  // namespace

class pdfengine : public QPaintEngine {
 public:
  pdfengine() : QPaintEngine(QPaintEngine::AllFeatures) {}
  pdfdoc doc;
  double ph = 0;    // the page's height, device units
  double unit = 1;  // points a device unit

  bool begin(QPaintDevice*) override { return true; }
  bool end() override { return true; }
  Type type() const override { return QPaintEngine::User; }

  void updateState(const QPaintEngineState& st) override {
    QPaintEngine::DirtyFlags f = st.state();
    if (f & DirtyTransform) tf = st.transform();
    if (f & DirtyPen) pen = st.pen();
    if (f & DirtyBrush) brush = st.brush();
    if (f & DirtyOpacity) opacity = st.opacity();
    if ((f & DirtyClipEnabled) && !st.isClipEnabled()) {
      setclip("", Qt::ReplaceClip);
    } else if (f & (DirtyClipRegion | DirtyClipPath)) {
      if (st.clipOperation() == Qt::NoClip)
        setclip("", Qt::ReplaceClip);
      else if (f & DirtyClipRegion)
        setclip(regionops(st.clipRegion()), st.clipOperation());
      else
        setclip(
            pathops(tf.map(st.clipPath()), true) + (st.clipPath().fillRule() == Qt::OddEvenFill ? "W* n\n" : "W n\n"),
            st.clipOperation());
    }
  }

  void drawRects(const QRectF* r, int n) override {
    std::string s;
    for (int i = 0; i < n; ++i) {
      if (tf.type() <= QTransform::TxScale) {
        QRectF d = tf.mapRect(r[i]);
        rect(s, d);
      } else {
        QPainterPath p;
        p.addRect(r[i]);
        s += pathops(tf.map(p), true);
      }
    }
    paint(s, true, Qt::WindingFill);
  }
  void drawLines(const QLineF* l, int n) override {
    std::string s;
    for (int i = 0; i < n; ++i) {
      pt(s, tf.map(l[i].p1()));
      s += "m ";
      pt(s, tf.map(l[i].p2()));
      s += "l\n";
    }
    paint(s, false, Qt::WindingFill);
  }
  void drawPath(const QPainterPath& p) override {
    if (p.isEmpty()) return;
    paint(pathops(tf.map(p), false), true, p.fillRule());
  }
  void drawPolygon(const QPointF* p, int n, PolygonDrawMode mode) override {
    if (n < 2) return;
    std::string s;
    for (int i = 0; i < n; ++i) {
      pt(s, tf.map(p[i]));
      s += i ? "l " : "m ";
    }
    if (mode != PolylineMode) s += "h\n";
    paint(s, mode != PolylineMode, mode == OddEvenMode ? Qt::OddEvenFill : Qt::WindingFill);
  }
  void drawImage(const QRectF& r, const QImage& img, const QRectF& sr, Qt::ImageConversionFlags) override {
    if (img.isNull()) return;
    QImage part = sr.toAlignedRect() == img.rect() ? img : img.copy(sr.toAlignedRect());
    int im = doc.image(part);
    std::string& o = out();
    setalpha(o, opacity);
    QRectF d = tf.mapRect(r);
    o += "q ";
    pdfnum(o, d.width());
    o += " 0 0 ";
    pdfnum(o, -d.height());
    o += ' ';
    pt(o, d.bottomLeft());
    o += "cm /Im";
    o += std::to_string(im);
    o += " Do Q\n";
  }
  void drawPixmap(const QRectF& r, const QPixmap& pm, const QRectF& sr) override {
    drawImage(r, pm.toImage(), sr, Qt::AutoColor);
  }
  void drawTiledPixmap(const QRectF& r, const QPixmap& pm, const QPointF& at) override {
    if (pm.isNull()) return;
    std::string& o = out();
    gstate kept = gs;
    o += "q ";
    rect(o, tf.mapRect(r));
    o += "W n\n";
    QImage img = pm.toImage();
    for (double y = r.top() - at.y(); y < r.bottom(); y += pm.height())
      for (double x = r.left() - at.x(); x < r.right(); x += pm.width())
        drawImage(QRectF(x, y, pm.width(), pm.height()), img, img.rect(), Qt::AutoColor);
    out() += "Q\n";
    gs = kept;
  }

  // Text a painter draws itself (not through ExtTextOut): its glyphs at the face's advances.
  void drawTextItem(const QPointF& p, const QTextItem& ti) override {
    QString text = ti.text();
    QRawFont raw = QRawFont::fromFont(ti.font());
    QList<quint32> ids = raw.glyphIndexesForString(text);
    QList<QPointF> adv = raw.advancesForGlyphIndexes(ids);
    QList<QPointF> pos;
    QPointF x;
    for (const QPointF& a : adv) {
      pos.push_back(x);
      x += a;
    }
    QGlyphRun run;
    run.setRawFont(raw);
    run.setGlyphIndexes(ids);
    run.setPositions(pos);
    run.setUnderline(ti.font().underline());
    run.setStrikeOut(ti.font().strikeOut());
    glyphs(run, tf.map(p), pen.color(), ids.size() == text.size() ? text : QString(), {});
  }

  void glyphs(const QGlyphRun& run, QPointF at, const QColor& c, const QString& chars, const QList<int>& widths);

  // The page drawn so far is done (an empty one too).
  void pagedone() {
    out() += "Q\n";
    doc.endpage();
  }

 private:
  // What the page's clip group holds.
  struct gstate {
    std::string fill = "0 0 0 rg", stroke = "0 0 0 RG 1 w 0 J 0 j [] 0 d";
    int font = -1;
    double size = 0;
    double alpha = 1;
  };
  gstate gs;
  QTransform tf;
  QPen pen;
  QBrush brush;
  double opacity = 1;
  std::string clip;               // the clip's operators, in force in the group
  QColor textcolour = Qt::black;  // the colour of the text drawn last, and its fill
  std::string textfill = "0 0 0 rg";
  std::vector<double> adv;  // the advances of the run being drawn

  // The open page's content; a new page begins with the device's scale and the clip.
  std::string& out() {
    if (doc.inpage()) return doc.page();
    std::string& o = doc.page();
    pdfnum(o, unit);
    o += " 0 0 ";
    pdfnum(o, -unit);
    o += " 0 ";
    pdfnum(o, ph * unit);
    o += " cm\nq\n";
    o += clip;
    gs = gstate{};
    return o;
  }

  void setclip(const std::string& ops, Qt::ClipOperation op) {
    std::string& o = out();
    if (op == Qt::IntersectClip && !clip.empty()) {
      clip += ops;
      o += ops;
      return;
    }
    if (ops == clip) return;
    clip = ops;
    o += "Q q\n";
    o += clip;
    gs = gstate{};
  }

  void pt(std::string& s, QPointF p) const {
    pdfnum(s, p.x());
    s += ' ';
    pdfnum(s, p.y());
    s += ' ';
  }
  void rect(std::string& s, const QRectF& d) const {
    pt(s, d.topLeft());
    pdfnum(s, d.width());
    s += ' ';
    pdfnum(s, d.height());
    s += " re\n";
  }
  std::string regionops(const QRegion& r) const {
    std::string s;
    if (tf.type() <= QTransform::TxScale) {
      for (const QRect& q : r) rect(s, tf.mapRect(QRectF(q)));
    } else {
      QPainterPath p;
      p.addRegion(r);
      s = pathops(tf.map(p), true);
    }
    if (s.empty()) s = "0 0 0 0 re\n";  // an empty clip: nothing shows
    return s + "W n\n";
  }
  // A path's operators; `close`: every figure closed.
  std::string pathops(const QPainterPath& p, bool close) const {
    std::string s;
    QPointF start;
    for (int i = 0; i < p.elementCount(); ++i) {
      QPainterPath::Element e = p.elementAt(i);
      switch (e.type) {
        case QPainterPath::MoveToElement:
          if (i && (close || p.elementAt(i - 1) == start)) s += "h\n";
          start = e;
          pt(s, e);
          s += "m ";
          break;
        case QPainterPath::LineToElement:
          pt(s, e);
          s += "l ";
          break;
        case QPainterPath::CurveToElement:
          pt(s, e);
          pt(s, p.elementAt(i + 1));
          pt(s, p.elementAt(i + 2));
          s += "c ";
          i += 2;
          break;
        default:
          break;
      }
    }
    if (p.elementCount() && (close || QPointF(p.elementAt(p.elementCount() - 1)) == start)) s += "h";
    s += '\n';
    return s;
  }

  static void colour(std::string& s, const QColor& c) {
    pdfnum(s, c.redF());
    s += ' ';
    pdfnum(s, c.greenF());
    s += ' ';
    pdfnum(s, c.blueF());
  }
  void setalpha(std::string& o, double a) {
    if (a == gs.alpha) return;
    gs.alpha = a;
    o += "/A" + std::to_string(doc.alpha(a)) + " gs\n";
  }
  void setfill(std::string& o, const std::string& f) {
    if (f == gs.fill) return;
    gs.fill = f;
    o += f;
    o += '\n';
  }
  static std::string solid(const QColor& c) {
    std::string f;
    colour(f, c);
    return f + " rg";
  }
  // The brush as the fill; false for one that fills nothing.
  bool brushfill(std::string& o) {
    Qt::BrushStyle st = brush.style();
    std::string f;
    switch (st) {
      case Qt::NoBrush:
        return false;
      case Qt::HorPattern:
      case Qt::VerPattern:
      case Qt::FDiagPattern:
      case Qt::BDiagPattern:
      case Qt::CrossPattern:
      case Qt::DiagCrossPattern:
        f = "/PCS cs ";
        colour(f, brush.color());
        f += " /H" + std::to_string(doc.hatch(st - Qt::HorPattern, unit)) + " scn";
        break;
      case Qt::TexturePattern:
        f = "/Pattern cs /T" + std::to_string(doc.tile(brush.textureImage(), unit)) + " scn";
        break;
      default:
        f = solid(brush.color());
        break;
    }
    setfill(o, f);
    return true;
  }
  void setstroke(std::string& o, const QColor& c, double w, Qt::PenCapStyle cap, Qt::PenJoinStyle join,
                 const std::string& dash) {
    std::string s;
    colour(s, c);
    s += " RG ";
    pdfnum(s, w);
    s += cap == Qt::FlatCap ? " w 0 J " : cap == Qt::RoundCap ? " w 1 J " : " w 2 J ";
    s += join == Qt::MiterJoin || join == Qt::SvgMiterJoin ? "0 j " : join == Qt::RoundJoin ? "1 j " : "2 j ";
    s += dash;
    if (s == gs.stroke) return;
    gs.stroke = s;
    o += s;
    o += '\n';
  }
  bool penstroke(std::string& o) {
    if (pen.style() == Qt::NoPen || pen.brush().style() == Qt::NoBrush) return false;
    double scale = pen.isCosmetic() ? 1 : std::sqrt(std::abs(tf.determinant()));
    double w = pen.widthF() > 0 ? pen.widthF() * scale : 1;
    bool solidline = pen.style() == Qt::SolidLine;
    std::string dash(solidline ? "[] 0 d" : "[");
    if (!solidline) {
      for (qreal d : pen.dashPattern()) {
        pdfnum(dash, d * w);
        dash += ' ';
      }
      dash += "] 0 d";
    }
    setstroke(o, pen.color(), w, pen.capStyle(), pen.joinStyle(), dash);
    return true;
  }
  // Fills (`canfill`) and strokes the path `s` with the painter's brush and pen.
  void paint(const std::string& s, bool canfill, Qt::FillRule rule) {
    if (s.empty()) return;
    std::string& o = out();
    setalpha(o, opacity);
    bool fill = canfill && brushfill(o);
    bool stroke = penstroke(o);
    if (!fill && !stroke) return;
    o += s;
    bool eo = rule == Qt::OddEvenFill;
    o += fill && stroke ? (eo ? "B*\n" : "B\n") : fill ? (eo ? "f*\n" : "f\n") : "S\n";
  }
  friend class pdfdevice;
};

void pdfengine::glyphs(const QGlyphRun& run, QPointF at, const QColor& c, const QString& chars,
                       const QList<int>& widths) {
  if (state && state->state()) updateState(*state);  // the clip the painter was just given
  const QList<quint32> ids = run.glyphIndexes();     // const: indexing must not copy them
  const QList<QPointF> pos = run.positions();
  if (ids.isEmpty()) return;
  QRawFont raw = run.rawFont();
  int f = doc.font(raw);
  double size = raw.pixelSize();
  std::string& o = out();
  setalpha(o, c.alphaF());
  if (c != textcolour) {
    textcolour = c;
    textfill = solid(c);
  }
  setfill(o, textfill);
  // The text object is gathered in `b` and added to the page whenever it is nearly full.
  char b[512];
  char* p = b;
  auto lit = [&p](std::string_view v) { p = std::copy(v.begin(), v.end(), p); };
  auto flush = [&] {
    o.append(b, p);
    p = b;
  };
  lit("BT ");
  if (gs.font != f || gs.size != size) {
    gs.font = f;
    gs.size = size;
    lit("/F");
    p = std::to_chars(p, p + 24, f).ptr;
    *p++ = ' ';
    p = pdfnum(p, size);
    lit(" Tf ");
  }
  double x = at.x() + pos[0].x();
  lit("1 0 0 -1 ");
  p = pdfnum(p, x);
  *p++ = ' ';
  p = pdfnum(p, at.y() + pos[0].y());
  lit(" Tm ");
  // Each glyph where the program put it: the font's widths are the program's, so a
  // correction is needed where the program spaced the text out. Readers place glyphs at
  // fractions of a pixel, rounded down, and the program's places are whole units, often on
  // such a fraction's edge: a glyph is put a hair right of its place (AIM), never left, so
  // it falls into the fraction it belongs to. The glyph ids go as bytes: two per glyph.
  doc.useglyphs(f, ids, chars, widths, size, adv);
  size_t open = o.size() + size_t(p - b);  // where the string begins, for the "[" of an adjusted one
  bool adjusted = false;
  *p++ = '(';
  auto byte = [&p](unsigned v) {
    if (char e = ESCAPED[v]) {
      *p++ = '\\';
      *p++ = e;
    } else {
      *p++ = char(v);
    }
  };

  constexpr size_t GLYPHMAX = 8 + PDFNUM_MAX;  // a glyph's bytes after a correction, at most
  for (qsizetype i = 0; i < ids.size(); ++i) {
    if (p > b + sizeof b - GLYPHMAX) flush();
    double want = at.x() + pos[i].x();
    if (i && (x < want || x > want + MAXDRIFT)) {
      double n = std::round((x - want - AIM) * 1000 / size * 100) / 100;
      if (x - n * size / 1000 < want) n -= 0.01;  // rounded too far left
      lit(") ");
      p = pdfnum(p, n);
      lit(" (");
      x -= n * size / 1000;
      adjusted = true;
    }
    quint32 g = ids[i];
    byte((g >> 8) & 0xFF);
    byte(g & 0xFF);
    x += adv[size_t(i)] * size / 1000;
  }
  if (p > b + sizeof b - 16) flush();
  lit(adjusted ? ")] TJ ET\n" : ") Tj ET\n");
  flush();
  if (adjusted) o.insert(open, 1, '[');
  if (!run.underline() && !run.strikeOut()) return;
  // The lines of underlined and struck-out text, where the painter draws them.
  QList<QPointF> lastadv = raw.advancesForGlyphIndexes(QList<quint32>{ids.last()});
  double from = at.x() + pos[0].x();
  double width = pos.last().x() - pos[0].x() + (lastadv.isEmpty() ? 0 : lastadv[0].x());
  double x1 = std::floor(from), x2 = std::floor(from + width);
  setstroke(o, c, raw.lineThickness(), Qt::FlatCap, Qt::BevelJoin, "[] 0 d");
  auto line = [&](double y) {
    pt(o, QPointF(x1, y));
    o += "m ";
    pt(o, QPointF(x2, y));
    o += "l S\n";
  };
  double base = at.y() + pos[0].y();
  if (run.underline()) {
    double off = raw.underlinePosition();
    double adj = std::ceil(off) + 0.5;
    if (off <= raw.descent()) adj = std::min(adj, raw.descent() - 0.5);
    line(base + adj);
  }
  if (run.strikeOut()) line(base - raw.ascent() / 3);
}

pdfdevice::pdfdevice(int fd, const QPageSize& page, QPageLayout::Orientation o, const QString& title, int dpi)
    : engine_(std::make_unique<pdfengine>()) {
  QRectF pts = QPageLayout(page, o, QMarginsF()).fullRectPoints();
  engine_->unit = 72.0 / dpi;
  dpi_ = dpi;
  QSize dev = pdfpagesize(page, o, dpi);
  w_ = dev.width();
  h_ = dev.height();
  engine_->ph = pts.height() / engine_->unit;
  engine_->doc.open(fd, pts.width(), pts.height(), title);
}

QSize pdfpagesize(const QPageSize& page, QPageLayout::Orientation o, int dpi) {
  QRectF pts = QPageLayout(page, o, QMarginsF()).fullRectPoints();
  return QSize(int(std::lround(pts.width() * dpi / 72.0)), int(std::lround(pts.height() * dpi / 72.0)));
}

pdfdevice::~pdfdevice() = default;

QPaintEngine* pdfdevice::paintEngine() const { return engine_.get(); }

int pdfdevice::metric(PaintDeviceMetric m) const { return prtdevmetric(m, w_, h_, dpi_); }

int prtdevmetric(QPaintDevice::PaintDeviceMetric m, int w, int h, int dpi) {
  switch (m) {
    case QPaintDevice::PdmWidth:
      return w;
    case QPaintDevice::PdmHeight:
      return h;
    case QPaintDevice::PdmWidthMM:
      return int(w * 25.4 / dpi + 0.5);
    case QPaintDevice::PdmHeightMM:
      return int(h * 25.4 / dpi + 0.5);
    case QPaintDevice::PdmNumColors:
      return 0x7FFFFFFF;
    case QPaintDevice::PdmDepth:
      return 32;
    case QPaintDevice::PdmDpiX:
    case QPaintDevice::PdmDpiY:
    case QPaintDevice::PdmPhysicalDpiX:
    case QPaintDevice::PdmPhysicalDpiY:
      return dpi;
    case QPaintDevice::PdmDevicePixelRatio:
      return 1;
    case QPaintDevice::PdmDevicePixelRatioScaled:
      return int(QPaintDevice::devicePixelRatioFScale());
    default:
      return 0;
  }
}

void pdfdevice::newpage() { engine_->pagedone(); }

bool pdfdevice::finish() {
  engine_->pagedone();
  return engine_->doc.finish();
}

void pdfdevice::glyphs(const QGlyphRun& run, QPointF at, const QColor& c, const QString& chars,
                       const QList<int>& widths) {
  engine_->glyphs(run, at, c, chars, widths);
}

}  // namespace win
