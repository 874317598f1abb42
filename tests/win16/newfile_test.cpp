// Files written whole before they replace their target: what the target holds before the
// commit, after it and after a discard, for each kind of target.
#include "win16/newfile.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "support/files.h"

namespace {

using kaldotest::slurp;
namespace fs = std::filesystem;

// The entries of the current folder that begin with a dot.
size_t hidden() {
  // A directory_iterator leaves out "." and "..", so any count above zero is a real dot file left
  // in the folder.
  size_t n = 0;
  for (const auto& e : fs::directory_iterator(".")) n += e.path().filename().string()[0] == '.';
  return n;
}

TEST(NewFile, TheTargetChangesOnlyOnCommitAndALinkStays) {
  struct Case {
    const char* what;
    const char* open;  // the name opened
    const char* file;  // the file that gets the data
    bool had;          // it held "old" before
  };
  const Case cases[] = {
      {"a new file", "new.txt", "new.txt", false},
      {"a file", "old.txt", "old.txt", true},
      {"a link to a link to a file", "link2.txt", "old.txt", true},
      {"a link to no file", "dangling.txt", "made.txt", false},
  };
  for (const Case& c : cases) {
    // Each kind of target is tried with both endings, and the folder is built anew each time
    // because a commit changes what the next round would start from.
    for (bool commit : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.what << (commit ? ", committed" : ", discarded"));
      fs::remove_all("d");
      fs::create_directory("d");
      fs::current_path("d");
      std::ofstream("old.txt") << "old";
      // Mode 0640 is neither the 0644 a umask of 022 gives a new file nor the 0600 of mkstemp, so
      // a replacement that lost the target's mode would show below.
      fs::permissions("old.txt", fs::perms(0640));
      fs::create_symlink("old.txt", "link1.txt");
      fs::create_symlink("link1.txt", "link2.txt");
      fs::create_symlink("made.txt", "dangling.txt");
      win::NewFile nf;
      ASSERT_TRUE(win::OpenNewFile(c.open, &nf, false));
      // A name in tmp means the data goes to a separate file first; the pipe test below expects it
      // empty.
      EXPECT_FALSE(nf.tmp.empty());
      ASSERT_TRUE(win::WriteAll(nf.fd, "new"));
      EXPECT_EQ(slurp(c.file), c.had ? "old" : "") << "nothing shows before the commit";
      if (commit)
        EXPECT_TRUE(win::CommitNewFile(&nf));
      else
        win::DiscardNewFile(&nf);
      EXPECT_EQ(slurp(c.file), commit ? "new" : c.had ? "old" : "");
      // An absent file and an empty one both read as "", so existence is checked apart from the
      // text.
      EXPECT_EQ(fs::exists(c.file), commit || c.had);
      if (c.had) EXPECT_EQ(fs::status(c.file).permissions(), fs::perms(0640));
      // is_symlink looks at the link itself, so a commit that put the file in the link's place
      // would fail here.
      EXPECT_TRUE(fs::is_symlink("link1.txt") && fs::is_symlink("link2.txt") && fs::is_symlink("dangling.txt"));
      EXPECT_EQ(hidden(), 0u) << "no temporary file is left";
      fs::current_path("..");
    }
  }
}

TEST(NewFile, APipeIsWrittenDirectlyOnlyWhenTheCallerAllowsIt) {
  ASSERT_EQ(mkfifo("pipe", 0600), 0);
  win::NewFile nf;
  EXPECT_FALSE(win::OpenNewFile("pipe", &nf, false));
  // The reader comes first: opening a pipe for writing blocks until one exists, while a
  // non-blocking open for reading returns at once.
  int rd = ::open("pipe", O_RDONLY | O_NONBLOCK);
  ASSERT_GE(rd, 0);
  ASSERT_TRUE(win::OpenNewFile("pipe", &nf, true));
  EXPECT_TRUE(nf.tmp.empty());
  ASSERT_TRUE(win::WriteAll(nf.fd, "through"));
  // The zeroed buffer ends the seven bytes read, so they can be compared as a string.
  char buf[16] = {};
  EXPECT_EQ(::read(rd, buf, sizeof buf), 7);
  EXPECT_STREQ(buf, "through");
  EXPECT_TRUE(win::CommitNewFile(&nf));
  ::close(rd);
  EXPECT_TRUE(fs::is_fifo("pipe"));
}

}  // namespace
