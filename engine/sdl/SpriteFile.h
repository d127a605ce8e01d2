#pragma once
// A sprite file is read only when its header shows a PNG of a size worth
// decoding: a small file can claim a picture of gigabytes (40000 x 40000
// pixels in 6 MB), which the image loader would try to allocate.
#include <optional>
#include <string>

namespace engine::sdl {

// Largest sprite drawn from a file: 8192 pixels a side and 4096 x 4096 in all
// (64 MB of pixels); a board sprite needs a few hundred.
constexpr long kMaxSpriteSide = 8192;
constexpr long kMaxSpritePixels = 4096L * 4096L;

// Nothing when the file is a PNG within those bounds; otherwise why it is
// not, as a short phrase ("is 40000 x 40000 pixels, more than ...").
std::optional<std::string> RefuseSpriteFile(const std::string& path);

}  // namespace engine::sdl
