// The DIB checks and the BMP file checks: every field of a header that could send a
// reader past its block is refused.
#include "filters/dibfmt.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "filters/fltapi.h"
#include "support/picfix.h"

namespace kaldotest {
namespace {

using namespace flt;

// Copies the value in host byte order, so the header fields come out little-endian only on a
// little-endian machine. Nothing checks the range: the caller keeps at + 4 within the vector.
void wr32(std::vector<uint8_t>& d, size_t at, uint32_t v) { std::memcpy(d.data() + at, &v, 4); }
void wr16(std::vector<uint8_t>& d, size_t at, uint16_t v) { std::memcpy(d.data() + at, &v, 2); }

// The block is exactly as long as dibsiz says, with no slack, so taking off a single byte must
// already make dibchk refuse it.
std::vector<uint8_t> mkdib(uint32_t w, uint32_t h, uint16_t bits, uint32_t clr) {
  std::vector<uint8_t> d(size_t(dibsiz(w, h, bits, clr)), 0);
  dibhdr(d.data(), w, h, bits, clr);
  return d;
}

TEST(DibFmt, AWholeDibPassesWithItsForm) {
  struct {
    uint32_t w, h;
    uint16_t bits;
    // Rows are padded to 4 bytes: 9 pixels of 1 bit need 2 bytes and take 4, 3 pixels of 24 bits
    // need 9 and take 12. The size is the 40-byte header, 4 bytes a colour and the rows, so 5 × 2
    // at 4 bits gives 40 + 64 + 2 × 4 = 112.
    uint32_t clr, row, siz;
  } cases[] = {
      {9, 3, 1, 2, 4, 40 + 8 + 12}, {5, 2, 4, 16, 4, 40 + 64 + 8}, {3, 2, 8, 256, 4, 40 + 1024 + 8},
      {3, 2, 24, 0, 12, 40 + 24},   {7, 1, 8, 5, 8, 40 + 20 + 8},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> d = mkdib(c.w, c.h, c.bits, c.clr);
    dibinf inf;
    ASSERT_EQ(dibchk(d.data(), d.size(), &inf), FI_OK) << c.bits;
    EXPECT_EQ(inf.rowsiz, c.row) << c.bits;
    EXPECT_EQ(inf.siz, c.siz) << c.bits;
    EXPECT_EQ(inf.clrcnt, c.clr) << c.bits;
    EXPECT_EQ(dibchk(d.data(), d.size() - 1, nullptr), FI_CORRUPT) << "one byte short, " << c.bits;
  }
}

TEST(DibFmt, HostileHeadersAreRefused) {
  struct {
    const char* what;
    // Lambdas without captures convert to this plain function pointer. The offsets are those of a
    // 40-byte info header: 4 width, 8 height, 12 planes, 14 bit count, 16 compression, 32 colours
    // used.
    void (*spoil)(std::vector<uint8_t>&);
    uint16_t res;
  } cases[] = {
      {"header size 0", [](std::vector<uint8_t>& d) { wr32(d, 0, 0); }, FI_CORRUPT},
      {"header size past the block", [](std::vector<uint8_t>& d) { wr32(d, 0, 0x7FFFFFFF); }, FI_CORRUPT},
      {"a later header form", [](std::vector<uint8_t>& d) { wr32(d, 0, 108); }, FI_NOTSUPPORTED},
      {"negative height", [](std::vector<uint8_t>& d) { wr32(d, 8, uint32_t(-2)); }, FI_CORRUPT},
      {"zero width", [](std::vector<uint8_t>& d) { wr32(d, 4, 0); }, FI_CORRUPT},
      {"width past the limit", [](std::vector<uint8_t>& d) { wr32(d, 4, 40000); }, FI_TOOBIG},
      {"height past the limit", [](std::vector<uint8_t>& d) { wr32(d, 8, 32768); }, FI_TOOBIG},
      {"over 256 MiB", [](std::vector<uint8_t>& d) { wr32(d, 4, 30000), wr32(d, 8, 30000); }, FI_TOOBIG},
      {"bit count 7", [](std::vector<uint8_t>& d) { wr16(d, 14, 7); }, FI_CORRUPT},
      {"bit count 32", [](std::vector<uint8_t>& d) { wr16(d, 14, 32); }, FI_NOTSUPPORTED},
      {"two planes", [](std::vector<uint8_t>& d) { wr16(d, 12, 2); }, FI_CORRUPT},
      {"compressed", [](std::vector<uint8_t>& d) { wr32(d, 16, 1); }, FI_NOTSUPPORTED},
      {"more colours than 4 bits hold", [](std::vector<uint8_t>& d) { wr32(d, 32, 17); }, FI_CORRUPT},
      {"colour count past 256", [](std::vector<uint8_t>& d) { wr16(d, 14, 24), wr32(d, 32, 257); }, FI_CORRUPT},
      {"colour table past the block", [](std::vector<uint8_t>& d) { wr16(d, 14, 8), wr32(d, 32, 0); }, FI_CORRUPT},
  };
  for (const auto& c : cases) {
    // A fresh DIB for each case, so no damage carries over. It has 40 + 64 + 16 = 120 bytes: a
    // header size of 108 still fits and is refused for its form, while 8 bits with a colour count
    // of 0 means 256 entries, 1024 bytes, which do not fit.
    std::vector<uint8_t> d = mkdib(4, 4, 4, 16);
    c.spoil(d);
    EXPECT_EQ(dibchk(d.data(), d.size(), nullptr), c.res) << c.what;
  }
  EXPECT_EQ(dibchk(nullptr, 100, nullptr), FI_CORRUPT);
  std::vector<uint8_t> d = mkdib(4, 4, 4, 16);
  EXPECT_EQ(dibchk(d.data(), 39, nullptr), FI_CORRUPT) << "shorter than its header";
}

TEST(DibFmt, CoreHeadersCountThreeBytesAColour) {
  // A 12-byte core header, 16 colours of 3 bytes, and 2 rows of 5 four-bit pixels, each 3 bytes
  // padded to 4. Width, height, planes and bit count are 16-bit words at 4, 6, 8 and 10.
  std::vector<uint8_t> d(12 + 16 * 3 + 4 * 2, 0);
  wr32(d, 0, 12), wr16(d, 4, 5), wr16(d, 6, 2), wr16(d, 8, 1), wr16(d, 10, 4);
  dibinf inf;
  ASSERT_EQ(dibchk(d.data(), d.size(), &inf), FI_OK);
  EXPECT_TRUE(inf.core);
  EXPECT_EQ(inf.palsiz, 48u);
  // A core header has no colour count field, so the 16 follows from its 4 bits a pixel.
  EXPECT_EQ(dibclr(d.data(), 12), 16u);
}

TEST(DibFmt, BmpFileChecksRefuseTruncatedAndHostileFiles) {
  std::string good = bmpbytes(quarters(6, 4, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF), 24);
  auto chk = [](const std::string& s) { return bmpchk(reinterpret_cast<const uint8_t*>(s.data()), s.size()); };
  ASSERT_EQ(chk(good), FI_OK);
  EXPECT_EQ(chk(good.substr(0, good.size() - 1)), FI_CORRUPT) << "a row cut short";
  EXPECT_EQ(chk(good.substr(0, 30)), FI_CORRUPT) << "the header cut short";
  // The prefix moves the BMP signature off the start, so the answer is "not this type" rather than
  // "corrupt".
  EXPECT_EQ(chk("GIF89a" + good), FI_NOTTYPE);
  struct {
    const char* what;
    // Offsets count from the start of the file, whose own header takes 14 bytes: 10 is where the
    // pixel bits begin, 14 the info header's size, 18 the width, 30 the compression and 46 the
    // colours used.
    size_t at;
    uint32_t val;
    uint16_t res;
  } cases[] = {
      {"bits beyond the file", 10, 0x7FFFFFF0, FI_CORRUPT},
      {"bits inside the header", 10, 20, FI_CORRUPT},
      {"header size 13", 14, 13, FI_CORRUPT},
      {"width past the limit", 18, 70000, FI_TOOBIG},
      {"a DIB past 256 MiB", 18, 32000, FI_TOOBIG},
      {"compression 9", 30, 9, FI_NOTSUPPORTED},
      {"run-length codes on 24 bits", 30, 1, FI_CORRUPT},
      {"colours past 256", 46, 1000, FI_CORRUPT},
  };
  for (const auto& c : cases) {
    std::string bad = good;
    // This case needs the height at 22 changed too: 32000 × 32000 × 3 bytes is about 3 GB, while
    // 32000 × 4 rows would be only 384000 bytes. It is picked by its text, so renaming the case in
    // the table drops this write.
    if (std::string(c.what) == "a DIB past 256 MiB") std::memcpy(bad.data() + 22, &c.val, 4);
    std::memcpy(bad.data() + c.at, &c.val, 4);
    EXPECT_EQ(chk(bad), c.res) << c.what;
  }
}

}  // namespace
}  // namespace kaldotest
