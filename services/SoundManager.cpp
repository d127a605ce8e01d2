/*
 * Plays sound effects and music through one audio source per clip name. CreatePersistent loads the
 * default clips onto an inactive object; activating it runs Awake, which builds the name-to-source
 * map that every play call looks up. Music uses two references: the current one is what was
 * started, and the last one is the choice to return to. StopMusic clears just the current one, so
 * switching music back on can start the remembered clip. Mute messages from the Java side act on
 * all sources without touching this state.
 */
#include "services/SoundManager.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/Scene.h"
#include "services/EventManager.h"
#include "services/JavaBridge.h"

namespace Game {

engine::Ref<SoundManager> SoundManager::m_Instance;

// Each name is both what LoadClip is asked for and the key for playing. A name missing here has no
// source in the default player, and a request for it passes silently.
const std::vector<std::string>& SoundManager::DefaultClipNames() {
    static const std::vector<std::string> names = {
        kButtonClip, "bgm", "matchSuccess", "countWin", "countFail", "reward", "chessMove",
        "trainMove", "chessFight", "explode", "planeSound", "lightBomb", "advanceSuccess",
        "lotteryTurn",
        // The battle's answers to taps and the skills' own sounds.
        "chessPick", "moveRefused", "skillSpy", "skillMine", "skillCannon", "skillLoot",
        "skillCharm", "skillAirborne"};
    return names;
}

SoundManager& SoundManager::Instance() {
    if (m_Instance) return *m_Instance;
    return CreatePersistent();
}

bool SoundManager::HasInstance() { return static_cast<bool>(m_Instance); }

SoundManager& SoundManager::CreatePersistent() {
    if (m_Instance) return *m_Instance;
    engine::GameObject& obj = engine::SceneManager::Persistent().CreateObject("SoundManager");
    // Inactive while the clips are assigned, so Awake sees them.
    obj.SetActive(false);
    auto* sound = obj.AddComponent<SoundManager>();
    for (const auto& name : DefaultClipNames())
        sound->audioClips.push_back(engine::Audio::LoadClip(name));
    obj.SetActive(true);
    return *sound;
}

void SoundManager::Awake() {
    gameObject().DontDestroyOnLoad();
    // The first player to wake stays the shared one. A later one still builds its own sources but
    // does not replace it.
    if (!m_Instance) m_Instance = engine::Ref<SoundManager>(this);
    for (const auto& clip : audioClips) {
        if (_audioSourceDict.count(clip.name)) {
            // A set-up fault; the rest of the player still works.
            engine::Log::Error("SoundManager: clip \"" + clip.name +
                               "\" is listed twice; the second is ignored");
            continue;
        }
        auto* source = gameObject().AddComponent<engine::AudioSource>();
        source->clip = clip;
        _audioSourceDict[clip.name] = engine::Ref<engine::AudioSource>(source);
    }
    // The returned subscription is kept as a member, which ties the callback to the life of this
    // object.
    _javaCallBack = EventManager::Subscribe(JavaBridge::JavaCallBack,
                                            CallBack(this, &SoundManager::OnJavaCallBack));
}

// Uses find because indexing the map would add an empty entry for an unknown name.
engine::AudioSource* SoundManager::SourceOf(const std::string& clipName) const {
    auto it = _audioSourceDict.find(clipName);
    return it == _audioSourceDict.end() ? nullptr : it->second.Get();
}

void SoundManager::PlaySound(const std::string& clipName, float seconds) {
    if (!_isOpenSound) return;
    engine::AudioSource* source = SourceOf(clipName);
    if (!source) return;
    StartCoroutine(PlayLater(engine::Ref<engine::AudioSource>(source), seconds));
}

// The Ref is taken by value so that it lives in the coroutine across the wait, and it is tested
// afterwards because the source may have gone in the meantime.
engine::Routine SoundManager::PlayLater(engine::Ref<engine::AudioSource> source, float seconds) {
    co_await engine::Wait(seconds);
    if (source) source->Play();
}

void SoundManager::PlayMusic(const std::string& clipName) {
    if (clipName.empty()) return;
    // The same clip starts again if it has stopped or run out; a request is dropped only while it
    // is still playing.
    if (_curMusicAudioSource && _curMusicAudioSource->isPlaying() &&
        _curMusicAudioSource->clip.name == clipName)
        return;
    engine::AudioSource* source = SourceOf(clipName);
    if (!source) return;
    // Stop the old source before the reference moves on, or nothing here could reach it to silence
    // it. Going from "bgm" to "reward" stops the first, remembers the second, then starts it
    // looping.
    if (_lastMusicAudioSource && _lastMusicAudioSource->isPlaying()) _lastMusicAudioSource->Stop();
    _lastMusicAudioSource = engine::Ref<engine::AudioSource>(source);
    if (_isOpenMusic) {
        source->loop = true;
        source->Play();
        // Set only when playback was started. With music off the choice rests in the last
        // reference alone.
        _curMusicAudioSource = _lastMusicAudioSource;
    }
}

// The last reference is left in place on purpose: isOpenMusic(true) reads the clip name from it.
void SoundManager::StopMusic() {
    if (!_curMusicAudioSource) return;
    _curMusicAudioSource->Stop();
    _curMusicAudioSource.Reset();
}

void SoundManager::isOpenMusic(bool value) {
    _isOpenMusic = value;
    if (!value) {
        StopMusic();
    } else {
        // With nothing remembered, the empty name makes PlayMusic return at once. Switching on
        // twice is harmless, since the clip already playing is not restarted.
        PlayMusic(_lastMusicAudioSource ? _lastMusicAudioSource->clip.name : std::string());
    }
}

void SoundManager::SetMute(bool isMute) {
    for (auto& [name, source] : _audioSourceDict)
        if (source) source->SetMute(isMute);
}

// Texts other than these two are ignored, as the same event may carry other answers.
void SoundManager::OnJavaCallBack(const std::string& text) {
    if (text == "muteOpen") {
        SetMute(true);
    } else if (text == "muteClose") {
        SetMute(false);
    }
}

}  // namespace Game
