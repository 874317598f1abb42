// The six filter modules as the program loads them: each reads its own format into a DIB
// that passes the checks, refuses the others' files, and refuses broken files cleanly.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>

#include "filters/dibfmt.h"
#include "filters/fltapi.h"
#include "support/picfix.h"

namespace kaldotest {
namespace {

using namespace flt;

// One loaded module and its four entry points. A null handle means it has not been loaded yet.
struct module {
  void* so = nullptr;
  CheckImportFileFn chk = nullptr;
  ProcessImportFileFn prc = nullptr;
  ReleaseDIBFn rel = nullptr;
  SetMemoryDiscardMethodFn dsc = nullptr;
};

// Each name serves as the library's file name, the key in the module map, the choice of sample and
// the sample file's extension.
const char* const NAMES[] = {"BMP", "PCX", "GIF", "JPG", "TGA", "TIF"};

// Loads a module on first use and keeps it for the later tests. The reference stays good while
// other modules are added, since a std::map does not move its entries.
module& mod(const std::string& name) {
  static std::map<std::string, module> mods;
  module& m = mods[name];
  if (!m.so) {
    std::string path = std::string(KALDO_BINARY_DIR) + "/src/" + name + ".DLL";
    // The modules export the same four names. RTLD_LOCAL keeps them out of the global scope, and
    // dlsym on the handle finds this module's own.
    m.so = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m.so) ADD_FAILURE() << dlerror();
    m.chk = reinterpret_cast<CheckImportFileFn>(dlsym(m.so, "CheckImportFile"));
    m.prc = reinterpret_cast<ProcessImportFileFn>(dlsym(m.so, "ProcessImportFile"));
    m.rel = reinterpret_cast<ReleaseDIBFn>(dlsym(m.so, "ReleaseDIB"));
    m.dsc = reinterpret_cast<SetMemoryDiscardMethodFn>(dlsym(m.so, "SetMemoryDiscardMethod"));
  }
  return m;
}

// The picture every format's sample holds: four quarters.
picimg sample() { return quarters(16, 12, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF); }

// A name that matches none of the tests falls through to the TIFF sample, so a new format needs
// its own line here.
std::string samplebytes(const std::string& name) {
  picimg img = sample();
  if (name == "BMP") return bmpbytes(img, 24);
  if (name == "PCX") return pcxbytes(img, 24);
  if (name == "GIF") return gifbytes(img);
  if (name == "TGA") return tgabytes(img);
  if (name == "JPG") return qtbytes(img, "jpeg");
  return qtbytes(img, "tiff");
}

// The result of importing a file, with the DIB checked and its pixels read.
struct imp {
  // The module's return value, 1 on success and 0 on refusal; res is the finer result code read
  // from the record. inf is filled only when a DIB came back, so check ret before using it.
  int16_t ret = 0;
  uint16_t res = 0;
  dibinf inf;
  std::vector<uint8_t> dib;
};
// Runs one import through the module: fills a record with the path, calls it, then takes the
// result and the DIB out of the same record. The DIB is copied and released here, so callers own
// plain bytes and have nothing to free.
imp import(const std::string& name, const std::string& path) {
  module& m = mod(name);
  std::vector<uint8_t> rec(IMPRECSIZ, 0);
  // The record starts zeroed and at most IMPNAMMAX - 1 characters are copied, so the name keeps
  // its closing zero even when the path is cut.
  std::strncpy(reinterpret_cast<char*>(rec.data()), path.c_str(), IMPNAMMAX - 1);
  imp out;
  m.dsc(0, 0);
  out.ret = m.prc(rec.data());
  out.res = getimpres(rec.data());
  uint32_t siz = 0;
  void* dib = getimpdib(rec.data(), &siz);
  if (dib) {
    // EXPECT rather than ASSERT, which cannot be used in a function that returns a value. A failed
    // check is recorded and the copy and release still happen.
    EXPECT_EQ(dibchk(dib, siz, &out.inf), FI_OK) << name;
    out.dib.assign(static_cast<uint8_t*>(dib), static_cast<uint8_t*>(dib) + siz);
    m.rel(dib);
  }
  return out;
}

// The colour of a pixel of a DIB (x from the left, y from the top).
uint32_t pixel(const imp& i, uint32_t x, uint32_t y) {
  const uint8_t* tbl = i.dib.data() + i.inf.hdrsiz;
  // Rows are stored bottom up: in a picture 12 high, y = 3 is stored row 8.
  const uint8_t* row = tbl + i.inf.palsiz + size_t(i.inf.hgt - 1 - y) * i.inf.rowsiz;
  uint32_t idx;
  switch (i.inf.bits) {
    case 24:
      // Pixels are stored blue, green, red; the result is 0xRRGGBB, as in picimg.
      return uint32_t(row[3 * x + 2]) << 16 | uint32_t(row[3 * x + 1]) << 8 | row[3 * x];
    case 8:
      idx = row[x];
      break;
    case 4:
      // The left pixel of a pair is in the high half: x = 5 is the low half of byte 2.
      idx = x & 1 ? row[x / 2] & 15 : row[x / 2] >> 4;
      break;
    default:
      // The leftmost pixel is the top bit: x = 10 is bit 5 of byte 1.
      idx = (row[x / 8] >> (7 - x % 8)) & 1;
      break;
  }
  // Entries are taken as 4 bytes each, so this does not suit a DIB with a core header.
  return uint32_t(tbl[4 * idx + 2]) << 16 | uint32_t(tbl[4 * idx + 1]) << 8 | tbl[4 * idx];
}

// Allows each channel to be off by 8, as JPEG does not keep colours exactly: 0xF80000 passes for
// 0xFF0000 (7 off), 0xF60000 does not (9 off).
bool near(uint32_t a, uint32_t b) {
  for (int s = 0; s < 24; s += 8)
    if (std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)) > 8) return false;
  return true;
}

// Compares one pixel in the middle of each quarter, away from the edges where lossy coding blends
// colours; for 16 × 12 these are (4,3), (12,3), (4,9) and (12,9). A wrong size returns before a
// pixel is read, but only from this function.
void expectquarters(const imp& i, const picimg& img, const std::string& what) {
  ASSERT_EQ(i.inf.wid, uint32_t(img.w)) << what;
  ASSERT_EQ(i.inf.hgt, uint32_t(img.h)) << what;
  for (auto [x, y] : {std::pair{img.w / 4, img.h / 4},
                      {3 * img.w / 4, img.h / 4},
                      {img.w / 4, 3 * img.h / 4},
                      {3 * img.w / 4, 3 * img.h / 4}})
    EXPECT_TRUE(near(pixel(i, uint32_t(x), uint32_t(y)), img.at(x, y)))
        << what << " at " << x << "," << y << ": " << std::hex << pixel(i, uint32_t(x), uint32_t(y));
}

TEST(FilterModules, EachReadsItsFormatAndRefusesTheOthers) {
  for (const char* name : NAMES) {
    std::string bytes = samplebytes(name);
    ASSERT_FALSE(bytes.empty()) << name;
    // All the samples are written before any module runs, since each module is offered every one
    // of them.
    wrtbytes(std::string("sample.") + name, bytes);
  }
  for (const char* name : NAMES) {
    for (const char* other : NAMES)
      EXPECT_EQ(mod(name).chk((std::string("sample.") + other).c_str()) != 0, std::strcmp(name, other) == 0)
          << name << " offered the " << other << " sample";
    imp i = import(name, std::string("sample.") + name);
    ASSERT_EQ(i.ret, 1) << name;
    EXPECT_EQ(i.res, FI_OK) << name;
    expectquarters(i, sample(), name);
  }
}

TEST(FilterModules, PalettedPicturesKeepTheirColourTables) {
  picimg four = quarters(10, 6, 0x800000, 0x008080, 0xC0C0C0, 0x000000);
  picimg bw = quarters(20, 6, 0x000000, 0xFFFFFF, 0xFFFFFF, 0x000000);
  struct {
    const char* what;
    const char* mod;
    std::string bytes;
    // A reference to one of the two pictures above, which outlive the table.
    const picimg& img;
    // The depth and colour count expected of the DIB, not of the file: the 16-colour BMP comes
    // back at 8 bits with its 16 entries, and the GIF at 8 bits with 4.
    uint16_t bits;
    uint32_t clr;
  } cases[] = {
      {"PCX, black and white", "PCX", pcxbytes(bw, 1), bw, 1, 2},
      {"PCX, 16 colours in planes", "PCX", pcxbytes(four, 4), four, 4, 16},
      {"PCX, 256 colours", "PCX", pcxbytes(four, 8), four, 8, 256},
      {"GIF, 4 colours", "GIF", gifbytes(four), four, 8, 4},
      {"BMP, 16 colours", "BMP", bmpbytes(four, 4), four, 8, 16},
      {"BMP, 256 colours", "BMP", bmpbytes(four, 8), four, 8, 256},
  };
  for (const auto& c : cases) {
    wrtbytes("pal.pic", c.bytes);
    imp i = import(c.mod, "pal.pic");
    ASSERT_EQ(i.ret, 1) << c.what << " " << i.res;
    EXPECT_EQ(i.inf.bits, c.bits) << c.what;
    EXPECT_EQ(i.inf.clrcnt, c.clr) << c.what;
    expectquarters(i, c.img, c.what);
  }
}

TEST(FilterModules, BrokenAndHostileFilesAreRefusedWithoutADib) {
  std::string bmp = bmpbytes(sample(), 24);
  std::string pcx = pcxbytes(sample(), 24);
  std::string wide = bmp, pcxwide = pcx, pcxbig = pcx, pcxshort = pcx.substr(0, 200);
  uint32_t w = 40000;
  std::memcpy(wide.data() + 18, &w, 4);
  // PCX stores the last column and row, so 40000 means 40001 pixels. The line length at 66 is
  // raised to 20002, 20001 made even, so that the big picture's lines hold its width and its size
  // is what gets refused.
  uint16_t x1 = 40000, big = 20000, bpl = 20002;
  std::memcpy(pcxwide.data() + 8, &x1, 2);
  std::memcpy(pcxbig.data() + 8, &big, 2);  // 20001 × 20001 true colour: over 256 MiB
  std::memcpy(pcxbig.data() + 10, &big, 2);
  std::memcpy(pcxbig.data() + 66, &bpl, 2);
  struct {
    const char* what;
    const char* mod;
    std::string bytes;
    uint16_t res;
  } cases[] = {
      {"a BMP cut in its rows", "BMP", bmp.substr(0, bmp.size() - 30), FI_CORRUPT},
      {"a BMP cut in its header", "BMP", bmp.substr(0, 20), FI_CORRUPT},
      {"a BMP 40000 pixels wide", "BMP", wide, FI_TOOBIG},
      {"a PCX cut in its rows", "PCX", pcxshort, FI_CORRUPT},
      {"a PCX 40001 pixels wide", "PCX", pcxwide, FI_TOOBIG},
      {"a PCX whose DIB passes 256 MiB", "PCX", pcxbig, FI_TOOBIG},
      {"a GIF cut after its header", "GIF", gifbytes(sample()).substr(0, 30), FI_CORRUPT},
      {"no picture at all", "JPG", "not a picture", FI_NOTTYPE},
  };
  for (const auto& c : cases) {
    wrtbytes("bad.pic", c.bytes);
    imp i = import(c.mod, "bad.pic");
    EXPECT_EQ(i.ret, 0) << c.what;
    EXPECT_EQ(i.res, c.res) << c.what;
    // A refusal must leave no DIB in the record, not just return 0.
    EXPECT_TRUE(i.dib.empty()) << c.what;
  }
  imp none = import("BMP", "no-such-file.bmp");
  EXPECT_EQ(none.ret, 0);
  EXPECT_EQ(none.res, FI_COULDNOTOPEN);
}

}  // namespace
}  // namespace kaldotest
