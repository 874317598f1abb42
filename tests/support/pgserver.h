// The throwaway PostgreSQL server that ctest starts for the database tests
// (tests/ovlib/pgserver.sh): its socket folder, or why there is none, and the ODBC
// connection string that reaches it.
#pragma once

#include <fstream>
#include <string>

#include "win16/profile.h"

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

inline std::string pgodbc(const std::string& sock) {
  return "DRIVER={PostgreSQL Unicode};Servername=" + sock + ";Port=5432";
}

// Maps a database type's driver code to the server in section [ODBC] of the settings, the
// login's server text going under the ODBC keyword Database.
inline void mappgserver(const std::string& code, const std::string& sock) {
  win::WritePrivateProfileString("ODBC", code.c_str(), pgodbc(sock).c_str(), "kaldo.ini");
  win::WritePrivateProfileString("ODBC", (code + ".SRVR").c_str(), "Database", "kaldo.ini");
}

}  // namespace kaldotest
