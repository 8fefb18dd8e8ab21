// The cue player on SDL's disk audio driver: what the device plays lands in a file, in real
// time, so each test plays cues, waits for the output to grow and then reads what was heard.
#include "platform/sdl/cue_player.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "shell/sound_cues.h"

namespace {

namespace fs = std::filesystem;

constexpr auto kPatience = std::chrono::seconds(5);  // for output that is due well within a second
constexpr int kSlack = 2;                            // 16-bit steps a format conversion may round by
constexpr std::int16_t kFirstLevel = 8192;           // the first test cue holds this value...
constexpr std::int16_t kSecondLevel = -16384;        // ...and the second this one

// One mono 16-bit WAV file.
std::string WavBytes(const std::vector<std::int16_t>& samples, int rate) {
  std::string bytes;
  const auto put = [&bytes](std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) bytes.push_back(static_cast<char>(value >> (8 * i)));
  };
  const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
  bytes += "RIFF";
  put(36 + dataBytes, 4);
  bytes += "WAVEfmt ";
  put(16, 4);
  put(1, 2);  // PCM
  put(1, 2);  // mono
  put(static_cast<std::uint32_t>(rate), 4);
  put(static_cast<std::uint32_t>(rate) * 2, 4);
  put(2, 2);
  put(16, 2);
  bytes += "data";
  put(dataBytes, 4);
  for (const std::int16_t s : samples) put(static_cast<std::uint16_t>(s), 2);
  return bytes;
}

bool Near(int value, int level) { return std::abs(value - level) <= kSlack; }

// What was heard, as runs of alike frames: "0 x300, A x2205, B x6615, 0 x900". A is the first
// test cue, B the second, 0 silence and ? anything else.
std::vector<std::pair<char, std::size_t>> Runs(const std::vector<int>& heard) {
  std::vector<std::pair<char, std::size_t>> runs;
  for (const int v : heard) {
    const char what = Near(v, 0) ? '0' : Near(v, kFirstLevel) ? 'A' : Near(v, kSecondLevel) ? 'B' : '?';
    if (runs.empty() || runs.back().first != what) runs.emplace_back(what, 0);
    ++runs.back().second;
  }
  return runs;
}

std::string Describe(const std::vector<std::pair<char, std::size_t>>& runs) {
  std::string text;
  for (const auto& [what, frames] : runs)
    text += (text.empty() ? "" : ", ") + std::string(1, what) + " x" + std::to_string(frames);
  return text.empty() ? "nothing" : text;
}

// The part of what was heard between the first and the last frame that is not silence.
std::vector<int> Sounding(const std::vector<int>& heard) {
  const auto loud = [](int v) { return !Near(v, 0); };
  const auto first = std::find_if(heard.begin(), heard.end(), loud);
  const auto last = std::find_if(heard.rbegin(), heard.rend(), loud).base();
  return first < last ? std::vector<int>(first, last) : std::vector<int>();
}

class CuePlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static int made = 0;
    folder_ =
        fs::temp_directory_path() / ("gobbler-cue-test-" + std::to_string(getpid()) + "-" + std::to_string(++made));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    output_ = folder_ / "heard.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", output_.c_str(), 1);
  }
  void TearDown() override {
    player_.reset();
    fs::remove_all(folder_);
  }

  void Open() {
    player_ = std::make_unique<CuePlayer>([this](const std::string& text) { reported_.push_back(text); });
    ASSERT_NE(player_->Output(), nullptr) << "the disk driver gave no device";
    format_ = *player_->Output();
    ASSERT_TRUE(format_.format == AUDIO_S16SYS || format_.format == AUDIO_F32SYS)
        << "format 0x" << std::hex << format_.format;
  }

  std::string Write(const std::string& name, const std::string& bytes) {
    const fs::path path = folder_ / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }
  // A test cue: one level held for that long.
  std::string WriteLevel(const std::string& name, std::int16_t level, double seconds) {
    return Write(name, WavBytes(std::vector<std::int16_t>(Frames(seconds), level), format_.freq));
  }

  std::size_t Frames(double seconds) const { return static_cast<std::size_t>(std::lround(seconds * format_.freq)); }

  // Everything played so far: the first channel of each frame, in 16-bit steps.
  std::vector<int> Heard() const {
    std::ifstream in(output_, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t frameBytes = SDL_AUDIO_BITSIZE(format_.format) / 8 * format_.channels;
    std::vector<int> heard;
    for (std::size_t at = 0; at + frameBytes <= bytes.size(); at += frameBytes) {
      if (format_.format == AUDIO_F32SYS) {
        float value;
        std::memcpy(&value, bytes.data() + at, sizeof value);
        heard.push_back(static_cast<int>(std::lround(value * 32768.0f)));
      } else {
        std::int16_t value;
        std::memcpy(&value, bytes.data() + at, sizeof value);
        heard.push_back(value);
      }
    }
    return heard;
  }

  // Polls what was heard until `enough` holds; false after kPatience.
  bool WaitFor(const std::function<bool(const std::vector<int>&)>& enough) const {
    for (const auto deadline = std::chrono::steady_clock::now() + kPatience;
         std::chrono::steady_clock::now() < deadline;) {
      if (enough(Heard())) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }

  // Lets the device play `seconds` more, then closes it, so the file is complete, and returns
  // all that was heard.
  std::vector<int> HearOut(double seconds) {
    const std::size_t wanted = Heard().size() + Frames(seconds);
    EXPECT_TRUE(WaitFor([wanted](const std::vector<int>& heard) { return heard.size() >= wanted; }))
        << "the device stopped playing";
    player_.reset();
    return Heard();
  }

  fs::path folder_;
  fs::path output_;
  std::unique_ptr<CuePlayer> player_;
  std::vector<std::string> reported_;  // what the player told of problems
  SDL_AudioSpec format_{};
};

// What comes after a long cue that is playing: the next cue cuts it off at once and plays whole,
// and the game's stop call leaves silence.
struct FollowCase {
  const char* what;
  bool second;               // true: a second cue follows; false: the stop call
  const char* expectedRuns;  // of what was heard from the first cue on; A's length varies
};

void PrintTo(const FollowCase& c, std::ostream* out) { *out << c.what; }

class CueFollowTest : public CuePlayerTest, public ::testing::WithParamInterface<FollowCase> {};

TEST_P(CueFollowTest, CutsTheCuePlaying) {
  constexpr double kFirstSeconds = 0.6;
  constexpr double kSecondSeconds = 0.15;
  ASSERT_NO_FATAL_FAILURE(Open());
  const std::string first = WriteLevel("first.wav", kFirstLevel, kFirstSeconds);
  const std::string second = WriteLevel("second.wav", kSecondLevel, kSecondSeconds);

  player_->Play(first, SND_ASYNC);
  ASSERT_TRUE(WaitFor([](const std::vector<int>& heard) {
    return std::count_if(heard.begin(), heard.end(), [](int v) { return Near(v, kFirstLevel); }) > 0;
  })) << "the first cue never played: "
      << Describe(Runs(Heard()));
  if (GetParam().second)
    player_->Play(second, SND_ASYNC);
  else
    player_->Play("", SND_ASYNC | SND_LOOP);
  auto runs = Runs(HearOut(kSecondSeconds + 0.15));

  if (!runs.empty() && runs.front().first == '0') runs.erase(runs.begin());  // before the first cue
  std::string shape;
  for (const auto& run : runs) shape += run.first;
  ASSERT_EQ(shape, GetParam().expectedRuns) << Describe(runs);
  EXPECT_LT(runs[0].second, Frames(kFirstSeconds)) << "the first cue was not cut: " << Describe(runs);
  if (GetParam().second) {
    EXPECT_EQ(runs[1].second, Frames(kSecondSeconds)) << "the second cue is not whole: " << Describe(runs);
  }
}

INSTANTIATE_TEST_SUITE_P(Cues, CueFollowTest,
                         ::testing::Values(FollowCase{"SecondCue", true, "AB0"}, FollowCase{"StopCall", false, "A0"}),
                         [](const auto& info) { return std::string(info.param.what); });

// A sound file that cannot be played rings the default alert instead, never blocks or crashes
// the game, and is told of with its reason.
struct BadFile {
  const char* what;
  std::function<std::string(const fs::path& folder)> make;  // returns the path to play
  const char* reason;                                       // the start of what is said of it
};

void PrintTo(const BadFile& c, std::ostream* out) { *out << c.what; }

std::string Header(std::uint16_t formatTag, std::uint16_t channels, std::uint32_t rate, std::uint32_t dataBytes) {
  std::string bytes = WavBytes({}, 22050);
  const auto put = [&bytes](std::size_t at, std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
  };
  put(20, formatTag, 2);
  put(22, channels, 2);
  put(24, rate, 4);
  put(40, dataBytes, 4);
  return bytes + std::string(64, '\x10');
}

std::string Make(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
  return path.string();
}

class BadFileTest : public CuePlayerTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(BadFileTest, PlaysTheAlert) {
  ASSERT_NO_FATAL_FAILURE(Open());
  const std::string path = GetParam().make(folder_);
  const std::vector<std::int16_t> alert = AlertBeep(format_.freq);
  std::vector<int> expected = Sounding(std::vector<int>(alert.begin(), alert.end()));

  const auto started = std::chrono::steady_clock::now();
  player_->Play(path, SND_ASYNC);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(200)) << "Play waited";
  ASSERT_TRUE(WaitFor([](const std::vector<int>& heard) { return !Sounding(heard).empty(); })) << "nothing was heard";
  const std::vector<int> heard = Sounding(HearOut(static_cast<double>(alert.size()) / format_.freq + 0.05));

  ASSERT_EQ(heard.size(), expected.size()) << "the alert lasts " << expected.size() << " frames";
  for (std::size_t i = 0; i < heard.size(); ++i) {
    ASSERT_LE(std::abs(heard[i] - expected[i]), kSlack)
        << "frame " << i << " of the alert: heard " << heard[i] << ", expected " << expected[i];
  }
  ASSERT_EQ(reported_.size(), 1u) << "the file's problem is told once";
  const std::string told = path + ": " + GetParam().reason;
  EXPECT_EQ(reported_[0].rfind(told, 0), 0u) << "expected \"" << told << "...\", told: " << reported_[0];
  EXPECT_NE(reported_[0].find("; the alert plays in its place"), std::string::npos) << reported_[0];
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadFileTest,
    ::testing::Values(
        BadFile{"Missing", [](const fs::path& folder) { return (folder / "nowhere.wav").string(); },
                "it does not exist"},
        BadFile{"Folder",
                [](const fs::path& folder) {
                  fs::create_directory(folder / "folder.wav");
                  return (folder / "folder.wav").string();
                },
                "it is not a file"},
        BadFile{"Fifo",
                [](const fs::path& folder) {
                  const std::string path = (folder / "fifo.wav").string();
                  mkfifo(path.c_str(), 0600);
                  return path;
                },
                "it is not a file"},
        BadFile{"Empty", [](const fs::path& folder) { return Make(folder / "empty.wav", ""); }, "it is not a WAV file"},
        BadFile{"NotAWav",
                [](const fs::path& folder) { return Make(folder / "text.wav", "a text file, not a sound\n"); },
                "it is not a WAV file"},
        BadFile{"CutInTheHeader",
                [](const fs::path& folder) {
                  return Make(folder / "cut.wav", WavBytes({1, 2, 3}, 22050).substr(0, 30));
                },
                "a chunk of it claims more bytes than the file holds"},
        BadFile{"UnknownEncoding",
                [](const fs::path& folder) { return Make(folder / "tag.wav", Header(0x7777, 1, 22050, 64)); },
                "SDL cannot read it: "},
        BadFile{"NoChannels", [](const fs::path& folder) { return Make(folder / "mute.wav", Header(1, 0, 22050, 64)); },
                "SDL cannot read it: "},
        BadFile{"NoRate", [](const fs::path& folder) { return Make(folder / "rate.wav", Header(1, 1, 0, 64)); },
                "SDL cannot read it: "},
        BadFile{"DataLongerThanTheFile",
                [](const fs::path& folder) { return Make(folder / "long.wav", Header(1, 1, 22050, 0x7FFFFFF0u)); },
                "a chunk of it claims more bytes than the file holds"},
        // A sound that would play, but in a file larger than any sound the game reads.
        BadFile{"LargerThanASound",
                [](const fs::path& folder) {
                  const std::size_t samples = kSoundFileMaxBytes / 2;  // with its header, just over
                  return Make(folder / "large.wav", WavBytes(std::vector<std::int16_t>(samples, kFirstLevel), 192000));
                },
                "it is larger than 8388608 bytes"},
        BadFile{"HugeFormatChunk",
                [](const fs::path& folder) {
                  std::string bytes = Header(1, 1, 22050, 64);
                  bytes[16] = bytes[17] = bytes[18] = static_cast<char>(0xFF);
                  return Make(folder / "fmt.wav", bytes);
                },
                "a chunk of it claims more bytes than the file holds"}),
    [](const auto& info) { return std::string(info.param.what); });

// A cue the build made, at its own rate: decoded, converted to the device's rate and played whole.
TEST_F(CuePlayerTest, PlaysAGeneratedCueAtItsLength) {
  ASSERT_NO_FATAL_FAILURE(Open());
  const std::string path = std::string(GOBBLER_PROGRAM_DIR) + "/sounds/gobchomp.wav";
  SDL_AudioSpec wav{};
  Uint8* data = nullptr;
  Uint32 length = 0;
  ASSERT_NE(SDL_LoadWAV(path.c_str(), &wav, &data, &length), nullptr) << path << ": " << SDL_GetError();
  SDL_FreeWAV(data);
  const double seconds = static_cast<double>(length) / 2 / wav.freq;

  player_->Play(path, SND_ASYNC);
  ASSERT_TRUE(WaitFor([](const std::vector<int>& heard) { return !Sounding(heard).empty(); })) << "nothing was heard";
  const std::vector<int> heard = Sounding(HearOut(seconds + 0.05));
  EXPECT_NEAR(static_cast<double>(heard.size()) / format_.freq, seconds, 0.005);
  int loudest = 0;
  for (const int v : heard) loudest = std::max(loudest, std::abs(v));
  EXPECT_GT(loudest, 32768 / 10) << "it played too softly";
  EXPECT_LT(loudest, 32767) << "it played at full scale";
}

// A program folder without its sounds folder: every cue of the game rings the alert, whole, one
// after the other.
TEST_F(CuePlayerTest, WithoutTheSoundsFolderEveryCueRingsTheAlert) {
  int run = 0;
  for (const SoundCue& cue : kSoundCues) {
    // Each cue on a device of its own, so that its output file holds that cue alone.
    output_ = folder_ / ("heard-" + std::to_string(++run) + ".raw");
    setenv("SDL_DISKAUDIOFILE", output_.c_str(), 1);
    ASSERT_NO_FATAL_FAILURE(Open());
    const std::vector<std::int16_t> alert = AlertBeep(format_.freq);
    const std::vector<int> expected = Sounding(std::vector<int>(alert.begin(), alert.end()));
    player_->Play(Platform::NativePath(folder_.string() + std::string(cue.file)), cue.flags);
    ASSERT_TRUE(WaitFor([](const std::vector<int>& heard) { return !Sounding(heard).empty(); }))
        << cue.file << ": nothing was heard";
    const std::vector<int> heard = Sounding(HearOut(static_cast<double>(alert.size()) / format_.freq + 0.05));
    ASSERT_EQ(heard.size(), expected.size()) << cue.file << " did not ring the whole alert";
    for (std::size_t k = 0; k < heard.size(); ++k)
      ASSERT_LE(std::abs(heard[k] - expected[k]), kSlack) << cue.file << ", frame " << k << " of the alert";
  }
}

// Every sound the game plays lies in the program folder the build made, and the player takes
// it: a cue without its sound would ring the alert instead.
TEST(GameSounds, EveryCueHasItsSoundInTheProgramFolderAndItLoads) {
  SDL_AudioSpec output{};
  output.freq = 44100;
  output.format = AUDIO_S16SYS;
  output.channels = 1;
  for (const SoundCue& cue : kSoundCues) {
    const std::string path = Platform::NativePath(GOBBLER_PROGRAM_DIR + std::string(cue.file));
    EXPECT_TRUE(fs::is_regular_file(path)) << path << " is missing";
    const CueSamples loaded = LoadCue(path, output);
    ASSERT_EQ(loaded.problem, "") << path << " does not load";
    EXPECT_FALSE(loaded.samples.empty()) << path << " holds no sound";
  }
}

// After a quiet spell the device is closed, so that no audio thread runs for a silent game; the
// next cue opens it again and plays whole. The clock is the caller's, so no time passes here.
TEST_F(CuePlayerTest, RestsAfterAQuietSpellAndWakesForTheNextCue) {
  constexpr double kFirstSeconds = 0.4;  // long enough to be still playing at the first calls
  constexpr double kSecondSeconds = 0.15;
  ASSERT_NO_FATAL_FAILURE(Open());
  const std::string first = WriteLevel("first.wav", kFirstLevel, kFirstSeconds);
  const std::string second = WriteLevel("second.wav", kSecondLevel, kSecondSeconds);
  const auto count = [](const std::vector<int>& heard, std::int16_t level) {
    return static_cast<std::size_t>(
        std::count_if(heard.begin(), heard.end(), [level](int v) { return Near(v, level); }));
  };

  player_->Play(first, SND_ASYNC);
  player_->Rest(0);
  player_->Rest(CuePlayer::kQuietSpellMs);
  EXPECT_FALSE(player_->Resting()) << "closed while a cue played";
  ASSERT_TRUE(WaitFor([&](const std::vector<int>& heard) {
    return count(heard, kFirstLevel) == Frames(kFirstSeconds);
  })) << "the first cue never played whole: "
      << Describe(Runs(Heard()));

  const std::uint64_t quietFrom = 10000;
  player_->Rest(quietFrom);
  player_->Rest(quietFrom + CuePlayer::kQuietSpellMs - 1);
  EXPECT_FALSE(player_->Resting()) << "closed before the spell was over";
  player_->Rest(quietFrom + CuePlayer::kQuietSpellMs);
  ASSERT_TRUE(player_->Resting());
  EXPECT_NE(player_->Output(), nullptr) << "a resting device is still sound";
  player_->Play("", SND_ASYNC | SND_LOOP);
  EXPECT_TRUE(player_->Resting()) << "the stop call woke the device";

  // The disk driver starts its file afresh when the device opens again.
  player_->Play(second, SND_ASYNC);
  EXPECT_FALSE(player_->Resting());
  ASSERT_TRUE(WaitFor([&](const std::vector<int>& heard) { return count(heard, kSecondLevel) > 0; }))
      << "the second cue never played";
  const auto runs = Runs(HearOut(kSecondSeconds + 0.05));
  EXPECT_EQ(std::count_if(runs.begin(), runs.end(), [](const auto& run) { return run.first == 'B'; }), 1)
      << Describe(runs);
  for (const auto& [what, frames] : runs) {
    if (what == 'B') {
      EXPECT_EQ(frames, Frames(kSecondSeconds)) << "the second cue is not whole: " << Describe(runs);
    }
  }
}

// Without a sound device the game says so once and plays on in silence.
TEST_F(CuePlayerTest, WithoutADeviceSaysSoOnceAndStaysSilent) {
  setenv("SDL_AUDIODRIVER", "nonexistent", 1);
  const std::string cue = Write("cue.wav", WavBytes(std::vector<std::int16_t>(100, kFirstLevel), 22050));
  ::testing::internal::CaptureStderr();
  {
    CuePlayer player;
    EXPECT_EQ(player.Output(), nullptr);
    player.Play(cue, SND_ASYNC);
    player.Play((folder_ / "nowhere.wav").string(), SND_ASYNC);
    player.Play("", SND_ASYNC | SND_LOOP);
  }
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(said.rfind("gobbler: no sound: ", 0), 0u) << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_FALSE(fs::exists(output_)) << "something was played";
}

}  // namespace
