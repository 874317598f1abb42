// Subreports inside their master's pages: a listing of orders whose body holds a subreport
// of each order's items, linked by a parameter to the master's current order, run by the
// program as a batch export and as a print to PDF; an order without items; a subreport that
// holds a subreport of its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/appctx.h"
#include "support/files.h"
#include "support/pdf.h"
#include "support/prvwalk.h"
#include "support/runprog.h"

namespace kaldotest {
namespace {

const char* const head =
    "{\\rtf1\\ansi\n{\\fonttbl{\\f0\\fswiss Arial;}}\n{\\*\\qlwvern3\\qlwsubn0}\n"
    "\\paperw12240 \\paperh15840 \\margl1440 \\margr1440 \\margt1440 \\margb1440\n\\sectd \\linex0 \\pard\n";

std::string query(const std::string& sql) {
  return "{\\*\\qlwqry \\qrynam Q\\inptyp2 {\\*\\hdrlin1}\n{\\*\\del ,}\n{\\qry" + std::to_string(sql.size()) + " " +
         sql + "} }\n";
}

// A paragraph of a subreport whose first parameter is the order's number.
std::string subpar(const char* file, const char* flags = "") {
  return std::string("{\\*\\subrpt ") + file + flags + "\\subprm1 ORDERNO}{\\f0\\fs20 }";
}
const char* const endpar = "\\pard\\plain\\ql {\\f0\\fs20 End of order }{\\f0\\fs20 {\\*\\varref ORDERNO}}";

// The orders: a page header and footer, and a body of three paragraphs, the middle one the
// subreport of the order's items (a table row of the order's number and two subreports with
// `cells`); `flags` are the subreport's own.
void wrtmaster(const char* sub, const char* cells = nullptr, const char* flags = "") {
  std::string body =
      "\\pard\\plain\\ql {\\f0\\fs20 Order }{\\f0\\fs20 {\\*\\varref ORDERNO}}{\\f0\\fs20  for }"
      "{\\f0\\fs20 {\\*\\varref CUSTOMER}}\\par\n\\pard\\plain\\ql " +
      subpar(sub, flags) + "\\par\n";
  if (cells)
    body =
        "\\pard\\plain\\trowd \\trgaph90\\trleft-90\\cellx2970\\cellx6030\\cellx8370\n{\\*\\qlwcoldef1}\n"
        "\\intbl \\ql {\\f0\\fs20 Order }{\\f0\\fs20 {\\*\\varref ORDERNO}}\\cell\n\\pard\\plain\\intbl \\ql " +
        subpar(sub) + "\\cell\n\\pard\\plain\\intbl \\ql " + subpar(cells) + "\\cell\n\\row\n";
  std::ofstream("master.kdf", std::ios::binary)
      << head << "{\\*\\qlwcol T{\\col0 0 2880 180 0 0}{\\col1 3060 2880 180 0 0}{\\col2 6120 2160 180 0 0}}\n"
      << "{\\*\\qlwvar {\\v0 ORDERNO\\colnum1\\colnam ORDERNO\\len8\\txt }\n"
         "{\\v1 CUSTOMER\\colnum2\\colnam CUSTOMER\\len20\\txt }\n{\\v2 PAGENO{\\expcr12 PAGENUMBER()}\\int }}\n"
      << query("SELECT ORDERNO, CUSTOMER FROM orders.csv")
      << "{\\*\\qlwsct {\\PHD240 {\\sctrct1440 1440 10800 1680}\\txthgt \\nstlev1 }\n"
         "\\pard\\plain\\ql {\\f0\\fs20 Orders}\n}\n"
         "{\\*\\qlwsct {\\BDY240 {\\sctrct1440 1680 10800 1920}\\txthgt \\nstlev1 }\n"
      << body << endpar
      << "\n}\n{\\*\\qlwsct {\\PFT240 {\\sctrct1440 14160 10800 14400}\\txthgt \\nstlev1 }\n"
         "\\pard\\plain\\ql {\\f0\\fs20 Page }{\\f0\\fs20 {\\*\\varref PAGENO}}\n}\n}\n";
}

// The quantities of the order's items, one line each.
void wrtqty(const char* name) {
  std::ofstream(name, std::ios::binary)
      << head << "{\\*\\qlwvar {\\v0 QTY\\colnum1\\colnam QTY\\flt }\n{\\v1 _parameter1\\prm \\txt }}\n"
      << query("SELECT QTY FROM items.csv WHERE ORDERNO = '[_parameter1]'")
      << "{\\*\\qlwsct {\\BDY240 {\\sctrct1440 1440 10800 1680}\\txthgt \\nstlev1 }\n"
         "\\pard\\plain\\ql {\\f0\\fs20 {\\*\\varref QTY}}{\\f0\\fs20  pcs}\n}\n}\n";
}

// The items of the order its first parameter names; with `inner`, each item's body holds a
// subreport of its own; with `starts`, each item shows how often the report's "ReportStart"
// macro has run; with `phd`, a page header of its own.
void wrtdetail(const char* name, const char* inner = nullptr, bool starts = false, bool phd = false) {
  std::ofstream k(name, std::ios::binary);
  k << head;
  if (starts)
    k << "{\\*\\qlwmcr0 ReportStart{\\mcrtxt function ReportStart() starts = (starts or 0) + 1 end}}\n"
         "{\\*\\qlwmcr8 Starts{\\mcrtxt function Starts() return starts end}}\n";
  k << "{\\*\\qlwvar {\\v0 ITEM\\colnum1\\colnam ITEM\\len20\\txt }\n{\\v1 QTY\\colnum2\\colnam QTY\\flt }\n"
       "{\\v2 _parameter1\\prm \\txt }\n"
    << (starts ? "{\\v3 STARTS{\\expcr8 Starts()}\\flt }" : "") << "}\n"
    << query("SELECT ITEM, QTY FROM items.csv WHERE ORDERNO = '[_parameter1]'")
    << (phd ? "{\\*\\qlwsct {\\PHD240 {\\sctrct1440 1440 10800 1680}\\txthgt \\nstlev1 }\n\\pard\\plain\\ql "
              "{\\f0\\fs20 Items}\n}\n"
            : "")
    << "{\\*\\qlwsct {\\BDY240 {\\sctrct1440 1440 10800 1680}\\txthgt \\nstlev1 }\n"
       "\\pard\\plain\\ql {\\f0\\fs20   }{\\f0\\fs20 {\\*\\varref ITEM}}{\\f0\\fs20  x }{\\f0\\fs20 {\\*\\varref QTY}}";
  if (starts) k << "{\\f0\\fs20  start }{\\f0\\fs20 {\\*\\varref STARTS}}";
  if (inner) k << "\\par\n\\pard\\plain\\ql {\\*\\subrpt " << inner << "\\subprm1 ITEM}{\\f0\\fs20 }";
  k << "\n}\n}\n";
}

// Orders 1 to 3; order 2 has no items; order 3 has `many` items.
void wrtdata(int many) {
  std::ofstream("orders.csv", std::ios::binary) << "ORDERNO,CUSTOMER\r\n1,Ann\r\n2,Bob\r\n3,Cyd\r\n";
  std::ofstream items("items.csv", std::ios::binary);
  items << "ORDERNO,ITEM,QTY\r\n1,Apple,2\r\n3,Pear,5\r\n1,Fig,7\r\n";
  for (int i = 0; i < many; ++i) items << "3,Plum" << i << "," << i << "\r\n";
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    out.push_back(l);
  }
  return out;
}

// Prints master.kdf to master.pdf as a batch run, which must end well without a box.
void prtmaster() {
  std::filesystem::remove("master.pdf");
  auto r = runprog({"/P", "master.kdf"}, nullptr);
  EXPECT_EQ(r.code, EXIT_OK);
  EXPECT_EQ(r.boxes, std::vector<std::string>{});
}

TEST(Subreports, EachOrdersItemsExportInsideItsSection) {
  wrtdata(1);
  wrtmaster("detail.kdf");
  wrtdetail("detail.kdf", nullptr, true);
  std::filesystem::remove("out.txt");
  auto r = runprog({"/T", "out.txt", "master.kdf"}, nullptr);
  EXPECT_EQ(r.code, EXIT_OK);
  EXPECT_EQ(r.boxes, std::vector<std::string>{});
  // The items of each order, and only its own, stand between the order's first and last
  // paragraph; an order without items keeps both, with nothing between. The subreport's
  // "ReportStart" runs at each of its starts, the one for the order without items too.
  EXPECT_EQ(lines(slurp("out.txt")),
            (std::vector<std::string>{"Orders", "Order 1 for Ann", "  Apple x 2 start 1", "  Fig x 7 start 1",
                                      "End of order 1", "Order 2 for Bob", "End of order 2", "Order 3 for Cyd",
                                      "  Pear x 5 start 3", "  Plum0 x 0 start 3", "End of order 3", "Page 1"}));
}

TEST(Subreports, PrintedPagesBreakInsideASubreport) {
  wrtdata(120);
  wrtmaster("detail.kdf");
  wrtdetail("detail.kdf");
  prtmaster();
  ASSERT_EQ(pdfinfo("master.pdf", "Pages"), "3");
  // Page by page: the master's page header first and its footer last, every line of the
  // body above the footer; order 3's items run from the first page over the second to the
  // third, where the order ends.
  std::vector<pdfword> words = pdfwords("master.pdf");
  for (int p = 1; p <= 3; ++p) {
    std::vector<const pdfword*> w;
    for (const pdfword& x : words)
      if (x.page == p) w.push_back(&x);
    ASSERT_GE(w.size(), 6u) << p;
    const pdfword& pft = *w[w.size() - 2];
    EXPECT_EQ(w.front()->text, "Orders") << p;
    EXPECT_EQ(pft.text + " " + w.back()->text, "Page " + std::to_string(p));
    for (size_t i = 0; i + 2 < w.size(); ++i) EXPECT_LT(w[i]->ymax, pft.ymin) << p << ": " << w[i]->text;
    std::string second = w[1]->text, last = w[w.size() - 3]->text;
    EXPECT_EQ(second, p == 1 ? "Order" : "Plum" + std::to_string(p == 2 ? 46 : 100)) << p;
    if (p == 3) EXPECT_EQ(last, "3") << "End of order 3";
  }
  std::string txt = pdftext("master.pdf");
  // No item is lost or repeated at the breaks.
  for (int i = 0; i < 120; ++i) {
    std::string item = "Plum" + std::to_string(i) + " x " + std::to_string(i);
    size_t at = txt.find(item + "\n");
    EXPECT_NE(at, std::string::npos) << item;
    EXPECT_EQ(txt.find(item + "\n", at + 1), std::string::npos) << item;
  }
}

// Two subreports in the cells of a table row after a cell of text: the row stays in the
// master's copy, and both start at its top, each at its own cell's left edge; the master
// goes on below the lower of the two.
TEST(Subreports, TwoInOneTableRowStartAtItsTopInTheirCells) {
  wrtdata(1);
  wrtmaster("detail.kdf", "qty.kdf");
  wrtdetail("detail.kdf");
  wrtqty("qty.kdf");
  prtmaster();
  std::vector<pdfword> words = pdfwords("master.pdf");
  auto at = [&](const std::string& text, int nth = 0) -> const pdfword* {
    for (const pdfword& w : words)
      if (w.text == text && nth-- == 0) return &w;
    return nullptr;
  };
  auto before = [&](const pdfword* w) { return w && w > words.data() ? w - 1 : nullptr; };
  // Order 1: the row, its items (Apple 2, Fig 7) in the second cell, their quantities in
  // the third ("2 pcs", "7 pcs").
  const pdfword *ord = at("Order"), *apple = at("Apple"), *fig = at("Fig"), *end = at("End");
  const pdfword *two = before(at("pcs")), *seven = before(at("pcs", 1));
  ASSERT_TRUE(ord && apple && fig && two && seven && end);
  EXPECT_EQ(two->text + seven->text, "27");
  EXPECT_NEAR(apple->ymin, ord->ymin, 0.5);
  EXPECT_NEAR(two->ymin, ord->ymin, 0.5);
  EXPECT_NEAR(seven->ymin, fig->ymin, 0.5);
  EXPECT_GT(fig->ymin, apple->ymin);
  EXPECT_NEAR(two->xmin, (1440 + 6120) / 20.0, 0.5) << "the third cell's left edge";
  EXPECT_GT(apple->xmin, (1440 + 3060) / 20.0) << "right of the second cell's left edge";
  EXPECT_LT(apple->xmin, two->xmin);
  EXPECT_GE(end->ymin, fig->ymax) << "the master goes on below the subreports";
  EXPECT_TRUE(at("pcs", 3) && !at("pcs", 4)) << "order 1's two items and order 3's two, no more";
}

// Two subreports of a table row that run over the page's foot go on together on the next
// page: each item stays on the line of its quantity, the master's footer below both.
TEST(Subreports, TwoInOneTableRowGoOnTogetherOverAPageBreak) {
  wrtdata(120);
  wrtmaster("detail.kdf", "qty.kdf");
  wrtdetail("detail.kdf");
  wrtqty("qty.kdf");
  prtmaster();
  ASSERT_EQ(pdfinfo("master.pdf", "Pages"), "3");
  std::vector<pdfword> words = pdfwords("master.pdf");
  std::map<int, double> foot;  // the top of each page's footer
  for (const pdfword& w : words)
    if (w.text == "Page") foot[w.page] = w.ymin;
  std::map<int, int> perpage;
  for (int i = 0; i < 120; ++i) {
    const pdfword* item = nullptr;
    for (const pdfword& w : words)
      if (w.text == "Plum" + std::to_string(i)) item = &w;
    ASSERT_TRUE(item) << i;
    ++perpage[item->page];
    bool paired = false;
    for (size_t k = 1; k < words.size(); ++k)
      paired |= words[k].text == "pcs" && words[k - 1].text == std::to_string(i) && words[k].page == item->page &&
                std::abs(words[k].ymin - item->ymin) < 0.5;
    EXPECT_TRUE(paired) << "Plum" << i << " and its quantity on one line";
    EXPECT_LT(item->ymax, foot[item->page]) << i;
  }
  EXPECT_EQ(perpage.size(), 3u) << "order 3's items run over all three pages";
}

// Subreports that begin on a new page take their own page header there; the master goes on
// below them on their last page, and begins a page they left without a line of their own
// with its header.
TEST(Subreports, OnANewPageTheyTakeTheirOwnHeader) {
  wrtdata(1);
  wrtmaster("detail.kdf", nullptr, "\\pagbrkfst");
  wrtdetail("detail.kdf", nullptr, false, true);
  prtmaster();
  std::vector<std::string> pages;
  std::string txt = pdftext("master.pdf");
  for (size_t b = 0, e; b < txt.size(); b = e + 1) {
    e = txt.find('\f', b);
    if (e == std::string::npos) e = txt.size();
    std::string pg;
    for (const std::string& l : lines(txt.substr(b, e - b)))
      if (l.find_first_not_of(' ') != std::string::npos)
        pg += (pg.empty() ? "" : "|") + l.substr(l.find_first_not_of(' '));
    if (!pg.empty()) pages.push_back(pg);
  }
  EXPECT_EQ(pages, (std::vector<std::string>{
                       "Orders|Order 1 for Ann|Page 1",
                       "Items|Apple x 2|Fig x 7|End of order 1|Order 2 for Bob|Page 2",
                       "Orders|End of order 2|Order 3 for Cyd|Page 3",
                       "Items|Pear x 5|Plum0 x 0|End of order 3|Page 4",
                   }));
}

// In a preview each page but the last waits in turn, those a subreport breaks too; ended at
// a page inside a subreport, the run ends at once and frees what it made (the sanitizer
// build checks).
TEST(Subreports, APreviewWaitsAtEachPageAndEndsInsideOne) {
  wrtdata(120);
  wrtdetail("detail.kdf");
  wrtmaster("detail.kdf");
  std::filesystem::create_directory("in");
  std::filesystem::rename("master.kdf", "in/master.kdf");
  std::string rpt = (std::filesystem::current_path() / "in" / "master.kdf").string();
  for (int stop : {0, 1}) {
    int pages = walkprv(rpt.c_str(), [&](appctx*, win::HWND, int page) { return page != stop; });
    EXPECT_EQ(pages, stop ? stop : 2) << stop;
  }
}

// A subreport that holds a subreport, or one subreport in two cells of a row, stops the run
// with its message; the export that was there stays as it was.
TEST(Subreports, ARunTheyCannotMakeStops) {
  struct {
    const char* name;
    const char* cells;  // the second subreport of a table row, or none
    const char* inner;  // the subreport of each item, or none
    const char* box;
  } cases[] = {
      {"nested", nullptr, "inner.kdf", "Nested subreport found; report generation halted."},
      {"twice in a row", "outer.kdf", nullptr,
       "You cannot place multiple instances of the same subreport (outer.kdf) in a table row."},
  };
  for (const auto& c : cases) {
    wrtdata(1);
    wrtmaster("outer.kdf", c.cells);
    wrtdetail("outer.kdf", c.inner);
    wrtdetail("inner.kdf");
    std::ofstream("out.txt") << "old";
    auto r = runprog({"/T", "out.txt", "master.kdf"}, nullptr);
    EXPECT_EQ(r.code, EXIT_FAIL) << c.name;
    EXPECT_EQ(r.boxes, std::vector<std::string>{c.box}) << c.name;
    EXPECT_EQ(slurp("out.txt"), "old") << c.name;
  }
}

}  // namespace
}  // namespace kaldotest
