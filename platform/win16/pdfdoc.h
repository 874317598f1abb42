// The PDF file the built-in PDF printer writes (inside platform/win16 only): objects written
// one after the other to a descriptor through a buffer, each page's content stream
// compressed and written the moment the page ends, and at the end the fonts, the one
// resource dictionary every page shares, the page tree, the cross-reference table and the
// trailer.
//
// A face is embedded once, whatever the number of pages and sizes it is drawn on: a
// TrueType font file of the glyphs used, with one descriptor and one ToUnicode map that
// gives each used glyph back its character, so text can be extracted. Each size it is drawn
// at is a CIDFontType2 font of its own (Identity-H encoding: a glyph id is a character
// code) over that file, whose widths are the advances the program measured at that size,
// so text needs no position corrections but where the program spaces it out. Pictures and
// patterns are written when first used and named in the shared resources.
#pragma once

#include <QImage>
#include <QRawFont>

#include <QString>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace win {

// A number as the content streams write it: at most three decimals, none when whole.
void pdfnum(std::string& out, double v);
// The same at `at`, which has room for PDFNUM_MAX characters; returns the end.
constexpr size_t PDFNUM_MAX = 40;
char* pdfnum(char* at, double v);

class pdfdoc {
 public:
  // Begins the document on `fd` (the caller's, left open): pages of `w` × `h` points.
  void open(int fd, double w, double h, const QString& title);
  // The content stream of the page being drawn (begun by the first call after open or
  // endpage), in the page's own operators.
  std::string& page();
  // The page is open: page() was called since the last endpage.
  bool inpage() const { return inpage_; }
  void endpage();
  // Writes what is left and the file's end; false when a write failed at any time.
  bool finish();

  // The font of a raw font (a face at one size): its index (resource /F<index>); its face
  // is embedded at the end.
  int font(const QRawFont& raw);
  // A run of glyphs drawn in `font` at its size of `size` device units: the first time a
  // glyph is drawn in the font, the character it shows (`chars`, by glyph; none: unknown)
  // and the program's width of it (`devwidths`, device units; none or 0: unknown) are kept.
  // `adv` gets each glyph's advance in thousandths of the size as the document gives it: the
  // program's width (rounded up a little), else the face's own.
  void useglyphs(int font, const QList<quint32>& ids, const QString& chars, const QList<int>& devwidths, double size,
                 std::vector<double>& adv);

  // A picture as an image object (resource /Im<index>); the same pixels give one object.
  int image(const QImage& img);
  // A hatch (0 horizontal, 1 vertical, 2 "\", 3 "/", 4 cross, 5 diagonal cross) as an
  // uncoloured tiling pattern of 8 device units of `unit` points (resource /H<index>).
  int hatch(int style, double unit);
  // An 8 × 8 device unit tile of a picture as a tiling pattern (resource /T<index>).
  int tile(const QImage& img, double unit);
  // A constant opacity (resource /A<index>).
  int alpha(double a);

 private:
  struct face {
    QRawFont raw;
    std::string name;            // the PostScript name
    std::vector<int> widths;     // by glyph, thousandths of the em
    std::vector<char16_t> used;  // by glyph: the character shown, 0 when not drawn
  };
  struct sized {
    int face = 0;
    std::vector<double> widths;  // by glyph, thousandths of the size; < 0 when not drawn
  };
  int fd_ = -1;
  bool failed_ = false;
  std::string buf_;              // written, not yet on the descriptor
  size_t flushed_ = 0;           // bytes on the descriptor
  std::vector<size_t> offsets_;  // by object number; 0: not written (yet)
  std::vector<int> kids_;        // the page objects
  std::string mediabox_;
  double pageh_ = 0;  // points
  std::string content_;
  bool inpage_ = false;
  std::vector<face> faces_;
  std::unordered_map<std::string, int> facebykey_;
  std::vector<sized> fonts_;
  std::vector<std::pair<QRawFont, int>> rawfonts_;      // the font of each raw font seen
  size_t lastraw_ = 0;                                  // the raw font asked for last
  std::vector<int> images_, hatches_, tiles_, alphas_;  // object numbers
  std::unordered_map<uint64_t, int> imagebyhash_;
  std::vector<double> alphavals_;
  int hatchstyle_[6] = {-1, -1, -1, -1, -1, -1};  // the pattern of each hatch style
  std::string title_;
  std::vector<unsigned char> zbuf_;  // the compressed data of the stream being written, kept for the next

  size_t offset() const { return flushed_ + buf_.size(); }
  void put(std::string_view s);
  void flush();
  int newobj();  // a number for an object written later
  void beginobj(int n);
  void endobj();
  // An object with a dictionary and a Flate-compressed stream of `data`.
  int stream(std::string_view dict, std::string_view data, int n = 0);
  // `data` compressed (held in zbuf_ until the next call); empty when the compressor failed.
  std::string_view deflated(std::string_view data);
  int facefor(const QRawFont& raw);  // the face's index, added when new
  void writeface(const face& f, int n);
  void writefont(const sized& f, int n, int face);
};

}  // namespace win
