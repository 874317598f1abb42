// The file-based sample data in the test's working folder: the sample database sample.db
// (examples/mksampledb.sh) and its dBASE and text files in data/ (examples/mksampledata.sh),
// where the sample reports of examples/ read them. Made once per test program.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace kaldotest {

inline void mksmpdat() {
  static bool made = false;
  if (made) return;
  std::string src = KALDO_SOURCE_DIR "/examples/";
  std::string env = "SQLITE2DBF=" KALDO_BINARY_DIR "/tools/sqlite2dbf/sqlite2dbf ";
  ASSERT_EQ(std::system((src + "mksampledb.sh sample.db >/dev/null").c_str()), 0);
  ASSERT_EQ(std::system((env + src + "mksampledata.sh sample.db data >/dev/null").c_str()), 0);
  made = true;
}

inline std::string example(const char* name) { return std::string(KALDO_SOURCE_DIR "/examples/") + name; }

}  // namespace kaldotest
