// Any bytes as gb.bmp: start-up either refuses the sheet with a message box and exit code 1, or
// takes it and the game draws its title, a few passes of play and the death scene from it
// without touching memory outside a surface.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "actors/sprite_sheet.h"
#include "platform/headless/headless_platform.h"
#include "shell/frmGobbler.h"

namespace {

// The headless platform, its sprite sheet decoded from the fuzzer's bytes instead of a file.
class BytesPlatform : public HeadlessPlatform {
 public:
  BytesPlatform(Options options, const std::uint8_t* data, std::size_t size)
      : HeadlessPlatform(std::move(options)), data_(data), size_(size) {}
  LoadedPicture LoadPicture(const std::string& /*gamePath*/) const override { return DecodeBmp(data_, size_); }
  void LogError(const std::string& /*text*/) override {}  // millions of refusals need no stderr

 private:
  const std::uint8_t* data_;
  std::size_t size_;
};

// A program folder whose leveldata is our own: the first game has a maze to play in. It goes
// when the fuzzer exits.
struct ProgramFolder {
  ProgramFolder() : path(std::filesystem::temp_directory_path() / ("gobbler-sheet-fuzz-" + std::to_string(getpid()))) {
    std::filesystem::create_directories(path);
    std::error_code ignored;
    std::filesystem::create_directory_symlink(GOBBLER_LEVEL_DIR, path / "leveldata", ignored);
  }
  ~ProgramFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  std::filesystem::path path;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  HeadlessPlatform::Options options;
  static const ProgramFolder folder;
  options.programFolder = folder.path.string();
  BytesPlatform platform(options, data, size);
  frmGobbler form(platform);
  try {
    form.Start_Up();
  } catch (const ProgramEnded& ended) {
    // Refused: the player was told why, and the program ends with 1.
    using Kind = HeadlessPlatform::Event::Kind;
    if (ended.exitCode != 1 || platform.events.size() != 2 || platform.events[0].kind != Kind::MessageBox ||
        platform.events[0].text.empty() || platform.events[1].kind != Kind::End)
      std::abort();
    return 0;
  }
  if (form.Bmps.width < SpriteSheet::kMinWidth || form.Bmps.height < SpriteSheet::kMinHeight) std::abort();
  try {
    form.Game_Frame();  // the title
    platform.PushKey(KeyCode::Enter);
    for (int i = 0; i < 3; ++i) form.Game_Frame();
    form.Kill_Gobbler();
  } catch (const ProgramEnded&) {
    // A level that cannot be read ends the game; the sheet was used before that.
  }
  return 0;
}
