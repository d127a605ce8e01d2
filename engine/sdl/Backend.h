#pragma once
// The SDL2 backend: a real window, or an offscreen surface for headless
// screenshots. Everything SDL stays behind this header.
#include <memory>
#include <string>

#include "engine/App.h"

namespace engine::sdl {

// Draws the scenes into an offscreen surface of width x height pixels; the
// 720 x 1280 layout is scaled to fit. Null with one line in error when SDL or
// the font cannot be set up.
std::unique_ptr<FrameRenderer> CreateOffscreenRenderer(int width, int height, std::string& error);

}  // namespace engine::sdl
