#pragma once
// The one random source of the game. Seedable so that tests and seeded runs
// replay exactly; every call states its bounds.
//
// A match draws from a stream of its own: between BeginMatch and EndMatch
// every draw comes from a stream seeded from the run's seed plus the number
// of matches begun since Seed, so a seed names the same match whatever the
// run drew before it (the day's tasks of a fresh profile, say).
//
// Draws that only decide looks (the pairing page's name and rank) come from
// a third stream, Look*, so they never shift what a seeded match plays.
#include <cstdint>
#include <string>

namespace engine {

class Random {
public:
    // Seeds the run's, the match and the looks streams alike and starts counting
    // matches from zero; a match under way goes on on the reseeded stream.
    static void Seed(uint64_t seed);
    // Uniform integer in [lo, hi], both ends included. lo > hi returns lo.
    static int Int(int lo, int hi);
    // Uniform float in [0, 1].
    static float Value();
    // Uniform float in [lo, hi].
    static float Range(float lo, float hi);

    // The looks stream: same contract as Int and Value, never the match's.
    static int LookInt(int lo, int hi);
    static float LookValue();

    // Switches every draw to a new match's stream; the token ends it.
    static uint64_t BeginMatch();
    // Back to the run's stream, when token is the match under way (a token
    // of an earlier match changes nothing).
    static void EndMatch(uint64_t token);
    static bool InMatch();
    // The match stream's state as text, and that state set again (a match
    // saved and resumed goes on drawing what it would have drawn): its seed
    // and the number of draws since, or, after a restore of that form, the
    // engine's whole state. Restoring fails, changing nothing, on a text it
    // did not write.
    static std::string MatchStreamState();
    static bool RestoreMatchStream(const std::string& text);
};

}  // namespace engine
