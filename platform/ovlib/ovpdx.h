// Paradox tables (.DB) read for loading into the private database of the data files
// (ovfile.cpp): the header checked against the file before pxlib sees it, the fields with
// the declared types they load as, and the records one at a time through pxlib.
//
// The loaded types: alpha CHAR(n), number DOUBLE, money NUMERIC(15,2), short SMALLINT,
// long and autoincrement INTEGER, BCD NUMERIC(32,d) (read as a double), date DATE, time
// TIME ("hh:mm:ss"), timestamp TIMESTAMP, logical LOGICAL, memo and formatted memo TEXT.
// Binary fields (bytes, BLOb, OLE, graphic) are left out, with a trace line. Texts and field
// names are converted from the code page the header names (437 when it names none) to
// UTF-8; a byte the code page does not define becomes U+FFFD, which the reading side turns
// into '?' with its trace line like any character without a Windows-1252 form.
//
// A file is refused before any record is read when its header disagrees with the file: its
// size is not the header plus its data blocks, a field has a length its type cannot have,
// the fields do not fill the record, or the chain of data blocks does not hold the
// records the header counts. A table kept under a password is refused unread. Memo texts longer than the part kept in the record live in
// the .MB file beside the table; they are read here from the pointer in the record, each
// checked against the memo file before it is read.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace ov {

class pdxtbl {
 public:
  pdxtbl();
  ~pdxtbl();
  pdxtbl(const pdxtbl&) = delete;
  pdxtbl& operator=(const pdxtbl&) = delete;

  struct col {
    std::string name;  // UTF-8
    std::string decl;  // the declared type it loads as
  };
  // Opens and checks the table at path (a platform path) with its memo file beside it;
  // false after dbfail.
  bool open(const std::string& path, const std::string& mbpath);
  const std::vector<col>& cols() const { return cols_; }
  // The next record's values in column order, UTF-8 ("" for a NULL); *more is false after
  // the last record. False after dbfail.
  bool next(std::vector<std::string>* vals, bool* more);

 private:
  struct state;
  std::unique_ptr<state> s_;
  std::vector<col> cols_;
};

}  // namespace ov
