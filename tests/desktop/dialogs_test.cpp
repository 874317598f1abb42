// Dialogs and boxes under a window manager: a box at start-up, the login dialog and the box
// of a failed login are each transient for the frame (WM_TRANSIENT_FOR), stacked above it
// and seen on the screen where they are, so the program never waits behind its frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "xdesk.h"

namespace kaldotest {
namespace {

std::string hex(unsigned long id) {
  char b[32];
  std::snprintf(b, sizeof b, "0x%lx", id);
  return b;
}

// The program's windows on the screen once there are `n`, largest first.
std::vector<unsigned long> wait(const Desktop& d, size_t n) {
  std::vector<unsigned long> v;
  waitfor([&] {
    v = d.windows(".*");
    return v.size() >= n;
  });
  std::sort(v.begin(), v.end(), [&](unsigned long a, unsigned long b) {
    QRect ga = d.geometry(a), gb = d.geometry(b);
    return ga.width() * ga.height() > gb.width() * gb.height();
  });
  return v;
}

// The window is a transient of the owner, above it in the stacking order, and its own frame
// line is what the screen shows at its left edge.
void ontop(const Desktop& d, unsigned long owner, unsigned long wnd, const char* what, const char* shot) {
  EXPECT_NE(d.prop(wnd, "WM_TRANSIENT_FOR").find(hex(owner)), std::string::npos) << what;
  std::vector<unsigned long> st = d.stacking();
  auto at = [&](unsigned long id) { return std::find(st.begin(), st.end(), id) - st.begin(); };
  EXPECT_GT(at(wnd), at(owner)) << what << ": stacked above the frame";
  QImage screen = d.settled();
  keepshot(screen, shot);
  QRect g = d.geometry(wnd);
  EXPECT_EQ(screen.pixel(g.left(), g.center().y()) & 0xFFFFFF, 0u)
      << what << ": its frame is seen (screenshots/desktop-" << shot << ".png)";
}

TEST(Dialogs, ABoxAtStartUpIsOnTopOfTheFrame) {
  NEEDDESK(true);
  Desktop d(true);
  ASSERT_TRUE(d.up());
  d.start({"missing.kdf"});  // "Unable to open file missing.kdf."
  auto v = wait(d, 2);
  ASSERT_EQ(v.size(), 2u);
  ontop(d, v[0], v[1], "the box", "box-at-start");
}

TEST(Dialogs, TheLoginDialogAndTheBoxOfAFailedLoginAreOnTopOfTheFrame) {
  NEEDDESK(true);
  Desktop d(true);
  ASSERT_TRUE(d.up());
  // A report over the SQL Server type, mapped to PostgreSQL's driver and a server folder
  // where no server listens: the login fails at once with the driver's reason.
  std::string dir = std::filesystem::current_path().string();
  std::ofstream(std::string(std::getenv("KALDO_HOME")) + "/kaldo.ini")
      << "[ODBC]\nSS=DRIVER={PostgreSQL Unicode};Servername=" << dir << ";Port=5432\nSS.SRVR=Database\n";
  std::string sql = "SELECT customer, amount FROM orders";
  std::ofstream("orders.kdf") << "{\\rtf1\\ansi\n{\\fonttbl{\\f0\\fswiss Arial;}}\n{\\*\\qlwvern3\\qlwsubn0}\n"
                                 "\\paperw12240 \\paperh15840 \\margl1440 \\margr1440 \\margt1440 \\margb1440\n"
                                 "\\sectd \\linex0 \\pard\n"
                                 "{\\*\\qlwvar {\\v0 CUSTOMER\\colnum1\\colnam customer\\len20\\txt }}\n"
                                 "{\\*\\qlwqry \\qrynam ORDERS\\inptyp4 {\\qry"
                              << sql.size() << " " << sql
                              << "}}\n{\\*\\qlwsct {\\BDY240 {\\sctrct1440 1440 10800 1680}\\txthgt \\nstlev1 }\n"
                                 "\\pard\\plain\\ql {\\f0\\fs20 {\\*\\varref CUSTOMER}}\n}\n}\n";
  d.start({"orders.kdf"});
  auto v = wait(d, 2);
  ASSERT_EQ(v.size(), 2u);
  unsigned long frame = v[0], login = v[1];
  ontop(d, frame, login, "the login dialog", "login-at-start");
  d.x("xdotool type orders");
  d.x("xdotool key Return");
  v = wait(d, 3);
  ASSERT_EQ(v.size(), 3u);
  unsigned long box = v[1] == login ? v[2] : v[1];
  ontop(d, frame, box, "the box of the failed login", "login-failed");
}

}  // namespace
}  // namespace kaldotest
