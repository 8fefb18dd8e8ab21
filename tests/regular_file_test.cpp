// The one reader of the game's data files: a regular file, whole, up to the cap its reader sets.
#include "platform/regular_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

#include "fixtures.h"

void PrintTo(FileProblem problem, std::ostream* out) {
  constexpr const char* kNames[] = {"None",     "Missing",      "CannotOpen", "NotAFile",
                                    "TooLarge", "GrewTooLarge", "CannotRead"};
  *out << kNames[static_cast<int>(problem)];
}

namespace {

namespace fs = std::filesystem;

std::string Text(const FileContents& file) { return std::string(file.bytes.begin(), file.bytes.end()); }

TEST(ReadRegularFile, ReadsARegularFileUpToItsCapAndRefusesEverythingElse) {
  struct Case {
    const char* what;
    std::function<fs::path(const TempProgramFolder&)> make;
    std::size_t maxBytes;
    FileProblem problem;
    std::string bytes;  // read when there is no problem
  };
  const auto file = [](const char* content) {
    return [content](const TempProgramFolder& folder) {
      folder.WriteFile("file", content);
      return folder.Path() / "file";
    };
  };
  const Case cases[] = {
      {"exactly the cap", file("abcde"), 5, FileProblem::None, "abcde"},
      {"an empty file", file(""), 5, FileProblem::None, ""},
      {"a byte over the cap", file("abcdef"), 5, FileProblem::TooLarge, ""},
      {"a missing file", [](const TempProgramFolder& folder) { return folder.Path() / "nothing"; }, 5,
       FileProblem::Missing, ""},
      {"a folder", [](const TempProgramFolder& folder) { return folder.Path(); }, 5, FileProblem::NotAFile, ""},
      // Opened as a file, it would wait for a writer that never comes.
      {"a FIFO",
       [](const TempProgramFolder& folder) {
         const fs::path fifo = folder.Path() / "fifo";
         EXPECT_EQ(mkfifo(fifo.c_str(), 0600), 0);
         return fifo;
       },
       5, FileProblem::NotAFile, ""},
  };
  for (const Case& c : cases) {
    TempProgramFolder folder;
    const FileContents read = ReadRegularFile(c.make(folder).string(), c.maxBytes);
    EXPECT_EQ(read.problem, c.problem) << c.what;
    EXPECT_EQ(Text(read), c.bytes) << c.what;
  }
}

// A sparse file of a gibibyte: its size alone refuses it, and reading it in counted pieces
// would have found out only after the cap.
TEST(ReadRegularFile, AFileWhoseSizeIsOverTheCapIsRefusedBeforeReading) {
  TempProgramFolder folder;
  folder.WriteFile("huge", "");
  fs::resize_file(folder.Path() / "huge", std::uintmax_t{1} << 30);
  const FileContents read = ReadRegularFile((folder.Path() / "huge").string(), 64 * 1024);
  EXPECT_EQ(read.problem, FileProblem::TooLarge);
  EXPECT_TRUE(read.bytes.empty());
}

// A file that holds more than its size says, as a file that grows while it is read does: the
// system's own status file is regular and says it holds nothing.
TEST(ReadRegularFile, AFileThatGivesMoreThanItsSizeSaidIsCutOffPastTheCap) {
  const char* const path = "/proc/self/status";
  struct stat status {};
  ASSERT_EQ(stat(path, &status), 0);
  ASSERT_TRUE(S_ISREG(status.st_mode));
  ASSERT_EQ(status.st_size, 0);

  const FileContents cut = ReadRegularFile(path, 16);
  EXPECT_EQ(cut.problem, FileProblem::GrewTooLarge);
  EXPECT_TRUE(cut.bytes.empty());
  const FileContents whole = ReadRegularFile(path, 1 << 20);
  EXPECT_EQ(whole.problem, FileProblem::None);
  EXPECT_EQ(Text(whole).rfind("Name:", 0), 0u) << Text(whole);
}

}  // namespace
