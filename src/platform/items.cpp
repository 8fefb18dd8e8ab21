#include "items.h"

#include <filesystem>
#include <cstdint>
#include <fstream>

std::optional<ItemReader> ItemReader::Open(const std::string& path, std::uintmax_t maxBytes, std::string& error) {
  // Only a regular file: a folder reads as nothing and a pipe could hold the game forever.
  std::error_code status;
  if (std::filesystem::exists(path, status) && !std::filesystem::is_regular_file(path, status)) {
    error = path + " is not a file";
    return std::nullopt;
  }
  const auto tooLarge = [&] {
    error = path + " is larger than " + std::to_string(maxBytes) + " bytes";
    return std::nullopt;
  };
  if (const std::uintmax_t size = std::filesystem::file_size(path, status); !status && size > maxBytes) return tooLarge();
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    error = "cannot open " + path;
    return std::nullopt;
  }
  // Read in pieces, counting: a file that grew since its size was asked is refused all the same.
  std::string content;
  char piece[4096];
  while (file.read(piece, sizeof piece) || file.gcount() > 0) {
    content.append(piece, static_cast<std::size_t>(file.gcount()));
    if (content.size() > maxBytes) return tooLarge();
  }
  if (file.bad()) {
    error = "cannot read " + path;
    return std::nullopt;
  }
  return ItemReader(std::move(content));
}

bool ItemReader::AtLineEnd() const {
  if (AtEnd()) return true;
  const char c = text_[pos_];
  return c == '\n' || (c == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n');
}

void ItemReader::Advance() {
  ++pos_;
  ++column_;
}

void ItemReader::SkipLineEnd() {
  if (AtEnd()) return;
  pos_ += text_[pos_] == '\r' ? 2 : 1;
  ++line_;
  column_ = 1;
}

std::optional<std::string> ItemReader::ReadItem() {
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
