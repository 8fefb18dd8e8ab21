// The SDL platform's sound: plays one cue at a time on the default audio device. A cue is a WAV
// file, decoded and converted to the device's format on its first play and kept for the next.
// Without a sound device the game runs silent; that is said once on stderr and never stops it.
// An open device keeps SDL's audio thread feeding it silence many times a second, so after a
// quiet spell the device is closed, and opened again, in the same format, for the next cue.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

class CuePlayer {
 public:
  // Opens the default audio device. Made once, by the SDL platform.
  CuePlayer();
  ~CuePlayer();
  CuePlayer(const CuePlayer&) = delete;
  CuePlayer& operator=(const CuePlayer&) = delete;

  // Starts the sound in the WAV file at path (a path of this system) and returns at once; it
  // replaces whatever plays. A file that is missing or cannot be read plays the default alert.
  // The empty path stops all sound. The flags are the game's (SND_ASYNC, SND_LOOP); every cue is
  // asynchronous and plays once.
  void Play(const std::string& path, std::uint32_t flags);

  // Called now and then with a millisecond clock: closes the device once nothing has played
  // for kQuietSpellMs.
  void Rest(std::uint64_t nowMs);
  static constexpr std::uint64_t kQuietSpellMs = 3000;

  // The format the device plays, or nullptr when the game has no sound.
  const SDL_AudioSpec* Output() const { return audioStarted_ ? &output_ : nullptr; }
  // True while the device is closed after a quiet spell.
  bool Resting() const { return audioStarted_ && device_ == 0; }

 private:
  using Samples = std::vector<Uint8>;  // in the device's format, ready to queue

  // The file's sound, from the cache or loaded now; nullptr when it has to be the alert.
  const Samples* Cue(const std::string& path);
  std::optional<Samples> Load(const std::string& path) const;
  void Start(const Samples& samples);

  bool audioStarted_ = false;     // SDL's audio subsystem is this player's, and output_ the format of its device
  SDL_AudioDeviceID device_ = 0;  // 0 while resting or without sound
  SDL_AudioSpec output_{};
  std::optional<std::uint64_t> quietSinceMs_;  // when the device was last seen with nothing to play
  Samples alert_;
  std::map<std::string, std::optional<Samples>, std::less<>> cache_;  // nullopt: play the alert
};

// Decodes the bytes of a WAV file and converts them to the `output` format, ready to queue;
// nullopt when the file is broken or SDL cannot read or convert it, or when the cue would be
// absurdly long. It needs no audio device.
std::optional<std::vector<Uint8>> DecodeCue(const std::vector<Uint8>& bytes, const SDL_AudioSpec& output);

// The default alert: a short two-tone ding, mono 16-bit samples at that rate, fading in from and
// out to silence. It plays for a sound file that is missing or cannot be read.
std::vector<std::int16_t> AlertBeep(int sampleRate);
