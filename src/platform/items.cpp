/*
 * Reads a file whole, then hands out its text one item at a time. ReadItem moves a cursor through
 * the text with Advance, which steps one character along a line, and SkipLineEnd, which steps past
 * LF or CR LF and starts the next line. AtLineEnd decides where an unquoted item stops. Line and
 * column are kept as the cursor moves, so ItemLine and ItemColumn can report where each item
 * began.
 */
#include "items.h"

#include <algorithm>
#include <cstdint>

#include "regular_file.h"

std::optional<ItemReader> ItemReader::Open(const std::string& path, std::uintmax_t maxBytes, std::string& error) {
  // The limit is cut down to what size_t holds, so a very large maxBytes never wraps to a small
  // one.
  const auto cap = static_cast<std::size_t>(std::min<std::uintmax_t>(maxBytes, SIZE_MAX));
  const FileContents file = ReadRegularFile(path, cap);
  if (file.problem != FileProblem::None) {
    error = DescribeFileProblem(file.problem, cap);
    return std::nullopt;
  }
  return ItemReader(std::string(file.bytes.begin(), file.bytes.end()));
}

bool ItemReader::AtLineEnd() const {
  if (AtEnd()) return true;
  const char c = text_[pos_];
  // A lone CR does not end a line; only a CR with an LF after it does.
  return c == '\n' || (c == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n');
}

void ItemReader::Advance() {
  ++pos_;
  ++column_;
}

void ItemReader::SkipLineEnd() {
  if (AtEnd()) return;
  // This is reached only at a comma-free line end or at the end of the text, so a CR here always
  // has its LF next and both are stepped over.
  pos_ += text_[pos_] == '\r' ? 2 : 1;
  ++line_;
  column_ = 1;
}

std::optional<std::string> ItemReader::ReadItem() {
  // A comma or line end at the very end of the text yields no further empty item.
  if (AtEnd()) return std::nullopt;
  while (!AtEnd() && (text_[pos_] == ' ' || text_[pos_] == '\t')) Advance();
  itemLine_ = line_;
  itemColumn_ = column_;

  std::string item;
  if (!AtEnd() && text_[pos_] == '"') {
    // A quoted item runs to the next quote, line ends included; the rest up to the delimiter is dropped.
    Advance();
    while (!AtEnd() && text_[pos_] != '"') {
      if (text_[pos_] == '\n') {
        item += '\n';
        ++pos_;
        ++line_;
        column_ = 1;
        continue;
      }
      item += text_[pos_];
      Advance();
    }
    if (!AtEnd()) Advance();
    while (!AtLineEnd() && text_[pos_] != ',') Advance();
  } else {
    while (!AtLineEnd() && text_[pos_] != ',') {
      item += text_[pos_];
      Advance();
    }
  }
  if (!AtEnd() && text_[pos_] == ',')
    Advance();
  else
    SkipLineEnd();
  return item;
}
