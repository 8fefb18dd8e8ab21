// Reading BMP files into surfaces, shared by both platforms.
#pragma once

#include <string>

#include "surface.h"

// A bitmap loaded from a file, or why it could not be.
struct LoadedPicture {
  Surface surface;
  std::string error;  // empty on success
};

// Loads the BMP file at path (a path of this system), (0, 0) at its top left.
LoadedPicture LoadBmpFile(const std::string& path);
