// Memory metafiles: the records GDI calls leave, byte for byte, the header that counts them,
// the object table, and the picture a stretched copy carries.
#include "win16/metafile.h"

#include <gtest/gtest.h>

#include <vector>

#include "win16/dc.h"
#include "win16/gdi.h"
#include "win16/gmem.h"

namespace win {
namespace {

// Records GDI calls into memory metafiles and compares the stored words with lists written out by
// hand. A parser turns the bits into records of function number and parameters, and on the way
// checks the header's total size, largest record and end record. Reading the bits uses up the
// metafile, so each one can be parsed only once. The tests cover the order of records and the
// reuse of object slots, the bitmap inside a stretched copy, and handles that must fail.
struct rec {
  WORD fn;
  std::vector<WORD> prm;
  bool operator==(const rec&) const = default;
};

// The metafile's bytes as words, its header checked against the records it holds.
std::vector<rec> parse(HMETAFILE mf, WORD* nobj = nullptr) {
  // The memory handle now belongs to this function, which frees it once the words are copied out.
  HGLOBAL g = GetMetaFileBits(mf);
  EXPECT_NE(g, nullptr);
  if (!g) return {};
  auto* b = static_cast<const BYTE*>(GlobalLock(g));
  DWORD bytes = GlobalSize(g);
  std::vector<WORD> w(bytes / 2);
  // Words are stored low byte first, whatever the order of the machine.
  for (size_t i = 0; i < w.size(); ++i) w[i] = WORD(b[2 * i] | (b[2 * i + 1] << 8));
  GlobalUnlock(g);
  GlobalFree(g);
  EXPECT_EQ(bytes % 2, 0u);
  EXPECT_EQ(w[0], 1);       // memory metafile
  EXPECT_EQ(w[1], 9);       // header words
  EXPECT_EQ(w[2], 0x0300);  // version
  // The total size is a count of words, header included, split into a low and a high word.
  EXPECT_EQ(w[3] | (DWORD(w[4]) << 16), w.size());
  EXPECT_EQ(w[8], 0);
  if (nobj) *nobj = w[5];
  std::vector<rec> out;
  DWORD maxrec = 0;
  // The first record follows the nine header words. Each record is a size in two words, a function
  // number and then its parameters, so the smallest is three words long.
  size_t at = 9;
  while (at + 3 <= w.size()) {
    DWORD size = w[at] | (DWORD(w[at + 1]) << 16);
    EXPECT_GE(size, 3u);
    // EXPECT does not stop the test, so this break is what prevents an endless loop on size 0 and
    // a read past the end.
    if (size < 3 || at + size > w.size()) break;
    // Taken before the end record is recognised, so that record counts too and an empty metafile
    // has a largest record of 3.
    maxrec = std::max(maxrec, size);
    if (w[at + 2] == 0) {  // the end record closes the file
      EXPECT_EQ(size, 3u);
      EXPECT_EQ(at + 3, w.size());
      break;
    }
    out.push_back({w[at + 2], std::vector<WORD>(w.begin() + long(at) + 3, w.begin() + long(at + size))});
    at += size;
  }
  EXPECT_EQ(w[6] | (DWORD(w[7]) << 16), maxrec);
  return out;
}

TEST(MetaFile, RecordsTheCallsInOrderWithTheirParametersReversed) {
  HDC dc = CreateMetaFile(nullptr);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_METAFILE);
  SetMapMode(dc, MM_ANISOTROPIC);
  // The parameters are stored last first, so -10, 20 becomes 20, -10 in the record.
  SetWindowOrg(dc, -10, 20);
  SetWindowExt(dc, 1440, 1440);
  SetViewportExt(dc, 96, 96);
  SetBkMode(dc, TRANSPARENT);
  // The colour is 0x00030201, stored as its low word 0x0201 and then 0x0003.
  SetTextColor(dc, RGB(1, 2, 3));
  HPEN pen = CreatePen(PS_INSIDEFRAME, 22, RGB(128, 0, 0));
  // CreatePen knows no context, so the pen's record can only be written when it is selected here.
  // It takes slot 0.
  HPEN old = SelectObject(dc, pen);
  MoveTo(dc, 5, 6);
  LineTo(dc, 700, -6);
  // The stock pen gets a record like any other object. Slot 0 is still held, so it goes into slot
  // 1.
  SelectObject(dc, old);
  EXPECT_TRUE(DeleteObject(pen));
  Rectangle(dc, 0, 0, 3000, 1000);
  HBRUSH hat = CreateHatchBrush(HS_CROSS, RGB(0, 0, 255));
  SelectObject(dc, hat);  // takes the pen's freed slot
  POINT tri[3] = {{0, 0}, {10, 0}, {0, 10}};
  // The points are not reversed: the count comes first, then x and y of each point in order.
  Polygon(dc, tri, 3);
  // The hatch brush holds slot 0 and the stock pen slot 1, so the white brush goes into slot 2.
  SelectObject(dc, GetStockBrush(WHITE_BRUSH));
  DeleteObject(hat);
  EXPECT_FALSE(TextOut(dc, 0, 0, "x", 1));  // no text in these metafiles
  HMETAFILE mf = CloseMetaFile(dc);
  EXPECT_EQ(GetMapMode(dc), 0);  // the context is gone
  WORD nobj = 0;
  std::vector<rec> got = parse(mf, &nobj);
  const std::vector<rec> want = {
      {META_SETMAPMODE, {MM_ANISOTROPIC}},
      {META_SETWINDOWORG, {20, WORD(-10)}},
      {META_SETWINDOWEXT, {1440, 1440}},
      {META_SETVIEWPORTEXT, {96, 96}},
      {META_SETBKMODE, {TRANSPARENT}},
      {META_SETTEXTCOLOR, {0x0201, 0x0003}},
      {META_CREATEPENINDIRECT, {PS_INSIDEFRAME, 22, 0, 0x0080, 0}},
      {META_SELECTOBJECT, {0}},
      {META_MOVETO, {6, 5}},
      {META_LINETO, {WORD(-6), 700}},
      {META_CREATEPENINDIRECT, {PS_SOLID, 0, 0, 0, 0}},  // the stock pen selected back
      {META_SELECTOBJECT, {1}},
      {META_DELETEOBJECT, {0}},
      {META_RECTANGLE, {1000, 3000, 0, 0}},
      {META_CREATEBRUSHINDIRECT, {BS_HATCHED, 0, 0x00FF, HS_CROSS}},
      {META_SELECTOBJECT, {0}},
      {META_POLYGON, {3, 0, 0, 10, 0, 0, 10}},
      {META_CREATEBRUSHINDIRECT, {BS_SOLID, 0xFFFF, 0x00FF, 0}},
      {META_SELECTOBJECT, {2}},
      {META_DELETEOBJECT, {0}},
  };
  EXPECT_EQ(got, want);
  // Four objects were created but slot 0 served twice, so the table needs only three slots.
  EXPECT_EQ(nobj, 3);
}

TEST(MetaFile, AStretchedCopyCarriesABottomUpPictureOfTheSource) {
  HDC mem = CreateCompatibleDC(nullptr);
  HBITMAP bmp = CreateCompatibleBitmap(nullptr, 3, 2);
  HBITMAP oldbmp = SelectObject(mem, bmp);
  SetPixel(mem, 0, 0, RGB(255, 0, 0));
  SetPixel(mem, 1, 0, RGB(0, 255, 0));
  SetPixel(mem, 2, 0, RGB(0, 0, 255));
  // Three different channel values in one flat row make both the row order and the byte order
  // visible in the result.
  for (int x = 0; x < 3; ++x) SetPixel(mem, x, 1, RGB(10, 20, 30));
  HDC dc = CreateMetaFile(nullptr);
  EXPECT_TRUE(StretchBlt(dc, 0, 0, 300, 200, mem, 0, 0, 3, 2, SRCCOPY));
  std::vector<rec> got = parse(CloseMetaFile(dc));
  // The bitmap is taken out of the context before it is deleted.
  SelectObject(mem, oldbmp);
  DeleteObject(bmp);
  DeleteDC(mem);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].fn, META_DIBSTRETCHBLT);
  const std::vector<WORD>& p = got[0].prm;
  // Ten parameter words, 20 words of bitmap header and at least one padded row must be there
  // before they are indexed.
  ASSERT_GE(p.size(), 10u + 20u + 6u);
  // SRCCOPY is 0x00CC0020, low word first. Then come the source height and width, the source
  // origin, the target height and width, and the target origin.
  EXPECT_EQ(std::vector<WORD>(p.begin(), p.begin() + 10),
            (std::vector<WORD>{0x0020, 0x00CC, 2, 3, 0, 0, 200, 300, 0, 0}));
  std::vector<BYTE> dib;
  for (size_t i = 10; i < p.size(); ++i) dib.push_back(BYTE(p[i])), dib.push_back(BYTE(p[i] >> 8));
  auto dw = [&](size_t at) { return DWORD(dib[at] | (dib[at + 1] << 8) | (dib[at + 2] << 16) | (dib[at + 3] << 24)); };
  EXPECT_EQ(dw(0), 40u);  // BITMAPINFOHEADER
  EXPECT_EQ(dw(4), 3u);
  EXPECT_EQ(dw(8), 2u);
  EXPECT_EQ(dib[14], 24);
  EXPECT_EQ(dw(20), 24u);  // two rows of 9 bytes padded to 12
  ASSERT_EQ(dib.size(), 40u + 24u);
  // Pixels are stored blue, green, red, so RGB(10, 20, 30) reads 30, 20, 10 and the red pixel 0,
  // 0, 255. Three zero bytes fill each row.
  const std::vector<BYTE> rows = {30, 20, 10,  30, 20,  10, 30,  20, 10, 0, 0, 0,  // the bottom row first
                                  0,  0,  255, 0,  255, 0,  255, 0,  0,  0, 0, 0};
  EXPECT_EQ(std::vector<BYTE>(dib.begin() + 40, dib.end()), rows);
}

TEST(MetaFile, BadHandlesFail) {
  EXPECT_EQ(CreateMetaFile("x.wmf"), nullptr);  // memory metafiles only
  HDC dc = CreateCompatibleDC(nullptr);
  // A context that is not a metafile is refused and lives on, so it still has to be deleted.
  EXPECT_EQ(CloseMetaFile(dc), nullptr);
  DeleteDC(dc);
  HMETAFILE mf = CloseMetaFile(CreateMetaFile(nullptr));
  HGLOBAL g = GetMetaFileBits(mf);
  ASSERT_NE(g, nullptr);
  // Nine header words and three for the end record are 12 words, or 24 bytes.
  EXPECT_EQ(GlobalSize(g), 24u);  // header and end record
  GlobalFree(g);
  EXPECT_EQ(GetMetaFileBits(mf), nullptr);  // the bits took the metafile
  EXPECT_FALSE(DeleteMetaFile(mf));
}

}  // namespace
}  // namespace win
