// The rules every platform's sound keeps, apart from how it makes sound: one cue at a time, a
// new cue replaces the one playing, a file that is missing or cannot be read plays the alert,
// the empty name stops all sound, and after a quiet spell the output rests (closes its device)
// until the next cue.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

// Where the cues sound: a platform's audio device.
class SoundOutput {
 public:
  virtual ~SoundOutput() = default;
  // Makes the file at path (a path of this system) ready to start; false when it is missing or
  // cannot be read. Asked once for each path.
  virtual bool Load(const std::string& path) = 0;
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
  explicit CueRules(SoundOutput& output) : output_(output) {}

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
  bool resting_ = false;
  std::optional<std::uint64_t> quietSinceMs_;        // when the output was last seen with nothing to play
  std::map<std::string, bool, std::less<>> loaded_;  // by path; false: the file plays the alert
};

// The default alert: a short two-tone ding, mono 16-bit samples at that rate, fading in from and
// out to silence. It plays for a sound file that is missing or cannot be read.
std::vector<std::int16_t> AlertBeep(int sampleRate);
