// Export output: the tab-separated text of composed pages byte for byte, the export file
// opened and closed, and the failures of creating and writing it.
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

#include "base/winutl3.h"
#include "document/docfix.h"
#include "document/winsav.h"
#include "output/bckout.h"
#include "output/bckrun.h"
#include "shell/windde.h"
#include "support/files.h"
#include "win16/gmem.h"

namespace kaldotest {
namespace {

// One paragraph of a page object: its text, table style and column.
struct para {
  const char* txt;
  // Style 0 is text outside a table; 1 and 2 are the styles of two and three columns that SetUp
  // creates. Columns count from 0.
  uint16_t sty = 0, col = 0;
};

class Export : public DocTest {
 protected:
  void SetUp() override {
    DocTest::SetUp();
    usefonts();
    app()->wnd.actses = ses();
    ASSERT_EQ(crecoldef(app(), 1, 2, 0, 180, 1, "T1"), 1);
    ASSERT_EQ(crecoldef(app(), 2, 3, 0, 180, 1, "T2"), 1);
  }
  void TearDown() override {
    // lay() enters each section here, so a test frees none itself; they go before the base fixture
    // ends the session.
    for (docobj* o : pages_) freobjtre(app(), o, 0);
    frewrtfnt(app());
    frememout(app());
    DocTest::TearDown();
  }
  // A page object (a section copy) whose text holds the paragraphs, laid out.
  docobj* page(std::initializer_list<para> ps) {
    docobj* s = newsct(SCT_BDY);
    for (const para& p : ps) addpgh(s, {p.txt}, p.sty, p.col);
    lay(s);
    return s;
  }
  void lay(docobj* s) {
    // The layout fills this with the display lines, and the writer goes by them, so a section must
    // pass through lay() before text() can show it.
    txt(s)->dsp = credspinf(app(), nullptr, 10);
    lngrct r = s->chd->rct;
    EXPECT_EQ(laytxt(app(), app()->hic, s, r, txt(s)->fstpgh, &txt(s)->dsp, nullptr, ses(), 0), 1);
    pages_.push_back(s);
  }
  // What wrttxtsct writes for the page object.
  std::string text(docobj* obj) {
    // Empties the memory output first, so a second call in one test returns the bytes of its own
    // object and not those of both.
    frememout(app());
    EXPECT_EQ(wrttxtsct(app(), WRTMEM, obj), 1);
    // No block exists when nothing was written.
    if (!app()->mem.hdl) return "";
    auto* p = static_cast<const char*>(win::GlobalLock(app()->mem.hdl));
    // The length comes from the count of used bytes, not from a closing zero, and the copy is made
    // while the block is locked.
    std::string s(p, app()->mem.usd);
    win::GlobalUnlock(app()->mem.hdl);
    return s;
  }
  std::vector<docobj*> pages_;
};

// Within one style a higher column gives a tab, while the same column (a second paragraph in the
// cell) or a lower one (a new row) gives a line end. A change of style ends the line even where
// the column rises, as from column 0 of T1 to column 1 of T2 in the last case.
TEST_F(Export, ParagraphsEndTheirLinesAndCellsOfARowAreSeparatedByTabs) {
  struct {
    const char* what;
    std::initializer_list<para> ps;
    const char* bytes;
  } cases[] = {
      {"plain paragraphs", {{"Sales"}, {""}, {"by region"}}, "Sales\r\n\r\nby region\r\n"},
      {"a two-column table, two rows", {{"a", 1, 0}, {"b", 1, 1}, {"c", 1, 0}, {"d", 1, 1}}, "a\tb\r\nc\td\r\n"},
      {"a cell of two paragraphs", {{"a1", 1, 0}, {"a2", 1, 0}, {"b", 1, 1}}, "a1\r\na2\tb\r\n"},
      {"a row that stops before its last cell", {{"a", 2, 0}, {"b", 2, 1}, {"c", 2, 0}}, "a\tb\r\nc\r\n"},
      {"a table entered and left", {{"head"}, {"a", 1, 0}, {"b", 1, 1}, {"foot"}}, "head\r\na\tb\r\nfoot\r\n"},
      {"one table after another", {{"a", 1, 0}, {"b", 2, 1}}, "a\r\nb\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(text(page(c.ps)), c.bytes) << c.what;
}

TEST_F(Export, FieldsWriteTheirValueTextAndAnEmptyFieldStillEndsItsLine) {
  docobj* v = mkvar("price");
  docobj* s = newsct(SCT_BDY);
  pgh* p1 = addpgh(s, {"Price: ", v, ""}, 1, 0);
  addpgh(s, {v, ""}, 1, 1);
  addpgh(s, {v, ""});
  // The three fields share one variable but each has a value of its own: "12.50" here, an empty
  // text in the second cell, and none set for the last paragraph, which still gives its line end.
  asvar(nth(p1, 1))->val = cretxtnod(app(), "12.50");
  asvar(nxtpgh(p1)->fstblk)->val = cretxtnod(app(), "");
  lay(s);
  EXPECT_EQ(text(s), "Price: 12.50\t\r\n\r\n");
}

TEST_F(Export, OnlyTheParagraphsUpToTheLastDisplayLineAreWritten) {
  // The rest of the text continues on the next page.
  docobj* s = page({{"one"}, {"two"}, {"three"}});
  // Only the line count is lowered; the third paragraph stays in the text, so the writer must stop
  // by the lines and not at the end of the list.
  txt(s)->dsp->lincnt = 2;
  EXPECT_EQ(text(s), "one\r\ntwo\r\n");
  // Pictures, lines and rectangles write nothing.
  lindat* ld = static_cast<lindat*>(alcobjdat(app(), OBJ_LIN, sizeof(lindat)));
  // The line becomes a child of the section and is freed with its tree.
  creobjchd(app(), OBJ_LIN, 0, {0, 0, 100, 0}, ld, s);
  EXPECT_EQ(text(s), "one\r\ntwo\r\n");
}

TEST_F(Export, PagesAreSeparatedByOneFormFeedAndTheFileEndsWithoutOne) {
  std::string path = (std::filesystem::current_path() / "pages.txt").string();
  bckrun run;
  ASSERT_EQ(opnexp(app(), &run, RUN_FIL, EXP_TXT, path.c_str()), 1);
  ASSERT_GT(run.outfil, 0);
  docobj* p1 = page({{"a", 1, 0}, {"b", 1, 1}});
  docobj* p2 = page({{"c", 1, 0}, {"d", 1, 1}});
  EXPECT_EQ(wrttxtsct(app(), run.outfil, p1), 1);
  // The form feed comes from this call alone, so it is made between two pages and not after the
  // last.
  EXPECT_EQ(wrttxtpag(app(), run.outfil), 1);
  EXPECT_EQ(wrttxtsct(app(), run.outfil, p2), 1);
  clsexp(app(), &run, EXP_TXT);
  EXPECT_EQ(run.outfil, 0);
  // Read only after clsexp has closed the file.
  EXPECT_EQ(slurp(path), "a\tb\r\n\fc\td\r\n");
  EXPECT_TRUE(boxes().empty());
}

TEST_F(Export, WhileReportFilesAreLockedATextFileIsWrittenLockedAndTheMemoryOutputStaysPlain) {
  std::string path = (std::filesystem::current_path() / "locked.txt").string();
  docobj* p = page({{"ab"}});
  // Set before opnexp and left on until the memory output has been checked too.
  app()->wnd.appflg |= APF_LOCKED;
  bckrun run;
  ASSERT_EQ(opnexp(app(), &run, RUN_FIL, EXP_TXT, path.c_str()), 1);
  EXPECT_EQ(wrttxtsct(app(), run.outfil, p), 1);
  EXPECT_EQ(wrttxtpag(app(), run.outfil), 1);
  clsexp(app(), &run, EXP_TXT);
  // "ab\r\n\f", each byte in locked form.
  EXPECT_EQ(slurp(path), "\x3B\x38\x57\x50\x56");
  // The flag is still on here, so it is the target of the output that decides whether bytes are
  // locked.
  EXPECT_EQ(text(p), "ab\r\n");
  app()->wnd.appflg &= ~APF_LOCKED;
  EXPECT_TRUE(boxes().empty());
}

TEST_F(Export, RtfToTheMemoryOutputGetsItsHeaderAndClosingBraceAndFreesItsFaces) {
  bckrun run;
  ASSERT_EQ(opnexp(app(), &run, RUN_MEM, EXP_RTF, nullptr), 1);
  // The memory output has no file handle and is marked by -1; 0 means that no export is open.
  EXPECT_EQ(run.outfil, -1);
  EXPECT_TRUE(app()->wrtfnt[0].nam) << "the header entered the report's face";
  clsexp(app(), &run, EXP_RTF);
  EXPECT_EQ(run.outfil, 0);
  EXPECT_FALSE(app()->wrtfnt[0].nam) << "the face table ends with the export";
  // The memory block outlives clsexp, which only completes its text; TearDown frees it.
  auto* p = static_cast<const char*>(win::GlobalLock(app()->mem.hdl));
  std::string s(p, app()->mem.usd);
  win::GlobalUnlock(app()->mem.hdl);
  EXPECT_EQ(s.rfind("{\\rtf", 0), 0u) << s.substr(0, 40);
  EXPECT_EQ(s.back(), '}');
}

TEST_F(Export, AFileThatCannotBeCreatedIsReportedAndPostedToTheClient) {
  // The folder "missing" is not created, so the file cannot be either.
  std::string path = (std::filesystem::current_path() / "missing" / "out.txt").string();
  bckrun run;
  EXPECT_EQ(opnexp(app(), &run, RUN_FIL, EXP_TXT, path.c_str()), 0);
  EXPECT_EQ(run.outfil, 0);
  EXPECT_FALSE(std::filesystem::exists(path));
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].text, "Unable to open file " + path + ".");
  ASSERT_TRUE(app()->lstres);
  EXPECT_EQ(std::string(app()->lstres), boxes()[0].text) << "the client learns why the run fails";
}

TEST_F(Export, AFailedWriteIsReportedAndStopsTheWriter) {
  // This device opens normally but fails each write for lack of space.
  int fd = ::open("/dev/full", O_WRONLY);
  ASSERT_GE(fd, 0);
  // No buffer is attached to the handle, so the failure shows in the very call that writes, and
  // each of the two calls adds its own message box.
  EXPECT_EQ(wrttxtsct(app(), fd, page({{"lost"}})), 0);
  EXPECT_EQ(wrttxtpag(app(), fd), 0);
  ::close(fd);
  ASSERT_EQ(boxes().size(), 2u);
  EXPECT_EQ(boxes()[0].text, "An error occurred writing output to a file.");
}

// Held bytes that cannot be written fail the export where they are written out, and every
// later write of the file fails too, so the rest of a run cannot pass for a whole file.
TEST_F(Export, HeldBytesThatCannotBeWrittenFailTheWriterFromThenOn) {
  int fd = ::open("/dev/full", O_WRONLY);
  ASSERT_GE(fd, 0);
  // From here on, writes to this handle are collected in memory, so the next one succeeds although
  // the device takes nothing.
  opnfilbuf(app(), fd);
  EXPECT_EQ(wrttxtsct(app(), fd, page({{"held"}})), 1) << "held, not yet written";
  EXPECT_TRUE(boxes().empty());
  // The first real write happens here, and with it the first message.
  EXPECT_EQ(flsexp(app(), fd), 0);
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].text, "An error occurred writing output to a file.");
  // A single form feed could simply be held as the text was, but the earlier failure sticks to the
  // buffer.
  EXPECT_EQ(wrttxtpag(app(), fd), 0);
  // Closing reports the failure as well and still releases the buffer; the handle stays open for
  // the test to close.
  EXPECT_EQ(clsfilbuf(app(), fd, 0), 0);
  EXPECT_EQ(app()->fbf, nullptr);
  ::close(fd);
}

}  // namespace
}  // namespace kaldotest
