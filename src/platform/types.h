// The game's number and flag types, shared by the game and its platform.
#pragma once

#include <cstdint>

using Integer = std::int16_t;  // 16-bit signed, the game's small numbers
using Long = std::int32_t;     // 32-bit signed

// Flags are Integers holding -1 for true and 0 for false, and are tested against exactly these.
inline constexpr Integer True = -1;
inline constexpr Integer False = 0;

constexpr Integer Flag(bool value) { return value ? True : False; }

// Adds to a 16-bit counter that stops at 32767 instead of wrapping round to negative.
constexpr Integer AddCapped(Integer value, int amount) {
  const int sum = value + amount;
  return static_cast<Integer>(sum > 32767 ? 32767 : sum);
}
