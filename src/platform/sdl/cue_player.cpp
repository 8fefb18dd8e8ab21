#include "cue_player.h"

#include <algorithm>
#include <cmath>

#include "platform/regular_file.h"

namespace {

constexpr int kWantedRate = 44100;
constexpr Uint16 kDeviceBufferFrames = 512;  // about 12 ms: a new cue cuts in at once
constexpr double kLongestCue = 60.0;         // seconds

// Converts audio from one format to another; refused when SDL cannot, or when the result would
// be absurdly long.
CueSamples Convert(const SDL_AudioSpec& from, const Uint8* data, Uint32 length, const SDL_AudioSpec& output) {
  const int frameBytes = SDL_AUDIO_BITSIZE(from.format) / 8 * from.channels;
  if (frameBytes <= 0 || from.freq <= 0) return {{}, "its format has no frames to play"};
  const Uint32 frames = length / static_cast<Uint32>(frameBytes);
  if (frames > kLongestCue * from.freq)
    return {{}, "it plays longer than " + std::to_string(static_cast<int>(kLongestCue)) + " seconds"};
  const std::size_t bytes = std::size_t{frames} * static_cast<std::size_t>(frameBytes);
  // One conversion of the whole cue. (SDL 2.26's SDL_AudioStream keeps the last few hundred
  // frames of a resampled cue to itself even after a flush.)
  SDL_AudioCVT cvt;
  const int needed =
      SDL_BuildAudioCVT(&cvt, from.format, from.channels, from.freq, output.format, output.channels, output.freq);
  if (needed < 0) return {{}, std::string("its format cannot be converted: ") + SDL_GetError()};
  if (needed == 0) return {std::vector<Uint8>(data, data + bytes), ""};
  std::vector<Uint8> out(bytes * static_cast<std::size_t>(cvt.len_mult));
  std::copy(data, data + bytes, out.begin());
  cvt.buf = out.data();
  cvt.len = static_cast<int>(bytes);
  if (SDL_ConvertAudio(&cvt) != 0) return {{}, std::string("its sound cannot be converted: ") + SDL_GetError()};
  out.resize(static_cast<std::size_t>(cvt.len_cvt));
  return {std::move(out), ""};
}

}  // namespace

void CuePlayer::ReportNoSound() {
  const char* reason = SDL_GetError();
  reportError_(std::string("no sound: ") + (reason != nullptr && *reason != '\0' ? reason : "no audio device"));
}

CuePlayer::CuePlayer(std::function<void(const std::string&)> reportError) : reportError_(std::move(reportError)) {
  SDL_ClearError();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    ReportNoSound();
    return;
  }
  audioStarted_ = true;
  SDL_AudioSpec wanted{};
  wanted.freq = kWantedRate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 1;  // every cue is mono
  wanted.samples = kDeviceBufferFrames;
  device_ = SDL_OpenAudioDevice(
      nullptr, 0, &wanted, &output_,
      SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_FORMAT_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
  if (device_ == 0) {
    ReportNoSound();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audioStarted_ = false;
    return;
  }
  SDL_AudioSpec beep{};
  beep.freq = output_.freq;
  beep.format = AUDIO_S16SYS;
  beep.channels = 1;
  const std::vector<std::int16_t> samples = AlertBeep(output_.freq);
  alert_ =
      Convert(beep, reinterpret_cast<const Uint8*>(samples.data()), static_cast<Uint32>(samples.size() * 2), output_)
          .samples;
  SDL_PauseAudioDevice(device_, 0);
}

void CuePlayer::Rest(std::uint64_t nowMs) {
  if (audioStarted_) rules_.Rest(nowMs);
}

void CuePlayer::Rest() {
  SDL_CloseAudioDevice(device_);
  device_ = 0;
}

CuePlayer::~CuePlayer() {
  // The platform may have shut SDL down already; then there is nothing left to close.
  if (!audioStarted_ || SDL_WasInit(SDL_INIT_AUDIO) == 0) return;
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void CuePlayer::Play(const std::string& path, std::uint32_t /*flags*/) {
  if (audioStarted_) rules_.Play(path);
}

bool CuePlayer::Wake() {
  // Woken in the format the cues were converted to; SDL converts if the device now differs.
  SDL_AudioSpec wanted = output_;
  wanted.callback = nullptr;
  SDL_AudioSpec obtained{};
  device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
  if (device_ == 0) return false;
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

bool CuePlayer::Load(const std::string& path, std::string& problem) {
  CueSamples cue = LoadCue(path, output_);
  problem = std::move(cue.problem);
  if (!problem.empty()) return false;
  cache_.emplace(path, std::move(cue.samples));
  return true;
}

CueSamples LoadCue(const std::string& path, const SDL_AudioSpec& output) {
  const FileContents file = ReadRegularFile(path, kSoundFileMaxBytes);
  if (file.problem != FileProblem::None) return {{}, DescribeFileProblem(file.problem, kSoundFileMaxBytes)};
  return DecodeCue(file.bytes, output);
}

CueSamples DecodeCue(const std::vector<Uint8>& bytes, const SDL_AudioSpec& output) {
  if (std::string problem = WavFileProblem(bytes); !problem.empty()) return {{}, std::move(problem)};
  SDL_RWops* stream = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (stream == nullptr) return {{}, std::string("SDL cannot read it: ") + SDL_GetError()};
  SDL_AudioSpec format{};
  Uint8* data = nullptr;
  Uint32 length = 0;
  if (SDL_LoadWAV_RW(stream, 1, &format, &data, &length) == nullptr)
    return {{}, std::string("SDL cannot read it: ") + SDL_GetError()};
  CueSamples cue = Convert(format, data, length, output);
  SDL_FreeWAV(data);
  return cue;
}

void CuePlayer::Start(const Samples& samples) {
  // Locked, so that the device never plays a moment of silence between the two cues.
  SDL_LockAudioDevice(device_);
  SDL_ClearQueuedAudio(device_);
  if (!samples.empty()) SDL_QueueAudio(device_, samples.data(), static_cast<Uint32>(samples.size()));
  SDL_UnlockAudioDevice(device_);
}
