// The throwaway PostgreSQL server that ctest starts for the database tests
// (tests/ovlib/pgserver.sh): its socket folder, or why there is none.
#pragma once

#include <fstream>
#include <string>

namespace kaldotest {

inline std::string pgserver(std::string* why) {
  std::ifstream in(KALDO_BINARY_DIR "/tests/ovlib/pgstate");
  std::string line;
  if (!in || !std::getline(in, line)) {
    *why = "no PostgreSQL test server: run the tests through ctest, which starts one (tests/ovlib/pgserver.sh)";
    return "";
  }
  if (line.rfind("SKIP: ", 0) == 0) {
    *why = line.substr(6);
    return "";
  }
  return line;
}

}  // namespace kaldotest
