// gobbler-sounds RECIPE OUTPUT.wav: synthesises the sound a recipe describes and writes it as a
// 16-bit PCM mono WAV file. A faulty recipe: a message naming its file and line, exit status 1,
// and no output file.
#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <string>

#include "sound_recipe.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: gobbler-sounds RECIPE OUTPUT.wav\n");
    return 1;
  }
  try {
    std::ifstream in(argv[1], std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.is_open() || in.bad()) throw std::runtime_error(std::string(argv[1]) + ": cannot be read");
    const Assets::Recipe recipe = Assets::ParseRecipe(text, argv[1]);
    Assets::WriteWav(Assets::Synthesise(recipe, Assets::kSoundRate), Assets::kSoundRate, argv[2]);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "gobbler-sounds: %s\n", error.what());
    return 1;
  }
  return 0;
}
