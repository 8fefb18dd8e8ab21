// gobbler-levelcheck FILE...: tells a level designer what is wrong with each level file.
// gobbler-levelcheck --join-walls FILE...: rewrites each level's walls to the joining pieces.
// Exit status: 0 when every file is sound (warnings allowed) or joined, 1 when one has errors or
// could not be joined, 2 for no file.
#include <iostream>
#include <string_view>

#include "level/join_walls.h"
#include "level/level_check.h"

namespace {

int Check(int count, char** files) {
  bool sound = true;
  for (int i = 0; i < count; ++i) {
    int errors = 0;
    int warnings = 0;
    for (const Finding& finding : CheckLevelFile(files[i])) {
      const bool error = finding.kind == Finding::Kind::Error;
      ++(error ? errors : warnings);
      std::cout << files[i];
      if (finding.place.line > 0) std::cout << ":" << finding.place.line << ":" << finding.place.column;
      std::cout << ": " << (error ? "error" : "warning") << ": " << finding.text << "\n";
    }
    std::cout << files[i] << ": " << (errors == 0 ? "sound" : "faulty") << ", " << errors << " errors, " << warnings
              << " warnings\n";
    sound = sound && errors == 0;
  }
  return sound ? 0 : 1;
}

int Join(int count, char** files) {
  bool joined = true;
  for (int i = 0; i < count; ++i) {
    int changed = 0;
    std::string problem;
    if (JoinWallsInFile(files[i], changed, problem)) {
      std::cout << files[i] << ": "
                << (changed == 0 ? "walls already joined" : "joined, " + std::to_string(changed) + " cells rewritten")
                << "\n";
    } else {
      std::cout << files[i] << ": not joined: " << problem << "\n";
      joined = false;
    }
  }
  return joined ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const bool join = argc >= 2 && std::string_view(argv[1]) == "--join-walls";
  const int first = join ? 2 : 1;
  if (argc <= first) {
    std::cerr << "usage: gobbler-levelcheck FILE...\n"
                 "       gobbler-levelcheck --join-walls FILE...\n";
    return 2;
  }
  return join ? Join(argc - first, argv + first) : Check(argc - first, argv + first);
}
