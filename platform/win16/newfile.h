// A file written whole before it takes the place of the file it replaces.
//
// The data go to a temporary file made exclusively beside the target (".name.XXXXXX", with
// the target's mode, or the usual mode of a new file), and the temporary file is renamed
// over the target only when the writer commits: a reader of the target sees the old file or
// the whole new one, never a part, and a writer that gives up leaves the old file as it was
// and nothing of its own. A target that is a symbolic link is followed to the file it names
// first, so the link stays and its file is replaced. A target that is not a regular file (a
// pipe, a terminal, /dev/stdout), or whose folder takes no temporary file, is written
// directly where the caller allows it.
#pragma once

#include <string>
#include <string_view>

namespace win {

struct NewFile {
  int fd = -1;       // where the data go
  std::string path;  // the target, links followed
  std::string tmp;   // the temporary file; empty when the target is written directly
};

// Opens `path` (a path of this system) for a new content. `direct`: a target that cannot be
// replaced through a temporary file is opened and written as it is. False with errno set
// when nothing could be opened.
bool OpenNewFile(const std::string& path, NewFile* nf, bool direct);
// Writes all of `data` to the descriptor; false when the disk refuses a part of it.
bool WriteAll(int fd, std::string_view data);
// Closes the file and puts it in the target's place; false when that fails, and then the
// temporary file is gone too (errno set).
bool CommitNewFile(NewFile* nf);
// Closes the file; a temporary file is deleted and the target stays as it was.
void DiscardNewFile(NewFile* nf);

}  // namespace win
