// Printer device contexts: printing and information contexts over a print job, and the
// printer escapes.
//
// The drawing code paints each primitive with a painter of its own on the context's
// device. A printer has one painter for the whole job, so the context's device is a
// forwarding device: every painter begun on it hands its state and its drawing to the
// job's painter (shifted to the printable area's corner), and draws nothing while no page
// is open, as an information context never has one.
#include <QPaintEngine>
#include <QPaintEngineState>
#include <QPainterPath>
#include <QTextItem>

#include <cstring>
#include <string>

#include "win16/ansi.h"
#include "win16/dc.h"
#include "win16/gdiobj.h"
#include "win16/printer.h"
#include "win16/prtjob.h"

namespace win {

namespace {

class fwdengine : public QPaintEngine {
 public:
  fwdengine() : QPaintEngine(QPaintEngine::AllFeatures) {}
  QPainter* target = nullptr;  // the job's painter while a page is open
  QTransform base;             // device units to the job painter's

  // A job begins with the job painter's state as startdoc set it: no clip.
  void attach(QPainter* p) {
    target = p;
    clipon = known = false;
  }

  // Each primitive begins a painter of its own, which tells only what it changed from a
  // fresh painter's state. Before it draws, the rest of its state is compared too
  // (`settle`); only what differs from the job painter's state is passed on, so the
  // document says each change once.
  bool begin(QPaintDevice*) override {
    fresh = true;
    ownclip = false;
    seen = {};
    return true;
  }
  bool end() override { return true; }
  void updateState(const QPaintEngineState& st) override {
    seen |= st.state();
    forward(st, st.state());
  }

  // Text: a glyph run in the device's units, with no painter of its own.
  void glyphs(const QGlyphRun& run, QPointF at, const QRegion* area, const QColor& c) {
    if (!target) return;
    settransform(base);
    if (area)
      setclip(*area, Qt::ReplaceClip);
    else
      noclip();
    if (target->pen() != QPen(c)) target->setPen(c);
    if (target->compositionMode() != QPainter::CompositionMode_SourceOver)
      target->setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (target->opacity() != 1) target->setOpacity(1);
    target->drawGlyphRun(at, run);
  }

  void drawRects(const QRectF* r, int n) override {
    if (settle()) target->drawRects(r, n);
  }
  void drawLines(const QLineF* l, int n) override {
    if (settle()) target->drawLines(l, n);
  }
  void drawEllipse(const QRectF& r) override {
    if (settle()) target->drawEllipse(r);
  }
  void drawPath(const QPainterPath& p) override {
    if (settle()) target->drawPath(p);
  }
  void drawPoints(const QPointF* p, int n) override {
    if (settle()) target->drawPoints(p, n);
  }
  void drawPolygon(const QPointF* p, int n, PolygonDrawMode mode) override {
    if (!settle()) return;
    switch (mode) {
      case OddEvenMode:
        target->drawPolygon(p, n, Qt::OddEvenFill);
        break;
      case WindingMode:
        target->drawPolygon(p, n, Qt::WindingFill);
        break;
      case ConvexMode:
        target->drawConvexPolygon(p, n);
        break;
      case PolylineMode:
        target->drawPolyline(p, n);
        break;
    }
  }
  void drawPixmap(const QRectF& r, const QPixmap& pm, const QRectF& sr) override {
    if (settle()) target->drawPixmap(r, pm, sr);
  }
  void drawImage(const QRectF& r, const QImage& img, const QRectF& sr, Qt::ImageConversionFlags flags) override {
    if (settle()) target->drawImage(r, img, sr, flags);
  }
  void drawTiledPixmap(const QRectF& r, const QPixmap& pm, const QPointF& at) override {
    if (settle()) target->drawTiledPixmap(r, pm, at);
  }
  void drawTextItem(const QPointF& p, const QTextItem& ti) override {
    if (!settle()) return;
    if (target->font() != ti.font()) target->setFont(ti.font());
    target->drawText(p, ti.text());
  }
  Type type() const override { return QPaintEngine::User; }

 private:
  bool clipon = false;  // a clip is in force
  bool known = false;   // and it is `clip`, set under the transform `cliptf`
  QRegion clip;
  QTransform cliptf;
  bool fresh = false;    // a primitive's painter has begun and not drawn yet
  bool ownclip = false;  // it has set a clip of its own
  DirtyFlags seen;       // what it told so far

  // The job painter ready for a primitive; false while no page is open.
  bool settle() {
    if (!target) return false;
    if (fresh) {
      fresh = false;
      // What the primitive's painter has not told is a fresh painter's: its own state.
      DirtyFlags untold = DirtyFlags(AllDirty) & ~seen & ~(DirtyHints | DirtyFont);
      if (seen & (DirtyClipRegion | DirtyClipPath | DirtyClipEnabled))
        untold &= ~(DirtyClipRegion | DirtyClipPath | DirtyClipEnabled);
      forward(*state, untold);
    }
    return true;
  }

  void forward(const QPaintEngineState& st, DirtyFlags f) {
    if (!target) return;
    if (f & DirtyTransform) settransform(st.transform() * base);
    if ((f & DirtyPen) && target->pen() != st.pen()) target->setPen(st.pen());
    if ((f & DirtyBrush) && target->brush() != st.brush()) target->setBrush(st.brush());
    if ((f & DirtyBrushOrigin) && target->brushOrigin() != st.brushOrigin()) target->setBrushOrigin(st.brushOrigin());
    if ((f & DirtyFont) && target->font() != st.font()) target->setFont(st.font());
    if ((f & DirtyBackground) && target->background() != st.backgroundBrush())
      target->setBackground(st.backgroundBrush());
    if ((f & DirtyBackgroundMode) && target->backgroundMode() != st.backgroundMode())
      target->setBackgroundMode(st.backgroundMode());
    if (f & (DirtyClipRegion | DirtyClipPath | DirtyClipEnabled)) {
      if (!st.isClipEnabled() || st.clipOperation() == Qt::NoClip)
        noclip();
      else if (f & (DirtyClipRegion | DirtyClipPath)) {
        // A painter's first clip narrows nothing but the device: the job painter's clip of
        // an earlier primitive is not its own.
        Qt::ClipOperation op =
            ownclip || st.clipOperation() != Qt::IntersectClip ? st.clipOperation() : Qt::ReplaceClip;
        ownclip = true;
        if (f & DirtyClipRegion)
          setclip(st.clipRegion(), op);
        else
          setclippath(st.clipPath(), op);
      }
    }
    if (f & DirtyHints) {
      QPainter::RenderHints h =
          st.renderHints() | QPainter::LosslessImageRendering | QPainter::NonCosmeticBrushPatterns;
      if ((target->renderHints() & h) != h) target->setRenderHints(h);
    }
    if ((f & DirtyCompositionMode) && target->compositionMode() != st.compositionMode())
      target->setCompositionMode(st.compositionMode());
    if ((f & DirtyOpacity) && target->opacity() != st.opacity()) target->setOpacity(st.opacity());
  }

  void settransform(const QTransform& t) {
    if (target->transform() != t) target->setTransform(t);
  }
  void noclip() {
    if (!clipon) return;
    target->setClipping(false);
    clipon = known = false;
  }
  void setclip(const QRegion& r, Qt::ClipOperation op) {
    bool exact = op == Qt::ReplaceClip;
    if (exact && known && cliptf == target->transform() && clip == r) return;
    target->setClipRegion(r, op);
    clipon = true;
    known = exact;
    if (exact) {
      clip = r;
      cliptf = target->transform();
    }
  }
  void setclippath(const QPainterPath& p, Qt::ClipOperation op) {
    target->setClipPath(p, op);
    clipon = true;
    known = false;
  }
};

class fwddevice : public QPaintDevice {
 public:
  mutable fwdengine engine;
  int w = 0, h = 0;
  QPaintEngine* paintEngine() const override { return &engine; }
  int metric(PaintDeviceMetric m) const override {
    switch (m) {
      case PdmWidth:
        return w;
      case PdmHeight:
        return h;
      case PdmWidthMM:
        return int(w * 25.4 / PRTDPI + 0.5);
      case PdmHeightMM:
        return int(h * 25.4 / PRTDPI + 0.5);
      case PdmNumColors:
        return 0x7FFFFFFF;
      case PdmDepth:
        return 32;
      case PdmDpiX:
      case PdmDpiY:
      case PdmPhysicalDpiX:
      case PdmPhysicalDpiY:
        return PRTDPI;
      case PdmDevicePixelRatio:
        return 1;
      case PdmDevicePixelRatioScaled:
        return int(QPaintDevice::devicePixelRatioFScale());
      default:
        return 0;
    }
  }
};

}  // namespace

struct PrinterDc {
  bool ic = false;
  prtsetup setup;
  prtmetrics m;
  fwddevice device;
  prtjob job;
  ABORTPROC abort = nullptr;
  bool inpage = false;  // NEXTBAND gave this page's band
  int pages = 0;        // pages done
};

void freeprtdc(PrinterDc* prt) {
  prt->device.engine.target = nullptr;
  delete prt;  // a job still open is dropped
}

int prtcaps(const DeviceContext* dc, int index) {
  const prtmetrics& m = dc->prt->m;
  switch (index) {
    case DRIVERVERSION:
      return 0x030A;
    case TECHNOLOGY:
      return DT_RASPRINTER;
    case HORZRES:
      return m.horzres;
    case VERTRES:
      return m.vertres;
    case HORZSIZE:
      return int(m.horzres * 25.4 / PRTDPI + 0.5);
    case VERTSIZE:
      return int(m.vertres * 25.4 / PRTDPI + 0.5);
    case BITSPIXEL:
      return 24;
    case PLANES:
      return 1;
    case NUMCOLORS:
    case NUMBRUSHES:
    case NUMPENS:
      return -1;
    case ASPECTX:
    case ASPECTY:
      return PRTDPI;
    case ASPECTXY:
      return 2036;
    case LOGPIXELSX:
    case LOGPIXELSY:
      return PRTDPI;
    case RASTERCAPS:
      return 0x0001 | 0x0002 | 0x0008 | 0x0080 | 0x0800;  // BITBLT, BANDING, SCALING, DI_BITMAP, STRETCHBLT
    case COLORRES:
      return 24;
    default:
      return 0;
  }
}

namespace {

HDC makeprtdc(const char* drv, const char* dev, const char* port, const DEVMODE* dm, bool ic) {
  if (drv && lstrcmpi(drv, "DISPLAY") == 0) return GetDC(nullptr);
  auto* prt = new PrinterDc;
  if (!prtsetupfor(drv, dev, port, dm, &prt->setup)) {
    delete prt;
    return nullptr;
  }
  prt->ic = ic;
  prt->m = metricsof(prt->setup);
  prt->device.w = prt->m.horzres;
  prt->device.h = prt->m.vertres;
  prt->device.engine.base = QTransform::fromTranslate(prt->m.offx, prt->m.offy);
  HDC h = newdc(DcKind::Device, nullptr, &prt->device, PRTDPI, PRTDPI);
  DeviceContext* d = dcp(h);
  d->prt = prt;
  d->bound = QRegion(0, 0, prt->m.horzres, prt->m.vertres);
  return h;
}

int startdoc(PrinterDc* prt, const char* name, int count) {
  if (prt->ic || prt->job.active()) return SP_ERROR;
  std::string title = name ? std::string(name, count > 0 ? size_t(count) : std::strlen(name)) : "";
  if (!prt->job.start(prt->setup, title)) return SP_ERROR;
  QPainter* p = prt->job.painter();
  p->setRenderHints(QPainter::LosslessImageRendering | QPainter::NonCosmeticBrushPatterns);
  p->setTransform(prt->device.engine.base);
  prt->device.engine.attach(p);
  prt->inpage = false;
  prt->pages = 0;
  return 1;
}

int nextband(HDC h, PrinterDc* prt, RECT* band) {
  if (!prt->job.active() || !band) return SP_ERROR;
  if (!prt->inpage) {
    if (prt->pages > 0 && !prt->job.newpage()) return SP_ERROR;
    prt->inpage = true;
    *band = RECT{0, 0, prt->m.horzres, prt->m.vertres};
    return 1;
  }
  prt->inpage = false;
  ++prt->pages;
  *band = RECT{};
  if (prt->abort && !prt->abort(h, 0)) {
    prt->device.engine.target = nullptr;
    prt->job.abort();
    return SP_APPABORT;
  }
  return 1;
}

}  // namespace

void prtglyphs(DeviceContext* dc, const QGlyphRun& run, QPointF at, const QRegion* clip, const QColor& c) {
  dc->prt->device.engine.glyphs(run, at, clip, c);
}

HDC CreateDC(const char* drv, const char* dev, const char* port, const DEVMODE* dm) {
  return makeprtdc(drv, dev, port, dm, false);
}

HDC CreateIC(const char* drv, const char* dev, const char* port, const DEVMODE* dm) {
  return makeprtdc(drv, dev, port, dm, true);
}

int Escape(HDC h, int escape, int count, const void* in, void* out) {
  DeviceContext* dc = dcp(h);
  if (!dc || !dc->prt) return SP_ERROR;
  PrinterDc* prt = dc->prt;
  switch (escape) {
    case SETABORTPROC:
      prt->abort = reinterpret_cast<ABORTPROC>(const_cast<void*>(in));
      return 1;
    case STARTDOC:
      return startdoc(prt, static_cast<const char*>(in), count);
    case NEXTBAND:
      return nextband(h, prt, static_cast<RECT*>(out));
    case ENDDOC: {
      if (!prt->job.active()) return SP_ERROR;
      prt->device.engine.target = nullptr;
      return prt->job.finish() ? 1 : SP_ERROR;
    }
    case GETPHYSPAGESIZE:
      if (!out) return SP_ERROR;
      *static_cast<POINT*>(out) = POINT{prt->m.physw, prt->m.physh};
      return 1;
    case GETPRINTINGOFFSET:
      if (!out) return SP_ERROR;
      *static_cast<POINT*>(out) = POINT{prt->m.offx, prt->m.offy};
      return 1;
    default:
      return SP_ERROR;
  }
}

}  // namespace win
