// The sounds the build leaves beside the game, and how their recipes are read.
#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "shell/sound_cues.h"
#include "sound_recipe.h"

namespace {

// Largest magnitude of a signed 16-bit sample. The checks below take integer fractions of it: 9/10
// is 29490, 1/5 is 6553, 1/100 is 327.
constexpr int kFullScale = 32767;

// One sound the test knows: its bare file name, matched against the tail of each cue's path, and
// the inclusive bounds of its length.
struct SoundFile {
  const char* name;
  double shortest;  // seconds
  double longest;   // seconds
};

// How long each sound the game plays may last where the game plays it.
constexpr SoundFile kSounds[] = {
    {"GAMEBEGINNING.wav", 2.0, 5.0},  // a jingle before the first level
    {"gobchomp.wav", 0.05, 0.19},     // at every dot, five dots a second
    {"fruiteat.wav", 0.15, 0.8},      // a short reward
    {"GHOSTEATEN.wav", 0.2, 0.8},     // a short reward
    {"killed.wav", 1.2, 2.6},         // during the death scene of 2.6 seconds
    {"interm.wav", 1.2, 3.0},         // during the pause of 3 seconds between levels
};

// Iterates over the cues the game plays, not over kSounds, so a cue with no entry in kSounds fails
// at the ASSERT instead of going unchecked. Each file is loaded through SDL, must be 16-bit
// little-endian mono, and is then judged on length, peak and faded ends.
TEST(SoundFilesTest, EachIsAQuietlyFramedMono16BitSoundOfItsLength) {
  for (const SoundCue& cue : kSoundCues) {
    // Keeps what follows the last backslash, e.g. "\\sounds\\gobchomp.wav" gives "gobchomp.wav".
    // With no backslash, rfind gives npos, npos + 1 wraps to 0, and the whole string is kept.
    const std::string_view name = cue.file.substr(cue.file.rfind('\\') + 1);
    SCOPED_TRACE(name);
    // name is a string_view, so == compares characters with the C string, not pointers.
    const auto known = std::find_if(std::begin(kSounds), std::end(kSounds),
                                    [&](const SoundFile& sound) { return sound.name == name; });
    ASSERT_NE(known, std::end(kSounds)) << "a sound the game plays, of a length this test does not know";
    const SoundFile& sound = *known;
    const std::string path = std::string(GOBBLER_PROGRAM_DIR) + "/sounds/" + sound.name;
    SDL_AudioSpec wav{};
    Uint8* data = nullptr;
    Uint32 length = 0;
    // On success SDL_LoadWAV fills wav and sets data and length, with length counted in bytes; on
    // failure it returns null and SDL_GetError says why.
    ASSERT_NE(SDL_LoadWAV(path.c_str(), &wav, &data, &length), nullptr) << path << ": " << SDL_GetError();
    // Two bytes a sample; the bytes are copied out before SDL_FreeWAV releases SDL's buffer, so
    // the samples outlive it.
    std::vector<std::int16_t> samples(length / 2);
    std::memcpy(samples.data(), data, samples.size() * 2);
    SDL_FreeWAV(data);
    EXPECT_EQ(wav.format, AUDIO_S16LSB);
    EXPECT_EQ(int{wav.channels}, 1);
    // Needed because front() and back() below are undefined on an empty vector; ASSERT ends the
    // test here.
    ASSERT_FALSE(samples.empty());

    // Length is samples over rate: at 22050 Hz, 4410 samples last 0.2 s, which fits fruiteat's
    // 0.15 to 0.8.
    const double seconds = static_cast<double>(samples.size()) / wav.freq;
    EXPECT_GE(seconds, sound.shortest);
    EXPECT_LE(seconds, sound.longest);
    int loudest = 0;
    // int{s} widens before abs, so -32768 gives 32768 rather than a value outside 16 bits.
    for (const std::int16_t s : samples) loudest = std::max(loudest, std::abs(int{s}));
    // The peak must stay below 29490 and above 6553: loud enough to hear, with headroom below
    // clipping.
    EXPECT_LT(loudest, kFullScale * 9 / 10) << "too close to full scale";
    EXPECT_GT(loudest, kFullScale / 5) << "hardly audible";
    // Starts from and ends in silence, with a fade rather than a step (a step clicks).
    EXPECT_LE(std::abs(samples.front()), kFullScale / 100);
    EXPECT_LE(std::abs(samples.back()), kFullScale / 100);
    // Samples in half a millisecond: 44100 / 2000 = 22 with integer division. A rate below 2000 Hz
    // gives 0 and skips the loop.
    const std::size_t edge = static_cast<std::size_t>(wav.freq) / 2000;  // half a millisecond
    for (std::size_t i = 0; i < edge; ++i) {
      // No sample in either end window may pass a fifth of full scale, so a sound that jumps in or
      // cuts off fails even when its very first and last samples are near zero.
      ASSERT_LE(std::abs(samples[i]), kFullScale / 5) << "sample " << i << " jumps in";
      ASSERT_LE(std::abs(samples[samples.size() - 1 - i]), kFullScale / 5)
          << "sample " << samples.size() - 1 - i << " stops short";
    }
  }
}

// The pitch of a voice, from how often it crosses zero between from and to seconds.
double MeasuredHz(const std::vector<std::int16_t>& samples, double from, double to) {
  // Window bounds are turned into sample indices at kSoundRate, so the samples must be made at
  // that rate and reach index last - 1.
  const auto first = static_cast<std::size_t>(from * Assets::kSoundRate);
  const auto last = static_cast<std::size_t>(to * Assets::kSoundRate);
  int crossings = 0;
  // Counts sign changes between neighbouring samples; zero counts as non-negative.
  for (std::size_t i = first + 1; i < last; ++i) crossings += (samples[i - 1] < 0) != (samples[i] < 0);
  // A periodic wave changes sign twice a cycle, so 88 crossings in a 0.2 s window give 88 / 2 /
  // 0.2 = 220 Hz.
  return crossings / 2.0 / (to - from);
}

TEST(SoundRecipeTest, VoicesSoundAtTheirPitch) {
  struct Case {
    const char* voice;
    double earlyHz;  // around 0.2 s
    double lateHz;   // around 0.8 s
  };
  // Glides change pitch by equal ratios per second. 440>880 is 440 * 2^0.2 ≈ 505.4 Hz at 0.2 s and
  // 440 * 2^0.8 ≈ 766.1 Hz at 0.8 s. C6>C4 falls two octaves, hence 2^(2 * 0.2) and 2^(2 * 0.8).
  // C#5 and Db5 must give the same pitch.
  const Case cases[] = {
      {"sine A4", 440, 440},
      {"triangle C5", 523.25, 523.25},
      {"square Bb3", 233.08, 233.08},
      {"pulse C#5", 554.37, 554.37},
      {"pulse Db5", 554.37, 554.37},
      {"saw 300", 300, 300},
      {"sine 440>880", 505.4, 766.1},  // an even glide through the octave over the second
      {"triangle C6>C4", 1046.5 / std::exp2(0.4), 1046.5 / std::exp2(1.6)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.voice);
    // Fields in the order START LENGTH WAVE PITCH LEVEL ATTACK RELEASE: from 0, for 1 s, at level
    // 1, with 10 ms fades. The line ends in CRLF, which the parser must take.
    const std::string recipe = std::string("0 1 ") + c.voice + " 1 0.01 0.01\r\n";
    const std::vector<std::int16_t> samples =
        Assets::Synthesise(Assets::ParseRecipe(recipe, "pitch.recipe"), Assets::kSoundRate);
    // One second must give exactly kSoundRate samples; this also keeps MeasuredHz's windows, up to
    // 0.9 s, inside the vector.
    ASSERT_EQ(samples.size(), static_cast<std::size_t>(Assets::kSoundRate));
    EXPECT_NEAR(MeasuredHz(samples, 0.1, 0.3), c.earlyHz, c.earlyHz * 0.03);
    EXPECT_NEAR(MeasuredHz(samples, 0.7, 0.9), c.lateHz, c.lateHz * 0.03);
  }
}

TEST(SoundRecipeTest, FaultsAreReportedWithFileAndLine) {
  struct Case {
    const char* what;
    const char* text;
    const char* message;
  };
  // Messages are matched as substrings, so several cases give only their leading part.
  const Case cases[] = {
      {"too few fields", "0 0.1 sine A4 1 0.01\n", "x.recipe:1: expected START LENGTH WAVE PITCH LEVEL ATTACK RELEASE"},
      {"unknown option", "0 0.1 sine A4 1 0.01 0.01 wobble 5 0.1\n", "x.recipe:1: expected START LENGTH"},
      {"unknown wave", "# a note\n\n0 0.1 buzz A4 1 0.01 0.01\n", "x.recipe:3: 'buzz' is not a wave"},
      {"not a number", "0 0.1s sine A4 1 0.01 0.01\n", "x.recipe:1: length: '0.1s' is not a number"},
      {"not a note", "0 0.1 sine H4 1 0.01 0.01\n", "x.recipe:1: pitch: 'H4' is neither Hz nor a note"},
      {"glide to nothing", "0 0.1 sine A4> 1 0.01 0.01\n", "x.recipe:1: pitch: '' is neither"},
      {"pitch too high", "0 0.1 sine 12000 1 0.01 0.01\n", "x.recipe:1: pitch 12000 Hz is above"},
      {"wobble too high", "0 0.1 sine 11000 1 0.01 0.01 vibrato 5 0.1\n", "x.recipe:1: pitch 11000 Hz is above"},
      {"pitch too low", "0 0.1 sine 440>10 1 0.01 0.01\n", "x.recipe:1: pitch 10 Hz is below 20 Hz"},
      {"no fade in", "0 0.1 sine A4 1 0 0.01\n", "x.recipe:1: attack and release must last at least 0.002 s"},
      {"fades too long", "0 0.1 sine A4 1 0.06 0.06\n",
       "x.recipe:1: attack and release (0.06 + 0.06 s) are longer than the voice (0.1 s)"},
      {"too loud", "0 0.1 sine A4 1.5 0.01 0.01\n", "x.recipe:1: level must be above 0 and at most 1"},
      {"silent", "0 0.1 sine A4 0 0.01 0.01\n", "x.recipe:1: level must be above 0"},
      {"before the start", "-0.1 0.2 sine A4 1 0.01 0.01\n", "x.recipe:1: start must not be negative"},
      {"too long", "9.5 1 sine A4 1 0.01 0.01\n", "x.recipe:1: the voice ends at 10.5 s; a sound lasts at most 10 s"},
      {"no vibrato rate", "0 0.1 sine A4 1 0.01 0.01 vibrato 0 0.1\n", "x.recipe:1: vibrato rate must be above 0"},
      {"peak at full scale", "peak 1\n", "x.recipe:1: peak must be between 0.05 and 0.9"},
      {"peak twice", "peak 0.5\r\npeak 0.6\r\n", "x.recipe:2: peak given twice"},
      {"unknown setting", "volume 3\n", "x.recipe:1: 'volume' is neither a setting (peak) nor the start of a voice"},
      {"no voices", "# only a note\npeak 0.5\n", "x.recipe:2: the recipe has no voices"},
  };
  // If ParseRecipe returns without throwing, message stays empty, find fails, and a wrongly
  // accepted recipe fails the expectation.
  for (const Case& c : cases) {
    std::string message;
    try {
      Assets::ParseRecipe(c.text, "x.recipe");
    } catch (const Assets::RecipeError& error) {
      message = error.what();
    }
    EXPECT_NE(message.find(c.message), std::string::npos)
        << c.what << ": expected \"" << c.message << "\", got \"" << message << "\"";
  }
}

// The generator as the build runs it: a faulty recipe ends it with status 1 and a message
// naming the file and line, and leaves no sound behind.
TEST(SoundGeneratorTest, AFaultyRecipeEndsWithStatusOneAndNoSound) {
  // A folder named after the process id, so concurrent test processes do not share it; it is
  // emptied first in case it already exists.
  const auto root = std::filesystem::temp_directory_path() / ("gobbler-sounds-test-" + std::to_string(getpid()));
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root);
  const auto recipe = root / "bad.recipe";
  const auto output = root / "bad.wav";
  std::ofstream(recipe) << "peak 0.5\n0 0.1 sine A4 1 0.01 0.01\n0 0.1 sine A4 1 0.01 lots\n";
  // Paths are single-quoted for the shell that popen runs, and 2>&1 sends stderr into the pipe so
  // the message can be read.
  const std::string command =
      std::string("'") + GOBBLER_SOUNDS_TOOL + "' '" + recipe.string() + "' '" + output.string() + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string said;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) said += buffer;
  // pclose waits for the tool and returns a wait status, which WIFEXITED and WEXITSTATUS decode.
  const int status = pclose(pipe);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "status " << status << ", said: " << said;
  EXPECT_NE(said.find("bad.recipe:3: release: 'lots' is not a number"), std::string::npos) << said;
  // A failed run must leave no bad.wav, not even a partial one.
  EXPECT_FALSE(std::filesystem::exists(output));
  std::filesystem::remove_all(root);
}

}  // namespace
