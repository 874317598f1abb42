// Picture files for the picture tests, written here: BMP, PCX, GIF and TGA byte by byte,
// JPEG and TIFF through Qt's writers. A picture is its pixels (0xRRGGBB, rows from the top);
// the paletted forms take its distinct colours as their colour table, in order of first use.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "win16/profile.h"

namespace kaldotest {

// Points WIN.INI's import folder at the build's filter modules, which a test program (not
// in the program's folder) finds nowhere else.
inline void setimpdir() { win::WriteProfileString("Ombrevo_Import", "import_dir", KALDO_BINARY_DIR "/src"); }

struct picimg {
  int w = 0, h = 0;
  std::vector<uint32_t> px;
  uint32_t at(int x, int y) const { return px[size_t(y) * size_t(w) + size_t(x)]; }
};

// A picture of w × h in four quarters of the colours (top left, top right, bottom left,
// bottom right).
picimg quarters(int w, int h, uint32_t tl, uint32_t tr, uint32_t bl, uint32_t br);

// BMP files of 24 bits, or 8 or 4 bits with a colour table.
std::string bmpbytes(const picimg& img, int bits = 24);
// PCX files of one kind: 1 black and white (colours 0x000000 and 0xFFFFFF only), 4 sixteen
// colours in four planes, 8 256 colours with the palette at the end, 24 three planes.
std::string pcxbytes(const picimg& img, int kind);
// A GIF89a of up to 256 colours (LZW codes kept at one width by a clear code every two
// pixels).
std::string gifbytes(const picimg& img);
// An uncompressed 24-bit TGA, rows from the bottom, with the second edition's footer.
std::string tgabytes(const picimg& img);
// A JPEG (quality 100) or TIFF written by Qt; "" when Qt cannot write it.
std::string qtbytes(const picimg& img, const char* fmt);

void wrtbytes(const std::string& path, const std::string& bytes);

}  // namespace kaldotest
