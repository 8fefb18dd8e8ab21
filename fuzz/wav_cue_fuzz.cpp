// Any bytes as a sound cue: decoding either yields whole frames of the device's format, at most
// a minute of them, or refuses the file (it then plays the alert); it never crashes or leaks.
// No audio device is needed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/sdl/cue_player.h"

namespace {

SDL_AudioSpec Output(int freq, SDL_AudioFormat format, Uint8 channels) {
  SDL_AudioSpec spec{};
  spec.freq = freq;
  spec.format = format;
  spec.channels = channels;
  return spec;
}

// The device the game asks for, and one a sound server might give it instead.
const SDL_AudioSpec kOutputs[] = {Output(44100, AUDIO_S16SYS, 1), Output(48000, AUDIO_F32SYS, 2)};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<Uint8> bytes(data, data + size);
  for (const SDL_AudioSpec& output : kOutputs) {
    const CueSamples cue = DecodeCue(bytes, output);
    if (!cue.problem.empty()) continue;
    const std::size_t frameBytes = SDL_AUDIO_BITSIZE(output.format) / 8 * output.channels;
    if (cue.samples.size() % frameBytes != 0) std::abort();
    // A minute at the source's rate, and some rounding of the rate conversion.
    if (cue.samples.size() / frameBytes > 61u * static_cast<unsigned>(output.freq)) std::abort();
  }
  return 0;
}
