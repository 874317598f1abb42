// Icons: pictures of the program's resources and the platform's stock icons.
#include "win16/icon.h"

#include <QPainter>
#include <QPainterPath>
#include <cstring>
#include <map>
#include <unordered_set>

#include "win16/gdiobj.h"
#include "win16/resource.h"
#include "win16/wndobj.h"

namespace win {

// Builds icon images, hands them out as shared handles and paints them on a device context. Each
// LoadIcon overload keeps a map of its own and makes a picture only on the first request, one from
// a resource's pixel digits, the other by drawing a stock picture. Both register the result in one
// set of live icons, which DrawIcon and DestroyIcon check a handle against.
struct Icon {
  QImage img;
  bool shared = true;  // loaded icons are shared and never destroyed
};

namespace {

std::unordered_set<Icon*>& liveicons = *new std::unordered_set<Icon*>;  // for the whole run

// Indexed by a pixel digit's value, 0 to 15. Each entry has full alpha, so it needs no change for
// a premultiplied image.
const QRgb vga[16] = {0xFF000000, 0xFF800000, 0xFF008000, 0xFF808000, 0xFF000080, 0xFF800080, 0xFF008080, 0xFFC0C0C0,
                      0xFF808080, 0xFFFF0000, 0xFF00FF00, 0xFFFFFF00, 0xFF0000FF, 0xFFFF00FF, 0xFF00FFFF, 0xFFFFFFFF};

QImage frompixels(const char* px) { return frompicture(px, 32, 32, 0); }

// The platform's own icons, drawn: a red stop disc, a question balloon, a yellow warning
// disc, an information balloon, and a window for the application icon.
QImage drawstock(int id) {
  QImage img(32, 32, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QFont f("Liberation Serif");
  f.setBold(true);
  f.setPixelSize(22);
  p.setFont(f);
  auto balloon = [&](QColor fill, const char* mark, QColor markc) {
    QPainterPath path;
    path.addEllipse(QRectF(2, 1, 28, 24));
    QPolygonF tail;
    tail << QPointF(8, 20) << QPointF(6, 31) << QPointF(16, 23);
    path.addPolygon(tail);
    path = path.simplified();
    p.setPen(QPen(Qt::black, 1.2));
    p.setBrush(fill);
    p.drawPath(path);
    // Text takes the pen's colour, so the outline's pen is replaced first; the text is centred in
    // the ellipse's rectangle, leaving the tail out.
    p.setPen(markc);
    p.drawText(QRect(2, 1, 28, 24), Qt::AlignCenter, mark);
  };
  switch (id) {
    case IDI_HAND: {
      p.setPen(QPen(Qt::black, 1.2));
      p.setBrush(QColor(255, 0, 0));
      p.drawEllipse(QRectF(1.5, 1.5, 29, 29));
      p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(10, 10), QPointF(22, 22));
      p.drawLine(QPointF(22, 10), QPointF(10, 22));
      break;
    }
    case IDI_QUESTION:
      balloon(Qt::white, "?", QColor(0, 0, 128));
      break;
    case IDI_ASTERISK:
      balloon(Qt::white, "i", QColor(0, 0, 255));
      break;
    case IDI_EXCLAMATION: {
      p.setPen(QPen(Qt::black, 1.2));
      p.setBrush(QColor(255, 255, 0));
      p.drawEllipse(QRectF(1.5, 1.5, 29, 29));
      p.setPen(Qt::black);
      p.drawText(QRect(0, 0, 32, 32), Qt::AlignCenter, "!");
      break;
    }
    // IDI_APPLICATION has no case of its own and ends here. The outline spans x 3 to 28, so the
    // 24-pixel bar from x 4 fills the inside width exactly.
    default: {
      p.setRenderHint(QPainter::Antialiasing, false);
      p.setPen(Qt::black);
      p.setBrush(Qt::white);
      p.drawRect(3, 5, 25, 21);
      p.fillRect(4, 6, 24, 4, QColor(0, 0, 128));
      break;
    }
  }
  return img;
}

Icon* mkicon(const QImage& img) {
  auto* i = new Icon;
  i->img = img;
  liveicons.insert(i);
  return i;
}

}  // namespace

// Reads one hex digit per pixel, row by row: with w 32, index 33 is x 1, y 1. Other characters use
// up a pixel but leave it `clear`, as do a null or short string.
QImage frompicture(const char* px, int w, int h, QRgb clear) {
  QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
  img.fill(clear);
  size_t n = px ? std::strlen(px) : 0;
  for (int i = 0; i < w * h && size_t(i) < n; ++i) {
    char c = px[i];
    int v = c >= '0' && c <= '9'   ? c - '0'
            : c >= 'A' && c <= 'F' ? c - 'A' + 10
            : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                   : -1;
    if (v >= 0) img.setPixel(i % w, i / w, vga[v]);
  }
  return img;
}

HICON LoadIcon(HINSTANCE inst, const char* name) {
  static auto& loaded = *new std::map<const IconResource*, Icon*>;
  const IconResource* r = FindIconResource(inst, name);
  if (!r) return nullptr;
  // A reference to the map's slot, null when just inserted, so the assignment below also caches
  // the icon.
  Icon*& i = loaded[r];
  if (!i) i = mkicon(frompixels(r->pixels));
  return i;
}

HICON LoadIcon(HINSTANCE, int id) {
  static auto& loaded = *new std::map<int, Icon*>;
  if (id < IDI_APPLICATION || id > IDI_ASTERISK) return nullptr;
  Icon*& i = loaded[id];
  if (!i) {
    // drawstock draws text, for which Qt needs its application object, so this stays ahead of it.
    qtstart();
    i = mkicon(drawstock(id));
  }
  return i;
}

BOOL DrawIcon(HDC h, int x, int y, HICON icon) {
  DeviceContext* dc = dcp(h);
  if (!dc || !icon || !liveicons.count(icon)) return FALSE;
  QPainter p;
  beginpainter(dc, p);
  p.drawImage(lptodev(dc, x, y), icon->img);
  touched(dc);
  return TRUE;
}

// Frees nothing: the LoadIcon maps still hold the pointer, so a live handle stays usable after
// TRUE.
BOOL DestroyIcon(HICON icon) { return icon && liveicons.count(icon) ? TRUE : FALSE; }

}  // namespace win
