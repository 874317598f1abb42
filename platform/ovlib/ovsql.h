// The program's SQL dialect, rewritten for a back end.
//
// The program writes (and users write by hand) SQL with:
//   - data-file paths as table names, with options in parentheses right after the path:
//     C:\DATA\CUST.CSV(HEADERLINE=1,DELIMITER=';'), C:\DATA\T.DBF(A.NDX,B.MDX/TAG )
//   - names in backquotes: `Last Name`
//   - old-style outer joins in the where clause: A.X *= B.Y (B's rows are optional)
//   - date literals: [d'1990-01-31 00:00:00.000000']
//   - "?" placeholders for values bound beside the text.
// The rewrite gives the back end's own SQL: a backquoted name becomes a quoted identifier,
// "*=" becomes LEFT JOIN ... ON (the other tables CROSS JOINed in their order, so every
// back end reads the joins alike), a date literal becomes ISO text for SQLite (the date
// alone at midnight, the form dates are stored in) or an ODBC timestamp escape, and each
// table of a from list is handed to a hook that may replace it (the data-file back end
// loads the file and names its table). Strings, quoted names and comments pass unchanged.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ov {

enum class sqlkind : uint8_t {
  sqlite,    // SQLite: dates as ISO text, placeholders numbered "?N"
  odbclite,  // SQLite through ODBC: dates as ISO text, placeholders "?" in order
  odbc,      // an ODBC server: dates as {ts '...'}, placeholders "?" in order
};

// Replaces a table of a from list. `item` is the table as written (path, options and any
// alias), trimmed. Gives the SQL that stands for it and the name its columns are qualified
// with; `order` (may stay empty) is an ordering the table's index text asks for,
// used when the statement has this table alone and no order of its own. False (after the
// hook reported why) fails the rewrite.
class sqltblhook {
 public:
  virtual ~sqltblhook() = default;
  virtual bool table(std::string_view item, std::string* sql, std::string* order) = 0;
};

struct sqlopts {
  sqlkind kind = sqlkind::sqlite;
  char quote = '"';              // the back end's identifier quote
  sqltblhook* tables = nullptr;  // null: tables stay as written
};

struct sqlout {
  std::string sql;
  int nprm = 0;             // placeholders in the text
  std::vector<int> prmord;  // ODBC: for each "?" of the result, the index of its value
  std::string err;          // why the rewrite failed
};

bool rewritesql(std::string_view sql, const sqlopts& opts, sqlout* out);

}  // namespace ov
