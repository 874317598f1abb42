// Subreports inside their master's pages: a listing of orders whose body holds a subreport
// of each order's items, linked by a parameter to the master's current order, run by the
// program as a batch export and as a print to PDF; an order without items; a subreport that
// holds a subreport of its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/appctx.h"
#include "support/files.h"
#include "support/pdf.h"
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

// The orders: a page header and footer, and a body of three paragraphs, the middle one the
// subreport of the order's items, its first parameter the order's number.
void wrtmaster(const char* sub) {
  std::ofstream("master.kdf", std::ios::binary)
      << head
      << "{\\*\\qlwvar {\\v0 ORDERNO\\colnum1\\colnam ORDERNO\\len8\\txt }\n"
         "{\\v1 CUSTOMER\\colnum2\\colnam CUSTOMER\\len20\\txt }\n{\\v2 PAGENO{\\expcr12 PAGENUMBER()}\\int }}\n"
      << query("SELECT ORDERNO, CUSTOMER FROM orders.csv")
      << "{\\*\\qlwsct {\\PHD240 {\\sctrct1440 1440 10800 1680}\\txthgt \\nstlev1 }\n"
         "\\pard\\plain\\ql {\\f0\\fs20 Orders}\n}\n"
         "{\\*\\qlwsct {\\BDY240 {\\sctrct1440 1680 10800 1920}\\txthgt \\nstlev1 }\n"
         "\\pard\\plain\\ql {\\f0\\fs20 Order }{\\f0\\fs20 {\\*\\varref ORDERNO}}{\\f0\\fs20  for }"
         "{\\f0\\fs20 {\\*\\varref CUSTOMER}}\\par\n"
         "\\pard\\plain\\ql {\\*\\subrpt "
      << sub
      << "\\subprm1 ORDERNO}{\\f0\\fs20 }\\par\n"
         "\\pard\\plain\\ql {\\f0\\fs20 End of order }{\\f0\\fs20 {\\*\\varref ORDERNO}}\n}\n"
         "{\\*\\qlwsct {\\PFT240 {\\sctrct1440 14160 10800 14400}\\txthgt \\nstlev1 }\n"
         "\\pard\\plain\\ql {\\f0\\fs20 Page }{\\f0\\fs20 {\\*\\varref PAGENO}}\n}\n}\n";
}

// The items of the order its first parameter names; with `inner`, each item's body holds a
// subreport of its own; with `starts`, each item shows how often the report's "ReportStart"
// macro has run.
void wrtdetail(const char* name, const char* inner = nullptr, bool starts = false) {
  std::ofstream k(name, std::ios::binary);
  k << head;
  if (starts)
    k << "{\\*\\qlwmcr0 ReportStart{\\mcrtxt function ReportStart() starts = (starts or 0) + 1 end}}\n"
         "{\\*\\qlwmcr8 Starts{\\mcrtxt function Starts() return starts end}}\n";
  k << "{\\*\\qlwvar {\\v0 ITEM\\colnum1\\colnam ITEM\\len20\\txt }\n{\\v1 QTY\\colnum2\\colnam QTY\\flt }\n"
       "{\\v2 _parameter1\\prm \\txt }\n"
    << (starts ? "{\\v3 STARTS{\\expcr8 Starts()}\\flt }" : "") << "}\n"
    << query("SELECT ITEM, QTY FROM items.csv WHERE ORDERNO = '[_parameter1]'")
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
  std::filesystem::remove("master.pdf");
  auto r = runprog({"/P", "master.kdf"}, nullptr);
  EXPECT_EQ(r.code, EXIT_OK);
  EXPECT_EQ(r.boxes, std::vector<std::string>{});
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

TEST(Subreports, ASubreportInsideASubreportStopsTheRun) {
  wrtdata(1);
  wrtmaster("outer.kdf");
  wrtdetail("outer.kdf", "inner.kdf");
  wrtdetail("inner.kdf");
  std::ofstream("out.txt") << "old";
  auto r = runprog({"/T", "out.txt", "master.kdf"}, nullptr);
  EXPECT_EQ(r.code, EXIT_FAIL);
  EXPECT_EQ(r.boxes, std::vector<std::string>{"Nested subreport found; report generation halted."});
  EXPECT_EQ(slurp("out.txt"), "old") << "a failed run leaves the file as it was";
}

}  // namespace
}  // namespace kaldotest
