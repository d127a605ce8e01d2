// The synthesis kit and the WAV writer.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <numbers>

#include "Sfx.h"

namespace sfx {

namespace {

// Radians in one full cycle. Oscillator phases run from 0 to 1, so they are scaled by this before
// each sine.
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Correction for the step of a naive saw/square at phase wrap (polyBLEP).
double PolyBlep(double t, double dt) {
    // Just after the wrap the correction rises from -1 at t = 0 to 0 at t = dt. When dt is 0
    // neither branch is taken for a phase in [0, 1), so there is no division by zero.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    // Just before the wrap t becomes -1..0 and the correction grows from 0 towards 1, mirroring
    // the other side of the step.
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

double Glide(double from, double to, double x) {
    if (to <= 0.0 || to == from) return from;
    return from * std::pow(to / from, std::clamp(x, 0.0, 1.0));
}

// Turns an interval into a frequency factor: 1200 cents give 2, -1200 give 0.5.
double Cents(double cents) { return std::exp2(cents / 1200.0); }

}  // namespace

// ------------------------------------------------------------------ signal

Buffer::Buffer(int sampleRate, double seconds)
    : rate(sampleRate),
      samples(static_cast<std::size_t>(std::llround(std::max(seconds, 0.0) * sampleRate)), 0.0f) {}

double Buffer::Seconds() const { return static_cast<double>(samples.size()) / rate; }

// Rounds to the nearest sample and caps at the buffer size, so the result works as an end bound
// but may be one past the last sample. Negative times map to 0.
std::size_t Buffer::IndexAt(double seconds) const {
    if (seconds <= 0.0) return 0;
    const auto index = static_cast<std::size_t>(std::llround(seconds * rate));
    return std::min(index, samples.size());
}

// Equal temperament around note 69 at 440 Hz; twelve notes up doubles the frequency, so 81 gives
// 880. Fractional notes work too.
double NoteHz(double midiNote) { return 440.0 * std::exp2((midiNote - 69.0) / 12.0); }

// Amplitude decibels, hence the 20: -20 dB gives 0.1 and 0 dB gives 1.
double DbToGain(double db) { return std::pow(10.0, db / 20.0); }

// FNV-1a over the bytes of the name, so a given name yields the same seed on every run.
std::uint32_t SeedOf(std::string_view name) {
    std::uint32_t hash = 2166136261u;
    for (const char c : name) {
        // Without the cast, a platform with signed char would sign-extend bytes above 127 and
        // produce a different seed.
        hash ^= static_cast<std::uint8_t>(c);
        hash *= 16777619u;
    }
    return hash;
}

// ------------------------------------------------------------------ sources

Oscillator::Oscillator(Wave wave, double phase) : wave_(wave), phase_(phase - std::floor(phase)) {}

// Returns the value at the current phase and then advances it. As the phase accumulates, hz may
// change from sample to sample without a jump in the wave.
double Oscillator::Next(double hz, int rate) {
    // The step is capped at half a cycle, the highest frequency the rate can carry. A negative hz
    // leaves the phase where it is.
    const double dt = std::clamp(hz / rate, 0.0, 0.5);
    const double p = phase_;
    double value = 0.0;
    switch (wave_) {
        case Wave::Sine:
            value = std::sin(kTwoPi * p);
            break;
        case Wave::Triangle:
            // Starts at 0 rising, like the sine, so notes begin without a step.
            value = p < 0.25 ? 4.0 * p : (p < 0.75 ? 2.0 - 4.0 * p : 4.0 * p - 4.0);
            break;
        case Wave::Saw:
            // The correction smooths the drop from 1 to -1: at p = 0 the raw value -1 becomes 0,
            // the middle of the step.
            value = 2.0 * p - 1.0 - PolyBlep(p, dt);
            break;
        case Wave::Square: {
            // The same phase moved by half a cycle, so that it wraps where the square falls at p =
            // 0.5. The rising edge is corrected with p, the falling one with half and the opposite
            // sign.
            const double half = p + 0.5 - std::floor(p + 0.5);
            value = (p < 0.5 ? 1.0 : -1.0) + PolyBlep(p, dt) - PolyBlep(half, dt);
            break;
        }
    }
    phase_ += dt;
    // One subtraction is enough, because the phase was below 1 and dt is at most 0.5.
    if (phase_ >= 1.0) phase_ -= 1.0;
    return value;
}

// An all-zero state would stay zero under the shifts and xors of Next, so a zero seed is replaced.
Noise::Noise(std::uint32_t seed) : state_(seed != 0 ? seed : 0x9E3779B9u) {}

// A xorshift step never takes a nonzero state to zero, so the scaled result stays strictly between
// -1 and 1.
double Noise::Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<double>(state_) / 2147483648.0 - 1.0;
}

// Draws from the same sequence as Next, so adding a call shifts all the noise that follows. With
// lo = 2 and hi = 4, a draw of 0 gives 3.
double Noise::Uniform(double lo, double hi) { return lo + (hi - lo) * 0.5 * (Next() + 1.0); }

// ------------------------------------------------------------------ shaping

double Adsr::At(double t, double gate) const {
    if (t < 0.0) return 0.0;
    // Level while the note is held; the decay curve is quadratic, close to
    // exponential to the ear but landing exactly on the sustain level.
    const auto held = [this](double u) {
        // With a zero attack or decay its test fails for u >= 0, which also keeps the division
        // from running. For attack 0.1, decay 0.2 and sustain 0.5, u = 0.2 gives x = 0.5 and a
        // level of 0.625.
        if (u < attack) return u / attack;
        u -= attack;
        if (u < decay) {
            const double x = 1.0 - u / decay;
            return sustain + (1.0 - sustain) * x * x;
        }
        return sustain;
    };
    if (t < gate) return held(t);
    // Without a release the note stops dead at the gate, and the division below is avoided.
    if (release <= 0.0) return 0.0;
    const double x = (t - gate) / release;
    if (x >= 1.0) return 0.0;
    // The release starts from the level reached at the gate, so a note let go during its attack
    // fades without a jump.
    return held(gate) * (1.0 - x) * (1.0 - x);
}

// An exponential that falls by 60 dB, to 0.001, over t60. Subtracting that remainder and rescaling
// makes it start at exactly 1 and end at 0, so a strike stops without a click. A t60 of zero or
// less returns 0 before the division.
double Decay60(double t, double t60) {
    if (t < 0.0 || t >= t60) return 0.0;
    constexpr double kLn1000 = 6.907755278982137;
    const double floor = std::exp(-kLn1000);
    return (std::exp(-kLn1000 * t / t60) - floor) / (1.0 - floor);
}

LowPass::LowPass(double hz, int rate) { SetCutoff(hz, rate); }

// Changes only the coefficient and keeps the filter's memory, so the cutoff can be swept for each
// sample. The clamp turns a cutoff of 0 into 1 Hz and keeps a_ between 0 and 1.
void LowPass::SetCutoff(double hz, int rate) {
    const double fc = std::clamp(hz, 1.0, 0.45 * rate);
    a_ = 1.0 - std::exp(-kTwoPi * fc / rate);
}

// One pole: the output moves towards the input by the fraction a_ on each call, so every sample
// must pass through once and in order.
double LowPass::Process(double x) {
    y_ += a_ * (x - y_);
    return y_;
}

HighPass::HighPass(double hz, int rate) : low_(hz, rate) {}

void HighPass::SetCutoff(double hz, int rate) { low_.SetCutoff(hz, rate); }

// What the low pass removes is what remains here, so both share one cutoff and one state.
double HighPass::Process(double x) { return x - low_.Process(x); }

// ------------------------------------------------------------------ voices

void AddTone(Buffer& out, double at, const Tone& tone) {
    // Samples are added to what the buffer holds, so voices may overlap. Whatever runs past the
    // buffer's end is cut off by IndexAt.
    const std::size_t begin = out.IndexAt(at);
    const std::size_t end = out.IndexAt(at + tone.gate + tone.env.release);
    const bool pair = tone.detuneCents > 0.0;
    // Half the detuning goes up and half down, which keeps the pair centred on the note: 10 cents
    // put one at +5 and the other at -5.
    const double spread = pair ? Cents(0.5 * tone.detuneCents) : 1.0;
    const bool filtered = tone.lowPassHz > 0.0 || tone.filterEnvHz > 0.0;
    Oscillator a(tone.wave);
    Oscillator b(tone.wave, 0.37);  // offset so the pair does not start in phase-lock
    LowPass filter(tone.lowPassHz, out.rate);
    for (std::size_t i = begin; i < end; ++i) {
        const double t = static_cast<double>(i - begin) / out.rate;
        const double level = tone.env.At(t, tone.gate);
        // The glide finishes at the gate and the release holds the end pitch. A zero gate goes
        // straight to the end pitch instead of dividing by zero.
        double hz = Glide(tone.hz, tone.endHz, tone.gate > 0.0 ? t / tone.gate : 1.0);
        if (tone.vibratoCents > 0.0) {
            hz *= Cents(tone.vibratoCents * std::sin(kTwoPi * tone.vibratoHz * t));
        }
        double s = pair ? 0.5 * (a.Next(hz * spread, out.rate) + b.Next(hz / spread, out.rate))
                        : a.Next(hz, out.rate);
        if (filtered) {
            if (tone.filterEnvHz > 0.0) {
                // The cutoff follows the loudness envelope: a base of 500 with 2000 of envelope at
                // level 0.5 gives 1500 Hz.
                filter.SetCutoff(tone.lowPassHz + level * tone.filterEnvHz, out.rate);
            }
            s = filter.Process(s);
        }
        out.samples[i] += static_cast<float>(tone.gain * level * s);
    }
}

// Takes one draw per sample from the caller's generator, so the order and length of earlier bursts
// affect the sound of later ones.
void AddNoise(Buffer& out, double at, const NoiseBurst& burst, Noise& noise) {
    const double length = burst.gate + burst.env.release;
    const std::size_t begin = out.IndexAt(at);
    const std::size_t end = out.IndexAt(at + length);
    // The filter arrays hold two stages, so this clamp also bounds the indexing below.
    const int poles = std::clamp(burst.poles, 1, 2);
    LowPass low[2];
    HighPass high[2];
    for (std::size_t i = begin; i < end; ++i) {
        const double t = static_cast<double>(i - begin) / out.rate;
        // Both filter sweeps span the gate and the release together, unlike the pitch glide in
        // AddTone, which ends at the gate.
        const double x = length > 0.0 ? t / length : 1.0;
        double s = noise.Next();
        if (burst.lowPassHz > 0.0) {
            const double hz = Glide(burst.lowPassHz, burst.lowPassEndHz, x);
            for (int p = 0; p < poles; ++p) {
                low[p].SetCutoff(hz, out.rate);
                s = low[p].Process(s);
            }
        }
        if (burst.highPassHz > 0.0) {
            const double hz = Glide(burst.highPassHz, burst.highPassEndHz, x);
            for (int p = 0; p < poles; ++p) {
                high[p].SetCutoff(hz, out.rate);
                s = high[p].Process(s);
            }
        }
        out.samples[i] += static_cast<float>(burst.gain * burst.env.At(t, burst.gate) * s);
    }
}

void AddStrike(Buffer& out, double at, double hz, std::span<const Partial> partials, double gain,
               double ring) {
    const std::size_t begin = out.IndexAt(at);
    for (const Partial& partial : partials) {
        const double f = hz * partial.ratio;
        // Partials near or above half the sample rate would fold back as false tones, so they are
        // dropped: at 48000 the limit is 21600 Hz.
        if (f >= 0.45 * out.rate) continue;
        const double t60 = partial.t60 * ring;
        const std::size_t end = out.IndexAt(at + t60);
        const double step = kTwoPi * f / out.rate;
        for (std::size_t i = begin; i < end; ++i) {
            // Counting from the strike starts each sine at phase 0, so the full initial level
            // causes no step.
            const double n = static_cast<double>(i - begin);
            out.samples[i] += static_cast<float>(gain * partial.gain * Decay60(n / out.rate, t60) *
                                                 std::sin(step * n));
        }
    }
}

// ------------------------------------------------------------------ effects and mastering

void Mix(Buffer& into, const Buffer& from, double gain, double at) {
    const std::size_t begin = into.IndexAt(at);
    // begin never exceeds the target's size, so the subtraction cannot wrap. Samples are paired
    // one to one without rate conversion.
    const std::size_t count = std::min(from.samples.size(), into.samples.size() - begin);
    for (std::size_t i = 0; i < count; ++i) {
        into.samples[begin + i] += static_cast<float>(gain * from.samples[i]);
    }
}

void AddEcho(Buffer& buf, double delay, double feedback, double wet, double dampHz) {
    const auto length =
        static_cast<std::size_t>(std::max<long long>(1, std::llround(delay * buf.rate)));
    // A ring holding the last `length` inputs plus feedback; at least one slot is needed for pos
    // to be valid.
    std::vector<double> line(length, 0.0);
    LowPass damp(dampHz, buf.rate);
    std::size_t pos = 0;
    for (float& sample : buf.samples) {
        const double echoed = line[pos];
        // Stores the dry sample before the next line adds the echo to it; in the other order the
        // wet signal would feed back as well. The first echo is undamped, and later ones pass
        // through the filter again each time.
        line[pos] = sample + feedback * damp.Process(echoed);
        sample += static_cast<float>(wet * echoed);
        pos = pos + 1 == length ? 0 : pos + 1;
    }
}

// Wraps the tail past the loop point onto the start, so a repeating clip keeps its ring-out: with
// a loop of 100 samples, sample 250 is added to sample 50. A loop as long as the buffer or longer
// changes nothing.
void FoldLoop(Buffer& buf, double loopSeconds) {
    const std::size_t loop = buf.IndexAt(loopSeconds);
    if (loop == 0) return;
    for (std::size_t i = loop; i < buf.samples.size(); ++i) {
        buf.samples[i % loop] += buf.samples[i];
    }
    buf.samples.resize(loop);
}

void FadeOut(Buffer& buf, double seconds) {
    const std::size_t n = buf.samples.size();
    const std::size_t fade = std::min(n, buf.IndexAt(seconds));
    for (std::size_t k = 0; k < fade; ++k) {
        // k = 0 is the last sample, which lands on silence.
        buf.samples[n - 1 - k] *= static_cast<float>(static_cast<double>(k) / fade);
    }
}

double Peak(const Buffer& buf) {
    double peak = 0.0;
    for (const float s : buf.samples) peak = std::max(peak, static_cast<double>(std::abs(s)));
    return peak;
}

// Takes the highest mean square over 0.4 s windows moved in 0.1 s steps, with no frequency
// weighting. A clip shorter than a window is measured whole; an empty or silent one gives -120.
double ShortTermLoudnessDb(const Buffer& buf) {
    const std::size_t n = buf.samples.size();
    if (n == 0) return -120.0;
    const std::size_t window = std::min(n, buf.IndexAt(0.4));
    // At least one sample, or the loop would never advance.
    const std::size_t hop = std::max<std::size_t>(1, buf.IndexAt(0.1));
    double loudest = 0.0;
    for (std::size_t from = 0; from + window <= n; from += hop) {
        double sum = 0.0;
        for (std::size_t i = from; i < from + window; ++i)
            sum += static_cast<double>(buf.samples[i]) * buf.samples[i];
        loudest = std::max(loudest, sum / static_cast<double>(window));
    }
    return loudest > 0.0 ? 10.0 * std::log10(loudest) : -120.0;
}

void Master(Buffer& buf, double peakDb, double drive) {
    const double peak = Peak(buf);
    // Silence cannot be scaled to a peak, and a drive of zero would divide by zero below; the
    // buffer is then left as it is.
    if (peak <= 0.0 || drive <= 0.0) return;
    const double in = drive / peak;
    // With peak 0.25 and drive 2, a sample at 0.25 lands on the target peak, while one at 0.125
    // reaches about 0.79 of it instead of half. More drive lifts quiet parts further.
    const double out = DbToGain(peakDb) / std::tanh(drive);  // tanh is monotonic: peak maps to peak
    for (float& s : buf.samples) s = static_cast<float>(out * std::tanh(in * s));
}

// ------------------------------------------------------------------ files

std::vector<std::uint8_t> EncodeWav(const Buffer& buf) {
    constexpr std::uint16_t kChannels = 1;
    constexpr std::uint16_t kBits = 16;
    constexpr std::uint16_t kBlockAlign = kChannels * kBits / 8;
    const auto dataBytes = static_cast<std::uint32_t>(buf.samples.size() * kBlockAlign);

    // Sized up front for the 44 header bytes and the data, because the writers below store through
    // `at` and never grow the vector.
    std::vector<std::uint8_t> bytes(44 + std::size_t{dataBytes});
    std::size_t at = 0;
    const auto tag = [&](const char(&id)[5]) {
        for (int k = 0; k < 4; ++k) bytes[at++] = static_cast<std::uint8_t>(id[k]);
    };
    // Low byte first, as WAV requires, whatever the byte order of the host.
    const auto u16 = [&](std::uint32_t v) {
        bytes[at++] = static_cast<std::uint8_t>(v & 0xFF);
        bytes[at++] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
    };
    const auto u32 = [&](std::uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };

    tag("RIFF");
    // The RIFF size leaves out its own tag and size field: 44 - 8 = 36 header bytes plus the data.
    u32(36 + dataBytes);
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(1);  // PCM
    u16(kChannels);
    u32(static_cast<std::uint32_t>(buf.rate));
    u32(static_cast<std::uint32_t>(buf.rate) * kBlockAlign);
    u16(kBlockAlign);
    u16(kBits);
    tag("data");
    u32(dataBytes);
    for (const float s : buf.samples) {
        // Clamping before scaling keeps loud samples from wrapping around in 16 bits. The scale is
        // symmetric: -1 becomes -32767, and 0.5 becomes 16384.
        const long q = std::lround(std::clamp(static_cast<double>(s), -1.0, 1.0) * 32767.0);
        u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(q)));
    }
    return bytes;
}

// Returns an empty string on success and a printable message otherwise.
std::string WriteWav(const std::filesystem::path& path, const Buffer& buf) {
    const std::vector<std::uint8_t> bytes = EncodeWav(buf);
    // Cleared so that a failure does not report the cause of some earlier, unrelated error.
    errno = 0;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    const bool opened = static_cast<bool>(file);
    if (opened) {
        file.write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        // Buffered data may reach the disk only here, so the stream is tested after closing.
        file.close();
        if (file) return {};
    }
    // Saved before the removal below, which could overwrite it.
    const int error = errno;
    // If opening failed, nothing was written, and a file already at that path must not be deleted.
    if (opened) {
        // Do not leave a truncated clip behind for the game to load.
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
    std::string message = "sfxgen: cannot write " + path.string();
    if (error != 0) message += std::string(": ") + std::strerror(error);
    return message;
}

}  // namespace sfx
