// Writing a file whole or not at all: an interrupted write, links, long names, and the sync
// before the rename.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "common/whole_file.hpp"
#include "scratch.hpp"

// The test program is linked with fsync and rename wrapped (-Wl,--wrap), so that what the
// write path calls, and in which order, can be seen.
namespace {
std::vector<std::string> calls;  // "fsync" and "rename", as they were made
}  // namespace

extern "C" int __real_fsync(int fd);
extern "C" int __real_rename(const char* from, const char* to);
extern "C" int __wrap_fsync(int fd) {
  calls.emplace_back("fsync");
  return __real_fsync(fd);
}
extern "C" int __wrap_rename(const char* from, const char* to) {
  calls.emplace_back("rename");
  return __real_rename(from, to);
}

namespace unionfind::common {
namespace {

std::string contentsOf(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A folder of the test's own, emptied.
std::filesystem::path folderFor(const std::string& name) {
  const std::filesystem::path folder = scratchFolder() + name;
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

// The names in `folder`, sorted.
std::vector<std::string> namesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The text is synced to the disk before it takes the old file's place, so that a crash after
// the rename cannot leave an empty or short file.
TEST(WholeFile, SyncsBeforeTheRename) {
  const std::filesystem::path folder = folderFor("sync");
  calls.clear();
  EXPECT_EQ(writeWholeFile((folder / "a.txt").string(), [](std::ostream& out) { out << "new"; }),
            std::nullopt);
  EXPECT_EQ(calls, (std::vector<std::string>{"fsync", "rename"}));
  EXPECT_EQ(contentsOf((folder / "a.txt").string()), "new");
}

// An interrupted write gives the temporary file up, before or while it is written or at the
// last moment before the rename, and keeps the old file; with no old file there is none
// after. Not interrupted, it is written.
TEST(WholeFile, KeepsTheOldFileWhenInterrupted) {
  const std::string piece(std::size_t{64} * 1024, 'x');  // larger than the write's buffer
  constexpr int kPieces = 16;
  enum class Stop { kAtOnce, kWhileWriting, kBeforeTheRename, kNever };
  struct Case {
    const char* name;
    bool old;
    Stop stop;
    std::optional<std::string> fault;  // F for the file's path
  } cases[] = {
      {"at once", true, Stop::kAtOnce, "interrupted; kept the old F"},
      {"while writing", true, Stop::kWhileWriting, "interrupted; kept the old F"},
      {"before the rename", true, Stop::kBeforeTheRename, "interrupted; kept the old F"},
      {"no old file", false, Stop::kWhileWriting, "interrupted; F not written"},
      {"never", true, Stop::kNever, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path folder = folderFor("interrupted");
    const std::string file = (folder / "F").string();
    if (c.old) {
      std::ofstream(file) << "old";
    }
    int asked = 0;
    bool written = false;
    const std::optional<std::string> fault = writeWholeFile(
        file,
        [&](std::ostream& out) {
          for (int i = 0; i < kPieces; ++i) {
            out << piece;
          }
          written = true;
        },
        [&] {
          ++asked;
          switch (c.stop) {
            case Stop::kAtOnce:
              return true;
            case Stop::kWhileWriting:
              return asked > 3;
            case Stop::kBeforeTheRename:
              return written;
            case Stop::kNever:
              return false;
          }
          return false;
        });
    std::optional<std::string> expected = c.fault;
    if (expected) {
      expected->replace(expected->find('F'), 1, file);
    }
    EXPECT_EQ(fault, expected);
    const bool kept = c.old || !c.fault;
    EXPECT_EQ(namesIn(folder), kept ? std::vector<std::string>{"F"} : std::vector<std::string>{});
    if (kept) {
      const std::string after = contentsOf(file);
      EXPECT_TRUE(c.fault ? after == "old" : after.size() == piece.size() * kPieces);
    }
  }
}

// A link is written through: the file it names is written, existing or not, and the link
// stays; a link into a folder that does not exist is refused, and nothing is made.
TEST(WholeFile, WritesThroughALink) {
  struct Case {
    const char* name;
    const char* linkTo;   // relative to the folder
    const char* written;  // the file that holds the text after, or nullptr
    std::optional<std::string> fault;
    std::size_t filesInReal;  // after: old.txt, and new.txt when it is written
  } cases[] = {
      {"to a file", "real/old.txt", "real/old.txt", std::nullopt, 1},
      {"dangling", "real/new.txt", "real/new.txt", std::nullopt, 2},
      {"to a link", "second-link", "real/new.txt", std::nullopt, 2},
      {"into no folder", "missing/new.txt", nullptr, "cannot write L: No such file or directory",
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path folder = folderFor("links");
    std::filesystem::create_directories(folder / "real");
    std::ofstream((folder / "real/old.txt").string()) << "old";
    std::filesystem::create_symlink("real/new.txt", folder / "second-link");
    const std::string link = (folder / "L").string();
    std::filesystem::create_symlink(c.linkTo, link);
    std::optional<std::string> expected = c.fault;
    if (expected) {
      expected->replace(expected->find('L'), 1, link);
    }
    EXPECT_EQ(writeWholeFile(link, [](std::ostream& out) { out << "text"; }), expected);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    if (c.written != nullptr) {
      EXPECT_EQ(contentsOf((folder / c.written).string()), "text");
    }
    EXPECT_EQ(namesIn(folder / "real").size(), c.filesInReal);
    EXPECT_EQ(namesIn(folder).size(), 3U);  // real, second-link and L: no temporary file
  }
}

// A name as long as a file name may be (255 bytes) is written: the temporary name is cut to
// fit beside it.
TEST(WholeFile, WritesTheLongestName) {
  const std::filesystem::path folder = folderFor("long");
  for (const std::size_t length : {std::size_t{254}, std::size_t{255}}) {
    const std::string file = (folder / std::string(length, 'n')).string();
    EXPECT_EQ(writeWholeFile(file, [](std::ostream& out) { out << "long"; }), std::nullopt);
    EXPECT_EQ(contentsOf(file), "long");
  }
  EXPECT_EQ(namesIn(folder).size(), 2U);
}

}  // namespace
}  // namespace unionfind::common
