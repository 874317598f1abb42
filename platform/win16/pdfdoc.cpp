// The PDF file of the built-in PDF printer: objects, pages, embedded faces, pictures and
// patterns, the cross-reference table.
#include "win16/pdfdoc.h"

#include <zlib.h>

#include <QByteArray>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

#include "win16/newfile.h"

namespace win {

namespace {

// Objects with fixed numbers: the catalog, the page tree, the shared resources, the
// document's information.
constexpr int OBJ_CATALOG = 1, OBJ_PAGES = 2, OBJ_RESOURCES = 3, OBJ_INFO = 4;
// Fast: the content streams are most of the file and written while the report runs.
constexpr int DEFLATE_LEVEL = 1;
// Written out in pieces of this size.
constexpr size_t OUTBUF = 256 * 1024;

// 24 bytes hold any 64-bit number, sign included, so the conversion cannot run out of room.
void putint(std::string& out, long long v) {
  char b[24];
  auto r = std::to_chars(b, b + sizeof b, v);
  out.append(b, r.ptr);
}

// Writes the low 16 bits as four digits in brackets: 0x41 becomes <0041>.
void puthex4(std::string& out, unsigned v) {
  static const char hex[] = "0123456789ABCDEF";
  out += '<';
  for (int s = 12; s >= 0; s -= 4) out += hex[(v >> s) & 15];
  out += '>';
}

// Big-endian reads of a font table.
unsigned u16(const QByteArray& t, int at) {
  // A read past the end gives 0, so a missing or short table acts as one filled with zeros, and
  // the callers need no size checks of their own.
  return at + 2 <= t.size() ? unsigned(uint8_t(t[at])) << 8 | uint8_t(t[at + 1]) : 0;
}
// The narrowing brings back the sign: 0xFFFF becomes -1.
int s16(const QByteArray& t, int at) { return int16_t(u16(t, at)); }
uint32_t u32(const QByteArray& t, int at) { return uint32_t(u16(t, at)) << 16 | u16(t, at + 2); }

// The PostScript name of a face (name 6 of its name table), else its family and style.
std::string psname(const QRawFont& raw) {
  QByteArray t = raw.fontTable("name");
  // The header holds the number of records and where the strings begin; records of 12 bytes follow
  // from byte 6, and their string offsets count from `strings`.
  unsigned count = u16(t, 2), strings = u16(t, 4);
  for (unsigned i = 0; i < count; ++i) {
    int r = 6 + int(i) * 12;
    unsigned platform = u16(t, r), id = u16(t, r + 6), len = u16(t, r + 8), off = u16(t, r + 10);
    // A record whose string would end beyond the table is passed over, and the search goes on with
    // the next.
    if (id != 6 || int(strings + off + len) > t.size()) continue;
    std::string name;
    if (platform == 3 || platform == 0) {
      // These platforms store two bytes a character; the low seven bits are kept, which is the
      // whole of an ASCII character.
      for (unsigned k = 0; k + 1 < len; k += 2) name += char(u16(t, int(strings + off + k)) & 0x7F);
    } else if (platform == 1) {
      name.assign(t.constData() + strings + off, len);
    }
    // Blanks and these delimiters would end the name early where it is written after a slash in
    // the PDF.
    std::erase_if(name, [](char c) { return c <= ' ' || std::strchr("()<>[]{}/%#", c); });
    if (!name.empty()) return name;
  }
  std::string name = raw.familyName().toStdString();
  std::string style = raw.styleName().toStdString();
  if (!style.empty() && style != "Regular") name += "-" + style;
  std::erase_if(name, [](char c) { return c <= ' ' || std::strchr("()<>[]{}/%#", c); });
  // Callers put the result straight after a slash, so it must not be empty.
  return name.empty() ? "Font" : name;
}

// The tables a TrueType font file needs to be drawn, and the ones readers like to find.
const char* const TABLES[] = {"OS/2", "cmap", "cvt ", "fpgm", "gasp", "glyf", "head",
                              "hhea", "hmtx", "loca", "maxp", "name", "post", "prep"};

// The glyphs a face's file keeps: the ones drawn, the missing glyph, and the parts of the
// composite ones among them.
std::vector<bool> keptglyphs(const QByteArray& glyf, const std::vector<uint32_t>& loca,
                             const std::vector<char16_t>& used) {
  std::vector<bool> keep(used.size(), false);
  std::vector<uint32_t> todo;
  // Glyph 0, the missing glyph, is kept even when nothing drew it.
  for (size_t g = 0; g < used.size(); ++g)
    if (used[g] || g == 0) todo.push_back(uint32_t(g));
  while (!todo.empty()) {
    uint32_t g = todo.back();
    todo.pop_back();
    // Passing over glyphs already kept makes the loop end even when composites share parts or name
    // each other; a component id beyond the face is dropped here too.
    if (g >= keep.size() || keep[g]) continue;
    keep[g] = true;
    // Equal offsets mean a glyph without an outline, and a contour count of 0 or more a simple
    // one; neither has components to follow.
    if (g + 1 >= loca.size() || loca[g + 1] <= loca[g] || s16(glyf, int(loca[g])) >= 0) continue;
    // A composite glyph: its components, each after its flags.
    int at = int(loca[g]) + 10;
    // The starting value only lets the loop begin; after that bit 0x20 of each component says
    // whether another follows.
    for (unsigned flags = 0x20; flags & 0x20;) {
      flags = u16(glyf, at);
      todo.push_back(u16(glyf, at + 2));
      // Steps over flags and glyph id (4 bytes), the two offsets (4 or 2) and an optional scale
      // (2, 4 or 8). Flags of 0x29 give 4 + 4 + 2 = 10.
      at += 4 + ((flags & 0x01) ? 4 : 2) + ((flags & 0x08) ? 2 : (flags & 0x40) ? 4 : (flags & 0x80) ? 8 : 0);
      if (at >= glyf.size()) break;
    }
  }
  return keep;
}

// The face's font file, made again from its tables with the outlines of the glyphs it
// keeps only (the others empty); its bounding box is theirs, as readers size their glyph
// caches by it.
std::string sfnt(const QRawFont& raw, const std::vector<char16_t>& used) {
  std::vector<std::pair<std::string, QByteArray>> tables;
  // TABLES is in ascending order of tag, as the font's directory must be; a new tag has to go in
  // its sorted place. Tables the face lacks are left out.
  for (const char* tag : TABLES) {
    QByteArray t = raw.fontTable(tag);
    if (!t.isEmpty()) tables.emplace_back(tag, t);
  }
  auto table = [&](const char* tag) -> QByteArray* {
    for (auto& [t, data] : tables)
      if (t == tag) return &data;
    return nullptr;
  };
  // These point into `tables`, so nothing may be added to it from here on.
  QByteArray *head = table("head"), *loca = table("loca"), *glyf = table("glyf");
  if (head && loca && glyf && head->size() >= 54) {
    bool longloca = s16(*head, 50) != 0;
    std::vector<uint32_t> at(used.size() + 1);
    // The short form stores offsets halved, so they are doubled. There is one entry more than
    // there are glyphs, as a glyph ends where the next begins.
    for (size_t g = 0; g <= used.size(); ++g) at[g] = longloca ? u32(*loca, int(g) * 4) : u16(*loca, int(g) * 2) * 2u;
    std::vector<bool> keep = keptglyphs(*glyf, at, used);
    QByteArray outl, outg;
    // Starts inside out, so that the first kept outline sets all four sides.
    int box[4] = {32767, 32767, -32768, -32768};
    auto p32 = [](QByteArray& b, uint32_t v) {
      for (int sh = 24; sh >= 0; sh -= 8) b += char(v >> sh);
    };
    for (size_t g = 0; g < used.size(); ++g) {
      // Dropped glyphs get an offset too, equal to the next one, which marks them empty. The ids
      // therefore do not shift, and those already written in the pages still find their outlines.
      p32(outl, uint32_t(outg.size()));
      if (!keep[g] || at[g + 1] <= at[g] || at[g + 1] > uint32_t(glyf->size())) continue;
      outg += glyf->mid(int(at[g]), int(at[g + 1] - at[g]));
      while (outg.size() % 4) outg += '\0';
      box[0] = std::min(box[0], s16(*glyf, int(at[g]) + 2));
      box[1] = std::min(box[1], s16(*glyf, int(at[g]) + 4));
      box[2] = std::max(box[2], s16(*glyf, int(at[g]) + 6));
      box[3] = std::max(box[3], s16(*glyf, int(at[g]) + 8));
    }
    p32(outl, uint32_t(outg.size()));
    *loca = outl;
    *glyf = outg;
    (*head)[50] = 0;
    (*head)[51] = 1;  // long offsets
    // Still inside out when no outline was kept; the face's own box then stays.
    if (box[0] <= box[2])
      for (int i = 0; i < 4; ++i) {
        (*head)[36 + i * 2] = char(uint16_t(box[i]) >> 8);
        (*head)[37 + i * 2] = char(box[i]);
      }
  }
  auto n = unsigned(tables.size());
  unsigned sel = 0;
  while ((2u << sel) <= n) ++sel;
  // `sel` is the largest power of two not above the table count, and the range is 16 times that
  // power. With 14 tables: sel 3, range 128, and the remainder below is 224 - 128 = 96.
  unsigned range = 16u << sel;
  std::string out;
  auto p16 = [&](unsigned v) {
    out += char(v >> 8);
    out += char(v);
  };
  auto p32 = [&](uint32_t v) {
    p16(v >> 16);
    p16(v & 0xFFFF);
  };
  p32(0x00010000);
  p16(n);
  p16(range);
  p16(sel);
  p16(n * 16 - range);
  // The data begin after the 12-byte header and one 16-byte record a table.
  size_t at = 12 + 16 * size_t(n);
  for (const auto& [tag, t] : tables) {
    uint32_t sum = 0;
    for (int i = 0; i < t.size(); i += 4) {
      uint32_t w = 0;
      // The checksum adds up big-endian words of four bytes; bytes missing from the last word
      // count as zero, like the padding written below.
      for (int k = 0; k < 4; ++k) w = w << 8 | (i + k < t.size() ? uint8_t(t[i + k]) : 0);
      sum += w;
    }
    out += tag;
    p32(sum);
    p32(uint32_t(at));
    p32(uint32_t(t.size()));
    // Must round up just as the padding below does, or later tables lie elsewhere than their
    // records say: a table of 54 bytes takes 56.
    at += (size_t(t.size()) + 3) & ~size_t(3);
  }
  for (const auto& [tag, t] : tables) {
    out.append(t.constData(), size_t(t.size()));
    out.append((4 - size_t(t.size()) % 4) % 4, '\0');
  }
  return out;
}

// What one tile of each hatch draws, in a cell of 8 units from its top-left corner.
const char* const HATCHES[] = {
    "0 4 m 8 4 l S",                                          // horizontal
    "4 0 m 4 8 l S",                                          // vertical
    "-1 3 m 5 9 l 3 -1 m 9 5 l S",                            // "\"
    "-1 5 m 5 -1 l 3 9 m 9 3 l S",                            // "/"
    "0 4 m 8 4 l 4 0 m 4 8 l S",                              // cross
    "-1 3 m 5 9 l 3 -1 m 9 5 l -1 5 m 5 -1 l 3 9 m 9 3 l S",  // diagonal cross
};

// The running hash goes in as `h`, so several buffers can be chained into one value.
uint64_t fnv(const uchar* p, size_t n, uint64_t h) {
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 0x100000001B3ull;
  return h;
}

}  // namespace

// Writes `v` with at most three decimals and returns the end of the text, without a terminating
// zero. The caller must provide PDFNUM_MAX bytes. No exponent is written, as PDF does not allow
// one.
char* pdfnum(char* at, double v) {
  // Thousandths as a whole number when they are held exactly (far beyond a page's numbers),
  // else through the rounded double.
  if (std::abs(v) < 1e9) {
    auto whole = static_cast<long long>(v);
    if (double(whole) == v) return std::to_chars(at, at + 24, whole).ptr;  // most of a page's numbers
    long long m = std::llround(v * 1000);
    // The sign is taken from the rounded number, so -0.0004 gives 0 and not -0.
    if (m < 0) {
      *at++ = '-';
      m = -m;
    }
    at = std::to_chars(at, at + 24, m / 1000).ptr;
    if (int frac = int(m % 1000)) {
      *at++ = '.';
      // Digits are written until nothing remains, which keeps inner zeros and drops trailing ones:
      // 12.05 is 12050 thousandths, so after the point come 0 and 5, and then it stops.
      for (int div = 100; frac; div /= 10) {
        *at++ = char('0' + frac / div);
        frac %= div;
      }
    }
    return at;
  }
  double r = std::round(v * 1000) / 1000;
  if (r == std::floor(r) && std::abs(r) < 1e15) return std::to_chars(at, at + 24, static_cast<long long>(r)).ptr;
  char b[PDFNUM_MAX];
  char* e = std::to_chars(b, b + sizeof b, r, std::chars_format::fixed, 3).ptr;
  while (e > b && e[-1] == '0') --e;
  return std::copy(b, e, at);
}

void pdfnum(std::string& out, double v) {
  char b[PDFNUM_MAX];
  out.append(b, pdfnum(b, v));
}

void pdfdoc::open(int fd, double w, double h, const QString& title) {
  fd_ = fd;
  // Slot 0 is the table's free entry and 1 to 4 are the fixed objects, so newobj hands out numbers
  // from 5.
  offsets_.assign(5, 0);
  pageh_ = h;
  mediabox_ = "[0 0 ";
  pdfnum(mediabox_, w);
  mediabox_ += ' ';
  pdfnum(mediabox_, h);
  mediabox_ += ']';
  title_.clear();
  if (!title.isEmpty()) {
    // A hex string of UTF-16 behind its byte order mark: the title "A" becomes <FEFF0041>. Hex
    // needs no escaping, whatever the title holds.
    title_ = "<FEFF";
    for (QChar c : title) {
      std::string hx;
      puthex4(hx, c.unicode());
      title_ += hx.substr(1, 4);
    }
    title_ += '>';
  }
  // The bytes above 127 in the second line mark the file as binary for programs that would
  // otherwise treat it as text.
  put("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
}

void pdfdoc::put(std::string_view s) {
  buf_ += s;
  if (buf_.size() >= OUTBUF) flush();
}

void pdfdoc::flush() {
  // After the first failure nothing more is written and the rest of the document is built as
  // usual; `finish` reports it. The count goes on regardless.
  if (!failed_ && !WriteAll(fd_, buf_)) failed_ = true;
  flushed_ += buf_.size();
  buf_.clear();
}

// Reserves a number only. Its offset stays 0 until beginobj, so another object can name this one
// before it is written, but each reserved number must be written before `finish` makes the table.
int pdfdoc::newobj() {
  offsets_.push_back(0);
  return int(offsets_.size()) - 1;
}

void pdfdoc::beginobj(int n) {
  // The offset must be that of the object's number, so it is noted before the header goes out.
  offsets_[size_t(n)] = offset();
  std::string s;
  putint(s, n);
  s += " 0 obj\n";
  put(s);
}

void pdfdoc::endobj() { put("\nendobj\n"); }

// The result points into `zbuf_` and holds until the next call, so it must be put out before
// anything else is compressed. The buffer grows when needed and is kept for later streams. If
// compression fails the result is empty.
std::string_view pdfdoc::deflated(std::string_view data) {
  uLongf n = compressBound(uLong(data.size()));
  if (zbuf_.size() < n) zbuf_.resize(n);
  if (compress2(zbuf_.data(), &n, reinterpret_cast<const Bytef*>(data.data()), uLong(data.size()), DEFLATE_LEVEL) !=
      Z_OK)
    return {};
  return {reinterpret_cast<const char*>(zbuf_.data()), size_t(n)};
}

int pdfdoc::stream(std::string_view dict, std::string_view data, int n) {
  if (!n) n = newobj();
  // Compressed before the object begins, because the dictionary in front of the data states their
  // length.
  std::string_view z = deflated(data);
  beginobj(n);
  std::string s = "<<";
  s += dict;
  s += " /Filter /FlateDecode /Length ";
  putint(s, (long long)z.size());
  s += ">>\nstream\n";
  put(s);
  put(z);
  put("\nendstream");
  endobj();
  return n;
}

// The content is gathered apart from the output buffer, so pictures, patterns and opacities can be
// written as whole objects while a page is still open.
std::string& pdfdoc::page() {
  if (!inpage_) {
    inpage_ = true;
    content_.clear();
  }
  return content_;
}

void pdfdoc::endpage() {
  // Opens a page when none is, so ending a page without drawings gives a blank one.
  page();
  int contents = stream("", content_);
  int n = newobj();
  beginobj(n);
  // Objects 2 and 3 are written only in `finish`, when all pages and resources are known; their
  // fixed numbers let each page name them now.
  std::string s = "<< /Type /Page /Parent 2 0 R /MediaBox " + mediabox_ + " /Resources 3 0 R /Contents ";
  putint(s, contents);
  s += " 0 R >>";
  put(s);
  endobj();
  kids_.push_back(n);
  inpage_ = false;
  content_.clear();
}

int pdfdoc::font(const QRawFont& raw) {
  // Each size of a face is a raw font of its own: the ones seen are known without a name,
  // the one drawn last looked at first.
  if (lastraw_ < rawfonts_.size() && rawfonts_[lastraw_].first == raw) return rawfonts_[lastraw_].second;
  for (size_t k = 0; k < rawfonts_.size(); ++k)
    if (rawfonts_[k].first == raw) {
      lastraw_ = k;
      return rawfonts_[k].second;
    }
  // One font for each size, all over a shared face: the widths are fractions of the size, and the
  // program's whole-unit advances give different ones at different sizes. -1 marks a glyph not yet
  // drawn at this size.
  sized f;
  f.face = facefor(raw);
  f.widths.assign(faces_[size_t(f.face)].widths.size(), -1);
  fonts_.push_back(std::move(f));
  int i = int(fonts_.size()) - 1;
  rawfonts_.emplace_back(raw, i);
  lastraw_ = rawfonts_.size() - 1;
  return i;
}

int pdfdoc::facefor(const QRawFont& raw) {
  // The key leaves out the size, so all sizes of a face share one embedded file and one set of
  // used glyphs.
  std::string key = raw.familyName().toStdString() + '|' + raw.styleName().toStdString() + '|' +
                    std::to_string(int(raw.weight())) + '|' + std::to_string(int(raw.style()));
  auto it = facebykey_.find(key);
  if (it != facebykey_.end()) return it->second;
  face f;
  f.raw = raw;
  f.name = psname(raw);
  QByteArray hhea = raw.fontTable("hhea"), hmtx = raw.fontTable("hmtx"), maxp = raw.fontTable("maxp");
  double upem = raw.unitsPerEm() > 0 ? raw.unitsPerEm() : 1000;
  unsigned glyphs = u16(maxp, 4), metrics = u16(hhea, 34);
  // At least one entry, so that glyph 0 exists even when the tables cannot be read.
  f.widths.resize(std::max(glyphs, 1u));
  int last = 0;
  for (unsigned g = 0; g < glyphs; ++g) {
    // Glyphs past the last metric repeat its advance, as in fonts of equal widths. Widths are
    // thousandths of the em: 1229 units of 2048 give 600.
    if (g < metrics) last = int(std::lround(u16(hmtx, int(g) * 4) * 1000 / upem));
    f.widths[g] = last;
  }
  f.used.assign(f.widths.size(), 0);
  faces_.push_back(std::move(f));
  int i = int(faces_.size()) - 1;
  facebykey_.emplace(key, i);
  return i;
}

// Fills `adv` with one width for each id, in thousandths of `size`. The first use of a glyph at
// this size fixes its width, since the font can state just one; later runs get that width even if
// their `devwidths` differ, and the caller corrects the positions from `adv`.
void pdfdoc::useglyphs(int font, const QList<quint32>& ids, const QString& chars, const QList<int>& devwidths,
                       double size, std::vector<double>& adv) {
  sized& f = fonts_[size_t(font)];
  face& fc = faces_[size_t(f.face)];
  adv.resize(size_t(ids.size()));
  for (qsizetype i = 0; i < ids.size(); ++i) {
    uint32_t g = ids[i];
    // The face has no such glyph: it gets no advance and is not marked as used.
    if (g >= f.widths.size()) {
      adv[size_t(i)] = 0;
      continue;
    }
    double& w = f.widths[g];
    if (w < 0) {
      if (!fc.used[g]) {
        char16_t ch = i < chars.size() ? chars[i].unicode() : 0;
        // The value is both the glyph's character for text search and the mark that its outline
        // must be embedded, so it may not be 0: an unknown character becomes U+FFFD. The first
        // character seen for a glyph stays.
        fc.used[g] = ch ? ch : 0xFFFD;
      }
      // A measured width of 7 at size 12 is 583.333... thousandths and is stored as 583.334.
      // Without a measured width the face's own is taken.
      int dw = i < devwidths.size() ? devwidths[i] : 0;
      // Rounded up to the thousandth: a glyph drifts right of its place, never left.
      w = dw > 0 && size > 0 ? std::ceil(dw * 1000 / size * 1000) / 1000 : fc.widths[g];
    }
    adv[size_t(i)] = w;
  }
}

int pdfdoc::image(const QImage& src) {
  // Both formats have their bytes in the order red, green, blue on every machine, which is the
  // order the PDF wants.
  QImage img =
      src.hasAlphaChannel() ? src.convertToFormat(QImage::Format_RGBA8888) : src.convertToFormat(QImage::Format_RGB888);
  int w = img.width(), h = img.height();
  std::string rgb, alpha;
  rgb.reserve(size_t(w) * size_t(h) * 3);
  bool opaque = true;
  for (int y = 0; y < h; ++y) {
    const uchar* line = img.constScanLine(y);
    if (!img.hasAlphaChannel()) {
      // Rows are copied one at a time, as a QImage pads each to a multiple of four bytes: a row 3
      // pixels wide has 9 bytes of colour and 3 of padding.
      rgb.append(reinterpret_cast<const char*>(line), size_t(w) * 3);
      continue;
    }
    for (int x = 0; x < w; ++x) {
      rgb.append(reinterpret_cast<const char*>(line + x * 4), 3);
      alpha += char(line[x * 4 + 3]);
      opaque = opaque && line[x * 4 + 3] == 255;
    }
  }
  // A picture whose alpha is 255 throughout needs no mask, and it then shares its entry with the
  // same picture without an alpha channel.
  if (opaque) alpha.clear();
  uint64_t hash = fnv(reinterpret_cast<const uchar*>(rgb.data()), rgb.size(), 0xCBF29CE484222325ull);
  hash = fnv(reinterpret_cast<const uchar*>(alpha.data()), alpha.size(), hash);
  // The size counts as well: one colour at 2 by 3 and at 3 by 2 has the same bytes.
  hash = fnv(reinterpret_cast<const uchar*>(&w), sizeof w, hash);
  hash = fnv(reinterpret_cast<const uchar*>(&h), sizeof h, hash);
  auto it = imagebyhash_.find(hash);
  if (it != imagebyhash_.end()) return it->second;
  std::string dims = " /Width " + std::to_string(w) + " /Height " + std::to_string(h) + " /BitsPerComponent 8";
  std::string dict = " /Type /XObject /Subtype /Image" + dims + " /ColorSpace /DeviceRGB";
  if (!alpha.empty()) {
    // The mask is an object of its own, written first so that the picture's dictionary can give
    // its number.
    int mask = stream(" /Type /XObject /Subtype /Image" + dims + " /ColorSpace /DeviceGray", alpha);
    dict += " /SMask " + std::to_string(mask) + " 0 R";
  }
  images_.push_back(stream(dict, rgb));
  // The result is the place in `images_`, which the page uses as /Im0, /Im1 and so on, not the
  // object number.
  int i = int(images_.size()) - 1;
  imagebyhash_.emplace(hash, i);
  return i;
}

namespace {
// A tiling pattern's dictionary: cells of 8 device units from the page's top-left corner,
// y downwards as on the device (`h`: the page's height in points).
std::string tiledict(int painttype, double unit, double h) {
  // A pattern's matrix starts from the page's default space and not from the matrix the content
  // sets up, so the scale and the turned y axis are repeated here. At 600 units an inch `unit` is
  // 0.12, and a cell measures 0.96 points.
  std::string s = " /Type /Pattern /PatternType 1 /PaintType " + std::to_string(painttype) +
                  " /TilingType 1 /BBox [0 0 8 8] /XStep 8 /YStep 8 /Matrix [";
  pdfnum(s, unit);
  s += " 0 0 ";
  pdfnum(s, -unit);
  s += " 0 ";
  pdfnum(s, h);
  s += "]";
  return s;
}
}  // namespace

// Each style is written once, on first use, and found again by style alone, so `unit` must stay
// the same throughout a document.
int pdfdoc::hatch(int style, double unit) {
  style = std::clamp(style, 0, 5);
  if (hatchstyle_[style] >= 0) return hatchstyle_[style];
  // Paint type 2 carries no colour; the page gives it with the pattern, so one stream serves a
  // hatch in every colour.
  hatches_.push_back(stream(tiledict(2, unit, pageh_) + " /Resources << >>", std::string("1 w ") + HATCHES[style]));
  hatchstyle_[style] = int(hatches_.size()) - 1;
  return hatchstyle_[style];
}

int pdfdoc::tile(const QImage& img, double unit) {
  int im = image(img);
  // Resources need the picture's object number, so the index from `image` is looked up.
  std::string res = " /Resources << /XObject << /I " + std::to_string(images_[size_t(im)]) + " 0 R >> >>";
  // A picture fills the unit square with its top at y = 1. The matrix stretches it over the 8 by 8
  // cell and turns it over, because y runs downwards in the cell.
  tiles_.push_back(stream(tiledict(1, unit, pageh_) + res, "q 8 0 0 -8 0 8 cm /I Do Q"));
  return int(tiles_.size()) - 1;
}

// One graphics state for each distinct opacity, set for fills (ca) and strokes (CA) alike.
// `alphas_` and `alphavals_` grow together, so one index fits both.
int pdfdoc::alpha(double a) {
  for (size_t i = 0; i < alphavals_.size(); ++i)
    if (alphavals_[i] == a) return int(i);
  int n = newobj();
  beginobj(n);
  std::string s = "<< /Type /ExtGState /ca ";
  pdfnum(s, a);
  s += " /CA ";
  pdfnum(s, a);
  s += " >>";
  put(s);
  endobj();
  alphas_.push_back(n);
  alphavals_.push_back(a);
  return int(alphas_.size()) - 1;
}

void pdfdoc::writeface(const face& f, int n) {
  // n: the descriptor; then the font file and the ToUnicode map.
  QByteArray head = f.raw.fontTable("head"), hhea = f.raw.fontTable("hhea"), post = f.raw.fontTable("post"),
             os2 = f.raw.fontTable("OS/2");
  double upem = f.raw.unitsPerEm() > 0 ? f.raw.unitsPerEm() : 1000;
  // Font units to thousandths of the em, the measure a descriptor uses.
  auto em = [&](int v) { return std::to_string(std::lround(v * 1000 / upem)); };
  // The angle is a signed whole part and a fraction of 65536: a whole part of -12 with a fraction
  // of 32768 is -11.5.
  double italic = s16(post, 4) + u16(post, 6) / 65536.0;
  bool fixed = u32(post, 12) != 0;
  int ascent = s16(hhea, 4), descent = s16(hhea, 6);
  // The capital height is in the OS/2 table from version 2 on, at byte 88; for older or shorter
  // tables the ascent stands in.
  int cap = u16(os2, 0) >= 2 && os2.size() >= 90 ? s16(os2, 88) : ascent;
  std::string d = "<< /Type /FontDescriptor /FontName /" + f.name + " /Flags " +
                  std::to_string(32 | (fixed ? 1 : 0) | (italic != 0 ? 64 : 0)) + " /FontBBox [" + em(s16(head, 36)) +
                  ' ' + em(s16(head, 38)) + ' ' + em(s16(head, 40)) + ' ' + em(s16(head, 42)) + "] /ItalicAngle ";
  pdfnum(d, italic);
  d += " /Ascent " + em(ascent) + " /Descent " + em(descent) + " /CapHeight " + em(cap) + " /StemV 80 /FontFile2 " +
       std::to_string(n + 1) + " 0 R >>";
  beginobj(n);
  put(d);
  endobj();

  std::string file = sfnt(f.raw, f.used);
  // Length1 is the size of the font file before compression; the stream's own Length is the
  // compressed one.
  stream(" /Length1 " + std::to_string(file.size()), file, n + 1);

  std::vector<std::pair<unsigned, char16_t>> map;
  for (size_t g = 0; g < f.used.size(); ++g)
    if (f.used[g]) map.emplace_back(unsigned(g), f.used[g]);
  std::string cmap =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
  // A bfchar block may hold at most 100 entries, so 250 glyphs are written as blocks of 100, 100
  // and 50.
  for (size_t i = 0; i < map.size(); i += 100) {
    size_t k = std::min(map.size(), i + 100);
    putint(cmap, (long long)(k - i));
    cmap += " beginbfchar\n";
    for (size_t j = i; j < k; ++j) {
      puthex4(cmap, map[j].first);
      cmap += ' ';
      puthex4(cmap, map[j].second);
      cmap += '\n';
    }
    cmap += "endbfchar\n";
  }
  cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
  stream("", cmap, n + 2);
}

void pdfdoc::writefont(const sized& f, int n, int face) {
  // n: the Type 0 font; then its CID font, over the face's descriptor and map at `face`.
  const std::string& name = faces_[size_t(f.face)].name;
  beginobj(n);
  put("<< /Type /Font /Subtype /Type0 /BaseFont /" + name + " /Encoding /Identity-H /DescendantFonts [" +
      std::to_string(n + 1) + " 0 R] /ToUnicode " + std::to_string(face + 2) + " 0 R >>");
  endobj();
  std::string w = "[";
  // Writes each run of neighbouring known widths behind its first glyph id. Widths of 500, 600 and
  // 250 for glyphs 36, 37 and 40 give "36 [500 600 ] 40 [250 ]".
  for (size_t g = 0; g < f.widths.size();) {
    if (f.widths[g] < 0) {
      ++g;
      continue;
    }
    putint(w, (long long)g);
    w += " [";
    for (; g < f.widths.size() && f.widths[g] >= 0; ++g) {
      pdfnum(w, f.widths[g]);
      w += ' ';
    }
    w += "] ";
  }
  w += ']';
  beginobj(n + 1);
  put("<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + name +
      " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor " +
      std::to_string(face) + " 0 R /CIDToGIDMap /Identity /W " + w + " >>");
  endobj();
}

// Writes what had to wait for the last page: fonts can be made only when every glyph drawn is
// known. Faces come before the fonts that name their objects, and the resources after both, as
// they list all the object numbers.
bool pdfdoc::finish() {
  if (inpage_ || kids_.empty()) endpage();  // a document has at least one page
  std::vector<int> faceobj, fontobj;
  for (const face& f : faces_) {
    // Three numbers in a row, for the descriptor, the font file and the character map: writeface
    // and writefont reach the others as n + 1 and n + 2, so nothing may call newobj in between.
    int n = newobj();
    newobj();
    newobj();
    faceobj.push_back(n);
    writeface(f, n);
  }
  for (const sized& f : fonts_) {
    // A pair again: the font names its CID font as n + 1.
    int n = newobj();
    newobj();
    fontobj.push_back(n);
    writefont(f, n, faceobj[size_t(f.face)]);
  }
  // The place in the vector becomes the name's number, the same one the pages have used (/F0,
  // /Im2). The vectors may therefore only be appended to, never reordered.
  auto names = [](std::string& s, const char* prefix, const std::vector<int>& objs) {
    for (size_t i = 0; i < objs.size(); ++i) {
      s += " /";
      s += prefix;
      putint(s, (long long)i);
      s += ' ';
      putint(s, objs[i]);
      s += " 0 R";
    }
  };
  std::string r = "<< /ProcSet [/PDF /Text /ImageB /ImageC] /ColorSpace << /PCS [/Pattern /DeviceRGB] >> /Font <<";
  names(r, "F", fontobj);
  r += " >> /XObject <<";
  names(r, "Im", images_);
  r += " >> /Pattern <<";
  names(r, "H", hatches_);
  names(r, "T", tiles_);
  r += " >> /ExtGState <<";
  names(r, "A", alphas_);
  r += " >> >>";
  beginobj(OBJ_RESOURCES);
  put(r);
  endobj();

  std::string k = "<< /Type /Pages /Count " + std::to_string(kids_.size()) + " /Kids [";
  for (int kid : kids_) {
    putint(k, kid);
    k += " 0 R ";
  }
  k += "] >>";
  beginobj(OBJ_PAGES);
  put(k);
  endobj();
  beginobj(OBJ_CATALOG);
  put("<< /Type /Catalog /Pages 2 0 R >>");
  endobj();
  beginobj(OBJ_INFO);
  put(title_.empty() ? "<< >>" : "<< /Title " + title_ + " >>");
  endobj();

  // Taken before the table is put out, as startxref must give the place of its first byte.
  size_t xref = offset();
  std::string x = "xref\n0 " + std::to_string(offsets_.size()) + "\n0000000000 65535 f \n";
  char line[24];
  for (size_t i = 1; i < offsets_.size(); ++i) {
    // Each entry must be exactly 20 bytes, the blank before the line end included, because readers
    // find entry n by multiplying. The buffer of 24 also has room for the terminating zero.
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", offsets_[i]);
    x += line;
  }
  // Size counts entry 0 as well, so it is one more than the highest object number.
  x += "trailer\n<< /Size " + std::to_string(offsets_.size()) + " /Root 1 0 R /Info 4 0 R >>\nstartxref\n" +
       std::to_string(xref) + "\n%%EOF\n";
  put(x);
  // The last piece may be smaller than OUTBUF and still be waiting; only after this does `failed_`
  // speak for the whole file. The descriptor stays open for the caller.
  flush();
  return !failed_;
}

}  // namespace win
