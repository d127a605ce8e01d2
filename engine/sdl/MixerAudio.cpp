// SDL_mixer behind engine::AudioDevice: one mixer channel per clip, so
// playing a clip again restarts it. A looping clip is the music: it is
// streamed from its file (decoded whole at the mixer's rate it would take
// several megabytes), one at a time, as the game plays one music at a time.
#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>

#include "engine/Audio.h"
#include "engine/Log.h"
#include "engine/sdl/Backend.h"
#include "engine/sdl/MediaLibraries.h"

namespace engine::sdl {
namespace {

class MixerAudioDevice final : public AudioDevice {
public:
    explicit MixerAudioDevice(const MixerApi& mix) : mix_(mix) {}
    ~MixerAudioDevice() override {
        mix_.HaltChannel(-1);
        for (auto& [f, c] : chunks_)
            if (c) mix_.FreeChunk(c);
        StopMusic();
    }
    int Play(const AudioClip& clip, bool loop, bool mute, float volume) override {
        if (loop) return PlayMusic(clip, mute, volume);
        Mix_Chunk* chunk = Chunk(clip);
        if (!chunk) return -1;
        int ch = Channel(clip.name);
        mix_.HaltChannel(ch);
        mix_.Volume(ch, mute ? 0 : Volume(volume));
        if (mix_.PlayChannelTimed(ch, chunk, loop ? -1 : 0, -1) < 0) {
            Log::Warn("sound clip \"" + clip.name + "\" cannot be played: " + SDL_GetError());
            return -1;
        }
        return ch;
    }
    void Stop(int voice) override {
        if (voice >= 0 && voice < static_cast<int>(channels_.size())) mix_.HaltChannel(voice);
        if (music_ && voice == musicVoice_) StopMusic();
    }
    void SetMute(int voice, bool mute, float volume) override {
        if (voice >= 0 && voice < static_cast<int>(channels_.size()))
            mix_.Volume(voice, mute ? 0 : Volume(volume));
        if (music_ && voice == musicVoice_) mix_.VolumeMusic(mute ? 0 : Volume(volume));
    }
    bool IsPlaying(int voice) const override {
        if (music_ && voice == musicVoice_) return mix_.PlayingMusic() != 0;
        return voice >= 0 && voice < static_cast<int>(channels_.size()) && mix_.Playing(voice) != 0;
    }

private:
    // Music voices are numbered apart from the channels, each play its own,
    // so a source still holding an earlier music's voice cannot stop this one.
    static constexpr int kFirstMusicVoice = 1 << 20;

    int PlayMusic(const AudioClip& clip, bool mute, float volume) {
        if (clip.file.empty()) return -1;
        StopMusic();
        music_ = mix_.LoadMUS(clip.file.c_str());
        if (!music_) {
            Log::Warn("sound file " + clip.file + " cannot be read: " + SDL_GetError());
            return -1;
        }
        mix_.VolumeMusic(mute ? 0 : Volume(volume));
        if (mix_.PlayMusic(music_, -1) < 0) {
            Log::Warn("sound clip \"" + clip.name + "\" cannot be played: " + SDL_GetError());
            StopMusic();
            return -1;
        }
        musicVoice_ = musicVoice_ < kFirstMusicVoice ? kFirstMusicVoice : musicVoice_ + 1;
        return musicVoice_;
    }
    void StopMusic() {
        if (!music_) return;
        mix_.HaltMusic();
        mix_.FreeMusic(music_);
        music_ = nullptr;
    }
    static int Volume(float v) {
        return static_cast<int>(std::clamp(v, 0.f, 1.f) * MIX_MAX_VOLUME);
    }
    Mix_Chunk* Chunk(const AudioClip& clip) {
        if (clip.file.empty()) return nullptr;
        auto it = chunks_.find(clip.file);
        if (it != chunks_.end()) return it->second;
        SDL_RWops* in = SDL_RWFromFile(clip.file.c_str(), "rb");
        Mix_Chunk* c = in ? mix_.LoadWAV_RW(in, 1) : nullptr;
        if (!c) Log::Warn("sound file " + clip.file + " cannot be read: " + SDL_GetError());
        chunks_[clip.file] = c;  // a failure is remembered: one line per file
        return c;
    }
    int Channel(const std::string& name) {
        for (size_t i = 0; i < channels_.size(); ++i)
            if (channels_[i] == name) return static_cast<int>(i);
        channels_.push_back(name);
        mix_.AllocateChannels(static_cast<int>(channels_.size()));
        return static_cast<int>(channels_.size() - 1);
    }
    const MixerApi& mix_;
    Mix_Music* music_ = nullptr;
    int musicVoice_ = 0;
    std::map<std::string, Mix_Chunk*> chunks_;
    std::vector<std::string> channels_;
};

const MixerApi* g_open = nullptr;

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
    // Without the library the log says so once (and that the game runs silently).
    const MixerApi* mix = MixerLibrary();
    if (!mix) return false;
    QuietAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 ||
        mix->OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        static bool said = false;
        if (!said)
            Log::Warn(std::string("no audio device; running silently (") + SDL_GetError() + ")");
        said = true;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    mix->AllocateChannels(0);
    g_open = mix;
    Audio::SetDevice(std::make_unique<MixerAudioDevice>(*mix));
    return true;
}

void ShutdownAudio() {
    if (!g_open) return;
    Audio::SetDevice(std::make_unique<SilentAudioDevice>());
    g_open->CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    g_open = nullptr;
}

}  // namespace engine::sdl
