/*
 * Checks a WAV file's chunk layout, applies the cue rules to a SoundOutput, and builds the alert
 * sound. Play wakes a resting output and restarts the quiet count. It asks Load once per path and
 * keeps the verdict in loaded_, so a broken file is reported at its first cue and plays the alert
 * at every cue. Rest is polled with a millisecond clock; it closes the output after kQuietSpellMs
 * with nothing playing, and the next Play reopens it.
 */
#include "cue_rules.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {

// Assembles four bytes as an unsigned little-endian value; callers check that the four bytes
// exist.
std::uint32_t Le32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

}  // namespace

std::string WavFileProblem(const std::vector<std::uint8_t>& bytes) {
  const std::size_t size = bytes.size();
  if (size < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
    return "it is not a WAV file";
  bool format = false;
  bool data = false;
  // Walks the chunks after the 12-byte RIFF header; each chunk is a 4-byte id, a 4-byte length and
  // that many bytes.
  for (std::size_t at = 12; at < size;) {
    if (size - at < 8) return "it ends inside a chunk's header";
    const std::uint32_t length = Le32(bytes.data() + at + 4);
    // Compares the length with the bytes left after its header, so an oversized length is caught
    // before it is added to the position.
    if (length > size - at - 8) return "a chunk of it claims more bytes than the file holds";
    if (std::memcmp(bytes.data() + at, "fmt ", 4) == 0) format = true;
    if (std::memcmp(bytes.data() + at, "data", 4) == 0) {
      // Only the first data chunk can trip this, since format stays true once seen.
      if (!format) return "its sound data comes before its format";
      data = true;
    }
    // A pad byte may fall past the end of the file: the position then exceeds the size and the
    // loop ends without error.
    at += 8 + std::size_t{length} + (length & 1);  // chunks are padded to even sizes
  }
  return data ? "" : "it holds no sound data";
}

void CueRules::Play(const std::string& path) {
  if (resting_) {
    if (path.empty()) return;     // resting is silent already
    if (!output_.Wake()) return;  // gone for now: this cue is silent, the next one tries again
    resting_ = false;
  }
  // Every call, silence included, restarts the quiet spell.
  quietSinceMs_.reset();
  if (path.empty()) {
    output_.Silence();
    return;
  }
  // Each path is judged once; later cues reuse the stored verdict instead of loading again.
  auto found = loaded_.find(path);
  if (found == loaded_.end()) {
    std::string problem;
    const bool ready = output_.Load(path, problem);
    // A failure with no known reason still plays the alert, but nothing is reported.
    if (!ready && !problem.empty()) reportProblem_(path + ": " + problem + "; the alert plays in its place");
    found = loaded_.emplace(path, ready).first;
  }
  if (found->second)
    output_.StartCue(path);
  else
    output_.StartAlert();
}

void CueRules::Rest(std::uint64_t nowMs) {
  if (resting_) return;
  if (output_.Playing()) {
    quietSinceMs_.reset();
    return;
  }
  // The spell counts from the first poll that finds the output quiet. For example, quiet is first
  // seen at 1000 ms; the polls at 2500 and 3999 return, and the poll at 4000 rests.
  if (!quietSinceMs_) quietSinceMs_ = nowMs;
  if (nowMs - *quietSinceMs_ < kQuietSpellMs) return;
  output_.Rest();
  resting_ = true;
  quietSinceMs_.reset();
}

std::vector<std::int16_t> AlertBeep(int sampleRate) {
  // Two bell-like tones a major third apart, the second a little longer: "ding-dong".
  struct Tone {
    double start;   // seconds
    double length;  // seconds
    double hz;
  };
  constexpr Tone kTones[] = {{0.0, 0.16, 1318.5}, {0.11, 0.22, 1046.5}};
  constexpr double kAttack = 0.004;  // seconds
  constexpr double kRelease = 0.03;  // seconds
  constexpr double kDecay = 0.09;    // seconds for the ring to fall to about a third
  constexpr double kPeak = 0.3;      // of full scale

  const auto frames = [sampleRate](double seconds) {
    return static_cast<std::size_t>(std::lround(seconds * sampleRate));
  };
  std::size_t total = 0;
  // At 44100 Hz the first tone ends at frame 7056 and the second at 4851 + 9702 = 14553, so the
  // mix holds 14553 frames.
  for (const Tone& tone : kTones) total = std::max(total, frames(tone.start) + frames(tone.length));
  std::vector<double> mix(total, 0.0);
  for (const Tone& tone : kTones) {
    const std::size_t first = frames(tone.start);
    const std::size_t count = frames(tone.length);
    for (std::size_t i = 0; i < count; ++i) {
      const double t = static_cast<double>(i) / sampleRate;
      // Seconds until this tone's last frame. With t at the first frame and left at the last, the
      // squared sines give an envelope of exactly 0, so each tone starts and ends in silence.
      const double left = static_cast<double>(count - 1 - i) / sampleRate;
      double envelope = std::exp(-t / kDecay);
      if (t < kAttack) envelope *= std::pow(std::sin(std::numbers::pi / 2 * t / kAttack), 2);
      if (left < kRelease) envelope *= std::pow(std::sin(std::numbers::pi / 2 * left / kRelease), 2);
      const double phase = 2 * std::numbers::pi * tone.hz * t;
      // Adds the second harmonic at a quarter strength; where the tones overlap their samples add.
      mix[first + i] += envelope * (std::sin(phase) + 0.25 * std::sin(2 * phase));
    }
  }
  double loudest = 0;
  for (const double s : mix) loudest = std::max(loudest, std::abs(s));
  std::vector<std::int16_t> samples(total);
  for (std::size_t i = 0; i < total; ++i)
    samples[i] = static_cast<std::int16_t>(std::lround(mix[i] / loudest * kPeak * 32767));
  return samples;
}
