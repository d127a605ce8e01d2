// The build-time sound generator: every clip the game asks for is written as a valid,
// audible, unclipped WAV of a sensible length, the music loops without a seam, and the
// output is reproducible.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

// sfxgen is an executable of its own; its sources are compiled into this test.
#include "tools/sfxgen/Clips.cpp"
#include "tools/sfxgen/Sfx.h"
#include "tools/sfxgen/Synth.cpp"

namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Wav {
    std::uint16_t channels = 0;
    std::uint32_t rate = 0;
    std::vector<std::int16_t> samples;

    double Seconds() const { return static_cast<double>(samples.size()) / channels / rate; }
};

std::uint32_t Le(const std::vector<std::uint8_t>& b, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int k = bytes - 1; k >= 0; --k) v = (v << 8) | b[at + k];
    return v;
}

// Parses a RIFF/WAVE file chunk by chunk and insists that every size in the
// header agrees with the file: what a strict decoder on the phone would accept.
testing::AssertionResult ParseWav(const fs::path& path, Wav& wav) {
    const std::vector<std::uint8_t> b = ReadBytes(path);
    const auto tag = [&](std::size_t at, const char* id) {
        return at + 4 <= b.size() && std::memcmp(&b[at], id, 4) == 0;
    };
    if (!tag(0, "RIFF") || !tag(8, "WAVE")) return testing::AssertionFailure() << "no RIFF/WAVE";
    if (Le(b, 4, 4) != b.size() - 8) {
        return testing::AssertionFailure()
               << "RIFF size " << Le(b, 4, 4) << " but file has " << b.size() - 8 << " after it";
    }
    bool haveFormat = false;
    std::size_t at = 12;
    while (at + 8 <= b.size()) {
        const std::uint32_t size = Le(b, at + 4, 4);
        const std::size_t body = at + 8;
        if (body + size > b.size()) return testing::AssertionFailure() << "chunk runs past the end";
        if (tag(at, "fmt ")) {
            if (size < 16) return testing::AssertionFailure() << "short fmt chunk";
            const std::uint32_t format = Le(b, body, 2);
            wav.channels = static_cast<std::uint16_t>(Le(b, body + 2, 2));
            wav.rate = Le(b, body + 4, 4);
            const std::uint32_t byteRate = Le(b, body + 8, 4);
            const std::uint32_t blockAlign = Le(b, body + 12, 2);
            const std::uint32_t bits = Le(b, body + 14, 2);
            if (format != 1 || bits != 16) return testing::AssertionFailure() << "not 16-bit PCM";
            if (wav.channels < 1 || wav.channels > 2) {
                return testing::AssertionFailure() << wav.channels << " channels";
            }
            if (blockAlign != 2u * wav.channels || byteRate != wav.rate * blockAlign) {
                return testing::AssertionFailure() << "block align / byte rate inconsistent";
            }
            haveFormat = true;
        } else if (tag(at, "data")) {
            if (!haveFormat) return testing::AssertionFailure() << "data before fmt";
            if (body + size != b.size()) {
                return testing::AssertionFailure()
                       << "data size " << size << " does not reach the end";
            }
            if (size % (2u * wav.channels) != 0)
                return testing::AssertionFailure() << "ragged data";
            wav.samples.resize(size / 2);
            for (std::size_t i = 0; i < wav.samples.size(); ++i) {
                wav.samples[i] = static_cast<std::int16_t>(Le(b, body + 2 * i, 2));
            }
            return testing::AssertionSuccess();
        }
        at = body + size + (size & 1);
    }
    return testing::AssertionFailure() << "no data chunk";
}

double Rms(const std::vector<std::int16_t>& s, std::size_t from, std::size_t to) {
    double sum = 0.0;
    for (std::size_t i = from; i < to; ++i) sum += static_cast<double>(s[i]) * s[i];
    return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0.0;
}

// One full run of the generator per test process, into a directory of its own.
class SfxgenOutput : public testing::Test {
protected:
    static void TearDownTestSuite() {
        if (!dir_.empty()) fs::remove_all(dir_);
        dir_.clear();
    }

    void SetUp() override {
        if (!dir_.empty()) return;
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        // The pid keeps two runs of the suite at once (two build trees) apart.
        std::string name = std::string("sfxgen_") + std::to_string(::getpid()) + "_" +
                           info->test_suite_name() + "_" + info->name();
        std::replace(name.begin(), name.end(), '/', '_');
        dir_ = fs::path(testing::TempDir()) / name;
        fs::remove_all(dir_);
        ASSERT_EQ(sfx::GenerateAll(dir_ / "Sounds"), "");
    }

    static fs::path Clip(const std::string& name) { return dir_ / "Sounds" / (name + ".wav"); }

    static Wav Load(const std::string& name) {
        Wav wav;
        EXPECT_TRUE(ParseWav(Clip(name), wav)) << name;
        return wav;
    }

    static inline fs::path dir_;
};

struct ClipCase {
    const char* name;
    double minSeconds;
    double maxSeconds;
};

// The clips the game plays, with the length each must plausibly have.
const ClipCase kClips[] = {
    {"click", 0.03, 0.12},        {"bgm", 40.0, 60.0},       {"matchSuccess", 0.5, 2.5},
    {"countWin", 1.0, 3.5},       {"countFail", 1.0, 3.5},   {"reward", 0.3, 2.0},
    {"chessMove", 0.1, 0.8},      {"trainMove", 0.5, 2.0},   {"chessFight", 0.3, 1.5},
    {"explode", 1.0, 3.0},        {"planeSound", 2.2, 2.8},  {"lightBomb", 0.8, 2.5},
    {"advanceSuccess", 0.6, 2.0}, {"lotteryTurn", 2.5, 3.5},
};

// The battle's answers to taps and the skills' own sounds.
const ClipCase kBattleClips[] = {
    {"chessPick", 0.08, 0.3}, {"moveRefused", 0.15, 0.5},  {"skillSpy", 0.6, 1.5},
    {"skillMine", 0.6, 1.5},  {"skillCannon", 0.6, 1.5},   {"skillLoot", 0.5, 1.5},
    {"skillCharm", 0.6, 1.5}, {"skillAirborne", 0.6, 1.5},
};

class SfxgenClip : public SfxgenOutput, public testing::WithParamInterface<ClipCase> {};

TEST_P(SfxgenClip, IsAValidAudibleUnclippedWavOfPlausibleLength) {
    const ClipCase& c = GetParam();
    ASSERT_TRUE(fs::is_regular_file(Clip(c.name))) << Clip(c.name);
    Wav wav;
    ASSERT_TRUE(ParseWav(Clip(c.name), wav)) << c.name;

    EXPECT_TRUE(wav.rate == 44100 || wav.rate == 22050) << wav.rate;
    EXPECT_GE(wav.Seconds(), c.minSeconds);
    EXPECT_LE(wav.Seconds(), c.maxSeconds);

    int peak = 0;
    for (const std::int16_t s : wav.samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    EXPECT_LT(peak, 32767) << "reaches full scale: clipped";
    EXPECT_GT(peak, 32767 / 4) << "too quiet to be heard next to the other clips";
    EXPECT_GT(Rms(wav.samples, 0, wav.samples.size()), 32767 * 0.01) << "practically silent";
}

INSTANTIATE_TEST_SUITE_P(GameClips, SfxgenClip, testing::ValuesIn(kClips),
                         [](const testing::TestParamInfo<ClipCase>& info) {
                             return std::string(info.param.name);
                         });
INSTANTIATE_TEST_SUITE_P(BattleClips, SfxgenClip, testing::ValuesIn(kBattleClips),
                         [](const testing::TestParamInfo<ClipCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(SfxgenOutput, WritesExactlyTheClipsTheGamePlays) {
    std::set<std::string> written;
    for (const auto& entry : fs::directory_iterator(dir_ / "Sounds")) {
        written.insert(entry.path().filename().string());
    }
    std::set<std::string> expected;
    for (const ClipCase& c : kClips) expected.insert(std::string(c.name) + ".wav");
    for (const ClipCase& c : kBattleClips) expected.insert(std::string(c.name) + ".wav");
    EXPECT_EQ(written, expected);
}

TEST_F(SfxgenOutput, OneShotsEndOnSilenceSoTheyNeverClickWhenCut) {
    for (const ClipCase& c : kClips) {
        if (std::string(c.name) == "bgm") continue;
        const Wav wav = Load(c.name);
        ASSERT_FALSE(wav.samples.empty()) << c.name;
        EXPECT_LE(std::abs(static_cast<int>(wav.samples.front())), 64) << c.name << " starts hard";
        EXPECT_EQ(wav.samples.back(), 0) << c.name;
    }
    for (const ClipCase& c : kBattleClips) {
        const Wav wav = Load(c.name);
        ASSERT_FALSE(wav.samples.empty()) << c.name;
        EXPECT_LE(std::abs(static_cast<int>(wav.samples.front())), 64) << c.name << " starts hard";
        EXPECT_EQ(wav.samples.back(), 0) << c.name;
    }
}

TEST_F(SfxgenOutput, MusicLoopsWithoutASeam) {
    const Wav wav = Load("bgm");
    ASSERT_GT(wav.samples.size(), 2u);
    EXPECT_LT(fs::file_size(Clip("bgm")), 5u * 1024 * 1024);

    // The wrap from the last sample to the first must be no bigger a step than the
    // music takes anywhere inside the loop, and small in absolute terms.
    int largestStep = 0;
    for (std::size_t i = 1; i < wav.samples.size(); ++i) {
        largestStep = std::max(largestStep, std::abs(wav.samples[i] - wav.samples[i - 1]));
    }
    const int seam = std::abs(wav.samples.front() - wav.samples.back());
    EXPECT_LE(seam, largestStep);
    EXPECT_LT(seam, 32767 / 50);

    // No level drop at the loop point: the last and first half second are as loud
    // as each other (a loop that fades out and back in would pulse every cycle).
    const std::size_t half = wav.rate / 2;
    const double tail = Rms(wav.samples, wav.samples.size() - half, wav.samples.size());
    const double head = Rms(wav.samples, 0, half);
    EXPECT_GT(std::min(head, tail) / std::max(head, tail), 0.5) << head << " vs " << tail;
}

// Short-term loudness of a written clip: the RMS of its loudest 400 ms, in dBFS.
double LoudestDb(const Wav& wav) {
    const std::size_t n = wav.samples.size();
    const std::size_t window = std::min<std::size_t>(n, wav.rate * 4 / 10);
    double loudest = 0.0;
    for (std::size_t from = 0; from + window <= n; from += wav.rate / 10)
        loudest = std::max(loudest, Rms(wav.samples, from, from + window));
    return 20.0 * std::log10(loudest / 32767.0);
}

// The music sits about 6 dB under the game's sounds at its loudest, measured on
// the files as written; a sound added or changed moves the music with it.
TEST_F(SfxgenOutput, MusicSitsAboutSixDecibelsUnderTheGameSounds) {
    std::vector<double> sounds;
    const auto add = [&](const auto& list) {
        for (const ClipCase& c : list)
            if (std::string(c.name) != "bgm") sounds.push_back(LoudestDb(Load(c.name)));
    };
    add(kClips);
    add(kBattleClips);
    std::sort(sounds.begin(), sounds.end());
    const double median = sounds.size() % 2
                              ? sounds[sounds.size() / 2]
                              : (sounds[sounds.size() / 2 - 1] + sounds[sounds.size() / 2]) / 2;
    const double music = LoudestDb(Load("bgm"));
    EXPECT_NEAR(median - music, 6.0, 1.0) << "music " << music << " dB, sounds " << median;
}

// A long loop with a second section, not one phrase going round.
TEST_F(SfxgenOutput, MusicLoopIsLongAndItsHalvesDiffer) {
    const Wav wav = Load("bgm");
    const std::size_t half = wav.samples.size() / 2;
    ASSERT_GE(half, 20u * wav.rate);
    double diff = 0.0, level = 0.0;
    for (std::size_t i = 0; i < half; ++i) {
        const double a = wav.samples[i], b = wav.samples[half + i];
        diff += (a - b) * (a - b);
        level += a * a;
    }
    EXPECT_GT(diff / level, 0.5) << "the second half repeats the first";
}

TEST_F(SfxgenOutput, LotteryTicksSlowDownLikeABrakingWheel) {
    const Wav wav = Load("lotteryTurn");
    // Tick onsets from a 1 ms peak envelope, with hysteresis so one tick counts once.
    const std::size_t block = wav.rate / 1000;
    std::vector<int> envelope;
    for (std::size_t i = 0; i + block <= wav.samples.size(); i += block) {
        int p = 0;
        for (std::size_t k = i; k < i + block; ++k) p = std::max(p, std::abs(int{wav.samples[k]}));
        envelope.push_back(p);
    }
    const int loudest = *std::max_element(envelope.begin(), envelope.end());
    std::vector<double> onsets;
    bool armed = true;
    for (std::size_t b = 0; b < envelope.size(); ++b) {
        if (armed && envelope[b] > loudest * 0.4) {
            onsets.push_back(static_cast<double>(b) / 1000.0);
            armed = false;
        } else if (envelope[b] < loudest * 0.15) {
            armed = true;
        }
    }
    ASSERT_GE(onsets.size(), 12u);
    std::vector<double> gaps;
    for (std::size_t k = 1; k < onsets.size(); ++k) gaps.push_back(onsets[k] - onsets[k - 1]);
    const double early = (gaps[0] + gaps[1] + gaps[2]) / 3.0;
    const double late =
        (gaps[gaps.size() - 1] + gaps[gaps.size() - 2] + gaps[gaps.size() - 3]) / 3.0;
    EXPECT_GT(late, 2.5 * early) << "early gap " << early << " s, late gap " << late << " s";
    EXPECT_LT(early, 0.1) << "starts spinning fast";
}

TEST_F(SfxgenOutput, PlaneIsLoudestOverheadAndFadesBothWays) {
    const Wav wav = Load("planeSound");
    const std::size_t n = wav.samples.size();
    const std::size_t quarterSecond = wav.rate / 4;
    const double approach = Rms(wav.samples, quarterSecond, 2 * quarterSecond);
    const double overhead = Rms(wav.samples, n / 2 - quarterSecond, n / 2 + quarterSecond);
    const double away = Rms(wav.samples, n - 2 * quarterSecond, n - quarterSecond);
    EXPECT_GT(overhead, 1.8 * approach);
    EXPECT_GT(overhead, 1.8 * away);
}

TEST_F(SfxgenOutput, FilesAreReproducibleClipByClip) {
    // Each clip alone renders to exactly the bytes of the full run: no state leaks
    // from one clip into the next, and nothing depends on time or order.
    for (const sfx::Recipe& recipe : sfx::Recipes()) {
        const std::string name(recipe.name);
        EXPECT_EQ(sfx::EncodeWav(sfx::RenderClip(recipe)), ReadBytes(Clip(name))) << name;
    }
}

TEST(SfxgenErrors, UnwritableDirectoryIsReportedByName) {
    const fs::path blocker = fs::path(testing::TempDir()) / "sfxgen_blocker_file";
    { std::ofstream(blocker) << "not a directory"; }
    const std::string message = sfx::GenerateAll(blocker / "Sounds");
    EXPECT_NE(message.find((blocker / "Sounds").string()), std::string::npos) << message;
    EXPECT_EQ(message.find('\n'), std::string::npos) << "one line";
    fs::remove(blocker);
}

TEST(SfxgenErrors, UnwritableClipIsReportedByNameAndLeavesTheBlockerAlone) {
    const fs::path dir = fs::path(testing::TempDir()) / "sfxgen_blocked_clip";
    fs::remove_all(dir);
    fs::create_directories(dir / "click.wav");  // a directory where the file should go
    const std::string message = sfx::GenerateAll(dir);
    EXPECT_NE(message.find((dir / "click.wav").string()), std::string::npos) << message;
    EXPECT_EQ(message.find('\n'), std::string::npos) << "one line";
    EXPECT_TRUE(fs::is_directory(dir / "click.wav"));
    fs::remove_all(dir);
}

}  // namespace
