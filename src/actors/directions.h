// The four headings shared by the hero and the ghosts: 0 left, 1 right, 2 up, 3 down.
#pragma once

#include <array>

#include "platform/types.h"

struct Step {
  int dx;  // column change of one cell in this heading
  int dy;  // row change
};
inline constexpr std::array<Step, 4> kDirections = {{{-1, 0}, {1, 0}, {0, -1}, {0, 1}}};

constexpr bool IsDirection(Integer heading) { return heading >= 0 && heading < 4; }
// The opposite heading: left and right, up and down swap.
constexpr Integer Reverse(Integer heading) { return static_cast<Integer>(heading ^ 1); }
