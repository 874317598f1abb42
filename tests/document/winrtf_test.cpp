// The RTF export pieces: metafile pictures in hexadecimal lines, graphics placed by their
// section and held back below the output limit, and a whole export that LibreOffice opens.
#include "document/winrtf.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "docfix.h"
#include "document/datobj.h"
#include "document/winsav.h"
#include "output/bckrun.h"
#include "shell/windde.h"
#include "support/pdf.h"
#include "win16/gmem.h"
#include "win16/dc.h"
#include "win16/gdi.h"
#include "win16/metafile.h"

namespace kaldotest {
namespace {

// Builds small documents in memory, hands them to the RTF export writers with WRTMEM as target,
// and compares the text left in the app's memory block. The picture tests turn the hexadecimal
// text back into 16-bit words and look for metafile records; the last test joins the pieces in
// file order and lets LibreOffice convert them to PDF. The fixture supplies the active session, a
// 96 pixel per inch screen and one font in slot 1. Output gathers in one block until frememout
// drops it, so a test that wants to see a second result alone must clear it first.
class RtfTest : public DocTest {
 protected:
  void SetUp() override {
    DocTest::SetUp();
    app()->wnd.actses = ses();
    app()->scrlpx = app()->scrlpy = 96;
    fntent& f = app()->fnttbl[1];
    std::strcpy(f.reqfac, "Arial");
    f.pts = 12, f.pitfam = 0x22, f.weight = 400;
    // The count is one past the highest slot in use, so slot 1 needs a count of 2.
    app()->fntcnt = 2;
  }
  void TearDown() override {
    // The face table and the output block hang on the app, so both go before the base class takes
    // its turn.
    frewrtfnt(app());
    frememout(app());
    DocTest::TearDown();
  }
  // Copies exactly the used bytes out of the block, which stays locked only for the copy. The
  // block itself is left in place, so a later write appends to it.
  std::string mem() {
    if (!app()->mem.hdl) return "";
    auto* p = static_cast<const char*>(win::GlobalLock(app()->mem.hdl));
    std::string s(p, app()->mem.usd);
    win::GlobalUnlock(app()->mem.hdl);
    return s;
  }
  pgh* add(docobj* sct, std::initializer_list<piece> pcs, uint16_t sty = 0, uint16_t col = 0) {
    pgh* p = addpgh(sct, pcs, sty, col);
    // Every block gets font 1, the slot filled in SetUp, so that runs name a font that exists.
    for (blk* b = p->fstblk; b; b = nxtblk(b)) b->fntidx = 1;
    return p;
  }
};

// The hexadecimal text of a "\pict" group back into words, with the group's frame.
struct pict {
  std::string head;  // up to and with the space before the bytes
  std::vector<std::string> lines;
  std::vector<win::WORD> words;
};
// Reads the first picture in the text only: the bytes begin after the space that follows \pichgoal
// and its number, and end at the brace with its paragraph mark. Line ends are taken out before
// decoding.
pict rdpict(const std::string& s) {
  pict p;
  size_t b = s.find("\\pichgoal");
  b = s.find(' ', b) + 1;
  p.head = s.substr(0, b);
  size_t e = s.find("} \\par \r\n", b);
  std::string hex = s.substr(b, e - b);
  size_t at = 0;
  while (at < hex.size()) {
    size_t nl = hex.find("\r\n", at);
    p.lines.push_back(hex.substr(at, nl == std::string::npos ? std::string::npos : nl - at));
    at = nl == std::string::npos ? hex.size() : nl + 2;
  }
  std::string all;
  for (const std::string& l : p.lines) all += l;
  // Four characters make one word, low byte first, as metafiles store them: "0E15" is the bytes 14
  // and 21 and gives 0x150E.
  for (size_t i = 0; i + 3 < all.size(); i += 4) {
    unsigned lo = std::stoul(all.substr(i, 2), nullptr, 16), hi = std::stoul(all.substr(i + 2, 2), nullptr, 16);
    p.words.push_back(static_cast<win::WORD>(lo | (hi << 8)));
  }
  return p;
}

TEST_F(RtfTest, MetafileBytesStandInLinesOf254HexCharacters) {
  win::HGLOBAL g = win::GlobalAlloc(win::GMEM_MOVEABLE, 4000);
  auto* b = static_cast<uint8_t*>(win::GlobalLock(g));
  // The pattern wraps at 256 and gives neighbouring bytes different values, so a lost or swapped
  // byte shows up.
  for (int i = 0; i < 4000; ++i) b[i] = static_cast<uint8_t>(i * 7);
  win::GlobalUnlock(g);
  ASSERT_EQ(wrtmetpic(app(), WRTMEM, g, 2000, 3000, 5000, 1000, 200), 1);  // frees the block
  pict p = rdpict(mem());
  // The frame comes from the edges passed in: the width is 5000 - 200 = 4800 and the height 3000 -
  // 1000 = 2000, with 200 and 1000 as the position.
  EXPECT_EQ(p.head, "\\pvpg\\phpg\\posx200\\posy1000{\\pict\\wmetafile8\\picw0\\pich0\\picwgoal4800\\pichgoal2000 ");
  // 4000 bytes are 8000 characters. A line of 254 holds 127 bytes, so 31 full lines take 7874
  // characters and the last one keeps 126.
  ASSERT_EQ(p.lines.size(), 32u);
  for (size_t i = 0; i < 31; ++i) EXPECT_EQ(p.lines[i].size(), 254u);
  EXPECT_EQ(p.lines[31].size(), 126u);
  ASSERT_EQ(p.words.size(), 2000u);
  // Word 1 is made of bytes 2 and 3, which the pattern set to 14 and 21.
  EXPECT_EQ(p.words[1], static_cast<win::WORD>(uint8_t(14) | (uint8_t(21) << 8)));
  EXPECT_EQ(mem().substr(mem().size() - 9), "} \\par \r\n");
}

TEST_F(RtfTest, ARectangleIsABlackOutlineOfItsSizeAndALineKeepsItsPen) {
  docobj* s = mksct(SCT_BDY, 1, 2000, 3000);
  rctdat* r = crerctdat(app());
  *r = {40, {9, 10, 11}, 3, 4};
  docobj* ro = creobjchd(app(), OBJ_RCT, 0, {100, 200, 3100, 1200}, r, s);
  ASSERT_EQ(wrtrctpic(app(), WRTMEM, ro, s, nullptr), 1);
  pict p = rdpict(mem());
  // The section's corner (1440, 2000) places it; 2 twips on every side.
  EXPECT_NE(p.head.find("\\posx1538\\posy2198{\\pict\\wmetafile8\\picw0\\pich0\\picwgoal3004\\pichgoal1004 "),
            std::string::npos);
  ASSERT_GT(p.words.size(), 9u);
  std::vector<std::pair<win::WORD, std::vector<win::WORD>>> recs;
  // The records start after the metafile header's 9 words. Each opens with its size in words, as
  // two words low first, then the function number; that size counts these three words too, so the
  // next record is at + size. Function 0 ends the file, and a size below 3 would not lead past the
  // record's own head.
  for (size_t at = 9; at + 3 <= p.words.size();) {
    uint32_t size = p.words[at] | (uint32_t(p.words[at + 1]) << 16);
    if (p.words[at + 2] == 0 || size < 3) break;
    recs.push_back({p.words[at + 2], {p.words.begin() + long(at) + 3, p.words.begin() + long(at + size)}});
    at += size;
  }
  using rv = std::vector<std::pair<win::WORD, std::vector<win::WORD>>>;
  // Metafile parameters stand in reverse order, so the rectangle reads bottom, right, top, left.
  // Its width of 40 and its colours leave no trace here: the pen is black with width 0. The second
  // pen is selected before object 0 is deleted, because a pen still selected must not be deleted.
  EXPECT_EQ(recs, (rv{{win::META_SETMAPMODE, {win::MM_ANISOTROPIC}},
                      {win::META_SETWINDOWEXT, {1440, 1440}},
                      {win::META_SETVIEWPORTEXT, {96, 96}},
                      {win::META_SETBKMODE, {win::TRANSPARENT}},
                      {win::META_CREATEPENINDIRECT, {win::PS_INSIDEFRAME, 0, 0, 0, 0}},
                      {win::META_SELECTOBJECT, {0}},
                      {win::META_RECTANGLE, {1000, 3000, 0, 0}},
                      {win::META_CREATEPENINDIRECT, {win::PS_SOLID, 0, 0, 0, 0}},
                      {win::META_SELECTOBJECT, {1}},
                      {win::META_DELETEOBJECT, {0}}}));

  // rdpict takes the first picture it meets, so the rectangle has to go before the line is
  // written.
  frememout(app());
  auto* l = malobj<lindat>(app());
  *l = {{100, 300}, {1100, 800}, 30, 9};
  docobj* lo = creobjchd(app(), OBJ_LIN, 0, {100, 300, 1100, 800}, l, s);
  ASSERT_EQ(wrtlinpic(app(), WRTMEM, lo, s, nullptr), 1);
  pict q = rdpict(mem());
  // The margin here is 90 twips, three times the pen width of 30: 1440 + 100 - 90 = 1450 and 2000
  // + 300 - 90 = 2210. The line's 1000 by 500 grows by 180 each way.
  EXPECT_NE(q.head.find("\\posx1450\\posy2210{\\pict\\wmetafile8\\picw0\\pich0\\picwgoal1180\\pichgoal680 "),
            std::string::npos);
  // The pen record holds style, width as x and y, then the colour as two words. Colour 9 is full
  // red, 0x000000FF, so its low word is 0x00FF.
  const std::vector<win::WORD> pen = {win::META_CREATEPENINDIRECT, win::PS_INSIDEFRAME, 30, 0, 0x00FF, 0};
  const std::vector<win::WORD> mov = {win::META_MOVETO, 0, 0, win::META_LINETO, 500, 1000};
  auto has = [&](const std::vector<win::WORD>& seq) {
    return std::search(q.words.begin(), q.words.end(), seq.begin(), seq.end()) != q.words.end();
  };
  EXPECT_TRUE(has(pen));
  // Each record is searched from its function word, because the size of the next record stands
  // between the two. The coordinates come y first, so 500 precedes 1000.
  EXPECT_TRUE(has({win::META_MOVETO, 0, 0}));
  EXPECT_TRUE(has({win::META_LINETO, 500, 1000}));
  (void)mov;
}

TEST_F(RtfTest, APictureIsAStretchedCopyOfItsBitmapAtItsScreenSize) {
  docobj* s = mksct(SCT_BDY, 1, 2000, 3000);
  auto* bd = static_cast<bmpdat*>(alcobjdat(app(), OBJ_BMP, sizeof(bmpdat)));
  // No pixels are passed in; the test looks at sizes and record kinds, not at the picture's
  // content.
  bd->bmp = win::CreateBitmap(4, 2, 1, 24, nullptr);
  bd->pixwid = 4, bd->pixhgt = 2;
  docobj* po = creobjchd(app(), OBJ_BMP, 0, {0, 0, 1440, 720}, bd, s);
  ASSERT_EQ(wrtbmppic(app(), WRTMEM, po, s, nullptr), 1);
  pict p = rdpict(mem());
  EXPECT_NE(p.head.find("\\posx1440\\posy2000{\\pict\\wmetafile8\\picw0\\pich0\\picwgoal1440\\pichgoal720 "),
            std::string::npos);
  auto has = [&](const std::vector<win::WORD>& seq) {
    return std::search(p.words.begin(), p.words.end(), seq.begin(), seq.end()) != p.words.end();
  };
  // The object's 1440 by 720 twips are 96 by 48 pixels, and the record stores y before x.
  EXPECT_TRUE(has({win::META_SETWINDOWEXT, 48, 96}));  // an inch by half an inch at 96 pixels
  EXPECT_TRUE(has({win::META_DIBSTRETCHBLT}));
  win::DeleteObject(bd->bmp);
  // Cleared so that the picture's record does not go on naming a deleted bitmap.
  bd->bmp = nullptr;
}

TEST_F(RtfTest, GraphicsBelowTheOutputLimitAreLeftOut) {
  docobj* s = mksct(SCT_BDY, 1, 2000, 3000);
  add(s, {"x"});
  creobjchd(app(), OBJ_RCT, 0, {0, 100, 500, 600}, crerctdat(app()), s);   // top 2100
  creobjchd(app(), OBJ_RCT, 0, {0, 900, 500, 1400}, crerctdat(app()), s);  // top 2900
  bckrun run;
  // The limit reaches the writer through the report's run. The first rectangle starts at 2100 but
  // ends at 2600, past 2500, and is still expected, so the top edge decides.
  run.btmlim = 2500;
  bckrpt rpt;
  rpt.run = &run;
  ASSERT_TRUE(wrtsctcnt(app(), WRTMEM, s, 0, 0, 0, 0, &rpt));
  std::string out = mem();
  size_t n = 0;
  // Stepping one character on after each hit keeps the search from finding the same picture again.
  for (size_t at = 0; (at = out.find("{\\pict", at)) != std::string::npos; ++at) ++n;
  EXPECT_EQ(n, 1u);
  EXPECT_NE(out.find("\\posy2098"), std::string::npos);
}

// A three-page export: the header, each page's sections, a page break between pages and the
// closing brace, opened by LibreOffice and converted to PDF.
TEST_F(RtfTest, LibreOfficeOpensAnExportWithItsTextTableAndPages) {
  std::string soffice = runcmd("command -v soffice 2>/dev/null");
  if (soffice.empty()) GTEST_SKIP() << "LibreOffice is not installed (package libreoffice-writer-nogui)";
  // The record is allocated for its number of columns, so the size must be worked out for both
  // before either is filled.
  auto* cd = static_cast<coldef*>(malsiz(app(), static_cast<uint16_t>(coldefsiz(2))));
  std::strcpy(cd->nam, "table1");
  cd->col[0] = {0, 2880, 180, 0};
  cd->col[1] = {3060, 2880, 180, 0};
  cd->colcnt = 2;
  ses()->coldefs[1] = cd;
  ses()->coldefcnt = 2;
  ses()->title = dupstr(app(), "Listings");
  docobj* p1 = mksct(SCT_BDY, 1, 1440, 1000);
  add(p1, {"First page {with braces} and \\backslash"});
  docobj* v = mkvar("price", 8);
  pgh* row = add(p1, {"Price"}, 1, 0);
  add(p1, {v}, 1, 1);
  // The value goes on the field in the row's second cell; an export prints this value where a
  // saved report would keep the variable's name.
  asvar(nth(nxtpgh(row), 0))->val = cretxtnod(app(), "125,000");
  auto* l = malobj<lindat>(app());
  *l = {{0, 900}, {5000, 900}, 20, 0};
  creobjchd(app(), OBJ_LIN, 0, {0, 900, 5000, 900}, l, p1);
  docobj* p2 = mksct(SCT_RFT, 1, 1440, 500);
  add(p2, {"Second page"});
  docobj* p3 = mksct(SCT_PFT, 1, 1440, 500);
  add(p3, {"Third page"});
  // From here the pieces add up in one memory block, so their order is the order of the file:
  // header, sections with breaks between them, end.
  ASSERT_TRUE(wrtrpthdr(app(), WRTMEM, 0));
  ASSERT_TRUE(wrtsctcnt(app(), WRTMEM, p1, 0, 0, 0, 0, nullptr));
  ASSERT_TRUE(wrtpagbrk(app(), WRTMEM));
  ASSERT_TRUE(wrtsctcnt(app(), WRTMEM, p2, 0, 0, 0, 0, nullptr));
  ASSERT_TRUE(wrtpagbrk(app(), WRTMEM));
  ASSERT_TRUE(wrtsctcnt(app(), WRTMEM, p3, 0, 0, 0, 0, nullptr));
  ASSERT_TRUE(wrtrptend(app(), WRTMEM));
  // The title came from dupstr and this fixture's TearDown does not release it.
  fresiz(app(), ses()->title);
  ses()->title = nullptr;
  {
    // The inner scope closes the stream, so the whole file is on disk before LibreOffice opens it.
    std::ofstream out("export.rtf", std::ios::binary);
    out << mem();
  }
  char cwd[4096];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  std::string dir = cwd;
  // A profile directory of its own keeps the conversion apart from the user's settings and running
  // instances, and the timeout turns a hang into a failure.
  std::string cmd = "cd '" + dir + "' && timeout 120 soffice -env:UserInstallation=file://" + dir +
                    "/lo-profile --headless --convert-to pdf --outdir '" + dir + "' export.rtf >/dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  std::string pdf = dir + "/export.pdf";
  // Two page breaks between three sections must give exactly three pages.
  EXPECT_EQ(pdfinfo(pdf, "Pages"), "3");
  std::string txt = pdftext(pdf);
  // The braces and the backslash have to come back as plain characters, which shows that the
  // reader understood the escapes.
  for (const char* s : {"First page {with braces} and \\backslash", "Price", "125,000", "Second page", "Third page"})
    EXPECT_NE(txt.find(s), std::string::npos) << s << "\n" << txt;
  // Each page's text on its page: the table and the line end the first, a text the second.
  size_t ff1 = txt.find('\f'), ff2 = txt.find('\f', ff1 + 1);
  // The extracted text has a form feed at each page's end, so offsets can be compared with the
  // first two. A missing text would give npos, larger than any offset, and is caught by the loop
  // above.
  EXPECT_LT(txt.find("125,000"), ff1);
  EXPECT_GT(txt.find("Second page"), ff1);
  EXPECT_LT(txt.find("Second page"), ff2);
  EXPECT_GT(txt.find("Third page"), ff2);
}

}  // namespace
}  // namespace kaldotest
