// BMP.DLL, GIF.DLL, JPG.DLL, TGA.DLL and TIF.DLL: one source, built once per format
// (FLTFMT names Qt's image reader; FLTBMP marks the BMP filter, which checks the file's
// own fields before the reader sees it). Pictures of up to 256 colours come back with their
// colour table (8 bits a pixel), others as 24-bit rows over white where they had alpha.
#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <cstring>

#include "filters/fltmod.h"

namespace {

QImageReader* mkreader(QBuffer* buf) {
  auto* r = new QImageReader(buf, FLTFMT);
  r->setAutoDetectImageFormat(false);  // this filter's format alone, whatever the content
  return r;
}

// A GIF comes from Qt's reader as 32-bit pixels: its colours, at most 256, are made its
// colour table again (in order of first use); an empty list when there are more or any
// pixel is not opaque.
QVector<QRgb> gifclr(const QImage& img) {
  QVector<QRgb> out;
#ifdef FLTGIF
  QImage px = img.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < px.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(px.constScanLine(y));
    for (int x = 0; x < px.width(); ++x) {
      if (qAlpha(line[x]) != 255) return {};
      if (out.isEmpty() || out.back() != line[x]) {
        if (!out.contains(line[x])) out.push_back(line[x]);
        if (out.size() > 256) return {};
      }
    }
  }
#else
  (void)img;
#endif
  return out;
}

// The picture as a packed DIB.
uint16_t imgdib(const QImage& in, uint8_t** dib, uint32_t* siz) {
  uint32_t w = uint32_t(in.width()), h = uint32_t(in.height());
  if (in.isNull()) return flt::FI_CORRUPT;
  if (w > flt::DIBMAXPIX || h > flt::DIBMAXPIX) return flt::FI_TOOBIG;
  bool idx = (in.format() == QImage::Format_Indexed8 || in.format() == QImage::Format_Mono ||
              in.format() == QImage::Format_MonoLSB) &&
             in.colorCount() > 0 && in.colorCount() <= 256 && !in.hasAlphaChannel();
  QVector<QRgb> gif = idx ? QVector<QRgb>{} : gifclr(in);
  QImage img;
  if (!gif.isEmpty()) {
    idx = true;
    img = in.convertToFormat(QImage::Format_Indexed8, gif, Qt::ThresholdDither | Qt::AvoidDither);
  } else if (idx) {
    img = in.convertToFormat(QImage::Format_Indexed8);
  } else {
    img = QImage(in.size(), QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.drawImage(0, 0, in);
  }
  uint16_t bits = idx ? 8 : 24;
  uint32_t clr = idx ? uint32_t(img.colorCount()) : 0;
  uint64_t total = flt::dibsiz(w, h, bits, clr);
  if (!total) return flt::FI_TOOBIG;
  auto* out = static_cast<uint8_t*>(std::malloc(size_t(total)));
  if (!out) return flt::FI_MEMERROR;
  flt::dibhdr(out, w, h, bits, clr);
  uint8_t* tbl = out + 40;
  for (uint32_t i = 0; i < clr; ++i) {
    QRgb c = img.color(int(i));
    tbl[4 * i] = uint8_t(qBlue(c)), tbl[4 * i + 1] = uint8_t(qGreen(c)), tbl[4 * i + 2] = uint8_t(qRed(c));
    tbl[4 * i + 3] = 0;
  }
  uint8_t* rows = tbl + 4 * clr;
  uint32_t rowsiz = flt::dibrow(w, bits);
  for (uint32_t y = 0; y < h; ++y) {
    uint8_t* row = rows + size_t(h - 1 - y) * rowsiz;
    std::memset(row, 0, rowsiz);
    if (idx) {
      std::memcpy(row, img.constScanLine(int(y)), w);
    } else {
      const auto* src = reinterpret_cast<const QRgb*>(img.constScanLine(int(y)));
      for (uint32_t x = 0; x < w; ++x)
        row[3 * x] = uint8_t(qBlue(src[x])), row[3 * x + 1] = uint8_t(qGreen(src[x])),
                row[3 * x + 2] = uint8_t(qRed(src[x]));
    }
  }
  *dib = out;
  *siz = uint32_t(total);
  return flt::FI_OK;
}

uint16_t readimg(const std::vector<uint8_t>& dat, uint8_t** dib, uint32_t* siz) {
#ifdef FLTBMP
  if (uint16_t r = flt::bmpchk(dat.data(), dat.size()); r != flt::FI_OK) return r;
#endif
  QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(dat.data()), qsizetype(dat.size()));
  QBuffer buf(&bytes);
  buf.open(QIODevice::ReadOnly);
  QImageReader* r = mkreader(&buf);
  uint16_t res = flt::FI_OK;
  if (!r->canRead()) {
    res = flt::FI_NOTTYPE;
  } else if (QSize s = r->size(); s.isValid() && (s.width() > int(flt::DIBMAXPIX) || s.height() > int(flt::DIBMAXPIX) ||
                                                  !flt::dibsiz(uint32_t(s.width()), uint32_t(s.height()), 24, 0))) {
    res = flt::FI_TOOBIG;
  } else {
    // Room for the largest picture a DIB may hold, as Qt's 32-bit image.
    QImageReader::setAllocationLimit(512);
    QImage img;
    if (!r->read(&img))
      res = r->error() == QImageReader::UnsupportedFormatError ? flt::FI_NOTSUPPORTED : flt::FI_CORRUPT;
    else
      res = imgdib(img, dib, siz);
  }
  delete r;
  return res;
}

}  // namespace

FLT_COMMON_EXPORTS

FLTAPI int16_t CheckImportFile(const char* path) {
  std::vector<uint8_t> dat;
  if (flt::rdfil(path, &dat) != flt::FI_OK) return 0;
#ifdef FLTBMP
  if (flt::bmpchk(dat.data(), dat.size()) == flt::FI_NOTTYPE) return 0;
#endif
  QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(dat.data()), qsizetype(dat.size()));
  QBuffer buf(&bytes);
  buf.open(QIODevice::ReadOnly);
  QImageReader* r = mkreader(&buf);
  int16_t ok = r->canRead() ? 1 : 0;
  delete r;
  return ok;
}

FLTAPI int16_t ProcessImportFile(uint8_t* rec) { return flt::prcfil(rec, readimg); }
