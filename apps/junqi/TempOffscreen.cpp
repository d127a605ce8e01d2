// TEMPORARY until the backend lands.
#include "engine/sdl/Backend.h"
namespace engine::sdl {
__attribute__((weak)) std::unique_ptr<FrameRenderer> CreateOffscreenRenderer(int, int, std::string& error) {
    error = "no renderer yet";
    return nullptr;
}
}  // namespace engine::sdl
