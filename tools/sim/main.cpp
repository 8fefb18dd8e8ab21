// gobbler-sim: runs the game without a window or real time; see sim.h and the README.
#include <filesystem>
#include <iostream>

#include "sim.h"

namespace {

// The program's own real folder: the data lies beside it, as beside the game.
std::string OwnFolder(const char* argv0) {
  std::error_code error;
  const std::filesystem::path executable = std::filesystem::canonical("/proc/self/exe", error);
  if (!error) return executable.parent_path().string();
  return std::filesystem::absolute(argv0).parent_path().string();
}

}  // namespace

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> args(argv + 1, argv + argc);
  return sim::Main(args, OwnFolder(argv[0]), std::cout, std::cerr);
}
