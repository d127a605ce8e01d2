#pragma once
// Clips known by name and audio sources that play them. The device behind
// them is the backend's (SDL_mixer) or the silent one, which keeps time so
// that "is playing" reads the same in headless runs.
#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"

namespace engine {

struct AudioClip {
    std::string name;
    std::string file;  // full path, empty when the clip has no file
    float length = 0;  // seconds
};

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    // Returns a voice id >= 0, or -1 when nothing plays.
    virtual int Play(const AudioClip& clip, bool loop, bool mute, float volume) = 0;
    virtual void Stop(int voice) = 0;
    virtual void SetMute(int voice, bool mute, float volume) = 0;
    virtual bool IsPlaying(int voice) const = 0;
};

// Every play, stop and mute, with the game time; what tests read.
struct AudioLogEntry {
    std::string action;  // "play", "stop", "mute", "unmute"
    std::string clip;
    double time;
    bool loop = false;
};

class Audio {
public:
    // Finds "Sounds/<name>" (.wav, .ogg) in the data directories; the length
    // is read from the WAV header. An unknown name gives a clip without file.
    static AudioClip LoadClip(const std::string& name);
    static void SetDevice(std::unique_ptr<AudioDevice> device);
    static AudioDevice& Device();
    // What the sources did, oldest first: the most recent 4096 to 8192 entries.
    static std::vector<AudioLogEntry>& History();
};

// One source plays one clip; playing again restarts it.
class AudioSource : public Component {
public:
    AudioClip clip;
    bool loop = false;
    float volume = 1;

    void Play();
    void Stop();
    bool isPlaying() const;
    bool mute() const { return mute_; }
    void SetMute(bool m);
    void OnDestroy() override;
    std::string TypeName() const override { return "AudioSource"; }

private:
    int voice_ = -1;
    bool mute_ = false;
};

// The silent device: a voice plays for the clip's length in game time.
// Only voices that may still be heard are kept, so hours of play hold no more
// than the sounds of the moment; a voice id is never given out twice, so a
// source holding an old id cannot stop or read a later sound.
class SilentAudioDevice : public AudioDevice {
public:
    int Play(const AudioClip& clip, bool loop, bool mute, float volume) override;
    void Stop(int voice) override;
    void SetMute(int voice, bool mute, float volume) override;
    bool IsPlaying(int voice) const override;
    // Voices kept: those playing now (loops included).
    size_t KeptVoices() const { return voices_.size(); }

private:
    struct Voice {
        int id;
        double start, length;
        bool loop;
    };
    std::vector<Voice> voices_;
    int nextId_ = 0;
};

}  // namespace engine
