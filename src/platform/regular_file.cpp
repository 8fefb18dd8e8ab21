/*
 * Reads a whole file into memory under a size cap, and turns each way that can fail into a phrase
 * for messages. ReadRegularFile opens the path, checks with fstat that it is a regular file whose
 * reported size fits the cap, then lets ReadAll read until end of file. ReadAll enforces the cap
 * again while reading. DescribeFileProblem formats the resulting FileProblem with the same cap.
 */
#include "regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

namespace {

constexpr std::size_t kFirstPiece = 4096;  // bytes, for a file whose size says nothing

// The buffer starts at the fstat size. It grows only when full, and only while it holds at most
// maxBytes.
FileProblem ReadAll(int fd, std::size_t size, std::size_t maxBytes, std::vector<std::uint8_t>& bytes) {
  bytes.resize(size);
  std::size_t got = 0;
  for (;;) {
    if (got == bytes.size()) {
      if (bytes.size() > maxBytes) return FileProblem::GrewTooLarge;
      // Room for one byte past the cap at most, enough to tell that the file is too large.
      const std::size_t pastCap = maxBytes < SIZE_MAX ? maxBytes + 1 : maxBytes;
      // The buffer doubles, starting from at least 4096 bytes, and stops at maxBytes+1. With a
      // reported size of 0 and a cap of 10000, the sizes are 4096, 8192 and then 10001. A full
      // buffer at 10001 means more than the cap was read.
      bytes.resize(std::min(pastCap, std::max(kFirstPiece, 2 * bytes.size())));
    }
    const ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return FileProblem::CannotRead;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  bytes.resize(got);
  return FileProblem::None;
}

}  // namespace

FileContents ReadRegularFile(const std::string& path, std::size_t maxBytes) {
  FileContents file;
  // Opened without blocking: opening a FIFO would otherwise wait for a writer.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    // ENOENT and ENOTDIR both mean nothing is at the path. Every other open error counts as
    // CannotOpen.
    file.problem = errno == ENOENT || errno == ENOTDIR ? FileProblem::Missing : FileProblem::CannotOpen;
    return file;
  }
  struct stat status {};
  if (fstat(fd, &status) != 0)
    file.problem = FileProblem::CannotRead;
  else if (!S_ISREG(status.st_mode))
    file.problem = FileProblem::NotAFile;
  else if (static_cast<std::uintmax_t>(status.st_size) > maxBytes)
    file.problem = FileProblem::TooLarge;
  else
    file.problem = ReadAll(fd, static_cast<std::size_t>(status.st_size), maxBytes, file.bytes);
  close(fd);
  // Partial data is dropped, so bytes is non-empty only when problem is None.
  if (file.problem != FileProblem::None) file.bytes = {};
  return file;
}

std::string DescribeFileProblem(FileProblem problem, std::size_t maxBytes) {
  switch (problem) {
    case FileProblem::None:
      break;
    case FileProblem::Missing:
      return "it does not exist";
    case FileProblem::CannotOpen:
      return "it cannot be opened";
    case FileProblem::NotAFile:
      return "it is not a file";
    case FileProblem::TooLarge:
      return "it is larger than " + std::to_string(maxBytes) + " bytes";
    case FileProblem::GrewTooLarge:
      return "it grew past " + std::to_string(maxBytes) + " bytes while it was read";
    case FileProblem::CannotRead:
      return "it cannot be read";
  }
  // This is reached only for None, which gives the empty string.
  return "";
}
