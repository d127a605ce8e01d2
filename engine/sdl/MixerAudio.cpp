// SDL_mixer behind engine::AudioDevice: one mixer channel per clip, so
// playing a clip again restarts it.
#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>

#include "engine/Audio.h"
#include "engine/Log.h"
#include "engine/sdl/Backend.h"

namespace engine::sdl {
namespace {

class MixerAudioDevice final : public AudioDevice {
public:
    ~MixerAudioDevice() override {
        Mix_HaltChannel(-1);
        for (auto& [f, c] : chunks_)
            if (c) Mix_FreeChunk(c);
    }
    int Play(const AudioClip& clip, bool loop, bool mute, float volume) override {
        Mix_Chunk* chunk = Chunk(clip);
        if (!chunk) return -1;
        int ch = Channel(clip.name);
        Mix_HaltChannel(ch);
        Mix_Volume(ch, mute ? 0 : Volume(volume));
        if (Mix_PlayChannel(ch, chunk, loop ? -1 : 0) < 0) {
            Log::Warn("sound clip \"" + clip.name + "\" cannot be played: " + Mix_GetError());
            return -1;
        }
        return ch;
    }
    void Stop(int voice) override {
        if (voice >= 0 && voice < static_cast<int>(channels_.size())) Mix_HaltChannel(voice);
    }
    void SetMute(int voice, bool mute, float volume) override {
        if (voice >= 0 && voice < static_cast<int>(channels_.size()))
            Mix_Volume(voice, mute ? 0 : Volume(volume));
    }
    bool IsPlaying(int voice) const override {
        return voice >= 0 && voice < static_cast<int>(channels_.size()) && Mix_Playing(voice) != 0;
    }

private:
    static int Volume(float v) {
        return static_cast<int>(std::clamp(v, 0.f, 1.f) * MIX_MAX_VOLUME);
    }
    Mix_Chunk* Chunk(const AudioClip& clip) {
        if (clip.file.empty()) return nullptr;
        auto it = chunks_.find(clip.file);
        if (it != chunks_.end()) return it->second;
        Mix_Chunk* c = Mix_LoadWAV(clip.file.c_str());
        if (!c) Log::Warn("sound file " + clip.file + " cannot be read: " + Mix_GetError());
        chunks_[clip.file] = c;  // a failure is remembered: one line per file
        return c;
    }
    int Channel(const std::string& name) {
        for (size_t i = 0; i < channels_.size(); ++i)
            if (channels_[i] == name) return static_cast<int>(i);
        channels_.push_back(name);
        Mix_AllocateChannels(static_cast<int>(channels_.size()));
        return static_cast<int>(channels_.size() - 1);
    }
    std::map<std::string, Mix_Chunk*> chunks_;
    std::vector<std::string> channels_;
};

bool g_open = false;

void DropAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

// Without a sound card ALSA prints its own complaints to stderr while SDL
// probes it; the game says in one line that it runs silently instead. ALSA
// lets a program replace that printer; SDL loads the same libasound later.
void QuietAlsa() {
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    if (driver && *driver && std::strcmp(driver, "alsa") != 0) return;
    static void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
    if (!alsa) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    auto set = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler"));
    if (set) set(DropAlsaMessage);
}

}  // namespace

bool InstallAudio() {
    if (g_open) return true;
    QuietAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 ||
        Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        static bool said = false;
        if (!said)
            Log::Warn(std::string("no audio device; running silently (") + SDL_GetError() + ")");
        said = true;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Mix_AllocateChannels(0);
    g_open = true;
    Audio::SetDevice(std::make_unique<MixerAudioDevice>());
    return true;
}

void ShutdownAudio() {
    if (!g_open) return;
    Audio::SetDevice(std::make_unique<SilentAudioDevice>());
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    g_open = false;
}

}  // namespace engine::sdl
