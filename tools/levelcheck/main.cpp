// gobbler-levelcheck FILE...: tells a level designer what is wrong with each level file.
// Exit status: 0 when every file is sound (warnings allowed), 1 when one has errors, 2 for no file.
#include <iostream>

#include "level_check.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: gobbler-levelcheck FILE...\n";
    return 2;
  }
  bool sound = true;
  for (int i = 1; i < argc; ++i) {
    int errors = 0;
    int warnings = 0;
    for (const Finding& finding : CheckLevelFile(argv[i])) {
      const bool error = finding.kind == Finding::Kind::Error;
      ++(error ? errors : warnings);
      std::cout << argv[i];
      if (finding.place.line > 0) std::cout << ":" << finding.place.line << ":" << finding.place.column;
      std::cout << ": " << (error ? "error" : "warning") << ": " << finding.text << "\n";
    }
    std::cout << argv[i] << ": " << (errors == 0 ? "sound" : "faulty") << ", " << errors << " errors, " << warnings
              << " warnings\n";
    sound = sound && errors == 0;
  }
  return sound ? 0 : 1;
}
