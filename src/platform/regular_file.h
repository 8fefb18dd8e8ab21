// Reading a whole data file of the game (a level, the sprite sheet, a sound) into memory, with a
// cap on its size that each reader chooses for its kind of file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class FileProblem {
  None,
  Missing,
  CannotOpen,
  NotAFile,      // a folder, a FIFO, a device: only a regular file is read
  TooLarge,      // its size says more than the cap; nothing was read
  GrewTooLarge,  // its size was within the cap, yet reading it gave more
  CannotRead,
};

struct FileContents {
  FileProblem problem = FileProblem::None;
  std::vector<std::uint8_t> bytes;  // the whole file when there is no problem
};

// Reads the regular file at path (a path of this system) if it holds at most maxBytes. Nothing
// waits: a FIFO or a device, which could hold the game forever, is refused without reading it.
// A file whose size is known to be too large is refused before reading; the read is counted
// too, so a file that grows meanwhile (or whose size says nothing) is cut off past the cap.
FileContents ReadRegularFile(const std::string& path, std::size_t maxBytes);

// The problem in words that follow the file's name, as in "gb.bmp: it is not a file", for a
// file read with that cap; empty for none. Every reader of the game's files says them so.
std::string DescribeFileProblem(FileProblem problem, std::size_t maxBytes);
