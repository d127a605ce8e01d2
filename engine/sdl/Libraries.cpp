/*
 * Lists, for each library, the version its headers had at compile time beside the one in use at
 * run time, both as dotted text. SDL_image and SDL_mixer are reached through their lazy loaders,
 * so asking for the list can be what opens them; one that cannot be loaded gets an empty run-time
 * version.
 */
#include "engine/sdl/Libraries.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>
#include <unicode/uversion.h>

#include <string>

#include "engine/sdl/MediaLibraries.h"

namespace engine::sdl {
namespace {
std::string Dotted(int major, int minor, int patch) {
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
}
std::string Dotted(const SDL_version& v) { return Dotted(v.major, v.minor, v.patch); }
// For the libraries that return a pointer to their version; null becomes an empty string.
std::string Dotted(const SDL_version* v) { return v ? Dotted(*v) : std::string(); }
}  // namespace

std::vector<LibraryVersion> Libraries() {
    SDL_version built, loaded;
    SDL_VERSION(&built);
    SDL_GetVersion(&loaded);
    std::vector<LibraryVersion> out;
    out.push_back({"SDL2", Dotted(built), Dotted(loaded)});
    SDL_TTF_VERSION(&built);
    out.push_back({"SDL2_ttf", Dotted(built), Dotted(TTF_Linked_Version())});
    SDL_IMAGE_VERSION(&built);
    out.push_back({"SDL2_image", Dotted(built),
                   ImageLibrary() ? Dotted(ImageLibrary()->Linked_Version()) : std::string()});
    SDL_MIXER_VERSION(&built);
    out.push_back({"SDL2_mixer", Dotted(built),
                   MixerLibrary() ? Dotted(MixerLibrary()->Linked_Version()) : std::string()});
    // One number holds all three parts, as major * 10000 + minor * 100 + revision: 21301 comes out
    // as 2.13.1.
    int fc = FcGetVersion();
    out.push_back({"fontconfig", Dotted(FC_MAJOR, FC_MINOR, FC_REVISION),
                   Dotted(fc / 10000, fc / 100 % 100, fc % 100)});
    UVersionInfo icu;
    u_getVersion(icu);
    // ICU numbers its releases major.minor.
    out.push_back(
        {"ICU",
         std::to_string(U_ICU_VERSION_MAJOR_NUM) + "." + std::to_string(U_ICU_VERSION_MINOR_NUM),
         std::to_string(icu[0]) + "." + std::to_string(icu[1])});
    return out;
}

}  // namespace engine::sdl
