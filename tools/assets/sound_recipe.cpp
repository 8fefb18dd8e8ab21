/*
 * Turns a sound recipe into a mono 16-bit WAV in three steps. ParseRecipe splits the text into
 * lines and hands each to a LineReader, which splits it into fields and throws RecipeError
 * prefixed with file and line. ParseVoice checks every range on a voice line. Synthesise gives
 * each voice its own Oscillator, seeded from a fixed sequence, and sums the voices into one mix.
 * It then scales the mix so the loudest sample sits at the recipe's peak of full scale. WriteWav
 * writes the samples to a temporary file and renames it over the output.
 */
#include "sound_recipe.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <optional>

namespace Assets {
namespace {

struct WaveName {
  std::string_view name;
  Wave wave;
};
// The names the WAVE field accepts; ParseWave compares them exactly, so case matters.
constexpr std::array<WaveName, 6> kWaves = {{{"sine", Wave::Sine},
                                             {"triangle", Wave::Triangle},
                                             {"square", Wave::Square},
                                             {"pulse", Wave::Pulse},
                                             {"saw", Wave::Saw},
                                             {"noise", Wave::Noise}}};

// A number as a message shows it: 0.25, 440, 1e+06.
std::string Shown(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", value);
  return buffer;
}

// Reads one line's fields and reports its faults with the file and line.
class LineReader {
 public:
  // Fields are string_views into the given line, so that text must outlive the reader and what
  // Fields returns.
  LineReader(std::string_view line, const std::string& file, int number)
      : where_(file + ":" + std::to_string(number) + ": ") {
    // A '#' that begins a word starts a note; inside a word it is a sharp, as in C#5.
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    std::size_t at = 0;
    while (at < line.size()) {
      while (at < line.size() && blank(line[at])) ++at;
      // A comment runs to the end of the line; in "0 1 sine C#5 # bell" the field C#5 is kept and
      // everything from the lone '#' on is dropped.
      if (at < line.size() && line[at] == '#') break;
      const std::size_t begin = at;
      while (at < line.size() && !blank(line[at])) ++at;
      if (at > begin) fields_.push_back(line.substr(begin, at - begin));
    }
  }

  const std::vector<std::string_view>& Fields() const { return fields_; }

  [[noreturn]] void Fail(const std::string& what) const { throw RecipeError(where_ + what); }

  double Number(std::size_t field, const char* what) const {
    const std::string_view text = fields_[field];
    double value = 0;
    // The whole field must be consumed and finite: "1e3x", "inf" and "nan" are refused.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
      Fail(std::string(what) + ": '" + std::string(text) + "' is not a number");
    return value;
  }

  // Hz, or a note name: A4 is 440 Hz, C#5 and Db5 are the same key, octaves 0 to 9.
  double Pitch(std::string_view text) const {
    // Only capital A to G are note names; anything else, lowercase included, must parse as a plain
    // Hz number.
    if (!text.empty() && text.front() >= 'A' && text.front() <= 'G') {
      constexpr int kSemitone[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G above C
      int semitone = kSemitone[text.front() - 'A'];
      std::size_t at = 1;
      if (at < text.size() && (text[at] == '#' || text[at] == 'b')) semitone += text[at++] == '#' ? 1 : -1;
      // The octave is exactly one digit ending the field, so "A10" and a bare "A" are refused. For
      // "C#5": semitone 0+1=1, key 12*6+1=73, giving 440*2^(4/12) ≈ 554.4 Hz.
      if (at + 1 == text.size() && text[at] >= '0' && text[at] <= '9') {
        const int key = 12 * (text[at] - '0' + 1) + semitone;  // 69 is A4
        return 440.0 * std::exp2((key - 69) / 12.0);
      }
    } else {
      double value = 0;
      const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
      if (error == std::errc() && end == text.data() + text.size() && std::isfinite(value)) return value;
    }
    // Reached when a note name is malformed or a number fails to parse; Fail never returns.
    Fail("pitch: '" + std::string(text) + "' is neither Hz nor a note like A4, C#5 or Bb3");
  }

 private:
  std::string where_;
  std::vector<std::string_view> fields_;
};

Wave ParseWave(const LineReader& line, std::string_view text) {
  for (const WaveName& w : kWaves)
    if (w.name == text) return w.wave;
  line.Fail("'" + std::string(text) + "' is not a wave (sine, triangle, square, pulse, saw or noise)");
}

Voice ParseVoice(const LineReader& line) {
  const auto& fields = line.Fields();
  // Seven fields, or ten when the eighth is the literal word vibrato.
  if (fields.size() != 7 && !(fields.size() == 10 && fields[7] == "vibrato"))
    line.Fail("expected START LENGTH WAVE PITCH LEVEL ATTACK RELEASE [vibrato RATE DEPTH], got " +
              std::to_string(fields.size()) + " fields");
  Voice v;
  v.start = line.Number(0, "start");
  v.length = line.Number(1, "length");
  v.wave = ParseWave(line, fields[2]);
  // "A4>A5" glides from 440 to 880 Hz; without '>' both ends are the same pitch; "A4>" fails on
  // the empty second half.
  const std::size_t glide = fields[3].find('>');
  v.fromHz = line.Pitch(fields[3].substr(0, glide));
  v.toHz = glide == std::string_view::npos ? v.fromHz : line.Pitch(fields[3].substr(glide + 1));
  v.level = line.Number(4, "level");
  v.attack = line.Number(5, "attack");
  v.release = line.Number(6, "release");
  if (fields.size() == 10) {
    v.vibratoHz = line.Number(8, "vibrato rate");
    v.vibratoDepth = line.Number(9, "vibrato depth");
    if (v.vibratoHz <= 0 || v.vibratoHz > 50) line.Fail("vibrato rate must be above 0 and at most 50 Hz");
    if (v.vibratoDepth <= 0 || v.vibratoDepth > 0.5) line.Fail("vibrato depth must be above 0 and at most 0.5");
  }

  if (v.start < 0) line.Fail("start must not be negative");
  if (v.length <= 0) line.Fail("length must be above 0");
  // Start and length are checked together, so a voice may start late only if it is also short.
  if (v.start + v.length > kLongestSound)
    line.Fail("the voice ends at " + Shown(v.start + v.length) + " s; a sound lasts at most " + Shown(kLongestSound) +
              " s");
  // A noise voice changes value at most once a sample; a tone must stay under half the rate,
  // with its wobble, or it folds back as a wrong note.
  const double highest = v.wave == Wave::Noise ? kSoundRate : kSoundRate / 2.0 / (1 + v.vibratoDepth);
  for (const double hz : {v.fromHz, v.toHz}) {
    if (hz < 20) line.Fail("pitch " + Shown(hz) + " Hz is below 20 Hz");
    if (hz > highest)
      line.Fail("pitch " + Shown(hz) + " Hz is above " + Shown(highest) + " Hz, the highest this voice can hold");
  }
  if (v.level <= 0 || v.level > 1) line.Fail("level must be above 0 and at most 1");
  if (v.attack < kShortestRamp || v.release < kShortestRamp)
    line.Fail("attack and release must last at least " + Shown(kShortestRamp) + " s, or the voice clicks");
  // The envelope needs room for both ramps; a 0.1 s voice cannot take 0.06 s of attack and 0.06 s
  // of release.
  if (v.attack + v.release > v.length)
    line.Fail("attack and release (" + Shown(v.attack) + " + " + Shown(v.release) + " s) are longer than the voice (" +
              Shown(v.length) + " s)");
  return v;
}

// The band-limiting correction of a jump of -2 in a wave at phase 0 (polyBLEP): removes most of
// the harsh overtones a plain square or saw folds back at this rate.
double Blep(double phase, double step) {
  // Corrects only within one step either side of the wrap; everywhere else the wave is left as it
  // is.
  if (phase < step) {
    const double t = phase / step;
    return t + t - t * t - 1;
  }
  if (phase > 1 - step) {
    const double t = (phase - 1) / step;
    return t * t + t + t + 1;
  }
  return 0;
}

// One voice's samples, before its envelope.
class Oscillator {
 public:
  // OR-ing in 1 keeps the xorshift state from starting at zero, where it would stay zero for ever.
  Oscillator(Wave wave, std::uint64_t seed) : wave_(wave), noise_(seed | 1) {}

  double Next(double hz, int rate) {
    // The step is capped at one cycle, so the phase wraps at most once per sample.
    const double step = std::min(hz / rate, 1.0);
    // The sample is taken at the phase before this step's advance.
    const double p = phase_;
    phase_ += step;
    const bool wrapped = phase_ >= 1;
    if (wrapped) phase_ -= 1;
    switch (wave_) {
      case Wave::Sine:
        return std::sin(2 * std::numbers::pi * p);
      case Wave::Triangle:
        return 4 * std::abs(p - 0.5) - 1;
      case Wave::Saw:
        return 1 - 2 * p + Blep(p, step);
      case Wave::Square:
        // The falling edge at half a cycle gets the same correction, taken at the phase shifted by
        // half a cycle and subtracted.
        return (p < 0.5 ? 1 : -1) + Blep(p, step) - Blep(std::fmod(p + 0.5, 1.0), step);
      case Wave::Pulse: {
        // High a quarter of the time; shifted so that it averages to nothing.
        const double high = (p < 0.25 ? 1 : -1) + Blep(p, step) - Blep(std::fmod(p + 0.75, 1.0), step);
        // The raw pulse averages 0.25*1 + 0.75*(-1) = -0.5; adding 0.5 and dividing by 1.5 maps
        // high to 1 and low to -1/3.
        return (high + 0.5) / 1.5;
      }
      case Wave::Noise:
        // Noise holds one value for each cycle, so the pitch sets how often it changes; the first
        // sample draws at once rather than playing the initial 0.
        if (wrapped || !started_) held_ = NextRandom();
        started_ = true;
        return held_;
    }
    return 0;
  }

 private:
  // xorshift64: the same noise on every machine and every build.
  double NextRandom() {
    noise_ ^= noise_ << 13;
    noise_ ^= noise_ >> 7;
    noise_ ^= noise_ << 17;
    // The top 53 bits times 2^-52 fall in [0, 2); subtracting 1 gives [-1, 1).
    return static_cast<double>(noise_ >> 11) * 0x1.0p-52 - 1.0;
  }

  Wave wave_;
  double phase_ = 0;  // cycles, 0 to 1
  std::uint64_t noise_;
  double held_ = 0;
  bool started_ = false;
};

// Least significant byte first, as WAV headers and samples need.
void PutLe(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

// Line numbers count blank and comment-only lines too. '\r' counts as a blank, so CRLF text
// parses. Peak keeps Recipe's default unless a peak line sets it.
Recipe ParseRecipe(std::string_view text, const std::string& file) {
  Recipe recipe;
  bool peakGiven = false;
  int number = 0;
  while (!text.empty()) {
    ++number;
    const std::size_t end = text.find('\n');
    const LineReader line(text.substr(0, end), file, number);
    // A last line without '\n' still parses, and a trailing '\n' ends the loop without an extra
    // empty line.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    const auto& fields = line.Fields();
    if (fields.empty()) continue;
    if (fields[0] == "peak") {
      if (fields.size() != 2) line.Fail("expected \"peak LEVEL\"");
      if (peakGiven) line.Fail("peak given twice");
      recipe.peak = line.Number(1, "peak");
      if (recipe.peak < 0.05 || recipe.peak > 0.9) line.Fail("peak must be between 0.05 and 0.9 of full scale");
      peakGiven = true;
    } else if ((fields[0][0] >= '0' && fields[0][0] <= '9') || fields[0][0] == '.' || fields[0][0] == '-') {
      recipe.voices.push_back(ParseVoice(line));
    } else {
      line.Fail("'" + std::string(fields[0]) + "' is neither a setting (peak) nor the start of a voice");
    }
  }
  if (recipe.voices.empty())
    throw RecipeError(file + ":" + std::to_string(std::max(number, 1)) + ": the recipe has no voices");
  return recipe;
}

std::vector<std::int16_t> Synthesise(const Recipe& recipe, int rate) {
  const auto samples = [rate](double seconds) { return static_cast<std::size_t>(std::lround(seconds * rate)); };
  std::size_t total = 0;
  // Start and length are rounded separately, so the mix is exactly long enough for the last sample
  // of the latest-ending voice.
  for (const Voice& v : recipe.voices) total = std::max(total, samples(v.start) + samples(v.length));
  std::vector<double> mix(total, 0.0);

  // Each voice in order gets the next seed, so a recipe always makes the same noise, but
  // reordering voices changes which noise each voice gets.
  std::uint64_t seed = 0x9E3779B97F4A7C15u;
  for (const Voice& v : recipe.voices) {
    Oscillator oscillator(v.wave, seed);
    seed += 0x9E3779B97F4A7C15u;
    const std::size_t first = samples(v.start);
    const std::size_t count = samples(v.length);
    for (std::size_t i = 0; i < count; ++i) {
      const double t = static_cast<double>(i) / rate;
      // Reaches 0 at the last sample, so the release ramp lands exactly on silence.
      const double left = static_cast<double>(count - 1 - i) / rate;  // 0 at the last sample
      // The glide is exponential in pitch: 440 to 880 Hz over 1 s passes about 622 Hz at 0.5 s.
      double hz = v.fromHz * std::pow(v.toHz / v.fromHz, t / v.length);
      if (v.vibratoHz > 0) hz *= 1 + v.vibratoDepth * std::sin(2 * std::numbers::pi * v.vibratoHz * t);
      // Eases in from silence, and falls away quickly at first and gently at the end.
      double envelope = 1;
      // sin² rises from 0 to 1 over the attack with no corner at either end.
      if (t < v.attack) envelope = std::pow(std::sin(std::numbers::pi / 2 * t / v.attack), 2);
      if (left < v.release) envelope *= std::pow(left / v.release, 2);
      mix[first + i] += v.level * envelope * oscillator.Next(hz, rate);
    }
  }

  double loudest = 0;
  for (const double s : mix) loudest = std::max(loudest, std::abs(s));
  // The loudest mixed sample maps to peak*32767: at peak 0.5 a loudest value of 2.0 gives scale
  // 8191.75, and 2.0 becomes 16384. An all-silent mix gets scale 0 and stays silent.
  const double scale = loudest > 0 ? recipe.peak * 32767.0 / loudest : 0;
  std::vector<std::int16_t> out(total);
  for (std::size_t i = 0; i < total; ++i) out[i] = static_cast<std::int16_t>(std::lround(mix[i] * scale));
  return out;
}

void WriteWav(const std::vector<std::int16_t>& samples, int rate, const std::filesystem::path& output) {
  // Two bytes per mono sample; the 44-byte header's RIFF size excludes the first 8 bytes, hence 36
  // + data.
  const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
  std::string bytes;
  bytes.reserve(44 + dataBytes);
  bytes += "RIFF";
  PutLe(bytes, 36 + dataBytes, 4);
  bytes += "WAVEfmt ";
  PutLe(bytes, 16, 4);                                    // size of the format chunk
  PutLe(bytes, 1, 2);                                     // PCM
  PutLe(bytes, 1, 2);                                     // mono
  PutLe(bytes, static_cast<std::uint32_t>(rate), 4);      // frames per second
  PutLe(bytes, static_cast<std::uint32_t>(rate) * 2, 4);  // bytes per second
  PutLe(bytes, 2, 2);                                     // bytes per frame
  PutLe(bytes, 16, 2);                                    // bits per sample
  bytes += "data";
  PutLe(bytes, dataBytes, 4);
  for (const std::int16_t s : samples) PutLe(bytes, static_cast<std::uint16_t>(s), 2);

  // On a failed write the temporary file is removed and the output is left untouched; only the
  // rename puts the new file in place.
  const std::filesystem::path temporary = output.string() + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) {
      out.close();
      std::filesystem::remove(temporary);
      throw std::runtime_error(output.string() + ": cannot be written");
    }
  }
  std::filesystem::rename(temporary, output);
}

}  // namespace Assets
