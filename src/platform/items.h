// Sequential reading of a text file by items, the way level files are read: an item ends at a
// comma or a line end, blanks before it are skipped, and a quoted item loses its quotes.
// CR LF and LF line ends are both accepted.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

class ItemReader {
 public:
  explicit ItemReader(std::string text) : text_(std::move(text)) {}

  // Reads the whole file (ReadRegularFile); nullopt with the reason in `error`, in words that
  // follow the file's name (DescribeFileProblem), when it cannot be read or holds more than
  // maxBytes.
  static std::optional<ItemReader> Open(const std::string& path, std::uintmax_t maxBytes, std::string& error);

  // The next item, or nullopt when the text has ended.
  std::optional<std::string> ReadItem();

  // True when nothing is left to read.
  bool AtEnd() const { return pos_ >= text_.size(); }
  // The whole text, read or not.
  const std::string& Text() const { return text_; }

  // Where the item last read began (its first character after the skipped blanks), from 1.
  int ItemLine() const { return itemLine_; }
  int ItemColumn() const { return itemColumn_; }

 private:
  bool AtLineEnd() const;
  void SkipLineEnd();
  void Advance();

  std::string text_;
  std::size_t pos_ = 0;
  int line_ = 1;
  int column_ = 1;
  int itemLine_ = 0;
  int itemColumn_ = 0;
};
