// The rules every platform's sound keeps, apart from how it makes sound: one cue at a time, a
// new cue replaces the one playing, a file that is missing or cannot be read plays the alert
// (and its reason is told once), the empty name stops all sound, and after a quiet spell the
// output rests (closes its device) until the next cue.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

// The largest sound file read: a minute of 16-bit mono at 44.1 kHz, as long as a cue may play,
// with room to spare for another format; the game's own sounds are at most 160 KB.
inline constexpr std::size_t kSoundFileMaxBytes = 8u << 20;

// Why the bytes are not a WAV file a cue may play, in words that follow the file's name; empty
// when they are a RIFF WAVE file whose every chunk lies inside it, with a format chunk before
// the data. A decoder would play what it finds of a data chunk that claims more than the file
// holds: a file like that is broken and plays the alert instead.
std::string WavFileProblem(const std::vector<std::uint8_t>& bytes);

// Where the cues sound: a platform's audio device.
class SoundOutput {
 public:
  virtual ~SoundOutput() = default;
  // Makes the file at path (a path of this system) ready to start; false when it is missing or
  // cannot be read, with the reason in words that follow the file's name ("it does not exist")
  // where one is known. Asked once for each path.
  virtual bool Load(const std::string& path, std::string& problem) = 0;
  // Each replaces whatever plays, at once: a loaded file, the alert, silence.
  virtual void StartCue(const std::string& path) = 0;
  virtual void StartAlert() = 0;
  virtual void Silence() = 0;
  // True while something is still to be heard.
  virtual bool Playing() const = 0;
  // Opens the output again after a rest; false when it cannot now (the cue is then silent).
  virtual bool Wake() = 0;
  // Closes the output after a quiet spell.
  virtual void Rest() = 0;
};

class CueRules {
 public:
  // reportProblem hears once of each file that plays the alert, and why.
  CueRules(SoundOutput& output, std::function<void(const std::string&)> reportProblem)
      : output_(output), reportProblem_(std::move(reportProblem)) {}

  // Starts the cue at path, or stops all sound for the empty path.
  void Play(const std::string& path);
  // Called now and then with a millisecond clock: rests the output once nothing has played for
  // kQuietSpellMs.
  void Rest(std::uint64_t nowMs);
  static constexpr std::uint64_t kQuietSpellMs = 3000;
  // The shortest wait between frames that may rest the output: closing a quiet device waits
  // for its thread, some tens of milliseconds, which only a wait this long hides.
  static constexpr int kRestHeadroomMs = 100;
  bool Resting() const { return resting_; }

 private:
  SoundOutput& output_;
  std::function<void(const std::string&)> reportProblem_;
  bool resting_ = false;
  std::optional<std::uint64_t> quietSinceMs_;        // when the output was last seen with nothing to play
  std::map<std::string, bool, std::less<>> loaded_;  // by path; false: the file plays the alert
};

// The default alert: a short two-tone ding, mono 16-bit samples at that rate, fading in from and
// out to silence. It plays for a sound file that is missing or cannot be read.
std::vector<std::int16_t> AlertBeep(int sampleRate);
