/*
 * Loads clips, plays them through an exchangeable device and records what the sources did. An
 * AudioSource holds at most one voice id from the device, with -1 for none, and hands it back for
 * stop, mute and status calls. The silent device makes no sound but times its voices by the game
 * clock.
 */
#include "engine/Audio.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <utility>

#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Time.h"

namespace engine {

namespace {
// Created on first use, so a device exists before SetDevice is called.
std::unique_ptr<AudioDevice>& DevicePtr() {
    static std::unique_ptr<AudioDevice> d = std::make_unique<SilentAudioDevice>();
    return d;
}

// Length of a PCM WAV file from its header, 0 when unreadable.
float WavLength(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    char riff[12];
    if (!in.read(riff, 12) || std::memcmp(riff, "RIFF", 4) != 0 ||
        std::memcmp(riff + 8, "WAVE", 4) != 0)
        return 0;
    uint32_t byteRate = 0;
    char id[4];
    uint32_t size = 0;
    // Walks the chunks until "data". At 176400 bytes per second, 352800 bytes of data last 2
    // seconds. The format chunk has to come first, or the rate is still 0 and so is the result.
    while (in.read(id, 4) && in.read(reinterpret_cast<char*>(&size), 4)) {
        if (std::memcmp(id, "fmt ", 4) == 0) {
            char fmt[16];
            if (size < 16 || !in.read(fmt, 16)) return 0;
            std::memcpy(&byteRate, fmt + 8, 4);
            // Chunks are padded to an even size, so an odd one is followed by one extra byte.
            in.seekg(size - 16 + (size & 1), std::ios::cur);
        } else if (std::memcmp(id, "data", 4) == 0) {
            return byteRate ? static_cast<float>(size) / static_cast<float>(byteRate) : 0;
        } else {
            in.seekg(size + (size & 1), std::ios::cur);
        }
    }
    return 0;
}
}  // namespace

AudioClip Audio::LoadClip(const std::string& name) {
    AudioClip clip;
    clip.name = name;
    if (auto f = Resources::FindFile("Sounds/" + name, {".wav", ".ogg"})) {
        clip.file = *f;
        clip.length = WavLength(*f);
        // An .ogg file has no RIFF header and so gets a nominal 1 second.
        if (clip.length <= 0) clip.length = 1;
    } else {
        Log::Warn("sound clip \"" + name + "\" not found under Sounds/");
    }
    return clip;
}

// The device must not be null, since Device() dereferences it.
void Audio::SetDevice(std::unique_ptr<AudioDevice> device) { DevicePtr() = std::move(device); }
AudioDevice& Audio::Device() { return *DevicePtr(); }
std::vector<AudioLogEntry>& Audio::History() {
    static std::vector<AudioLogEntry> h;
    return h;
}

namespace {
// A long session plays tens of thousands of sounds: the record keeps the recent
// ones only, dropping the older half at a time so recording stays cheap.
constexpr std::size_t kKeepHistory = 8192;
// At 8192 entries the oldest 4096 go, leaving 4097 after the push.
void Record(AudioLogEntry entry) {
    auto& h = Audio::History();
    if (h.size() >= kKeepHistory)
        h.erase(h.begin(), h.begin() + static_cast<std::ptrdiff_t>(kKeepHistory / 2));
    h.push_back(std::move(entry));
}
}  // namespace

void AudioSource::Play() {
    // The old voice has to stop before its id is overwritten, or nothing could stop it later.
    if (voice_ >= 0) Audio::Device().Stop(voice_);
    voice_ = Audio::Device().Play(clip, loop, mute_, volume);
    Record({"play", clip.name, Time::time(), loop});
}

void AudioSource::Stop() {
    if (voice_ >= 0) Audio::Device().Stop(voice_);
    voice_ = -1;
    Record({"stop", clip.name, Time::time()});
}

bool AudioSource::isPlaying() const { return voice_ >= 0 && Audio::Device().IsPlaying(voice_); }

void AudioSource::SetMute(bool m) {
    // Kept even without a voice, so that the next Play starts muted.
    mute_ = m;
    if (voice_ >= 0) Audio::Device().SetMute(voice_, m, volume);
    Record({m ? "mute" : "unmute", clip.name, Time::time()});
}

void AudioSource::OnDestroy() {
    // A looping voice would otherwise outlive its source.
    if (voice_ >= 0) Audio::Device().Stop(voice_);
    voice_ = -1;
}

int SilentAudioDevice::Play(const AudioClip& clip, bool loop, bool, float) {
    const double now = Time::time();
    // Finished voices are cleared only here; loops stay until Stop.
    std::erase_if(voices_, [now](const Voice& v) { return !v.loop && now >= v.start + v.length; });
    const int id = nextId_;
    // Going back to 0 avoids signed overflow and keeps ids from turning negative, which sources
    // read as no voice.
    nextId_ = nextId_ == std::numeric_limits<int>::max() ? 0 : nextId_ + 1;
    voices_.push_back({id, now, clip.length > 0 ? clip.length : 1.0, loop});
    return id;
}
void SilentAudioDevice::Stop(int v) {
    std::erase_if(voices_, [v](const Voice& x) { return x.id == v; });
}
void SilentAudioDevice::SetMute(int, bool, float) {}
bool SilentAudioDevice::IsPlaying(int v) const {
    const auto it =
        std::find_if(voices_.begin(), voices_.end(), [v](const Voice& x) { return x.id == v; });
    // The time is checked as well, because a finished voice stays listed until the next Play.
    return it != voices_.end() && (it->loop || Time::time() < it->start + it->length);
}

}  // namespace engine
