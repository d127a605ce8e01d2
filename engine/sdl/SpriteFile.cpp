/*
 * Reads the first 24 bytes of a file and judges the picture by them alone, so nothing is decoded
 * or allocated for it. Each refusal is a phrase meant to follow the file's name.
 */
#include "engine/sdl/SpriteFile.h"

#include <cstdint>
#include <cstring>
#include <fstream>

namespace engine::sdl {

std::optional<std::string> RefuseSpriteFile(const std::string& path) {
    // Signature, then the first chunk, which must be IHDR: length, type,
    // width and height as big-endian 32-bit numbers.
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    unsigned char head[24] = {};
    std::ifstream in(path, std::ios::binary);
    // 24 bytes reach just past the height: 8 of signature, 4 of length, 4 of type, 4 each of width
    // and height. A file that cannot be opened fails here too.
    if (!in.read(reinterpret_cast<char*>(head), sizeof head)) return "is not a PNG (too short)";
    if (std::memcmp(head, kSignature, 8) != 0 || std::memcmp(head + 12, "IHDR", 4) != 0)
        return "is not a PNG";
    auto be32 = [&](int at) {
        return static_cast<uint32_t>(head[at]) << 24 | static_cast<uint32_t>(head[at + 1]) << 16 |
               static_cast<uint32_t>(head[at + 2]) << 8 | static_cast<uint32_t>(head[at + 3]);
    };
    const uint32_t width = be32(16), height = be32(20);
    if (width == 0 || height == 0)
        return "is " + std::to_string(width) + " x " + std::to_string(height) +
               " pixels: a picture with no pixels";
    // Both limits count: 8192 x 2048 just passes, 8192 x 4096 is refused for its area.
    if (width > kMaxSpriteSide || height > kMaxSpriteSide ||
        static_cast<uint64_t>(width) * height > static_cast<uint64_t>(kMaxSpritePixels))
        return "is " + std::to_string(width) + " x " + std::to_string(height) +
               " pixels, more than a sprite may be (" + std::to_string(kMaxSpriteSide) +
               " a side, " + std::to_string(kMaxSpritePixels) + " in all)";
    return std::nullopt;
}

}  // namespace engine::sdl
