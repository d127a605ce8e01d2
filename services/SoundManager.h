#pragma once
// The game's music and sound effects, played by clip name. One object for the
// whole run: it survives scene changes, so delayed sounds and the music carry
// over from one scene to the next. Each clip has exactly one source, so a clip
// never overlaps itself: playing it again restarts it.
#include <map>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/GameObject.h"
#include "engine/Routine.h"
#include "services/EventManager.h"

namespace Game {

class SoundManager : public engine::Component {
public:
    // Clip names the game asks for; every one is loaded by the default player.
    static const std::vector<std::string>& DefaultClipNames();
    // Click clip of the buttons that carry ButtonSoundPlay.
    static constexpr const char* kButtonClip = "click";

    // The first sound player created. When no scene has made one yet (a scene
    // started directly, a test) one is made on first request, with the
    // default clips, so callers never find it missing.
    static SoundManager& Instance();
    static bool HasInstance();
    // A persistent sound player with the default clips, unless one exists.
    static SoundManager& CreatePersistent();

    // Assigned before the object is created; one source per clip, keyed by name.
    std::vector<engine::AudioClip> audioClips;

    // Plays the clip once after `seconds`, when sound is on at the time of the
    // call. Unknown names are ignored.
    void PlaySound(const std::string& clipName, float seconds);
    // Switches the music to clipName (looping); music already playing that
    // clip is not restarted. With music off the clip is only remembered.
    void PlayMusic(const std::string& clipName);
    void StopMusic();
    // Mutes or unmutes every source; muted sources keep playing silently.
    void SetMute(bool isMute);

    bool isOpenMusic() const { return _isOpenMusic; }
    // Off stops the music; on starts the remembered music from its beginning.
    void isOpenMusic(bool value);
    bool isOpenSound() const { return _isOpenSound; }
    // Sounds already playing or waiting are not affected.
    void isOpenSound(bool value) { _isOpenSound = value; }

    // The source of a clip, or null for an unknown name.
    engine::AudioSource* SourceOf(const std::string& clipName) const;
    engine::AudioSource* curMusicAudioSource() const { return _curMusicAudioSource.Get(); }
    engine::AudioSource* lastMusicAudioSource() const { return _lastMusicAudioSource.Get(); }

    void Awake() override;
    std::string TypeName() const override { return "SoundManager"; }

private:
    void OnJavaCallBack(const std::string& text);
    engine::Routine PlayLater(engine::Ref<engine::AudioSource> source, float seconds);

    std::map<std::string, engine::Ref<engine::AudioSource>> _audioSourceDict;
    engine::Ref<engine::AudioSource> _curMusicAudioSource;
    engine::Ref<engine::AudioSource> _lastMusicAudioSource;
    bool _isOpenMusic = true;
    bool _isOpenSound = true;

    static engine::Ref<SoundManager> m_Instance;

    // Last, so it goes first: no call reaches a half-destroyed player.
    Subscription _javaCallBack;
};

}  // namespace Game
