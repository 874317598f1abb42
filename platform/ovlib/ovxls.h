// Excel workbooks (.XLS) read for loading into the private database of the data files
// (ovfile.cpp): the cells of the first worksheet, read through libfreexl in a child process
// of ours. A damaged workbook can make the library crash or loop; in the child that ends
// the read, never the program: a child that dies, stops short or sends nothing for a minute
// (it is then killed) leaves the workbook refused as damaged, as does a worksheet claiming
// more rows or columns than the format holds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ov {

class xlssheet {
 public:
  enum result { OK, NOFILE, NOSHEET, DAMAGED };
  // Reads the first worksheet of the workbook at path (a platform path).
  result read(const std::string& path);

  unsigned rows() const { return rows_; }
  unsigned short cols() const { return cols_; }
  // A cell's text (numbers as the loader writes them, dates and times as the library gives
  // them), whether it is empty, and its library type (FREEXL_CELL_*).
  std::string text(unsigned r, unsigned short c, bool* isnull, int* type) const;

 private:
  unsigned rows_ = 0;
  unsigned short cols_ = 0;
  std::string data_;        // the cells as the child sent them
  std::vector<size_t> at_;  // where each cell begins in data_, row by row
};

}  // namespace ov
