#pragma once
// sfxgen: the game's sound clips, synthesised at build time into 16-bit PCM WAV.
//
// A tiny synthesis kit (oscillators, noise, envelopes, one-pole filters, struck
// partials, echo, mastering) and a table of clip recipes built from it. Output is
// deterministic: the noise is our own seeded generator (one seed per clip, taken
// from its name), nothing reads the clock, and no std:: distributions are used, so
// a given toolchain writes byte-identical files on every build.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sfx {

constexpr int kSampleRate = 44100;
constexpr int kMusicRate = 22050;  // the long music loop: half the size, no audible loss

// ------------------------------------------------------------------ signal

// A mono signal under construction: float samples, full scale at +-1. Rendering
// functions add into it (mixing is addition) and never grow it: whatever would fall
// past the end is dropped.
struct Buffer {
    int rate = kSampleRate;
    std::vector<float> samples;

    Buffer(int sampleRate, double seconds);
    double Seconds() const;
    // Index of the sample at `seconds`, clamped to [0, size].
    std::size_t IndexAt(double seconds) const;
};

// Frequency of a MIDI note number (69 = A4 = 440 Hz); fractional notes bend.
double NoteHz(double midiNote);
double DbToGain(double db);
// Deterministic 32-bit seed for a clip's noise (FNV-1a of its name).
std::uint32_t SeedOf(std::string_view name);

// ------------------------------------------------------------------ sources

enum class Wave { Sine, Triangle, Saw, Square };

// Phase-accumulating oscillator. Saw and square are band-limited with polyBLEP so
// sweeps and high notes do not alias into whistles.
class Oscillator {
public:
    explicit Oscillator(Wave wave, double phase = 0.0);
    // The next sample at `hz`, in [-1, 1].
    double Next(double hz, int rate);

private:
    Wave wave_;
    double phase_;  // in [0, 1)
};

// White noise from a xorshift32 generator: same seed, same noise, on every platform.
class Noise {
public:
    explicit Noise(std::uint32_t seed);
    double Next();  // uniform in [-1, 1)
    double Uniform(double lo, double hi);

private:
    std::uint32_t state_;
};

// ------------------------------------------------------------------ shaping

// Attack / decay / sustain / release, in seconds (sustain is a level). `gate` is
// how long the note is held; the release starts from wherever the envelope is at
// that moment, so short gates never jump, and it reaches exactly 0 at
// gate + release. Percussive notes use sustain 0 and gate = attack + decay.
struct Adsr {
    double attack = 0.005;
    double decay = 0.1;
    double sustain = 0.7;
    double release = 0.1;

    double At(double t, double gate) const;
};

// Exponential decay shaped to -60 dB at `t60`, offset so it ends at exactly 0 there
// (a truncated tail would click).
double Decay60(double t, double t60);

// One-pole low-pass, 6 dB/octave. The cutoff may change every sample for sweeps.
class LowPass {
public:
    LowPass() = default;
    LowPass(double hz, int rate);
    void SetCutoff(double hz, int rate);
    double Process(double x);

private:
    double a_ = 1.0;
    double y_ = 0.0;
};

// One-pole high-pass: the input minus its low-passed part.
class HighPass {
public:
    HighPass() = default;
    HighPass(double hz, int rate);
    void SetCutoff(double hz, int rate);
    double Process(double x);

private:
    LowPass low_;
};

// ------------------------------------------------------------------ voices

// A pitched note: oscillator (or a detuned pair), optional vibrato and pitch glide,
// through an optional low-pass whose cutoff can follow the envelope.
struct Tone {
    Wave wave = Wave::Sine;
    double hz = 440.0;
    double endHz = 0.0;  // reached at the end of the gate (exponential glide); 0 = steady
    double gate = 0.2;
    Adsr env{};
    double gain = 0.5;
    double vibratoHz = 0.0;
    double vibratoCents = 0.0;
    double lowPassHz = 0.0;    // 0 with filterEnvHz 0 = unfiltered
    double filterEnvHz = 0.0;  // extra cutoff opened at full envelope (brassy attacks)
    double detuneCents = 0.0;  // > 0: two oscillators this far apart, for width
};
void AddTone(Buffer& out, double at, const Tone& tone);

// A burst of filtered noise. Cutoffs glide exponentially from start to end over the
// whole burst (gate + release); 0 leaves that filter out.
struct NoiseBurst {
    double gate = 0.1;
    Adsr env{0.001, 0.099, 0.0, 0.0};
    double gain = 0.5;
    double lowPassHz = 0.0;
    double lowPassEndHz = 0.0;  // 0 = steady
    double highPassHz = 0.0;
    double highPassEndHz = 0.0;  // 0 = steady
    int poles = 1;               // per filter: 1 (6 dB/octave) or 2 (12 dB/octave)
};
void AddNoise(Buffer& out, double at, const NoiseBurst& burst, Noise& noise);

// One mode of a struck body: frequency ratio to the fundamental, level, ring time.
struct Partial {
    double ratio;
    double gain;
    double t60;
};
// A struck resonator (bell, wood block, blade, rail) as exponentially decaying sine
// partials. `ring` scales every ring time. Partials above Nyquist are skipped.
void AddStrike(Buffer& out, double at, double hz, std::span<const Partial> partials, double gain,
               double ring = 1.0);

// ------------------------------------------------------------------ effects and mastering

// Adds `from` scaled by `gain` into `into`, starting at `at` seconds. Same rate only.
void Mix(Buffer& into, const Buffer& from, double gain, double at = 0.0);
// Feedback echo whose repeats are low-passed at `dampHz`, mixed in at `wet`.
void AddEcho(Buffer& buf, double delay, double feedback, double wet, double dampHz);
// Folds everything past `loopSeconds` back onto the start and cuts the buffer there:
// notes and echoes ringing over the loop point carry on at the beginning, so the clip
// loops without a seam.
void FoldLoop(Buffer& buf, double loopSeconds);
// Linear fade to silence over the last `seconds`.
void FadeOut(Buffer& buf, double seconds);
double Peak(const Buffer& buf);
// Normalises into a tanh saturator so the loudest sample hits it at `drive` (about
// 0.5 is clean, 2 is gritty), then scales the result so its peak sits at `peakDb`
// dBFS. Memoryless, so it is safe on loops. Silent buffers stay silent.
void Master(Buffer& buf, double peakDb, double drive);

// ------------------------------------------------------------------ files

// 16-bit PCM mono RIFF/WAVE image of the buffer, little-endian, 44-byte header.
std::vector<std::uint8_t> EncodeWav(const Buffer& buf);
// Writes the WAV file. Empty on success, otherwise a one-line message naming the file
// (a partial file is removed).
std::string WriteWav(const std::filesystem::path& path, const Buffer& buf);

// ------------------------------------------------------------------ clips

// One clip the game asks for by name: how to render it and how loud it sits.
struct Recipe {
    std::string_view name;  // file is <name>.wav
    double peakDb;          // peak level after mastering, dBFS
    double drive;           // saturation in Master
    bool loops;             // loops get no fade at the end
    Buffer (*render)(Noise& noise);
};

// Every clip, in a fixed order.
std::span<const Recipe> Recipes();
// How far the music's loudest stretch sits under the median of the game's sounds.
constexpr double kMusicUnderSoundsDb = 6.0;
// Short-term loudness in dBFS: the RMS of the loudest 400 ms window (hop 100 ms),
// or of the whole clip when it is shorter. Unweighted; enough to balance clips.
double ShortTermLoudnessDb(const Buffer& buf);
// The median short-term loudness of every one-shot clip: the level the music is set by.
double GameSoundsLoudnessDb();
// The mastered clip, ready to encode. Depends only on the recipe (own noise seed).
Buffer RenderClip(const Recipe& recipe);
// Creates `dir` if needed and writes every clip into it. Empty on success, otherwise a
// one-line message naming the directory or file that failed; stops at the first failure.
std::string GenerateAll(const std::filesystem::path& dir);

}  // namespace sfx
