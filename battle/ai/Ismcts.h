#pragma once
// 大师's search over information sets, each side deciding from what it may
// know. Every own move is played in a number of full positions drawn from
// what the computer's seat knows (the other side's hidden kinds sampled).
// In each, the other side answers from its own information set: for several
// draws of what it may believe of our pieces it was not shown (the kinds it
// has not seen, the flag among the pieces that may be it, a piece that moved
// no flag or landmine), it takes the capture, or the standing, best for it
// summed over those beliefs; the answer is then played in the drawn
// position, where our best capture follows and a bounded evaluation ends the
// line. The move of the highest sum over the positions is played.
#include "battle/ai/Observation.h"
#include "battle/rules/RandomSource.h"
#include "battle/rules/Rules.h"

namespace ai {

struct InfoSetOptions {
    int samples = 24;  // positions drawn for the other side's hidden kinds
    // Beliefs of the other side drawn for each position; 0 lets it answer as
    // if it saw our kinds (the cautious model).
    int beliefs = 6;
    int flag = 2000;  // what either flag is worth, in the score's units
    int guard = 60;   // per own piece beside the own flag
    // Score positions as 困难 does with the skills (HardScore: pieces that
    // can strike what lands beside the flag), instead of the guard.
    bool cover = false;
    // Percent of the other side's answer taken as the mean over a uniform
    // move, the rest as its chosen capture or standing.
    int uniform = 0;
};

// The settings 大师 plays with in the match observed: in classic play a
// flag is worth two commanders-in-chief; with the skills (drops, turned
// pieces and blasts reach the flag) it outweighs everything, positions are
// scored with the cover of the flag's neighbours and part of the answer is
// taken as a uniform move.
InfoSetOptions MasterOptions(const Observation& obs);

// One draw of what the other side may believe of our pieces, as a position:
// own pieces it was shown keep their kinds, the others carry kinds drawn
// from the own kinds it has not seen (the flag among the pieces that may be
// it, a piece that moved no flag or landmine); its own pieces as Skeleton
// has them.
rules::BoardState BelievedPosition(const Observation& obs, rules::RandomSource& random);

// The move of the observing side (which must be the side to move); no move
// when it has none. The same observation and the same draws give the same
// move.
rules::Move InfoSetSearch(const Observation& obs, rules::RandomSource& random,
                          const InfoSetOptions& options);

}  // namespace ai
