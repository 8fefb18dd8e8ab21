// The SDL platform's sound: the cue rules (cue_rules.h) on the default audio device. A cue is a
// WAV file, decoded and converted to the device's format on its first play and kept for the next.
// Without a sound device the game runs silent; that is said once on stderr and never stops it.
// An open device keeps SDL's audio thread feeding it silence many times a second, so after a
// quiet spell the device is closed, and opened again, in the same format, for the next cue.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/cue_rules.h"
#include "platform/platform.h"

class CuePlayer : private SoundOutput {
 public:
  // Opens the default audio device. Made once, by the SDL platform, which hears of problems
  // through reportError: no device, and each sound file that plays the alert, once.
  explicit CuePlayer(std::function<void(const std::string&)> reportError = WriteErrorLine);
  ~CuePlayer();
  CuePlayer(const CuePlayer&) = delete;
  CuePlayer& operator=(const CuePlayer&) = delete;

  // Starts the sound in the WAV file at path (a path of this system) and returns at once; it
  // replaces whatever plays. A file that is missing or cannot be read plays the default alert,
  // and the first time, reportError hears why.
  // The empty path stops all sound. The flags are the game's (SND_ASYNC, SND_LOOP); every cue is
  // asynchronous and plays once.
  void Play(const std::string& path, std::uint32_t flags);

  // Called now and then with a millisecond clock: closes the device once nothing has played
  // for kQuietSpellMs.
  void Rest(std::uint64_t nowMs);
  static constexpr std::uint64_t kQuietSpellMs = CueRules::kQuietSpellMs;

  // The format the device plays, or nullptr when the game has no sound.
  const SDL_AudioSpec* Output() const { return audioStarted_ ? &output_ : nullptr; }
  // True while the device is closed after a quiet spell.
  bool Resting() const { return audioStarted_ && rules_.Resting(); }

 private:
  using Samples = std::vector<Uint8>;  // in the device's format, ready to queue

  // --- SoundOutput ---
  bool Load(const std::string& path, std::string& problem) override;
  void StartCue(const std::string& path) override { Start(cache_.at(path)); }
  void StartAlert() override { Start(alert_); }
  void Silence() override { Start(Samples()); }
  bool Playing() const override { return SDL_GetQueuedAudioSize(device_) > 0; }
  bool Wake() override;
  void Rest() override;

  void Start(const Samples& samples);
  void ReportNoSound();

  std::function<void(const std::string&)> reportError_;
  bool audioStarted_ = false;     // SDL's audio subsystem is this player's, and output_ the format of its device
  SDL_AudioDeviceID device_ = 0;  // 0 while resting or without sound
  SDL_AudioSpec output_{};
  Samples alert_;
  std::map<std::string, Samples, std::less<>> cache_;  // the files that could be loaded, by path
  CueRules rules_{*this, [this](const std::string& text) { reportError_(text); }};
};

// A cue's samples in a device's format, ready to queue, or why a file cannot give them.
struct CueSamples {
  std::vector<Uint8> samples;
  std::string problem;  // in words that follow the file's name; empty when the samples are good
};

// Reads the WAV file at path (a path of this system) and decodes it as DecodeCue does; refused
// when it cannot be read, is not a regular file or holds more than kSoundFileMaxBytes.
CueSamples LoadCue(const std::string& path, const SDL_AudioSpec& output);
// Decodes the bytes of a WAV file and converts them to the `output` format; refused when the
// file is broken or SDL cannot read or convert it, or when the cue would be absurdly long. It
// needs no audio device.
CueSamples DecodeCue(const std::vector<Uint8>& bytes, const SDL_AudioSpec& output);
