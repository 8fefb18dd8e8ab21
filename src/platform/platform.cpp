#include "platform.h"

#include <algorithm>
#include <bit>
#include <iostream>

void Platform::LogError(const std::string& text) { std::cerr << "gobbler: " << text << std::endl; }

void Platform::End(int exitCode) { throw ProgramEnded{exitCode}; }

void Platform::Randomize(double secondsSinceMidnight) {
  random_.seed(random_() ^ std::bit_cast<std::uint64_t>(secondsSinceMidnight));
}

double Platform::Rnd() {
  // 53 random bits scaled by 2^-53: exactly representable, so never 1.0.
  return static_cast<double>(random_() >> 11) * 0x1.0p-53;
}

std::string Platform::NativePath(const std::string& gamePath) {
  std::string path = gamePath;
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

std::optional<ItemReader> Platform::OpenTextFile(const std::string& gamePath, std::uintmax_t maxBytes,
                                                std::string& error) const {
  return ItemReader::Open(NativePath(gamePath), maxBytes, error);
}
