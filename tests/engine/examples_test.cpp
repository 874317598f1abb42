// The sample reports of examples/ run over the file-based sample data: each is read as the
// program reads it, its query run on the dBASE files, and run through the engine into the
// recording page composer. The instances placed are checked against the same data read
// straight from the sample database: the listing's groups and totals, every label, every
// letter's fields and the crosstab's cells; and a report of the tests' fixtures over the same
// data, with summaries shown in every header.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "base/winutl3.h"
#include "bckrec.h"
#include "data/frt.h"
#include "data/windb.h"
#include "data/windlgqr.h"
#include "document/rptfix.h"
#include "engine/eng.h"
#include "engine/engllr.h"
#include "engine/engutl.h"
#include "output/bckrun.h"
#include "support/smpdat.h"
#include "win16/ansi.h"

namespace kaldotest {
namespace {

using table = std::vector<std::vector<std::string>>;

// The rows of a query on the sample database, every cell as the program's text (Windows-1252;
// NULL as "").
table rows(const char* sql) {
  table t;
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open_v2("sample.db", &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  while (st && sqlite3_step(st) == SQLITE_ROW) {
    std::vector<std::string> r;
    for (int i = 0; i < sqlite3_column_count(st); ++i) {
      auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
      r.emplace_back(win::fromutf8(p ? p : ""));
    }
    t.push_back(std::move(r));
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return t;
}

// A number as the pictures "#,##0" (dec 0) and "#,##0.00" (dec 2) show it.
std::string num(const std::string& v, int dec) {
  double d = std::stod(v);
  long long cents = std::llround(std::fabs(d) * (dec ? 100 : 1));
  std::string whole = std::to_string(dec ? cents / 100 : cents);
  for (int i = static_cast<int>(whole.size()) - 3; i > 0; i -= 3) whole.insert(i, ",");
  if (dec) {
    char frac[8];
    std::snprintf(frac, sizeof frac, ".%02lld", cents % 100);
    whole += frac;
  }
  return (d < 0 ? "-" : "") + whole;
}

// A sample-data date (ISO text) as the picture "mmmm d, yyyy" shows it.
std::string longdate(const std::string& iso) {
  static const char* const months[] = {"January", "February", "March",     "April",   "May",      "June",
                                       "July",    "August",   "September", "October", "November", "December"};
  return std::string(months[std::stoi(iso.substr(5, 2)) - 1]) + " " + std::to_string(std::stoi(iso.substr(8, 2))) +
         ", " + iso.substr(0, 4);
}

// The text a placed section's field shows (its crosstab positions joined by "|").
std::string fld(const recsct& s, const char* nam) {
  for (const recfld& f : s.flds)
    if (f.nam == nam) {
      std::string t;
      for (size_t i = 0; i < f.txt.size(); ++i) t += (i ? "|" : "") + f.txt[i];
      return t;
    }
  ADD_FAILURE() << s.sct << " has no field " << nam << ": " << s.str();
  return "";
}

class Sample : public RptFile {
 protected:
  void SetUp() override {
    lodtypnam(app());  // loaded once, as at start-up
    RptFile::SetUp();
    mksmpdat();
    gbckrec().clear();
  }
  void TearDown() override {
    gbckrec().clear();
    emprptwnd(t());
    freundvar();
    frefmtlst(app());
    fresiz(app(), app()->lstres);
    app()->lstres = nullptr;
    while (ses()->conlst.hed) frtdis(ses(), nullptr, static_cast<con*>(ses()->conlst.hed));
    rstdbstbl(app());
    RptFile::TearDown();
  }

  // Reads the sample report with its query run and runs it: the placed sections.
  // pagsiz: placements per page, with the page sections computed around each page.
  const std::vector<recsct>& run(const char* file, int pagsiz = 0) { return runpath(example(file), pagsiz); }
  const std::vector<recsct>& runpath(const std::string& path, int pagsiz = 0) {
    const char* file = path.c_str();
    gbckrec().pagsiz = pagsiz;
    EXPECT_EQ(lodrptfil(file, ses(), 1, 0), 1) << file;
    EXPECT_TRUE(boxes().empty()) << file << ": " << (boxes().empty() ? "" : boxes()[0].text);
    // Run start's group check: header and footer of a level break on the same fields, and
    // the query's order suits the breaks.
    EXPECT_EQ(chkgrpdef(app()), 1) << file << (boxes().empty() ? "" : ": " + boxes()[0].text);
    bckrun r;
    r.ops = &recops;
    bckrpt o;
    o.run = &r;
    o.ses = ses();
    char* fil = nullptr;
    engctx* slot = nullptr;
    int ok = engfilrun(&app()->wnd, ses()->rptqry, &fil, &o, &slot);
    while (ok && slot) ok = engfilrun(&app()->wnd, ses()->rptqry, &fil, &o, &slot);
    EXPECT_EQ(ok, 1) << file << (boxes().empty() ? "" : ": " + boxes()[0].text);
    EXPECT_TRUE(boxes().empty()) << file << ": " << (boxes().empty() ? "" : boxes()[0].text);
    return gbckrec().out;
  }
  // The placed sections of one kind.
  static std::vector<recsct> of(const std::vector<recsct>& out, const char* kind) {
    std::vector<recsct> v;
    for (const recsct& s : out)
      if (s.sct == kind) v.push_back(s);
    return v;
  }
};

TEST_F(Sample, ListingGroupsEverySaleByOfficeAndAgentWithTheirTotals) {
  const auto& out = run("listing.kdf", 40);
  table agents = rows(
      "select a.office, a.last_name, count(*), sum(s.sale_price), sum(s.commission) from agents a, sales s "
      "where s.agent_id = a.agent_id group by a.office, a.last_name order by a.office, a.last_name");
  table offices = rows(
      "select a.office, sum(s.sale_price), sum(s.commission) from agents a, sales s where s.agent_id = a.agent_id "
      "group by a.office order by a.office");
  table all = rows("select count(*), sum(sale_price), sum(commission) from sales");
  ASSERT_EQ(agents.size(), 12u);
  ASSERT_EQ(offices.size(), 3u);

  // The order of the sections: an office header, then per agent a header, the agent's
  // sales and a footer; the office's footer after its last agent; the report footer last.
  std::string order, expect;
  std::string office;
  for (const auto& a : agents) {
    if (a[0] != office) {
      if (!office.empty()) expect += "GF1 ";
      expect += "GH1 ";
      office = a[0];
    }
    expect += "GH2 B*" + a[2] + " GF2 ";
  }
  expect += "GF1 RF";
  std::vector<recsct> body;
  for (const recsct& s : out)
    if (s.sct != "PH" && s.sct != "PF") body.push_back(s);
  for (size_t i = 0; i < body.size(); ++i) {
    if (body[i].sct != "B") {
      order += body[i].sct + (body[i].sct == "RF" ? "" : " ");
      continue;
    }
    size_t n = 0;
    while (i + n < body.size() && body[i + n].sct == "B") ++n;
    order += "B*" + std::to_string(n) + " ";
    i += n - 1;
  }
  EXPECT_EQ(order, expect);

  auto gh1 = of(out, "GH1"), gh2 = of(out, "GH2"), gf1 = of(out, "GF1"), gf2 = of(out, "GF2");
  ASSERT_EQ(gh2.size(), agents.size());
  ASSERT_EQ(gf2.size(), agents.size());
  for (size_t i = 0; i < agents.size(); ++i) {
    EXPECT_EQ(fld(gh2[i], "AGENT"), agents[i][1]);
    EXPECT_EQ(fld(gf2[i], "AGENT"), agents[i][1]);
    EXPECT_EQ(fld(gf2[i], "AGTSALES"), num(agents[i][3], 0)) << agents[i][1];
    EXPECT_EQ(fld(gf2[i], "AGTCOMM"), num(agents[i][4], 2)) << agents[i][1];
  }
  ASSERT_EQ(gh1.size(), offices.size());
  ASSERT_EQ(gf1.size(), offices.size());
  for (size_t i = 0; i < offices.size(); ++i) {
    EXPECT_EQ(fld(gh1[i], "OFFICE"), offices[i][0]);
    EXPECT_EQ(fld(gf1[i], "OFFICE"), offices[i][0]);
    EXPECT_EQ(fld(gf1[i], "OFFSALES"), num(offices[i][1], 0)) << offices[i][0];
    EXPECT_EQ(fld(gf1[i], "OFFCOMM"), num(offices[i][2], 2)) << offices[i][0];
  }
  auto rfs = of(out, "RF");
  ASSERT_EQ(rfs.size(), 1u);
  const recsct& rf = rfs[0];
  EXPECT_EQ(fld(rf, "ALLSALES"), num(all[0][1], 0));
  EXPECT_EQ(fld(rf, "ALLCOMM"), num(all[0][2], 2));
  EXPECT_EQ(fld(rf, "NSALES"), all[0][0]);

  // Every page's footer shows its page number.
  auto pf = of(out, "PF");
  ASSERT_GT(pf.size(), 40u);
  for (size_t i = 0; i < pf.size(); ++i) EXPECT_EQ(fld(pf[i], "PAGENO"), std::to_string(i + 1));

  // The first agent's sales in date order, with the pictures of their cells.
  table first = rows(
      "select s.sale_date, s.sale_price, s.commission from agents a, sales s where s.agent_id = a.agent_id "
      "order by a.office, a.last_name, s.sale_date limit 5");
  auto b = of(out, "B");
  for (size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(fld(b[i], "SOLDON"), first[i][0]);
    EXPECT_EQ(fld(b[i], "PRICE"), num(first[i][1], 0));
    EXPECT_EQ(fld(b[i], "COMM"), num(first[i][2], 2));
  }
}

TEST_F(Sample, LabelsOneForEveryContactInStateAndCityOrder) {
  const auto& out = run("labels.kdf");
  table want = rows("select first_name, last_name, company, city, state from contacts order by state, city, last_name");
  auto b = of(out, "B");
  ASSERT_EQ(b.size(), want.size());
  ASSERT_EQ(out.size(), want.size()) << "only labels are placed";
  // Contacts of one state, city and last name may come in any order: compare the order
  // keys label by label and the whole labels as sets.
  table got;
  for (size_t i = 0; i < b.size(); ++i) {
    got.push_back({fld(b[i], "FIRST"), fld(b[i], "LAST"), fld(b[i], "COMPANY"), fld(b[i], "CITY"), fld(b[i], "STATE")});
    EXPECT_EQ(got[i][4] + "/" + got[i][3] + "/" + got[i][1], want[i][4] + "/" + want[i][3] + "/" + want[i][1])
        << "label " << i;
  }
  std::sort(got.begin(), got.end());
  std::sort(want.begin(), want.end());
  EXPECT_EQ(got, want);
  EXPECT_TRUE(std::any_of(got.begin(), got.end(), [](const auto& r) { return r[2].empty(); }))
      << "some contacts have no company";
}

TEST_F(Sample, LetterToEveryContactWithTheirAgentsFields) {
  const auto& out = run("letter.kdf");
  table want = rows(
      "select c.first_name, c.last_name, c.city, c.state, a.first_name, a.last_name, a.office, a.phone, c.since "
      "from contacts c, agents a where c.agent_id = a.agent_id");
  for (auto& r : want) r[8] = longdate(r[8]);
  auto b = of(out, "B");
  ASSERT_EQ(b.size(), want.size());
  table got;
  const char* const names[] = {"FIRST", "LAST", "CITY", "STATE", "AFIRST", "ALAST", "OFFICE", "PHONE", "SINCE"};
  for (const recsct& s : b) {
    got.emplace_back();
    for (const char* n : names) got.back().push_back(fld(s, n));
  }
  for (size_t i = 1; i < got.size(); ++i)
    EXPECT_LE(got[i - 1][1] + "\t" + got[i - 1][0], got[i][1] + "\t" + got[i][0]) << "letters by name, " << i;
  std::sort(got.begin(), got.end());
  std::sort(want.begin(), want.end());
  EXPECT_EQ(got, want);
}

TEST_F(Sample, CrosstabSumsEachOfficesSalesByPropertyType) {
  const auto& out = run("crosstab.kdf");
  table types = rows("select distinct prop_type from properties order by 1");
  table cells = rows(
      "select a.office, p.prop_type, sum(s.sale_price) from sales s, agents a, properties p "
      "where s.agent_id = a.agent_id and s.property_id = p.property_id group by 1, 2 order by 1, 2");
  table totals = rows(
      "select a.office, sum(s.sale_price) from sales s, agents a, properties p "
      "where s.agent_id = a.agent_id and s.property_id = p.property_id group by 1 order by 1");
  table all = rows(
      "select sum(s.sale_price) from sales s, agents a, properties p "
      "where s.agent_id = a.agent_id and s.property_id = p.property_id");

  std::string heads;
  for (const auto& t : types) heads += (heads.empty() ? "" : "|") + t[0];
  auto rh = of(out, "RH");
  ASSERT_EQ(rh.size(), 1u);
  EXPECT_EQ(fld(rh[0], "PTYPE"), heads) << "one column per property type";

  std::map<std::string, std::map<std::string, std::string>> want;
  for (const auto& c : cells) want[c[0]][c[1]] = num(c[2], 0);
  auto gf = of(out, "GF1");
  ASSERT_EQ(gf.size(), totals.size());
  for (size_t i = 0; i < gf.size(); ++i) {
    const std::string& office = totals[i][0];
    std::string row;
    for (const auto& t : types) row += (row.empty() ? "" : "|") + want[office][t[0]];
    EXPECT_EQ(fld(gf[i], "OFFICE"), office);
    EXPECT_EQ(fld(gf[i], "BYTYPE"), row) << office;
    EXPECT_EQ(fld(gf[i], "TOTAL"), num(totals[i][1], 0)) << office;
  }
  EXPECT_EQ(fld(out.back(), "ALLPRICE"), num(all[0][0], 0));
}

// Two group levels whose headers show the count, sum and average of their group (values
// complete only at the group's end), running counts per level, the rank within the inner
// group and each agent's share of the office: every group shows its own totals.
TEST_F(Sample, SummariesInEveryHeaderShowTheirOwnGroup) {
  const auto& out = runpath(fixture("header_summaries.kdf"));
  const char* from = " from agents a, sales s where s.agent_id = a.agent_id ";
  table all = rows("select count(*), sum(sale_price), avg(sale_price) from sales");
  table offices = rows((std::string("select a.office, count(*), sum(s.sale_price), avg(s.sale_price)") + from +
                        "group by a.office order by a.office")
                           .c_str());
  table agents = rows((std::string("select a.office, a.last_name, count(*), sum(s.sale_price), avg(s.sale_price), "
                                   "sum(s.sale_price) / (select sum(t.sale_price) from agents b, sales t "
                                   "where t.agent_id = b.agent_id and b.office = a.office)") +
                       from + "group by a.office, a.last_name order by a.office, a.last_name")
                          .c_str());
  table sales = rows((std::string("select a.office, a.last_name, s.sale_price, rank() over (partition by a.office, "
                                  "a.last_name order by s.sale_price desc)") +
                      from + "order by a.office, a.last_name")
                         .c_str());
  ASSERT_EQ(offices.size(), 3u);
  ASSERT_EQ(agents.size(), 12u);
  auto share = [](const std::string& v) {
    char t[16];
    std::snprintf(t, sizeof t, "%.4f", std::stod(v));
    return std::string(t);
  };
  // The fields shown, and a group's name, count, sum and average as SQL gives them.
  auto shown = [](const recsct& sct, std::initializer_list<const char*> names) {
    std::string t;
    for (const char* n : names) t += (t.empty() ? "" : " ") + fld(sct, n);
    return t;
  };
  auto group = [](const std::vector<std::string>& r, size_t at) {
    return r[at] + " " + r[at + 1] + " " + num(r[at + 2], 2) + " " + num(r[at + 3], 2);
  };
  auto rh = of(out, "RH"), rf = of(out, "RF");
  ASSERT_EQ(rh.size(), 1u);
  ASSERT_EQ(rf.size(), 1u);
  EXPECT_EQ("all " + shown(rh[0], {"RPTCNT", "RPTSUM", "RPTAVG"}), group({"all", all[0][0], all[0][1], all[0][2]}, 0));
  EXPECT_EQ(fld(rf[0], "RPTSUM"), num(all[0][1], 2));
  auto gh1 = of(out, "GH1"), gf1 = of(out, "GF1");
  ASSERT_EQ(gh1.size(), offices.size());
  ASSERT_EQ(gf1.size(), offices.size());
  for (size_t i = 0; i < offices.size(); ++i) {
    EXPECT_EQ(shown(gh1[i], {"OFFICE", "OFFCNT", "OFFSUM", "OFFAVG"}), group(offices[i], 0));
    EXPECT_EQ(fld(gf1[i], "OFFSUM"), num(offices[i][2], 2)) << offices[i][0];
  }
  auto gh2 = of(out, "GH2"), gf2 = of(out, "GF2");
  ASSERT_EQ(gh2.size(), agents.size());
  ASSERT_EQ(gf2.size(), agents.size());
  for (size_t i = 0; i < agents.size(); ++i) {
    const auto& a = agents[i];
    EXPECT_EQ(shown(gh2[i], {"AGENT", "AGTCNT", "AGTSUM", "AGTAVG"}), group(a, 1));
    EXPECT_EQ(shown(gf2[i], {"AGTSUM", "AGTPCT"}), num(a[3], 2) + " " + share(a[5])) << a[1];
  }
  // The sales of one agent: running counts in report order, and each price with its rank
  // (sales of one day may come in either order).
  auto b = of(out, "B");
  ASSERT_EQ(b.size(), sales.size());
  size_t at = 0;
  int inoffice = 0;
  for (size_t i = 0; i < agents.size(); ++i) {
    const auto& a = agents[i];
    if (i == 0 || a[0] != agents[i - 1][0]) inoffice = 0;
    std::vector<std::string> got, want;
    for (int k = 1; k <= std::stoi(a[2]); ++k, ++at) {
      ASSERT_LT(at, b.size());
      EXPECT_EQ(fld(b[at], "RUNOFF") + "/" + fld(b[at], "RUNAGT"), std::to_string(++inoffice) + "/" + std::to_string(k))
          << a[1];
      got.push_back(fld(b[at], "PRICE") + " " + fld(b[at], "AGTRNK"));
      want.push_back(num(sales[at][2], 2) + " " + sales[at][3]);
      EXPECT_EQ(sales[at][1], a[1]);
    }
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want) << a[1];
  }
}

}  // namespace
}  // namespace kaldotest
