// Picture files written for the picture tests.
#include "support/picfix.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <algorithm>
#include <fstream>

namespace kaldotest {

namespace {

// Low byte first, the order of every 16-bit field written here: 0x1234 goes out as 34 12. put32
// relies on it, sending its low half before its high half.
void put16(std::string& s, unsigned v) { s += char(v & 0xFF), s += char((v >> 8) & 0xFF); }
void put32(std::string& s, uint32_t v) { put16(s, v & 0xFFFF), put16(s, v >> 16); }
char r8(uint32_t c) { return char((c >> 16) & 0xFF); }
char g8(uint32_t c) { return char((c >> 8) & 0xFF); }
char b8(uint32_t c) { return char(c & 0xFF); }

std::vector<uint32_t> colours(const picimg& img) {
  std::vector<uint32_t> out;
  for (uint32_t c : img.px)
    if (std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
  return out;
}
// A colour missing from the table gives pal.size(), so callers pass a table built from the same
// picture. Black entries padded on later do no harm, since the first match wins.
size_t index(const std::vector<uint32_t>& pal, uint32_t c) {
  return size_t(std::find(pal.begin(), pal.end(), c) - pal.begin());
}

// PCX run-length encoding of one plane line.
void pcxrle(std::string& s, const std::vector<uint8_t>& line) {
  // Runs stop at 63 because the count has six bits. Each call handles one plane line, so no run
  // crosses into the next.
  for (size_t i = 0; i < line.size();) {
    size_t n = 1;
    while (i + n < line.size() && line[i + n] == line[i] && n < 63) ++n;
    // A byte with both top bits set would be read as a count, so even a single one is written as a
    // run: 0xC5 becomes C1 C5.
    if (n > 1 || (line[i] & 0xC0) == 0xC0)
      s += char(0xC0 | n), s += char(line[i]);
    else
      s += char(line[i]);
    i += n;
  }
}

}  // namespace

picimg quarters(int w, int h, uint32_t tl, uint32_t tr, uint32_t bl, uint32_t br) {
  picimg img{w, h, {}};
  // Halves round down, so an odd size gives the extra column to the right and the extra row to the
  // bottom: width 5 splits into 2 and 3.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.px.push_back(y < h / 2 ? (x < w / 2 ? tl : tr) : (x < w / 2 ? bl : br));
  return img;
}

std::string bmpbytes(const picimg& img, int bits) {
  std::vector<uint32_t> pal = bits <= 8 ? colours(img) : std::vector<uint32_t>{};
  // The table is filled up with black to its full 16 or 256 entries; the picture must not have
  // more colours than that.
  if (bits <= 8) pal.resize(size_t(1) << bits);
  // Rows are padded to four bytes: 5 pixels at 24 bits need 15 bytes and take 16.
  uint32_t row = uint32_t(((img.w * bits + 31) / 32) * 4);
  uint32_t off = 14 + 40 + uint32_t(pal.size()) * 4;
  std::string s = "BM";
  put32(s, off + row * uint32_t(img.h));
  put32(s, 0);
  put32(s, off);
  put32(s, 40), put32(s, uint32_t(img.w)), put32(s, uint32_t(img.h));
  put16(s, 1), put16(s, unsigned(bits));
  put32(s, 0), put32(s, row * uint32_t(img.h)), put32(s, 2835), put32(s, 2835);
  put32(s, uint32_t(pal.size())), put32(s, 0);
  for (uint32_t c : pal) s += b8(c), s += g8(c), s += r8(c), s += char(0);
  // The positive height in the header means the bottom row comes first.
  for (int y = img.h - 1; y >= 0; --y) {
    std::string line(row, '\0');
    for (int x = 0; x < img.w; ++x) {
      uint32_t c = img.at(x, y);
      if (bits == 24) {
        line[size_t(3 * x)] = b8(c), line[size_t(3 * x + 1)] = g8(c), line[size_t(3 * x + 2)] = r8(c);
      } else if (bits == 8) {
        line[size_t(x)] = char(index(pal, c));
      } else {
        // The even pixel takes the high half of the byte; OR keeps it when the odd pixel fills the
        // low half.
        line[size_t(x / 2)] = char(uint8_t(line[size_t(x / 2)]) | (x & 1 ? index(pal, c) : index(pal, c) << 4));
      }
    }
    s += line;
  }
  return s;
}

std::string pcxbytes(const picimg& img, int kind) {
  std::vector<uint32_t> pal = kind == 4 || kind == 8 ? colours(img) : std::vector<uint32_t>{};
  int planes = kind == 4 ? 4 : kind == 24 ? 3 : 1;
  int bpp = kind == 1 || kind == 4 ? 1 : 8;
  // Whole bytes, then rounded up to an even count: 17 one-bit pixels need 3 bytes and take 4.
  unsigned bpl = unsigned(((img.w * bpp + 7) / 8 + 1) & ~1);
  std::string s;
  s += char(0x0A), s += char(5), s += char(1), s += char(bpp);
  // The corners are inclusive, hence width and height less one.
  put16(s, 0), put16(s, 0), put16(s, unsigned(img.w - 1)), put16(s, unsigned(img.h - 1));
  put16(s, 72), put16(s, 72);
  for (int i = 0; i < 16; ++i) {
    uint32_t c = kind == 4 && size_t(i) < pal.size() ? pal[size_t(i)] : 0;
    s += r8(c), s += g8(c), s += b8(c);
  }
  s += char(0), s += char(planes);
  put16(s, bpl), put16(s, 1);
  s.resize(128, '\0');
  for (int y = 0; y < img.h; ++y) {
    for (int pl = 0; pl < planes; ++pl) {
      std::vector<uint8_t> line(bpl, 0);
      for (int x = 0; x < img.w; ++x) {
        uint32_t c = img.at(x, y);
        if (kind == 1) {
          if (c == 0xFFFFFF) line[size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
        } else if (kind == 4) {
          // Each plane holds one bit of the colour's index: index 5 sets the pixel in planes 0 and
          // 2.
          if (index(pal, c) & (size_t(1) << pl)) line[size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
        } else if (kind == 8) {
          line[size_t(x)] = uint8_t(index(pal, c));
        } else {
          line[size_t(x)] = uint8_t(c >> (16 - 8 * pl));
        }
      }
      pcxrle(s, line);
    }
  }
  if (kind == 8) {
    // Readers look for this marker 769 bytes before the end, so all 256 entries follow, the unused
    // ones black.
    s += char(0x0C);
    for (int i = 0; i < 256; ++i) {
      uint32_t c = size_t(i) < pal.size() ? pal[size_t(i)] : 0;
      s += r8(c), s += g8(c), s += b8(c);
    }
  }
  return s;
}

std::string gifbytes(const picimg& img) {
  std::vector<uint32_t> pal = colours(img);
  int depth = 1;
  while ((size_t(1) << depth) < pal.size()) ++depth;
  // GIF allows no LZW code size below 2, so two colours still get a table of four.
  if (depth < 2) depth = 2;
  pal.resize(size_t(1) << depth);
  std::string s = "GIF89a";
  put16(s, unsigned(img.w)), put16(s, unsigned(img.h));
  s += char(0x80 | ((depth - 1) << 4) | (depth - 1)), s += char(0), s += char(0);
  for (uint32_t c : pal) s += r8(c), s += g8(c), s += b8(c);
  s += ',';
  put16(s, 0), put16(s, 0), put16(s, unsigned(img.w)), put16(s, unsigned(img.h));
  s += char(0);
  s += char(depth);
  // Codes of depth + 1 bits: a clear code before every two pixels keeps the table from
  // growing to the next width.
  unsigned clear = 1u << depth, eoi = clear + 1, width = unsigned(depth) + 1;
  std::string data;
  uint32_t acc = 0;
  unsigned nbits = 0;
  auto code = [&](unsigned c) {
    // Codes fill bytes from the lowest bit. Under 8 bits are left over between calls and a code
    // has at most 9, so acc cannot overflow.
    acc |= uint32_t(c) << nbits;
    nbits += width;
    while (nbits >= 8) data += char(acc & 0xFF), acc >>= 8, nbits -= 8;
  };
  for (size_t i = 0; i < img.px.size(); ++i) {
    // The first pixel also gets a clear code, so the stream starts with one. With depth 2, clear
    // is 4, the end code 5, and the one entry a pair can add is 6, still within 3 bits.
    if (i % 2 == 0) code(clear);
    code(unsigned(index(pal, img.px[i])));
  }
  code(eoi);
  if (nbits) data += char(acc & 0xFF);
  // A block's length is one byte, so data is cut at 255; the zero length written afterwards ends
  // the list.
  for (size_t i = 0; i < data.size(); i += 255) {
    size_t n = std::min<size_t>(255, data.size() - i);
    s += char(n);
    s += data.substr(i, n);
  }
  s += char(0), s += ';';
  return s;
}

std::string tgabytes(const picimg& img) {
  std::string s;
  s += char(0), s += char(0), s += char(2);
  s.append(5, '\0');
  put16(s, 0), put16(s, 0), put16(s, unsigned(img.w)), put16(s, unsigned(img.h));
  s += char(24), s += char(0);
  for (int y = img.h - 1; y >= 0; --y)
    for (int x = 0; x < img.w; ++x) {
      uint32_t c = img.at(x, y);
      s += b8(c), s += g8(c), s += r8(c);
    }
  // The footer of the format's second edition, without which Qt's reader refuses the file.
  put32(s, 0), put32(s, 0);
  s += "TRUEVISION-XFILE.";
  s += char(0);
  return s;
}

std::string qtbytes(const picimg& img, const char* fmt) {
  QImage q(img.w, img.h, QImage::Format_RGB32);
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x) q.setPixel(x, y, 0xFF000000u | img.at(x, y));
  QByteArray out;
  QBuffer buf(&out);
  buf.open(QIODevice::WriteOnly);
  QImageWriter w(&buf, fmt);
  w.setQuality(100);
  if (!w.write(q)) return {};
  return out.toStdString();
}

// The temporary stream closes at the end of the statement, so the file can be read once this
// returns. An existing file is replaced.
void wrtbytes(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

}  // namespace kaldotest
