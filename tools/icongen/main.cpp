// icongen <outdir> <name> <size>...: draws the game's icon with its own sprite
// recipes and writes <outdir>/<size>x<size>/<name>.png for each size.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <string>

#include "engine/Log.h"
#include "engine/Sprites.h"
#include "engine/sdl/Fonts.h"
#include "engine/sdl/Textures.h"
#include "ui/main/UiSprites.h"

namespace {

// A recipe drawn at a new size: borders keep their share of the tile.
engine::SpriteRecipe Scaled(const engine::SpriteRecipe& r, int height) {
    engine::SpriteRecipe out = r;
    float k = static_cast<float>(height) / static_cast<float>(r.height);
    out.height = height;
    out.width = std::max(1, static_cast<int>(std::lround(r.width * k)));
    out.borderWidth = r.borderWidth * k;
    return out;
}

bool Blit(const engine::SpriteRecipe& recipe, SDL_Surface* dst, int x, int y) {
    SDL_Surface* tile = engine::sdl::RasterizeRecipe(recipe);
    if (!tile) return false;
    SDL_SetSurfaceBlendMode(tile, SDL_BLENDMODE_BLEND);
    SDL_Rect to{x, y, tile->w, tile->h};
    SDL_BlitSurface(tile, nullptr, dst, &to);
    SDL_FreeSurface(tile);
    return true;
}

// The emblem of the loading screen, so the desktop shows what the game
// opens with. A small margin keeps it clear of the icon's edge.
SDL_Surface* DrawIcon(int size) {
    const engine::SpriteRecipe* emblem = engine::Sprites::Find(Ui::kSpriteEmblem);
    if (!emblem) return nullptr;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 0, 0, 0, 0));
    int margin = std::max(1, static_cast<int>(std::lround(size / 32.0)));
    if (!Blit(Scaled(*emblem, size - 2 * margin), s, margin, margin)) {
        SDL_FreeSurface(s);
        return nullptr;
    }
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::cerr << "usage: icongen <output directory> <name> <size>...\n";
        return 2;
    }
    engine::Log::SetStderr(false);  // the build log needs no font line
    std::string error;
    // Without the Chinese font the tiles would carry no rank: refuse rather
    // than ship a blank icon.
    if (!engine::sdl::Fonts::Ensure(error)) {
        std::cerr << "icongen: " << error << "\n";
        return 1;
    }
    Ui::RegisterMainSprites();
    const std::filesystem::path out = argv[1];
    const std::string name = argv[2];
    for (int i = 3; i < argc; ++i) {
        int size = std::atoi(argv[i]);
        if (size < 16 || size > 1024) {
            std::cerr << "icongen: size " << argv[i] << " is not between 16 and 1024\n";
            return 2;
        }
        SDL_Surface* icon = DrawIcon(size);
        if (!icon) {
            std::cerr << "icongen: cannot draw the " << size << " px icon: " << SDL_GetError()
                      << "\n";
            return 1;
        }
        const std::string dim = std::to_string(size) + "x" + std::to_string(size);
        std::error_code ec;
        std::filesystem::create_directories(out / dim, ec);
        const std::string file = (out / dim / (name + ".png")).string();
        int rc = IMG_SavePNG(icon, file.c_str());
        SDL_FreeSurface(icon);
        if (rc != 0) {
            std::cerr << "icongen: cannot write " << file << ": " << IMG_GetError() << "\n";
            return 1;
        }
    }
    return 0;
}
