// The throwaway database servers that ctest starts for the database tests: PostgreSQL
// (tests/ovlib/pgserver.sh, its socket folder) and MariaDB (tests/ovlib/mariadb.sh, its
// socket), or why there is none; the PostgreSQL server's ODBC mapping.
#pragma once

#include <fstream>
#include <string>

#include "win16/profile.h"

namespace kaldotest {

// What a server's start script left in its state file under build/tests/ovlib.
inline std::string testserver(const char* state, const char* script, std::string* why) {
  std::ifstream in(std::string(KALDO_BINARY_DIR "/tests/ovlib/") + state);
  std::string line;
  if (!in || !std::getline(in, line)) {
    *why = std::string("no test server: run the tests through ctest, which starts one (tests/ovlib/") + script + ")";
    return "";
  }
  if (line.rfind("SKIP: ", 0) == 0) {
    *why = line.substr(6);
    return "";
  }
  return line;
}

inline std::string pgserver(std::string* why) { return testserver("pgstate", "pgserver.sh", why); }

// The ODBC connection string that reaches the PostgreSQL server on its socket folder.
inline std::string pgodbc(const std::string& sock) {
  return "DRIVER={PostgreSQL Unicode};Servername=" + sock + ";Port=5432";
}

// Maps a database type's driver code to the PostgreSQL server in section [ODBC] of the
// settings, the login's server text going under the ODBC keyword Database.
inline void mappgserver(const std::string& code, const std::string& sock) {
  win::WritePrivateProfileString("ODBC", code.c_str(), pgodbc(sock).c_str(), "kaldo.ini");
  win::WritePrivateProfileString("ODBC", (code + ".SRVR").c_str(), "Database", "kaldo.ini");
}

// The MariaDB server's user kaldo has the password s3cret.
inline std::string mariadbserver(std::string* why) { return testserver("mariastate", "mariadb.sh", why); }

}  // namespace kaldotest
