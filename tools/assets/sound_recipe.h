// Sound recipes: the game's sounds written as a few lines of text, and their synthesis into
// 16-bit mono samples. The format is explained at the top of every file in data/sounds.
//
// A recipe is a list of voices mixed together; each voice is one tone, sweep or noise burst
// with its own start, length, loudness and fade in and out. The finished mix is scaled so that
// its loudest sample sits at the recipe's peak, so voice levels only matter relative to each
// other and the file never reaches full scale.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Assets {

// A fault in a recipe; what() reads "file:line: what is wrong".
struct RecipeError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

enum class Wave { Sine, Triangle, Square, Pulse, Saw, Noise };

struct Voice {
  double start = 0;   // seconds from the start of the sound
  double length = 0;  // seconds
  Wave wave = Wave::Sine;
  double fromHz = 0;        // pitch at the start; for noise, how often it changes value
  double toHz = 0;          // pitch at the end, reached by an even glide through the octaves
  double level = 0;         // loudness relative to the other voices, 0 to 1
  double attack = 0;        // seconds to rise from silence
  double release = 0;       // seconds to fall back to silence at the end
  double vibratoHz = 0;     // pitch wobble rate; 0 for none
  double vibratoDepth = 0;  // pitch wobble as a fraction of the pitch
};

struct Recipe {
  double peak = 0.7;  // the loudest sample of the mix, as a fraction of full scale
  std::vector<Voice> voices;
};

inline constexpr int kSoundRate = 22050;        // samples per second of every generated sound
inline constexpr double kShortestRamp = 0.002;  // seconds: shorter fades click
inline constexpr double kLongestSound = 10.0;   // seconds

// Reads a recipe; file names the text in messages. Throws RecipeError.
Recipe ParseRecipe(std::string_view text, const std::string& file);

// The mixed and scaled sound, one sample per 1/rate second, silent at both ends.
std::vector<std::int16_t> Synthesise(const Recipe& recipe, int rate);

// Writes a 16-bit PCM mono WAV file through a temporary file, so a failed run leaves nothing.
void WriteWav(const std::vector<std::int16_t>& samples, int rate, const std::filesystem::path& output);

}  // namespace Assets
