// Picture import in the program: which filter reads a file and where filters are loaded
// from, what a filter hands back checked before it is used, the picture palette, and DIBs
// and filters given back.
#include "output/picimp.h"

#include <dlfcn.h>

#include <filesystem>

#include "base/winlog.h"
#include "core/appctx.h"
#include "document/datobj.h"
#include "support/apptest.h"
#include "support/picfix.h"
#include "win16/ansi.h"
#include "win16/dc.h"
#include "win16/dib.h"
#include "win16/gdi.h"
#include "win16/profile.h"

namespace kaldotest {
namespace {

// The tests feed small generated pictures to the import and check which filter takes them, what
// comes back and who frees it. A file name goes through the filter table in app->pic.flt to a
// loaded module, which hands back a DIB that app->pic.dibs tracks until dibfre. The screen path
// turns that DIB into a bitmap and palette at once, while the print path keeps it in a bmpdat
// record. Teardown relies on that shared list: DIBs go back first, then the modules can unload.
class PicImp : public AppTest {
 protected:
  void SetUp() override { setimpdir(); }
  void TearDown() override {
    // The loop runs over a copy of the list, so dibfre can take entries out of app->pic.dibs
    // without upsetting the iteration.
    for (const picdib& d : std::vector<picdib>(app->pic.dibs)) dibfre(app, d.dib);
    // This comes after the DIBs, because a module with a DIB still out stays loaded past frepicflt
    // and the check below would then fail.
    frepicflt(app);
    for (const picflt& f : app->pic.flt) EXPECT_FALSE(f.mod) << "a filter left loaded";
  }
  // The filter that reads the file.
  int reader(const char* name) {
    std::string up = name;
    // The upper-cased copy is for matching the extension; the path is built from the name as
    // given, so a case-sensitive file system still finds the file.
    win::AnsiUpper(up.data());
    return fndpicflt(app, up.c_str(), picpath(app, name).c_str());
  }
};

// The quarters run top left, top right, bottom left, bottom right: red, green, blue, white.
picimg pic() { return quarters(8, 6, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF); }

TEST_F(PicImp, AFileGoesToTheFilterOfItsExtensionElseToTheFirstThatReadsIt) {
  wrtbytes("photo.jpeg", qtbytes(pic(), "jpeg"));
  wrtbytes("really-a-gif.bmp", gifbytes(pic()));
  wrtbytes("plain.pcx", pcxbytes(pic(), 24));
  wrtbytes("noext", tgabytes(pic()));
  wrtbytes("words.txt", "no picture");
  // The result is an index into the filter table, with -1 when no filter reads the file.
  EXPECT_EQ(reader("photo.jpeg"), 3) << "JPE matches no entry: tried in table order";
  EXPECT_EQ(reader("really-a-gif.bmp"), 2) << "BMP refuses it, GIF reads it";
  EXPECT_EQ(reader("plain.pcx"), 1);
  EXPECT_EQ(reader("noext"), 4);
  EXPECT_EQ(reader("words.txt"), -1);
  EXPECT_EQ(imppicfil(app, "missing.bmp"), nullptr);
  void* dib = imppicfil(app, "PHOTO.JPEG");
  ASSERT_TRUE(dib) << "the name is matched ignoring case";
  // The size is a 40-byte header plus 6 rows of 8 pixels at 3 bytes. A row is 24 bytes, already a
  // multiple of four, so there is no padding: 40 + 144 = 184.
  EXPECT_EQ(getdibsiz(app, dib), 40u + 24u * 6u);
}

TEST_F(PicImp, FiltersLoadOnlyFromTheProgramsFolderOrTheImportFolder) {
  wrtbytes("a.bmp", bmpbytes(pic()));
  // A filter planted in the current folder is never loaded.
  std::filesystem::copy_file(std::string(KALDO_BINARY_DIR) + "/src/BMP.DLL", "BMP.DLL");
  win::WriteProfileString("Ombrevo_Import", "import_dir", "");
  EXPECT_EQ(lodpicflt(app, "BMP.DLL"), nullptr);
  EXPECT_EQ(imppicfil(app, "a.bmp"), nullptr);
  // The same file now imports, which shows that the refusal above came from the folders searched
  // and not from the picture.
  setimpdir();
  EXPECT_TRUE(imppicfil(app, "a.bmp"));
}

TEST_F(PicImp, WhatAFilterHandsBackIsCheckedAndGivenBackWhenItFails) {
  win::WriteProfileString("Ombrevo_Import", "import_dir", FAKEFLT_DIR);
  // The test's own handle keeps the module mapped, so the counter function can still be called
  // after the program has let its filter go.
  void* so = dlopen(FAKEFLT_DIR "/BMP.DLL", RTLD_NOW | RTLD_LOCAL);
  ASSERT_TRUE(so);
  auto released = reinterpret_cast<int (*)()>(dlsym(so, "FakeReleased"));
  wrtbytes("whole.bmp", "0");
  wrtbytes("short.bmp", "1");
  wrtbytes("none.bmp", "2");
  void* dib = imppicfil(app, "whole.bmp");
  ASSERT_TRUE(dib);
  EXPECT_EQ(imppicfil(app, "short.bmp"), nullptr) << "a header that runs past its block";
  EXPECT_EQ(released(), 1) << "the refused DIB went back to its module";
  EXPECT_EQ(imppicfil(app, "none.bmp"), nullptr) << "success without a DIB";
  // The trace flag is global, so it is set around this one call and cleared before the checks.
  trcflg |= TRC_Y;
  EXPECT_EQ(imppicfil(app, "short.bmp"), nullptr);
  trcflg &= ~TRC_Y;
  ASSERT_FALSE(t_.boxes().empty()) << "the trace letter names the result";
  EXPECT_EQ(t_.boxes().back().text, "FI_CORRUPT");
  // Freed while a DIB is out, the module stays until the DIB goes back.
  frepicflt(app);
  EXPECT_TRUE(app->pic.flt[0].mod);
  dibfre(app, dib);
  // Three releases: the short DIB refused twice, then the whole one freed here. The import without
  // a DIB had nothing to give back.
  EXPECT_EQ(released(), 3);
  EXPECT_FALSE(app->pic.flt[0].mod);
  dlclose(so);
}

TEST_F(PicImp, SixteenColoursUseTheStockPaletteAndMoreAPaletteOfTheirOwn) {
  // All four colours belong to the standard sixteen, so the 4-bit file loses nothing and the same
  // pixel checks hold at each depth.
  picimg four = quarters(8, 6, 0x800000, 0x008080, 0xC0C0C0, 0x000000);
  struct {
    const char* file;
    std::string bytes;
    int entries;  // -1 the stock palette, 0 none
  } cases[] = {
      {"c16.bmp", bmpbytes(four, 4), -1},
      {"c256.bmp", bmpbytes(four, 8), 256},
      {"true.bmp", bmpbytes(four, 24), 0},
  };
  win::HDC mem = win::CreateCompatibleDC(nullptr);
  for (const auto& c : cases) {
    wrtbytes(c.file, c.bytes);
    uint16_t w = 0, h = 0;
    win::HBITMAP bmp = lodpicbmp(app, mem, c.file, &w, &h);
    ASSERT_TRUE(bmp) << c.file;
    EXPECT_EQ(w, 8);
    EXPECT_EQ(h, 6);
    win::HBITMAP old = win::SelectObject(mem, bmp);
    // The far corner is the black fourth quarter and the origin the dark red first one. A picture
    // loaded upside down would show 0x008080 here instead.
    EXPECT_EQ(win::GetPixel(mem, 7, 5), win::RGB(0, 0, 0)) << c.file;
    EXPECT_EQ(win::GetPixel(mem, 0, 0), win::RGB(0x80, 0, 0)) << c.file;
    // The old bitmap goes back first, since GDI does not delete a bitmap that is still selected
    // into a context.
    win::SelectObject(mem, old);
    win::DeleteObject(bmp);
    // For a palette of its own, GetPaletteEntries with a null buffer returns the number of
    // entries.
    if (c.entries < 0)
      EXPECT_EQ(app->pic.pal, win::GetStockPalette()) << c.file;
    else if (c.entries == 0)
      EXPECT_EQ(app->pic.pal, nullptr) << c.file;
    else
      EXPECT_EQ(win::GetPaletteEntries(app->pic.pal, 0, 256, nullptr), unsigned(c.entries)) << c.file;
    EXPECT_TRUE(app->pic.dibs.empty()) << "the screen import gives its DIB back";
  }
  win::DeleteDC(mem);
}

TEST_F(PicImp, APrintedPictureStretchesItsDibAndOneWithoutDrawsAFrame) {
  wrtbytes("p.pcx", pcxbytes(pic(), 24));
  bmpdat bd;
  ASSERT_TRUE(lodpicdib(app, &bd, "p.pcx"));
  win::HDC mem = win::CreateCompatibleDC(nullptr);
  // The target is twice the picture's 8 by 6, so pixel (15, 0) comes from source pixel (7, 0), the
  // green quarter, and (0, 11) from (0, 5), the blue one.
  win::HBITMAP bmp = win::CreateBitmap(16, 12, 1, 32, nullptr), old = win::SelectObject(mem, bmp);
  EXPECT_EQ(drwpicdib(app, mem, &bd, {0, 0, 16, 12}), 1);
  EXPECT_EQ(win::GetPixel(mem, 15, 0), win::RGB(0, 255, 0));
  EXPECT_EQ(win::GetPixel(mem, 0, 11), win::RGB(0, 0, 255));
  // The old pointer is kept as a key for the lookup below, where size 0 means the DIB is no longer
  // known.
  void* first = bd.dib;
  ASSERT_TRUE(lodpicdib(app, &bd, "p.pcx"));
  EXPECT_EQ(getdibsiz(app, first), 0u) << "the record gave back the DIB it held";
  dibfre(app, bd.dib);
  // Clearing the field keeps the record from pointing at a freed DIB and sets up the frame case: a
  // record without a DIB still draws and returns 1, a null record returns 0.
  bd.dib = nullptr;
  EXPECT_EQ(drwpicdib(app, mem, &bd, {0, 0, 16, 12}), 1) << "a frame in its place";
  EXPECT_EQ(drwpicdib(app, mem, nullptr, {0, 0, 16, 12}), 0);
  win::SelectObject(mem, old);
  win::DeleteObject(bmp);
  win::DeleteDC(mem);
}

}  // namespace
}  // namespace kaldotest
