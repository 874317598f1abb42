// Whole runs of fixture reports over the file-based sample data, compared with what they must
// give: the text export byte for byte, the RTF export as LibreOffice reads it, the printed
// PDF's pages, their size and their text; and the failures that end a run with an error.
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "base/winprt.h"
#include "data/frt.h"
#include "data/windb.h"
#include "document/rptfix.h"
#include "output/bckcmp.h"
#include "output/bckrun.h"
#include "output/winrun.h"
#include "rptrun.h"
#include "support/allocsweep.h"
#include "support/files.h"
#include "support/smpdat.h"
#include "support/pdf.h"
#include "support/picfix.h"
#include "support/prvwalk.h"
#include "win16/dc.h"
#include "win16/gdi.h"
#include "win16/profile.h"
#include "win16/window.h"

namespace kaldotest {
namespace {

std::vector<std::string> gevents;
int32_t recntf(uint16_t type, intptr_t, const char* text, uint16_t) {
  gevents.push_back(std::string(type == 1 ? "error: " : "") + text);
  return 1;
}

class Golden : public RptFile {
 protected:
  void SetUp() override {
    RptFile::SetUp();
    mksmpdat();
    win::WriteProfileString("windows", "device", "KALDO PDF,KALDOPDF,FILE:");
    gevents.clear();
    app()->ntfcbk = recntf;
    app()->cmdflg |= CMF_QUIET;  // no print-abort dialog
  }
  void TearDown() override {
    app()->ntfcbk = nullptr;
    undo();
    RptFile::TearDown();
  }
  // Gives back what a run keeps: its records, the last error text, the connections.
  void undo() {
    frerunrec(app(), ses());
    ses()->rptfil = nullptr;
    fresiz(app(), app()->lstres);  // the last error text
    app()->lstres = nullptr;
    while (ses()->conlst.hed) frtdis(ses(), nullptr, static_cast<con*>(ses()->conlst.hed));
    rstdbstbl(app());
  }
  // Opens the fixture with its query and runs it to the destinations.
  int run(const char* fix, uint16_t runflg, uint16_t expfmt, const std::string& file) {
    return runfile(fixture(fix), runflg, expfmt, file);
  }
  int runfile(const std::string& rpt, uint16_t runflg, uint16_t expfmt, const std::string& file) {
    EXPECT_EQ(lodrptfil(rpt.c_str(), ses(), 1, 0), 1) << rpt;
    return runopen(runflg, expfmt, file);
  }
  // Runs the report read to the destinations.
  int runopen(uint16_t runflg, uint16_t expfmt, const std::string& file) {
    ses()->rptfil = rptnam_;  // as the report file command keeps it; the print job is named after it
    win::HDC dc = runflg & RUN_PRT ? creprtdc(app()) : nullptr;
    return runopnrpt(app(), ses(), runflg, expfmt, file.empty() ? nullptr : file.c_str(), dc);
  }
  char rptnam_[32] = "C:\\REPORTS\\AGENTS.KDF";
  std::string path(const char* name) { return (std::filesystem::current_path() / name).string(); }
  // The RTF file of the working folder converted to PDF beside it by LibreOffice, headless.
  void topdf(const char* rtf) {
    std::string dir = std::filesystem::current_path().string();
    std::string cmd = "cd '" + dir + "' && timeout 120 soffice -env:UserInstallation=file://" + dir +
                      "/lo-profile --headless --convert-to pdf --outdir '" + dir + "' " + rtf + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  }
};

bool haslo() { return !runcmd("command -v soffice 2>/dev/null").empty(); }

// The agents of each office on a page of their own, with the office totals and the total of
// all; the names carry Windows-1252 letters.
const char* const agentpages[] = {
    "Agents by office\r\nName\tFirst name\tQuota\r\nOffice Downtown\r\n"
    "Fischer\tVictor\t1,350,000\r\nKeller\tMaria\t1,200,000\r\nParker\tDavid\t1,050,000\r\n"
    "Ulrich\tYvonne\t900,000\r\nTotal Downtown\t\t4,500,000\r\nPage 1\r\n",
    "Agents by office\r\nName\tFirst name\tQuota\r\nOffice Lakeside\r\n"
    "Bront\xEB\tKaren\t1,000,000\r\nLopez\tHenry\t1,450,000\r\nQuinn\tZo\xEB\t1,300,000\r\n"
    "Vasquez\tThomas\t1,150,000\r\nTotal Lakeside\t\t4,900,000\r\nPage 2\r\n",
    "Agents by office\r\nName\tFirst name\tQuota\r\nOffice North\r\n"
    "Evans\tAndr\xE9\t1,100,000\r\nJensen\tRobert\t950,000\r\nNu\xF1"
    "ez\tFrank\t1,250,000\r\n"
    "Walsh\tOlivia\t1,400,000\r\nTotal North\t\t4,700,000\r\nPage 3\r\n",
    // The office footer breaks the page: the report's total comes on a page of its own.
    "Agents by office\r\nName\tFirst name\tQuota\r\nAll offices\t\t14,100,000\r\nPage 4\r\n",
};

TEST_F(Golden, TextExportGivesTheRowsCellsAndPagesByteForByte) {
  ASSERT_EQ(run("agents.kdf", RUN_FIL, EXP_TXT, path("agents.txt")), 1);
  std::string want = std::string(agentpages[0]) + "\f" + agentpages[1] + "\f" + agentpages[2] + "\f" + agentpages[3];
  EXPECT_EQ(slurp("agents.txt"), want);
  EXPECT_EQ(gevents, (std::vector<std::string>{"Report.Complete"}));
}

// The export's bytes are held and written a page at a time: whoever reads the file as it
// grows (a pipe, a client watching the file beside its target) has every finished page the
// moment the next page is output, and no part of the next.
TEST_F(Golden, TheTextExportFileHoldsEveryFinishedPageWhenTheNextIsOutput) {
  static std::vector<std::string> seen;
  seen.clear();
  setpagwat([](bckrpt* r, int) { seen.push_back(r->run->exptmp ? slurp(r->run->exptmp) : "no file beside"); });
  int ran = run("agents.kdf", RUN_FIL, EXP_TXT, path("agents.txt"));
  setpagwat(nullptr);
  ASSERT_EQ(ran, 1);
  ASSERT_EQ(seen.size(), 4u);
  std::string done;
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i], done) << "when page " << i + 1 << " is output";
    done += std::string(agentpages[i]) + "\f";
  }
}

// Out of memory anywhere in a text export of a report read from its file: the run always
// ends and leaves nothing allocated. When the allocation that fails is the run's own (the
// report was read whole), a run that starts tells its client how it ended, and one that
// says it is complete wrote the whole file.
TEST_F(Golden, TextExportWithEachAllocationFailingInTurnEndsCompleteOrFailed) {
  std::string want = std::string(agentpages[0]) + "\f" + agentpages[1] + "\f" + agentpages[2] + "\f" + agentpages[3];
  bool readwhole = true;
  kaldotest::allocsweep s;
  s.app = app();
  s.run = [&](long) {
    gevents.clear();
    int r = lodrptfil(fixture("agents.kdf").c_str(), ses(), 1, 0);
    readwhole = !app()->alcnum || app()->alccnt < uint32_t(app()->alcnum);  // the failure is still to come
    return r == 1 ? runopen(RUN_FIL, EXP_TXT, path("agents.txt")) : 0;
  };
  s.check = [&](long, int r) -> std::string {
    if (!readwhole) return "";                 // what the reader left out may change the run: it has only to end
    if (r == 0 && gevents.empty()) return "";  // not started: run start says so by its result
    // A failed run may first say why (an export file that could not be made).
    bool failed = !gevents.empty() && gevents.back() == "Report.Complete.Error";
    for (size_t i = 0; failed && i + 1 < gevents.size(); ++i) failed = gevents[i].rfind("error: ", 0) == 0;
    if (failed) return "";
    if (gevents != std::vector<std::string>{"Report.Complete"}) {
      std::string said;
      for (const std::string& e : gevents) said += " [" + e + "]";
      return "the run ended with the events" + said;
    }
    std::string got = slurp("agents.txt");
    if (got != want) {
      size_t at = std::mismatch(got.begin(), got.end(), want.begin(), want.end()).first - got.begin();
      return "a complete run wrote " + std::to_string(got.size()) + " bytes, the first wrong at " + std::to_string(at);
    }
    return "";
  };
  s.undo = [&] {
    undo();
    emptydoc();
    std::filesystem::remove("agents.txt");
  };
  kaldotest::sweepres r = kaldotest::runsweep(s);
  EXPECT_GT(r.count, 500);
  EXPECT_EQ(r.faults, std::vector<std::string>{});
}

TEST_F(Golden, RtfExportOpensInLibreOfficeWithItsPages) {
  if (!haslo()) GTEST_SKIP() << "LibreOffice is not installed (package libreoffice-writer-nogui)";
  ASSERT_EQ(run("agents.kdf", RUN_FIL, EXP_RTF, path("agents.rtf")), 1);
  EXPECT_EQ(gevents, (std::vector<std::string>{"Report.Complete"}));
  topdf("agents.rtf");
  EXPECT_EQ(pdfinfo("agents.pdf", "Pages"), "4");
  std::string txt = pdftext("agents.pdf");
  size_t ff1 = txt.find('\f'), ff2 = txt.find('\f', ff1 + 1), ff3 = txt.find('\f', ff2 + 1);
  for (const char* s : {"Agents by office", "Fischer", "4,500,000"}) EXPECT_LT(txt.find(s), ff1) << s << "\n" << txt;
  EXPECT_GT(txt.find("Lopez"), ff1);
  EXPECT_LT(txt.find("Lopez"), ff2);
  EXPECT_GT(txt.find("14,100,000"), ff3);
}

TEST_F(Golden, PrintedToPdfEachPageHoldsItsText) {
  ASSERT_EQ(run("agents.kdf", RUN_PRT, EXP_RTF, ""), 1);
  EXPECT_EQ(gevents, (std::vector<std::string>{"Report.Complete"}));
  std::string pdf = "AGENTS.pdf";
  ASSERT_TRUE(std::filesystem::exists(pdf)) << "named after the report";
  EXPECT_EQ(pdfinfo(pdf, "Pages"), "4");
  EXPECT_EQ(pdfinfo(pdf, "Page size"), "612 x 792 pts (letter)");
  std::vector<pdfword> words = pdfwords(pdf);
  // Each row's cells on one line of its page, in their columns from left to right.
  struct {
    int page;
    std::vector<std::string> row;
  } rows[] = {
      {1, {"Agents", "by", "office"}},
      {1, {"Name", "First", "name", "Quota"}},
      {1, {"Fischer", "Victor", "1,350,000"}},
      {1, {"Ulrich", "Yvonne", "900,000"}},
      {1, {"Total", "Downtown", "4,500,000"}},
      {1, {"Page", "1"}},
      {2, {"Lopez", "Henry", "1,450,000"}},
      {3,
       {"Nu\xC3\xB1"
        "ez",
        "Frank", "1,250,000"}},
      {3, {"Page", "3"}},
      {4, {"All", "offices", "14,100,000"}},
      {4, {"Page", "4"}},
  };
  for (const auto& r : rows) rowwords(words, r.page, r.row);
  for (const pdfword& w : words) {
    EXPECT_TRUE(w.page != 1 || w.text != "Lopez") << "Lakeside begins on page 2";
  }
}

// Labels three across in two groups of 8 and 2: the group header closes a row of two, the end
// of the data a row of two; every label is output by every destination.
TEST_F(Golden, EveryLabelOfARowLeftOpenIsOutput) {
  const std::vector<std::string> names = {"Garcia", "Miller",  "Schmidt", "Zimmer",  "Carter",
                                          "Ibsen",  "O'Brien", "Ulrich",  "Fischer", "Lopez"};
  ASSERT_EQ(run("label_rows.kdf", RUN_FIL, EXP_TXT, path("labels.txt")), 1);
  EXPECT_EQ(slurp("labels.txt"),
            "State IL\r\nGarcia\tMiller\tSchmidt\r\nZimmer\tCarter\tIbsen\r\nO'Brien\tUlrich\r\n"
            "State WY\r\nFischer\tLopez\r\n");
  frerunrec(app(), ses());
  emptydoc();
  ASSERT_EQ(run("label_rows.kdf", RUN_FIL, EXP_RTF, path("labels.rtf")), 1);
  std::string rtf = slurp("labels.rtf");
  for (const std::string& n : names) EXPECT_NE(rtf.find(n), std::string::npos) << n << " in the RTF export";
  frerunrec(app(), ses());
  emptydoc();
  std::strcpy(rptnam_, "C:\\REPORTS\\LABELS.KDF");
  ASSERT_EQ(run("label_rows.kdf", RUN_PRT, EXP_RTF, ""), 1);
  std::vector<pdfword> words = pdfwords("LABELS.pdf");
  for (const std::string& n : names)
    EXPECT_EQ(std::count_if(words.begin(), words.end(), [&](const pdfword& w) { return w.text == n; }), 1)
        << n << " printed";
}

// The sample listing's table rows as LibreOffice lays out its RTF export: the grand total's
// label and values on one line, each under its column's heading (the values right-aligned
// with theirs).
TEST_F(Golden, RtfExportOfTheListingKeepsEachTableRowOnOneLineInItsColumns) {
  if (!haslo()) GTEST_SKIP() << "LibreOffice is not installed (package libreoffice-writer-nogui)";
  ASSERT_EQ(runfile(example("listing.kdf"), RUN_FIL, EXP_RTF, path("listing.rtf")), 1);
  EXPECT_EQ(gevents, (std::vector<std::string>{"Report.Complete"}));
  topdf("listing.rtf");
  std::vector<pdfword> words = pdfwords("listing.pdf");
  auto grand = std::find_if(words.begin(), words.end(), [](const pdfword& w) { return w.text == "Grand"; });
  ASSERT_NE(grand, words.end());
  std::vector<const pdfword*> head = rowwords(words, grand->page, {"Date", "Price", "Commission"});
  std::vector<const pdfword*> row = rowwords(words, grand->page, {"Grand", "total", "924,572,750", "27,737,184.60"});
  ASSERT_EQ(head.size(), 3u);
  ASSERT_EQ(row.size(), 4u);
  EXPECT_NEAR(row[0]->xmin, head[0]->xmin, 1);
  EXPECT_NEAR(row[2]->xmax, head[1]->xmax, 1);
  EXPECT_NEAR(row[3]->xmax, head[2]->xmax, 1);
}

// The files of pictures.kdf: a picture of four quarters in each of the six formats, and the
// rows' pictures (one colour each) that the field PIC names.
constexpr uint32_t RED = 0xFF0000, GREEN = 0x00FF00, BLUE = 0x0000FF, WHITE = 0xFFFFFF;
const char* const PICFILES[] = {"A.BMP", "A.PCX", "A.GIF", "A.JPG", "A.TGA", "A.TIF"};
void mkpics() {
  setimpdir();
  picimg q = quarters(16, 12, RED, GREEN, BLUE, WHITE);
  const std::string bytes[] = {bmpbytes(q),        pcxbytes(q, 24), gifbytes(q),
                               qtbytes(q, "jpeg"), tgabytes(q),     qtbytes(q, "tiff")};
  for (int i = 0; i < 6; ++i) wrtbytes(PICFILES[i], bytes[i]);
  wrtbytes("red.bmp", bmpbytes(quarters(4, 4, RED, RED, RED, RED), 8));
  wrtbytes("blue.pcx", pcxbytes(quarters(4, 4, BLUE, BLUE, BLUE, BLUE), 8));
  wrtbytes("data/PICS.TXT", "NAME,PIC\r\nRed,red.bmp\r\nBlue,blue.pcx\r\n");
}

TEST_F(Golden, PicturesOfEveryFormatPrintToPdfEachInItsPlace) {
  mkpics();
  std::strcpy(rptnam_, "C:\\REPORTS\\PICTURES.KDF");
  ASSERT_EQ(run("pictures.kdf", RUN_PRT, EXP_RTF, ""), 1);
  pdfimg pg = pdfpage("PICTURES.pdf", 1);
  ASSERT_EQ(pg.w, 612);
  // At 72 dots an inch a pixel is 20 twips. Each picture is 72 × 54 pixels in the page
  // header, which begins 720 twips down; its quarters are checked at their centres.
  for (int i = 0; i < 6; ++i) {
    int x = (1440 + 1560 * i) / 20, y = (720 + 360) / 20;
    EXPECT_TRUE(nearclr(pg.at(x + 18, y + 13), RED)) << PICFILES[i] << std::hex << " " << pg.at(x + 18, y + 13);
    EXPECT_TRUE(nearclr(pg.at(x + 54, y + 13), GREEN)) << PICFILES[i];
    EXPECT_TRUE(nearclr(pg.at(x + 18, y + 40), BLUE)) << PICFILES[i];
    EXPECT_TRUE(nearclr(pg.at(x + 54, y + 40), WHITE)) << PICFILES[i];
    EXPECT_TRUE(nearclr(pg.at(x - 3, y + 13), WHITE)) << "nothing left of " << PICFILES[i];
  }
  // Each body row prints the picture its field names: 1440 twips a row from 2520 down.
  int x = (1440 + 2880 + 720) / 20;
  EXPECT_TRUE(nearclr(pg.at(x, (2520 + 540) / 20), RED)) << std::hex << pg.at(x, (2520 + 540) / 20);
  EXPECT_TRUE(nearclr(pg.at(x, (2520 + 1440 + 540) / 20), BLUE)) << std::hex << pg.at(x, (2520 + 1440 + 540) / 20);
  std::vector<pdfword> words = pdfwords("PICTURES.pdf");
  rowwords(words, 1, {"Red"});
  rowwords(words, 1, {"Blue"});
}

TEST(PicturesPreview, EveryPictureShowsInThePreview) {
  mksmpdat();  // data/ first, where the rows' file goes
  mkpics();
  // Rows enough for two pages: the preview waits on the first.
  std::string rows = "NAME,PIC\r\n";
  for (int i = 0; i < 7; ++i) rows += "Red,red.bmp\r\nBlue,blue.pcx\r\n";
  wrtbytes("data/PICS.TXT", rows);
  std::map<uint32_t, int> seen;
  int pages = walkprv(KALDO_SOURCE_DIR "/tests/fixtures/kdf/pictures.kdf", [&](appctx*, win::HWND prv, int) {
    win::RECT rc;
    win::GetClientRect(prv, &rc);
    win::HDC dc = win::GetDC(prv);
    for (int y = rc.top; y < rc.bottom; ++y)
      for (int x = rc.left; x < rc.right; ++x) {
        win::COLORREF c = win::GetPixel(dc, x, y);
        unsigned long rgb = (unsigned long)win::GetRValue(c) << 16 | win::GetGValue(c) << 8 | win::GetBValue(c);
        for (uint32_t k : {RED, GREEN, BLUE})
          if (nearclr(rgb, k)) ++seen[k];
      }
    win::ReleaseDC(prv, dc);
    return false;
  });
  EXPECT_EQ(pages, 1);
  // Six pictures' quarters of each colour, and the rows' red and blue pictures besides.
  EXPECT_GT(seen[GREEN], 6 * 400) << "a green quarter of each of the six pictures";
  EXPECT_GT(seen[RED], seen[GREEN]) << "the red row's picture";
  EXPECT_GT(seen[BLUE], seen[GREEN]) << "the blue row's picture";
}

TEST_F(Golden, PicturesOfEveryFormatExportToRtfAndOpenInLibreOffice) {
  mkpics();
  ASSERT_EQ(run("pictures.kdf", RUN_FIL, EXP_RTF, path("pictures.rtf")), 1);
  std::string rtf = slurp("pictures.rtf");
  size_t pics = 0;
  for (size_t at = 0; (at = rtf.find("{\\pict\\wmetafile8", at)) != std::string::npos; ++at) ++pics;
  EXPECT_EQ(pics, 8u) << "six file pictures and one for each row";
  if (!haslo()) GTEST_SKIP() << "LibreOffice is not installed (package libreoffice-writer-nogui)";
  topdf("pictures.rtf");
  pdfimg pg = pdfpage("pictures.pdf", 1);
  ASSERT_GT(pg.w, 0);
  // Every colour of the pictures is on the page, the rows' red and blue included.
  std::map<uint32_t, int> seen;
  for (int y = 0; y < pg.h; ++y)
    for (int x = 0; x < pg.w; ++x)
      for (uint32_t c : {RED, GREEN, BLUE})
        if (nearclr(pg.at(x, y), c)) ++seen[c];
  // Six quarters of about 36 × 27 pixels each, and the red and blue rows (72 × 54).
  EXPECT_GE(seen[RED], 6 * 30 * 20 + 60 * 40) << "six red quarters and the red row";
  EXPECT_GE(seen[GREEN], 6 * 30 * 20);
  EXPECT_LT(seen[GREEN], 6 * 30 * 20 + 60 * 40) << "no green row";
  EXPECT_GE(seen[BLUE], 6 * 30 * 20 + 60 * 40) << "six blue quarters and the blue row";
}

// Page 1 of drawing.kdf at 72 dots an inch (20 twips a pixel): the report header's texts in
// their alignments, fonts and colours, a boxed paragraph, a line, rectangles (solid, rounded,
// hatched, shadowed) and a picture, each checked where it must be.
TEST_F(Golden, PrintedElementsLieWhereTheyAreWithTheirColours) {
  setimpdir();
  wrtbytes("A.BMP", bmpbytes(quarters(16, 12, RED, GREEN, BLUE, WHITE)));
  std::strcpy(rptnam_, "C:\\REPORTS\\DRAWING.KDF");
  ASSERT_EQ(run("drawing.kdf", RUN_PRT, EXP_RTF, ""), 1);
  pdfimg pg = pdfpage("DRAWING.pdf", 1);
  ASSERT_EQ(pg.w, 612);
  std::vector<pdfword> words = pdfwords("DRAWING.pdf");
  auto word = [&](const char* t) {
    auto it = std::find_if(words.begin(), words.end(), [&](const pdfword& w) { return w.text == t; });
    EXPECT_NE(it, words.end()) << t;
    return it == words.end() ? pdfword{} : *it;
  };
  // The text runs from 72 to 540 points.
  EXPECT_NEAR(word("Leftmost").xmin, 72, 2);
  EXPECT_NEAR(word("words").xmin, word("Leftmost").xmax + 3.3, 1.5) << "one blank between the words";
  EXPECT_NEAR(word("Rightmost").xmin + (word("Rightmost").xmax - word("Rightmost").xmin), 540 - 38, 40);
  auto rgt = std::find_if(words.begin(), words.end(), [&](const pdfword& w) {
    return w.text == "words" && std::abs(w.ymin - word("Rightmost").ymin) < 1;
  });
  ASSERT_NE(rgt, words.end());
  EXPECT_NEAR(rgt->xmax, 540, 1.5) << "right-aligned";
  pdfword c1 = word("Centred");
  auto c2 = std::find_if(words.begin(), words.end(),
                         [&](const pdfword& w) { return w.text == "words" && std::abs(w.ymin - c1.ymin) < 1; });
  ASSERT_NE(c2, words.end());
  EXPECT_NEAR((c1.xmin + c2->xmax) / 2, 306, 1.5) << "centred";
  // The justified paragraph's first line fills the width; its last line does not.
  pdfword j = word("Justified");
  double jmax = 0;
  for (const pdfword& w : words)
    if (std::abs(w.ymin - j.ymin) < 1) jmax = std::max(jmax, w.xmax);
  EXPECT_NEAR(j.xmin, 72, 2);
  EXPECT_NEAR(jmax, 540, 1.5) << "justified";
  pdfword last = word("not");
  EXPECT_LT(last.xmax, 530) << "the last line is not stretched";
  // A larger bold red word.
  pdfword red = word("Red");
  EXPECT_GT(red.ymax - red.ymin, 1.6 * (j.ymax - j.ymin));
  int reds = 0;
  for (int y = int(red.ymin); y < int(red.ymax); ++y)
    for (int x = int(red.xmin); x < int(red.xmax); ++x) reds += nearclr(pg.at(x, y), RED, 60);
  EXPECT_GT(reds, 20) << "the word is red";
  // The box round "Boxed": dark pixels left of the word and above it, at the box's edge.
  pdfword box = word("Boxed");
  int boxleft = 0;
  for (int x = int(box.xmin) - 6; x < int(box.xmin); ++x)
    boxleft += pg.at(x, int((box.ymin + box.ymax) / 2)) < 0x404040;
  EXPECT_GT(boxleft, 0) << "the box's left edge";
  // Graphics: y from the section's top (720 twips), x from the margin (1440 twips).
  auto px = [&](int x, int y) { return pg.at((1440 + x) / 20, (720 + y) / 20); };
  EXPECT_TRUE(nearclr(px(2000, 2900 + 20), BLUE)) << std::hex << px(2000, 2920) << " a line 60 twips wide";
  EXPECT_TRUE(nearclr(px(2000, 2900 + 100), WHITE)) << "and no wider";
  EXPECT_TRUE(nearclr(px(2000, 2900 - 20), WHITE)) << std::hex << px(2000, 2880) << " it lies below its point";
  EXPECT_TRUE(nearclr(px(1000, 3700), GREEN)) << std::hex << px(1000, 3700);
  EXPECT_LT(px(10, 3700), 0x404040ul) << std::hex << px(10, 3700) << " its border";
  EXPECT_TRUE(nearclr(px(3400, 3700), 0xFFFF00)) << std::hex << px(3400, 3700) << " rounded";
  EXPECT_TRUE(nearclr(px(2400, 3200), WHITE)) << std::hex << px(2400, 3200) << " its corner is round";
  // The hatch lines are thinner than a pixel at this resolution: they show as pixels that
  // are red and lighter, between white ones.
  int hred = 0, hwhite = 0;
  auto reddish = [](unsigned long c) { return (c >> 16) >= 0xE0 && ((c >> 8) & 0xFF) < 0xD0 && (c & 0xFF) < 0xD0; };
  for (int y = 3300; y < 4100; y += 20)
    for (int x = 4900; x < 6700; x += 20) hred += reddish(px(x, y)), hwhite += nearclr(px(x, y), WHITE);
  EXPECT_GT(hred, 100) << "hatch lines";
  EXPECT_GT(hwhite, 100) << "on the fill colour";
  EXPECT_TRUE(nearclr(px(8000, 3700), 0x00FFFF)) << std::hex << px(8000, 3700);
  EXPECT_LT(px(9020, 3700), 0x404040ul) << std::hex << px(9020, 3700) << " the shadow right of it";
  EXPECT_TRUE(nearclr(px(9020, 3180), WHITE)) << "but not above its top";
  EXPECT_TRUE(nearclr(px(360, 4770), RED)) << std::hex << px(360, 4770);
  EXPECT_TRUE(nearclr(px(1080, 5310), WHITE));
}

TEST_F(Golden, AnExportFileThatCannotBeCreatedFailsTheRun) {
  std::string file = path("missing/agents.txt");
  run("agents.kdf", RUN_FIL, EXP_TXT, file);
  EXPECT_FALSE(std::filesystem::exists(file));
  std::string why = "Unable to open file " + file + ".";
  EXPECT_NE(std::find(gevents.begin(), gevents.end(), "error: " + why), gevents.end()) << "the client is told why";
  EXPECT_NE(std::find(gevents.begin(), gevents.end(), "Report.Complete.Error"), gevents.end());
  EXPECT_EQ(std::find(gevents.begin(), gevents.end(), "Report.Complete"), gevents.end())
      << "never success without the file";
  EXPECT_FALSE(app()->wnd.appflg & APF_RUN);
}

}  // namespace
}  // namespace kaldotest
