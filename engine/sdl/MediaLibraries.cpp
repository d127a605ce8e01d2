/*
 * Opens SDL_image and SDL_mixer by name at run time and collects their functions in tables of
 * pointers. A binder pairs each table with the symbol names that fill it, and a LazyLibrary runs
 * the binder when the table is first asked for. Callers get a pointer to the table, or null, and
 * must check it before calling through it.
 */
#include "engine/sdl/MediaLibraries.h"

#include "engine/SharedLibrary.h"

namespace engine::sdl {
namespace {

struct ImageBinder {
    ImageApi api;
    // The pointer types follow the SDL headers through decltype, but the compiler does not check
    // the names: each string has to match the member beside it.
    static void Bind(SharedLibrary& l, ImageBinder& b) {
        l.Bind(b.api.Init, "IMG_Init");
        l.Bind(b.api.Load, "IMG_Load");
        l.Bind(b.api.SavePNG, "IMG_SavePNG");
        l.Bind(b.api.Linked_Version, "IMG_Linked_Version");
        // PNG is the only format read or written; the library starts its codec here.
        if (l.ok()) b.api.Init(IMG_INIT_PNG);
    }
};

struct MixerBinder {
    MixerApi api;
    // A further mixer function needs a member in MixerApi as well as a line here.
    static void Bind(SharedLibrary& l, MixerBinder& b) {
        l.Bind(b.api.OpenAudio, "Mix_OpenAudio");
        l.Bind(b.api.CloseAudio, "Mix_CloseAudio");
        l.Bind(b.api.AllocateChannels, "Mix_AllocateChannels");
        l.Bind(b.api.LoadWAV_RW, "Mix_LoadWAV_RW");
        l.Bind(b.api.FreeChunk, "Mix_FreeChunk");
        l.Bind(b.api.HaltChannel, "Mix_HaltChannel");
        l.Bind(b.api.Volume, "Mix_Volume");
        l.Bind(b.api.PlayChannelTimed, "Mix_PlayChannelTimed");
        l.Bind(b.api.Playing, "Mix_Playing");
        l.Bind(b.api.Linked_Version, "Mix_Linked_Version");
        l.Bind(b.api.LoadMUS, "Mix_LoadMUS");
        l.Bind(b.api.FreeMusic, "Mix_FreeMusic");
        l.Bind(b.api.PlayMusic, "Mix_PlayMusic");
        l.Bind(b.api.HaltMusic, "Mix_HaltMusic");
        l.Bind(b.api.VolumeMusic, "Mix_VolumeMusic");
        l.Bind(b.api.PlayingMusic, "Mix_PlayingMusic");
    }
};

// Built at the first call, so it does not depend on the order of static initialisation.
LazyLibrary<ImageBinder>& ImageLib() {
    static LazyLibrary<ImageBinder> lib("libSDL2_image-2.0.so.0",
                                        "sprite files are drawn from their recipes and "
                                        "screenshots cannot be written");
    return lib;
}
LazyLibrary<MixerBinder>& MixerLib() {
    static LazyLibrary<MixerBinder> lib("libSDL2_mixer-2.0.so.0", "the game runs silently");
    return lib;
}

}  // namespace

const ImageApi* ImageLibrary() {
    const ImageBinder* b = ImageLib().Get();
    return b ? &b->api : nullptr;
}
const MixerApi* MixerLibrary() {
    const MixerBinder* b = MixerLib().Get();
    return b ? &b->api : nullptr;
}
const char* ImageLibraryError() { return ImageLib().error().c_str(); }
const char* MixerLibraryError() { return MixerLib().error().c_str(); }

}  // namespace engine::sdl
