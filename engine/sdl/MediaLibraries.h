#pragma once
// SDL_image and SDL_mixer, opened at their first use: a headless run needs
// neither, and most runs read no image file. Null when the library cannot be
// loaded (one log line says so and what goes without it).
#include <SDL_image.h>
#include <SDL_mixer.h>

namespace engine::sdl {

struct ImageApi {
    decltype(&IMG_Init) Init;
    decltype(&IMG_Load) Load;
    decltype(&IMG_SavePNG) SavePNG;
    decltype(&IMG_Linked_Version) Linked_Version;
};
const ImageApi* ImageLibrary();

struct MixerApi {
    decltype(&Mix_OpenAudio) OpenAudio;
    decltype(&Mix_CloseAudio) CloseAudio;
    decltype(&Mix_AllocateChannels) AllocateChannels;
    decltype(&Mix_LoadWAV_RW) LoadWAV_RW;
    decltype(&Mix_FreeChunk) FreeChunk;
    decltype(&Mix_HaltChannel) HaltChannel;
    decltype(&Mix_Volume) Volume;
    decltype(&Mix_PlayChannelTimed) PlayChannelTimed;
    decltype(&Mix_Playing) Playing;
    decltype(&Mix_Linked_Version) Linked_Version;
    decltype(&Mix_LoadMUS) LoadMUS;
    decltype(&Mix_FreeMusic) FreeMusic;
    decltype(&Mix_PlayMusic) PlayMusic;
    decltype(&Mix_HaltMusic) HaltMusic;
    decltype(&Mix_VolumeMusic) VolumeMusic;
    decltype(&Mix_PlayingMusic) PlayingMusic;
};
const MixerApi* MixerLibrary();

// The reason ImageLibrary() / MixerLibrary() is null; empty while it is not.
const char* ImageLibraryError();
const char* MixerLibraryError();

}  // namespace engine::sdl
