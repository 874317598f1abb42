// The file-based sample data in the test's working folder: the sample database sample.db
// (examples/mksampledb.sh) and its dBASE and text files in data/ (examples/mksampledata.sh),
// where the sample reports of examples/ read them. Made once per test program, in its shared
// folder, and copied into the folder of each test that asks.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/workdir.h"

namespace kaldotest {

inline void mksmpdat() {
  namespace fs = std::filesystem;
  fs::path made = shareddir() / "smpdat";
  if (!fs::exists(made / "data")) {  // made last
    std::string src = KALDO_SOURCE_DIR "/examples/";
    std::string env = "SQLITE2DBF=" KALDO_BINARY_DIR "/tools/sqlite2dbf/sqlite2dbf ";
    std::string in = "cd '" + made.string() + "' && ";
    fs::create_directories(made);
    ASSERT_EQ(std::system((in + src + "mksampledb.sh sample.db >/dev/null").c_str()), 0);
    ASSERT_EQ(std::system((in + env + src + "mksampledata.sh sample.db data >/dev/null").c_str()), 0);
  }
  if (fs::exists("sample.db")) return;
  fs::copy(made, fs::current_path(), fs::copy_options::recursive);
}

inline std::string example(const char* name) { return std::string(KALDO_SOURCE_DIR "/examples/") + name; }

}  // namespace kaldotest
