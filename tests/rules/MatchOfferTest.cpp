// The player's offers as steps of the match: the trial's skill and the three
// cards are drawn from the match's stream and recorded with what was taken;
// a record replays them, refuses offers its draws do not give, and texts
// written before offers were recorded still read and play on.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "battle/rules/Match.h"
#include "battle/rules/MatchRecord.h"
#include "battle/rules/Perft.h"
#include "battle/rules/ReplaySteps.h"
#include "battle/rules/Skills.h"
#include "tests/rules/SeededMove.h"

using namespace rules;
using Kind = MatchEvent::Kind;

namespace {

std::string Fixture(const char* name) {
    std::ifstream in(std::string(JUNQI_TEST_DIR) + "/fixtures/" + name);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Turns as the game plays them: the opponent through the match, the player
// by its own choice of piece and of one of the cards it is offered (a tried
// skill shown until it is first used).
void Play(Match& match, std::uint32_t seed, int turns) {
    std::mt19937 player(seed);
    for (int t = 0; t < turns; ++t) {
        const ChessSide side = match.state.roundSide;
        const Move move = SeededMove(match, player);
        match.Move(move.from, move.to);
        const bool kill = match.state.killPoint != kNoPoint;
        SkillType skill{};
        if (side == ChessSide::Enemy) {
            skill = match.OpponentSkill(kill);
        } else {
            const bool mustTry =
                match.trialActive && std::none_of(match.record.events.begin(),
                                                  match.record.events.end(), [](const auto& e) {
                                                      return e.kind == Kind::Skill &&
                                                             e.side == ChessSide::Self;
                                                  });
            const auto cards =
                match.OfferCards(kill, mustTry ? std::optional(match.trialSkill) : std::nullopt);
            skill = cards[player() % 3];
        }
        SkillChanges changes;
        match.Skill(side, skill, changes);
        if (match.EndTurn() != TurnEnd::None) return;
    }
}

struct Game {
    Game(std::uint64_t seed, bool tryIt) : random(seed), match(random) {
        match.state = PerftOpenings()[seed % PerftOpenings().size()];
        match.maxLevels.fill(4);
        match.BeginRecord();
        match.trialSkill = match.OfferTrial();
        match.AnswerTrial(tryIt);
        match.trialActive = tryIt;
    }
    SeededRandom random;
    Match match;
};

std::size_t CountOf(const MatchRecord& record, Kind kind) {
    return static_cast<std::size_t>(std::count_if(record.events.begin(), record.events.end(),
                                                  [&](const auto& e) { return e.kind == kind; }));
}

// text with the first line starting with prefix replaced by line.
std::string WithLine(std::string text, const std::string& prefix, const std::string& line) {
    const std::size_t at = text.find("\n" + prefix);
    if (at == std::string::npos) return text;
    text.replace(at + 1, text.find('\n', at + 1) - at - 1, line);
    return text;
}

}  // namespace

TEST(MatchOfferTest, OffersAreRecordedWithWhatWasTakenAndReplayAsSteps) {
    for (const auto& [seed, tryIt] : {std::pair{3u, true}, {11u, false}, {40u, true}}) {
        SCOPED_TRACE(seed);
        Game g(seed, tryIt);
        Play(g.match, seed, 40);
        const MatchRecord& record = g.match.record;
        ASSERT_EQ(record.events[0].kind, Kind::Trial);
        EXPECT_EQ(record.events[0].skill, g.match.trialSkill);
        EXPECT_EQ(record.events[0].taken, tryIt ? 1 : 0);
        // Every skill of the player follows its offer, whose taken card it is.
        std::size_t offers = 0;
        for (std::size_t i = 0; i < record.events.size(); ++i) {
            const MatchEvent& e = record.events[i];
            if (e.kind == Kind::Skill && e.side == ChessSide::Self) {
                ASSERT_EQ(record.events[i - 1].kind, Kind::Offer) << i;
                const MatchEvent& offer = record.events[i - 1];
                ASSERT_GE(offer.taken, 0) << i;
                EXPECT_EQ(offer.cards[static_cast<std::size_t>(offer.taken)], e.skill) << i;
                ++offers;
            }
        }
        EXPECT_EQ(CountOf(record, Kind::Offer), offers);
        EXPECT_GT(offers, 10u);

        // Every draw of the stream is in the record, in order, offers included.
        SeededRandom twin(seed);
        for (const RecordedDraw& d : record.draws) {
            if (d.isValue) {
                EXPECT_EQ(twin.Value(), d.value);
            } else {
                EXPECT_EQ(twin.Int(d.lo, d.hi), d.result);
            }
        }

        const ReplayResult replay = Replay(record);
        EXPECT_EQ(replay.fault, "");
        EXPECT_EQ(replay.state, g.match.state);
        std::string error;
        const auto back = MatchRecord::FromText(record.ToText(), error);
        ASSERT_TRUE(back.has_value()) << error;
        EXPECT_EQ(*back, record);

        // An offer is a step that leaves the position as it stood.
        const ReplaySteps steps = StepsOf(record);
        EXPECT_EQ(steps.fault, "");
        EXPECT_EQ(steps.steps.size(), 1 + record.events.size() - CountOf(record, Kind::EndTurn));
        for (std::size_t i = 1; i < steps.steps.size(); ++i) {
            const ReplayStep& step = steps.steps[i];
            if (step.event.kind == Kind::Offer || step.event.kind == Kind::Trial) {
                EXPECT_EQ(step.state, steps.steps[i - 1].state) << i;
            }
        }
        EXPECT_EQ(steps.steps.back().state, g.match.state);
    }
}

TEST(MatchOfferTest, ATriedSkillTheDrawsDidNotOfferIsShownAsTheFirstCard) {
    // Seeds whose first offer does not hold the trial's skill.
    int forced = 0;
    for (std::uint64_t seed = 1; seed < 40 && forced < 3; ++seed) {
        Game g(seed, true);
        Play(g.match, static_cast<std::uint32_t>(seed), 1);
        const auto& events = g.match.record.events;
        const auto offer = std::find_if(events.begin(), events.end(),
                                        [](const auto& e) { return e.kind == Kind::Offer; });
        ASSERT_NE(offer, events.end());
        if (!offer->forced) continue;
        ++forced;
        SCOPED_TRACE(seed);
        EXPECT_EQ(offer->cards[0], g.match.trialSkill);
        EXPECT_EQ(Replay(g.match.record).fault, "");
        // Without the tried trial before it, such a card does not replay.
        std::string text = g.match.record.ToText();
        text = WithLine(text, "trial S ",
                        "trial S " + std::to_string(static_cast<int>(events[0].skill)) + " 0");
        std::string error;
        EXPECT_FALSE(MatchRecord::FromText(text, error).has_value());
        EXPECT_NE(error.find("a card shown for a trial that was not tried"), std::string::npos)
            << error;
    }
    EXPECT_EQ(forced, 3);
}

TEST(MatchOfferTest, AnOfferThePositionDoesNotCallForIsDrawnButNotRecorded) {
    Game g(5, false);
    Play(g.match, 5, 2);  // the player's turn again
    ASSERT_EQ(g.match.state.roundSide, ChessSide::Self);
    const MatchRecord before = g.match.record;
    struct Case {
        const char* name;
        bool haveKill;
        ChessSide turn;
    };
    for (const Case& c : {Case{"a kill the position has not", true, ChessSide::Self},
                          Case{"the opponent's turn", false, ChessSide::Enemy}}) {
        SCOPED_TRACE(c.name);
        g.match.state.roundSide = c.turn;
        const auto cards = g.match.OfferCards(c.haveKill, std::nullopt);
        if (c.haveKill) {
            EXPECT_NE(std::find(cards.begin(), cards.end(), SkillType::ChenHuoDaJie), cards.end());
        }
        g.match.state.roundSide = ChessSide::Self;
        EXPECT_EQ(g.match.record, before);
    }
    g.match.OfferTrial();  // after the first move
    g.match.AnswerTrial(true);
    EXPECT_EQ(CountOf(g.match.record, Kind::Trial), 1u);
    EXPECT_EQ(g.match.record, before);
    EXPECT_EQ(Replay(g.match.record).fault, "");

    // A match that has begun no record draws and records nothing.
    SeededRandom random(9);
    Match fresh(random);
    fresh.state = PerftOpenings()[0];
    fresh.OfferTrial();
    fresh.OfferCards(false, std::nullopt);
    EXPECT_TRUE(fresh.record.events.empty());
    EXPECT_TRUE(fresh.record.draws.empty());
}

TEST(MatchOfferTest, OffersTheDrawsDoNotGiveAreRefusedWithTheirReason) {
    Game g(3, true);
    Play(g.match, 3, 6);
    const std::string text = g.match.record.ToText();
    const std::size_t at = text.find("\noffer S ");
    ASSERT_NE(at, std::string::npos);
    std::istringstream fields(text.substr(at + 9, text.find('\n', at + 1) - at - 9));
    int a = 0, b = 0, c = 0, taken = 0, forced = 0;
    fields >> a >> b >> c >> taken >> forced;
    const auto offer = [&](int x, int y, int z, int t, int f) {
        return "offer S " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z) +
               " " + std::to_string(t) + " " + std::to_string(f);
    };
    const int otherTaken = (taken + 1) % 3;
    // A card not taken shows a skill the draws did not give.
    int stranger = 0;
    while (stranger == a || stranger == b || stranger == c) ++stranger;
    std::array<int, 3> spoiltCards = {a, b, c};
    spoiltCards[static_cast<std::size_t>(otherTaken)] = stranger;
    const int trialSkill = static_cast<int>(g.match.trialSkill);
    const int otherTrial = trialSkill == 0 ? 1 : 0;
    const std::vector<std::pair<std::string, std::string>> cases = {
        {WithLine(text, "offer S ",
                  offer(spoiltCards[0], spoiltCards[1], spoiltCards[2], taken, forced)),
         "the draws offer other cards"},
        {WithLine(text, "offer S ", offer(a, b, c, otherTaken, forced)),
         "the card taken is not the skill used"},
        {WithLine(text, "offer S ", offer(a, b, c, 3, forced)), "bad offer"},
        {WithLine(text, "offer S ", offer(a, b, c, taken, 2)), "bad offer"},
        {WithLine(text, "offer S ", offer(a, b, 8, taken, forced)), "bad offer"},
        {WithLine(text, "offer S ", "offer E " + offer(a, b, c, taken, forced).substr(8)),
         "not the turn of that side"},
        {WithLine(text, "trial S ", "trial S " + std::to_string(otherTrial) + " 1"),
         "the draws offer another trial skill"},
        {WithLine(text, "trial S ", "trial S " + std::to_string(trialSkill) + " 2"), "bad trial"},
        // A text of the version before offers has none.
        {"junqi-match 1" + text.substr(text.find('\n')), "unknown event \"trial\""},
    };
    for (const auto& [spoilt, reason] : cases) {
        SCOPED_TRACE(reason);
        ASSERT_NE(spoilt, text);
        std::string error;
        EXPECT_FALSE(MatchRecord::FromText(spoilt, error).has_value());
        EXPECT_NE(error.find(reason), std::string::npos) << error;
    }
}

TEST(MatchOfferTest, ATextWrittenBeforeOffersWereRecordedReadsReplaysAndPlaysOn) {
    for (const char* name : {"last_match_v1.txt", "kept_match_v1.txt"}) {
        SCOPED_TRACE(name);
        std::string text = Fixture(name);
        ASSERT_FALSE(text.empty());
        // The kept match starts with the stream and the marks; the match follows.
        text = text.substr(text.find("junqi-matchstate"));
        ASSERT_NE(text.find("junqi-match 1\n"), std::string::npos);
        SeededRandom random(77);
        Match match(random);
        std::string error;
        ASSERT_TRUE(match.FromText(text, error)) << error;
        EXPECT_EQ(CountOf(match.record, Kind::Offer), 0u);
        const ReplaySteps steps = StepsOf(match.record);
        EXPECT_EQ(steps.fault, "");
        EXPECT_EQ(steps.steps.size(),
                  1 + match.record.events.size() - CountOf(match.record, Kind::EndTurn));
        EXPECT_EQ(steps.steps.back().state, match.state);

        // Written again it is of the new version and reads as the same match.
        const std::string again = match.ToText();
        EXPECT_NE(again.find("junqi-match 2\n"), std::string::npos);
        Match back(random);
        ASSERT_TRUE(back.FromText(again, error)) << error;
        EXPECT_EQ(back.record, match.record);
        EXPECT_EQ(back.state, match.state);
    }
    // The match kept under way goes on, its offers recorded from here on.
    std::string kept = Fixture("kept_match_v1.txt");
    kept = kept.substr(kept.find("junqi-matchstate"));
    SeededRandom random(78);
    Match match(random);
    std::string error;
    ASSERT_TRUE(match.FromText(kept, error)) << error;
    ASSERT_EQ(match.state.roundSide, ChessSide::Enemy);
    Play(match, 78, 6);
    EXPECT_EQ(CountOf(match.record, Kind::Offer), 3u);
    EXPECT_EQ(Replay(match.record).fault, "");
    Match back(random);
    ASSERT_TRUE(back.FromText(match.ToText(), error)) << error;
    EXPECT_EQ(back.state, match.state);
}
