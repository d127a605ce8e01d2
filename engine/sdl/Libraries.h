#pragma once
// The SDL libraries behind the backend, for --version.
#include <vector>

#include "engine/BuildInfo.h"

namespace engine::sdl {

// SDL2, SDL2_ttf, SDL2_image, SDL2_mixer, fontconfig and ICU: compiled and loaded versions.
std::vector<LibraryVersion> Libraries();

}  // namespace engine::sdl
