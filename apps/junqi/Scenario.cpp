// Scripted scenarios: one command a line, played headless against the real
// scenes. The first failing line is reported as FILE:LINE: expected ..., got ...
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <vector>

#include "apps/junqi/Game.h"
#include "apps/junqi/ScenarioHooks.h"
#include "apps/junqi/ScenarioScript.h"
#include "apps/junqi/SceneDump.h"
#include "engine/App.h"
#include "engine/Clock.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Ui.h"
#include "engine/WebClient.h"
#include "engine/World3D.h"
#include "engine/sdl/Backend.h"
#include "playtest/ScriptedPlayer.h"
#include "services/GameBoot.h"

namespace {

using namespace scenario;

// The usage text of "frames" repeats this bound in digits, so the two must change together.
// Staying below the int range also makes the cast in that command lossless.
constexpr long long kMaxFrames = 1000000;
// Upper bound for both "wait" (game seconds) and "wait-web" (real seconds). The usage text of
// "wait" spells it out as 3600.
constexpr double kMaxWaitSeconds = 3600;
// Longer than the web client's time-out, so a stalled endpoint fails first.
constexpr double kWebWaitSeconds = 30;

// A failed line: what was expected and what was found.
struct Failure {
    // RunScenario prints these after "expected " and ", got ", so both are phrases that fit into
    // that sentence, without a capital or a full stop.
    std::string expected, got;
};

// Inner quotes are not escaped: the result is for messages, not for reading back.
std::string Quote(const std::string& s) { return "\"" + s + "\""; }

// Has to be asked before a parsed number is cast to int. 4294967297, for example, would come out
// of the cast as 1 and name a different board point.
bool InInt(long long v) { return v >= INT32_MIN && v <= INT32_MAX; }

// Holds what has to last from one scenario line to the next: how far the log, the errors and the
// host calls have been checked, the scripted player and the screenshot renderer. One Player serves
// one scenario, and its lines must be run in file order because the expect commands move these
// cursors.
class Player {
public:
    // The cursors start at the present counts. RunScenario makes the Player after StartGame, so
    // what the start logged or called is already behind them and cannot satisfy or fail a command
    // that reads from a cursor.
    explicit Player(std::string file) : file_(std::move(file)) {
        logCursor_ = engine::Log::Count();
        errorCursor_ = engine::Log::ErrorCount();
        hostCursor_ = ScenarioHooks::HostCallCount();
    }

    // nullopt when the line passed.
    std::optional<Failure> Run(const Line& line);

private:
    // Failure for a line that does not parse: the usage is what was expected, the line as read is
    // what was found. The usage is copied into a string during the call, so a caller may pass the
    // c_str() of a temporary.
    std::optional<Failure> Usage(const Line& line, const char* usage) {
        return Failure{"\"" + std::string(usage) + "\"",
                       Quote(line.command + (line.rest.empty() ? "" : " " + line.rest))};
    }
    // Looked up afresh by each command that needs it and not kept, since a scene change between
    // two lines can replace the objects. Null when nothing is at the path, so callers check before
    // use.
    engine::GameObject* Element(const std::string& path) {
        return engine::GameObject::FindGlobalOrNull(path);
    }
    std::optional<Failure> Screenshot(const std::string& file);

    std::string file_;
    // Log lines counted up to the last expect-log; the next one searches from here.
    size_t logCursor_ = 0;
    // Error lines counted up to the last expect-no-errors.
    size_t errorCursor_ = 0;
    // Host calls counted up to the last expect-host.
    size_t hostCursor_ = 0;
    // Made by the first screenshot and kept for later ones, so a scenario without screenshots
    // needs no renderer.
    std::unique_ptr<engine::FrameRenderer> offscreen_;
    // Made on first use, so its error cursor starts with the scenario.
    std::unique_ptr<playtest::ScriptedPlayer> auto_;
    // The one way to reach auto_, which is null until the first call. "play", "play-to-result" and
    // "start-match" share the same player, so what it has recorded carries over between them.
    playtest::ScriptedPlayer& Auto() {
        if (!auto_) auto_ = std::make_unique<playtest::ScriptedPlayer>(1);
        return *auto_;
    }
};

// Makes the renderer on the first call, draws the current state and saves it. No frame is stepped,
// so a screenshot line does not move the game on. The size is taken once, from the screen at the
// time of the first shot.
std::optional<Failure> Player::Screenshot(const std::string& file) {
    if (!offscreen_) {
        // At the size of the headless screen, so pixel commands keep their meaning.
        std::string error;
        // On failure offscreen_ stays null and the renderer's own message becomes the "got" part.
        offscreen_ = engine::sdl::CreateOffscreenRenderer(engine::Screen::width,
                                                          engine::Screen::height, error);
        if (!offscreen_) return Failure{"a renderer for " + Quote(file), error};
    }
    // Drawn only for the shot: the other frames of a scenario stay cheap.
    offscreen_->Render();
    if (!offscreen_->SaveScreenshot(file))
        return Failure{"a screenshot written to " + Quote(file), "a write error (see the log)"};
    return std::nullopt;
}

// Finds the command by comparing names one after another. A branch first parses its arguments and
// returns Usage if they do not fit, before it touches the game; then it looks up its target, acts
// or compares, and returns. A new command needs its own return on each path, or it falls through
// to the unknown-command failure at the end.
std::optional<Failure> Player::Run(const Line& line) {
    const std::string& c = line.command;
    const std::string& rest = line.rest;

    if (c == "scene") {
        auto a = Words(rest, 1, true);
        if (!a) return Usage(line, "scene NAME");
        // Asked before loading, so a misspelt name is reported as such and not as a scene that
        // does not finish loading.
        if (!engine::SceneManager::IsRegistered((*a)[0]))
            return Failure{"a registered scene", Quote((*a)[0])};
        auto op = engine::SceneManager::LoadSceneAsync((*a)[0]);
        // Loading goes on while frames step, so the wait is counted in frames. The 600 here and in
        // the message belong together.
        if (!engine::Headless::StepUntil([&] { return op->isDone(); }, 600))
            return Failure{"scene " + Quote((*a)[0]) + " loaded", "still loading after 600 frames"};
        // One frame more, so the new scene's Start has run and it takes input.
        engine::Headless::Step();
        return std::nullopt;
    }
    if (c == "frames") {
        auto a = Words(rest, 1, false);
        // A failed split gives an empty number as well, so the one test below covers a missing
        // argument, a non-number and a value out of range. Most commands with numbers follow this
        // pattern.
        auto n = a ? Integer((*a)[0]) : std::nullopt;
        // A bound keeps a typo from stepping for hours.
        if (!n || *n < 0 || *n > kMaxFrames) return Usage(line, "frames N (0 to 1000000)");
        engine::Headless::Step(static_cast<int>(*n));
        return std::nullopt;
    }
    if (c == "wait") {
        auto a = Words(rest, 1, false);
        auto s = a ? Number((*a)[0]) : std::nullopt;
        if (!s || *s < 0 || *s > kMaxWaitSeconds) return Usage(line, "wait SECONDS (0 to 3600)");
        // Game time, passed by stepping frames; "wait-web" is the command that waits in real time.
        engine::Headless::StepSeconds(*s);
        return std::nullopt;
    }
    if (c == "tap") {
        auto a = Words(rest, 1, true);
        if (!a) return Usage(line, "tap PATH");
        engine::GameObject* e = Element((*a)[0]);
        if (!e) return Failure{"an element at " + (*a)[0], "none"};
        // Without this check a tap on a hidden element would not be told apart from one that
        // reached it; the line fails here with the reason.
        if (!e->activeInHierarchy()) return Failure{(*a)[0] + " active to be tapped", "inactive"};
        engine::Headless::Tap(*e);
        return std::nullopt;
    }
    if (c == "tap-point") {
        auto a = Words(rest, 2, false);
        auto x = a ? Integer((*a)[0]) : std::nullopt;
        auto y = a ? Integer((*a)[1]) : std::nullopt;
        // Past the int range a point would wrap round onto the board.
        if (!x || !y || !InInt(*x) || !InInt(*y)) return Usage(line, "tap-point X Y");
        // X and Y are board coordinates, not pixels. The hook turns them into the world position
        // of the point's marker and gives nothing when the loaded scene has no such point.
        auto world = ScenarioHooks::BoardPointWorld(static_cast<int>(*x), static_cast<int>(*y));
        if (!world) return Failure{"a board point at (" + (*a)[0] + ", " + (*a)[1] + ")", "none"};
        if (!engine::Headless::TapWorld(*world))
            return Failure{"the board point on screen", "no main camera or the point is behind it"};
        return std::nullopt;
    }
    if (c == "hold-point") {
        // A press held still on a board point (a long press), then released.
        const auto usage = [&] { return Usage(line, "hold-point X Y SECONDS (0 to 60)"); };
        auto a = Words(rest, 3, false);
        if (!a) return usage();
        const auto x = Integer((*a)[0]), y = Integer((*a)[1]);
        const auto seconds = Number((*a)[2]);
        if (!x.has_value() || !y.has_value() || !seconds.has_value()) return usage();
        const long long px = x.value(), py = y.value();
        const double held = seconds.value();
        if (!InInt(px) || !InInt(py) || held < 0 || held > 60) return usage();
        auto world = ScenarioHooks::BoardPointWorld(static_cast<int>(px), static_cast<int>(py));
        if (!world) return Failure{"a board point at (" + (*a)[0] + ", " + (*a)[1] + ")", "none"};
        engine::Camera* cam = engine::Camera::main();
        if (!cam) return Failure{"the board point on screen", "no main camera"};
        // Press and release take screen pixels, so the marker is projected through the camera
        // first. It is projected once, and both ends use the same rounded pixel, so the pointer
        // does not move between them and the hold is not a drag.
        const engine::Vector3 p = cam->WorldToScreenPoint(*world);
        engine::Headless::Press(std::round(p.x), std::round(p.y));
        // The frames stepped between press and release are what make the press long; without them
        // both would fall into the same moment.
        engine::Headless::StepSeconds(held);
        engine::Headless::Release(std::round(p.x), std::round(p.y));
        return std::nullopt;
    }
    // The three parts of a gesture share one parser. X and Y are screen pixels and may be
    // fractions, unlike the whole board coordinates of "tap-point". A script builds a drag from
    // press, move and release lines, with "frames" or "wait" between them where time must pass.
    if (c == "press" || c == "move" || c == "release") {
        auto a = Words(rest, 2, false);
        auto x = a ? Number((*a)[0]) : std::nullopt;
        auto y = a ? Number((*a)[1]) : std::nullopt;
        if (!x || !y) return Usage(line, (c + " X Y").c_str());
        float fx = static_cast<float>(*x), fy = static_cast<float>(*y);
        if (c == "press")
            engine::Headless::Press(fx, fy);
        else if (c == "move")
            engine::Headless::Move(fx, fy);
        else
            engine::Headless::Release(fx, fy);
        return std::nullopt;
    }
    if (c == "key") {
        auto a = Words(rest, 1, false);
        if (!a) return Usage(line, "key NAME");
        engine::Headless::Key((*a)[0]);
        return std::nullopt;
    }
    if (c == "wheel") {
        // Notches (positive: up) at the pointer's place, or over an element.
        auto a = Words(rest, 1, false);
        // The short form is tried first and the form with a path second; the number of words then
        // tells them apart.
        if (!a) a = Words(rest, 2, true);
        auto dy = a ? Number((*a)[0]) : std::nullopt;
        // dy has a value only if one of the two splits worked, so past this line a can be read
        // without another check.
        if (!dy || std::abs(*dy) > 1000) return Usage(line, "wheel DY [PATH]");
        if (a->size() == 2) {
            engine::GameObject* e = Element((*a)[1]);
            if (!e) return Failure{"an element at " + (*a)[1], "none"};
            if (!e->activeInHierarchy()) return Failure{(*a)[1] + " active", "inactive"};
            const engine::Rect r = e->ReferenceRect();
            // The middle of the element, converted from layout units to pixels: x 100 with width
            // 40 gives 120 before the conversion.
            const engine::Vector2 px =
                engine::Screen::ReferenceToPixel({r.x + r.w / 2, r.y + r.h / 2});
            // Has to come before the wheel, which acts where the pointer is. The pointer stays
            // there for the lines that follow.
            engine::Headless::Move(px.x, px.y);
        }
        engine::Headless::Wheel(static_cast<float>(*dy));
        return std::nullopt;
    }
    if (c == "expect-scroll") {
        auto a = Words(rest, 2, false);
        auto want = a ? Number((*a)[1]) : std::nullopt;
        if (!want) return Usage(line, "expect-scroll PATH OFFSET");
        engine::GameObject* e = Element((*a)[0]);
        if (!e) return Failure{"an element at " + (*a)[0], "none"};
        auto* list = e->GetComponent<engine::ScrollList>();
        if (!list) return Failure{"a scroll list at " + (*a)[0], "an element without one"};
        // Half a unit of tolerance: with 120 wanted, 120.5 passes and 121 fails. One decimal in
        // the message is enough to show such a miss.
        if (std::abs(list->scrollOffset - *want) > 0.5) {
            char got[32];
            std::snprintf(got, sizeof got, "%.1f", list->scrollOffset);
            return Failure{"scrolled by " + (*a)[1] + " at " + (*a)[0], got};
        }
        return std::nullopt;
    }
    if (c == "type") {
        auto a = Words(rest, 2, true);
        if (!a) return Usage(line, "type PATH TEXT");
        engine::GameObject* e = Element((*a)[0]);
        if (!e) return Failure{"an element at " + (*a)[0], "none"};
        auto* field = e->GetComponent<engine::InputField>();
        if (!field) return Failure{"an input field at " + (*a)[0], "an element without one"};
        // Stands for typing by the player, which is why it does not assign the field's text
        // directly.
        field->SetTextAsTyped((*a)[1]);
        return std::nullopt;
    }
    if (c == "clock") {
        // The whole rest of the line is the date and time, since the value itself contains a
        // space.
        auto now = engine::DateTime::ParseIso(Trim(rest));
        if (!now) return Usage(line, "clock YYYY-MM-DD HH:MM:SS");
        engine::Clock::Set(*now);
        return std::nullopt;
    }
    if (c == "pref-int") {
        auto a = Words(rest, 2, false);
        auto n = a ? Integer((*a)[1]) : std::nullopt;
        // The same range as InInt, checked before the cast below for the same reason.
        if (!n || *n < INT32_MIN || *n > INT32_MAX) return Usage(line, "pref-int KEY N");
        ScenarioHooks::SetPrefInt((*a)[0], static_cast<int>(*n));
        return std::nullopt;
    }
    if (c == "pref-text") {
        auto a = KeyAndText(rest);
        if (!a) return Usage(line, "pref-text KEY TEXT");
        ScenarioHooks::SetPrefText((*a)[0], (*a)[1]);
        return std::nullopt;
    }
    if (c == "host") {
        // The text is passed on in one piece, inner spaces included; just the ends are trimmed.
        std::string text = Trim(rest);
        if (text.empty()) return Usage(line, "host TEXT");
        ScenarioHooks::HostCallBack(text);
        return std::nullopt;
    }
    if (c == "expect-active") {
        auto a = Words(rest, 2, false);
        // Accepts the two exact words. Otherwise a typo such as "True" would count as false and
        // could let a wrong state pass.
        if (!a || ((*a)[1] != "true" && (*a)[1] != "false"))
            return Usage(line, "expect-active PATH true|false");
        engine::GameObject* e = Element((*a)[0]);
        if (!e) return Failure{"an element at " + (*a)[0], "none"};
        bool want = (*a)[1] == "true";
        bool is = e->activeInHierarchy();
        if (is != want)
            return Failure{(*a)[0] + (want ? " active" : " inactive"), is ? "active" : "inactive"};
        return std::nullopt;
    }
    if (c == "expect-text") {
        auto a = KeyAndText(rest);
        if (!a) return Usage(line, "expect-text PATH TEXT");
        engine::GameObject* e = Element((*a)[0]);
        if (!e) return Failure{"an element at " + (*a)[0], "none"};
        std::string shown;
        // Three places to find the text, in this order: a label on the element itself, an input
        // field on it, then the labels below it. The last serves a button, whose path names the
        // button and not its label.
        if (auto* t = e->GetComponent<engine::Text>()) {
            shown = t->text;
        } else if (auto* f = e->GetComponent<engine::InputField>()) {
            shown = f->text;
        } else {
            std::vector<engine::Text*> labels;
            e->GetComponentsInChildren(labels, true);
            // With several labels it would be a guess which one is meant, so the count is reported
            // and the script has to give a longer path.
            if (labels.size() != 1)
                return Failure{"one label at " + (*a)[0],
                               std::to_string(labels.size()) + " labels"};
            shown = labels.front()->text;
        }
        // The whole text must be equal, unlike expect-log, which looks for a part of a line.
        if (shown != (*a)[1]) return Failure{Quote((*a)[1]), Quote(shown)};
        return std::nullopt;
    }
    if (c == "expect-fill") {
        auto a = Words(rest, 2, false);
        auto want = a ? Number((*a)[1]) : std::nullopt;
        if (!want) return Usage(line, "expect-fill PATH AMOUNT");
        engine::GameObject* e = Element((*a)[0]);
        if (!e) return Failure{"an element at " + (*a)[0], "none"};
        auto* image = e->GetComponent<engine::Image>();
        if (!image) return Failure{"an image at " + (*a)[0], "an element without one"};
        // Bars advance in float steps: two decimals are what a player can see.
        if (std::abs(image->fillAmount - *want) > 0.005) {
            char got[32];
            std::snprintf(got, sizeof got, "%.3f", image->fillAmount);
            return Failure{"fill " + (*a)[1] + " at " + (*a)[0], got};
        }
        return std::nullopt;
    }
    if (c == "expect-pref") {
        auto a = KeyAndText(rest);
        if (!a) return Usage(line, "expect-pref KEY VALUE");
        auto stored = ScenarioHooks::PrefText((*a)[0]);
        if (!stored) return Failure{(*a)[0] + " = " + Quote((*a)[1]), "no stored value"};
        // Compared as text. An integer is read back in plain decimal, so a stored 7 matches "7"
        // but not "07".
        if (*stored != (*a)[1]) return Failure{(*a)[0] + " = " + Quote((*a)[1]), Quote(*stored)};
        return std::nullopt;
    }
    if (c == "expect-host") {
        auto a = KeyAndText(rest);
        if (!a) return Usage(line, "expect-host FUNCTION [ARGS]");
        const std::string function = (*a)[0], args = (*a)[1];
        auto calls = ScenarioHooks::HostCallsSince(hostCursor_);
        // Moved before the search, so a match uses up the calls that came with it. If the game
        // made calls A and B since the last check, "expect-host A" passes and a following
        // "expect-host B" sees just the calls made after that.
        hostCursor_ = ScenarioHooks::HostCallCount();
        std::string seen;
        for (const auto& call : calls) {
            // The full call must match. Without ARGS the line asks for a call made with no
            // arguments, not for the function with whatever arguments it had.
            if (call == (args.empty() ? function : function + " " + args)) return std::nullopt;
            seen += (seen.empty() ? "" : ", ") + Quote(call);
        }
        return Failure{"host call " + Quote(args.empty() ? function : function + " " + args),
                       seen.empty() ? "no host call" : seen};
    }
    if (c == "expect-log") {
        std::string text = Trim(rest);
        if (text.empty()) return Usage(line, "expect-log TEXT");
        auto lines = engine::Log::Since(logCursor_);
        // Moves past the lines just fetched, whether or not one matches. Two messages from the
        // same step therefore cannot be checked by two expect-log lines in a row: the first one
        // uses up both.
        logCursor_ = engine::Log::Count();
        for (const auto& l : lines)
            if (l.find(text) != std::string::npos) return std::nullopt;
        return Failure{"a log line containing " + Quote(text),
                       lines.empty() ? "no new log line"
                                     : std::to_string(lines.size()) + " other lines, the last " +
                                           Quote(lines.back())};
    }
    if (c == "expect-no-log") {
        // No line since the start of the scenario; the cursor of expect-log stays.
        std::string text = Trim(rest);
        if (text.empty()) return Usage(line, "expect-no-log TEXT");
        // Starts at 0 and not at logCursor_, so lines an earlier expect-log has passed are
        // searched as well.
        for (const auto& l : engine::Log::Since(0))
            if (l.find(text) != std::string::npos)
                return Failure{"no log line containing " + Quote(text), Quote(l)};
        return std::nullopt;
    }
    if (c == "play") {
        // The scripted player makes the next moves of both sides.
        auto a = Words(rest, 1, false);
        auto n = a ? Integer((*a)[0]) : std::nullopt;
        if (!n || *n < 1 || *n > 10000) return Usage(line, "play MOVES (1 to 10000)");
        playtest::MatchReport report;
        std::string fault = Auto().PlayMoves(static_cast<int>(*n), report);
        // Logged before the fault is looked at, so the log has the summary of a failed run too,
        // and a later expect-log can search for it.
        engine::Log::Info("自动对局: " + report.Summary());
        if (!fault.empty()) return Failure{"moves played soundly", fault};
        return std::nullopt;
    }
    if (c == "play-to-result") {
        // The scripted player plays the match to its result page.
        // "eventful" also asks for a kill and a skill of each side on the way.
        auto a = Words(rest, 1, false);
        if (!a) a = Words(rest, 2, false);
        const char* usage = "play-to-result win|lose|any [eventful]";
        if (!a || ((*a)[0] != "win" && (*a)[0] != "lose" && (*a)[0] != "any"))
            return Usage(line, usage);
        const bool eventful = a->size() == 2;
        if (eventful && (*a)[1] != "eventful") return Usage(line, usage);
        playtest::MatchPlan plan;
        // Bounds a match that does not come to an end, so the command returns.
        plan.turnCap = 10000;
        playtest::MatchReport report = Auto().PlayToResult(plan);
        engine::Log::Info("自动对局: " + report.Summary());
        if (!report.fault.empty()) return Failure{"a match played soundly", report.fault};
        // "any" skips this test, but a fault has already failed the line above, whatever result
        // was asked for.
        if ((*a)[0] != "any" && report.result != (*a)[0])
            return Failure{"a " + (*a)[0], "a " + report.result + " (" + report.Summary() + ")"};
        // All three counts must be above zero: 3 kills, 2 own skills and 0 enemy skills still
        // fail.
        if (eventful && (report.kills == 0 || report.ownSkills == 0 || report.enemySkills == 0))
            return Failure{"a kill and skills of both sides", report.Summary()};
        return std::nullopt;
    }
    if (c == "start-match") {
        // The taps a player makes on the main screen to open a match.
        if (!Trim(rest).empty()) return Usage(line, "start-match");
        // EnterMatch returns an empty string on success and otherwise says what went wrong, which
        // becomes the "got" part.
        if (std::string fault = Auto().EnterMatch(); !fault.empty())
            return Failure{"a match opened from the main screen", fault};
        return std::nullopt;
    }
    if (c == "expect-no-errors") {
        // Since the start of the scenario, or the last expect-no-errors.
        if (!Trim(rest).empty()) return Usage(line, "expect-no-errors");
        const size_t total = engine::Log::ErrorCount();
        // The number comes from the counters and not from the size of the list below, so it holds
        // even if the list has fewer entries. With an empty list the message leaves out the quoted
        // line.
        const size_t count = total - errorCursor_;
        auto errors = engine::Log::ErrorsSince(errorCursor_);
        errorCursor_ = total;
        if (count == 0) return std::nullopt;
        return Failure{"no error line",
                       std::to_string(count) + (count == 1 ? " error line" : " error lines") +
                           (errors.empty() ? "" : ", the first " + Quote(errors.front()))};
    }
    if (c == "expect-piece" || c == "expect-empty") {
        bool piece = c == "expect-piece";
        // One branch for both commands: a piece needs KIND and SIDE after the point, an empty
        // point takes just X and Y.
        auto a = Words(rest, piece ? 4 : 2, false);
        auto x = a ? Integer((*a)[0]) : std::nullopt;
        auto y = a ? Integer((*a)[1]) : std::nullopt;
        if (!x || !y || !InInt(*x) || !InInt(*y))
            return Usage(line, piece ? "expect-piece X Y KIND SIDE" : "expect-empty X Y");
        std::string where = "(" + (*a)[0] + ", " + (*a)[1] + ")";
        auto cell = ScenarioHooks::BoardCell(static_cast<int>(*x), static_cast<int>(*y));
        // No value means no board or a point off it; an empty string means a free point. Keeping
        // them apart stops expect-empty from passing when no board is loaded.
        if (!cell) return Failure{"a board with the point " + where, "none"};
        // Built in the form BoardCell returns, so a plain comparison does: "expect-piece 2 5
        // GongBing Self" wants "GongBing Self", and a free point shows as "nothing".
        std::string want = piece ? (*a)[2] + " " + (*a)[3] : "nothing";
        std::string got = cell->empty() ? "nothing" : *cell;
        if (got != want) return Failure{want + " at " + where, got};
        return std::nullopt;
    }
    if (c == "wait-web") {
        // Frames step only while a request is in flight, each after the
        // network had its say, so the game clock hardly moves meanwhile.
        auto a = Words(rest, 1, false);
        // No argument means the default wait; an argument that is no number leaves s empty and
        // gives the usage. The failure message below writes the default as "30", so it has to
        // follow kWebWaitSeconds.
        auto s = rest.empty() ? std::optional<double>(kWebWaitSeconds)
                              : (a ? Number((*a)[0]) : std::nullopt);
        if (!s || *s <= 0 || *s > kMaxWaitSeconds) return Usage(line, "wait-web [SECONDS]");
        // The limit is real time on the steady clock, because an answer from the network does not
        // depend on how many frames have been stepped.
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(*s);
        // The first step lets a request sent this frame start.
        engine::Headless::Step();
        while (ScenarioHooks::WebRequestsInFlight() > 0) {
            if (std::chrono::steady_clock::now() >= until)
                return Failure{
                    "no web request in flight within " + (rest.empty() ? std::string("30") : rest) +
                        " s",
                    std::to_string(ScenarioHooks::WebRequestsInFlight()) + " still in flight"};
            // Must stay in the loop ahead of the step: it gives the network time to deliver, where
            // stepping alone would race through frames and game time.
            engine::WebClient::WaitForActivity(20);
            engine::Headless::Step();
        }
        return std::nullopt;
    }
    if (c == "expect-quit") {
        if (!rest.empty()) return Usage(line, "expect-quit");
        if (!engine::App::quitRequested()) return Failure{"the game ended", "it still runs"};
        return std::nullopt;
    }
    if (c == "screenshot") {
        std::string f = Trim(rest);
        if (f.empty()) return Usage(line, "screenshot FILE");
        // The file name is the whole trimmed rest of the line, so it may contain spaces.
        return Screenshot(f);
    }
    if (c == "dump") {
        // Flushed so the tree is written out before the next command runs, even if that one ends
        // the process.
        std::cout << DumpSceneTree() << std::flush;
        return std::nullopt;
    }
    // Reached when no name above matched, so a misspelt command fails its line and is not skipped.
    return Failure{"a command", Quote(c)};
}

}  // namespace

// Reads and checks the script, starts the game, then feeds the lines to one Player until a line
// fails, the game ends or the lines run out. Returns 2 when the script cannot be read or the game
// does not start, 1 when a line is wrong or fails, and 0 when the scenario passed.
int RunScenario(const Options& options, const Settings& settings) {
    engine::sdl::SetFontFile(settings.fontFile);
    std::error_code ec;
    std::ifstream in;
    // A directory may open as a stream and then yield no lines, which would pass as an empty
    // scenario. With ec a missing path gives false and does not throw.
    if (std::filesystem::is_regular_file(options.script, ec)) in.open(options.script);
    if (!in.is_open() || !in) {
        std::cerr << "junqi: cannot read scenario file " << options.script << "\n";
        return 2;
    }
    Script script = ParseScenario(in);
    // Parsed before the game starts, because the preference seeds must be known by then and a
    // malformed one should stop the run early. A badLine of 0 means there was none.
    if (script.badLine) {
        std::cerr << options.script << ":" << script.badLine
                  << ": expected \"#! pref: KEY VALUE\", got " << Quote(script.badText) << "\n";
        return 1;
    }
    const std::vector<Line>& lines = script.lines;
    const auto& seeds = script.prefSeeds;

    // Written before the profile is read, so the start rolls them over as its own.
    GameBoot::SetBeforeProfileLoad([seeds] {
        // Runs inside StartGame, so the hook has to be set before that call. The lambda holds its
        // own copy of the seeds and does not depend on script staying alive.
        for (const auto& [key, value] : seeds) ScenarioHooks::SeedPref(key, value);
    });
    if (!StartGame(options)) return 2;
    Player player(options.script);
    int quitLine = 0;  // the line during which the game ended
    for (const Line& line : lines) {
        std::optional<Failure> failure;
        // An exception thrown by the game is turned into a failure of the line being run, so it is
        // reported with file and line number and does not end the process without them.
        try {
            failure = player.Run(line);
        } catch (const std::exception& e) {
            failure = Failure{"the command to run", std::string("an error: ") + e.what()};
        }
        if (failure) {
            std::cerr << options.script << ":" << line.number << ": expected " << failure->expected
                      << ", got " << failure->got << "\n";
            return 1;
        }
        // A game that ended runs no further line: only expect-quit may follow.
        if (engine::App::quitRequested()) {
            // Set once, so a passing expect-quit does not replace the line that really ended the
            // game in the message below.
            if (quitLine == 0) quitLine = line.number;
            // Index of the following line. line is a reference into the vector, so the pointer
            // difference is its own index.
            size_t at = static_cast<size_t>(&line - lines.data()) + 1;
            if (at < lines.size() && lines[at].command == "expect-quit" &&
                line.command != "expect-quit")
                continue;
            if (at < lines.size()) {
                std::cerr << options.script << ":" << lines[at].number << ": expected "
                          << Quote(lines[at].command) << " to run, got the game ended at line "
                          << quitLine << "\n";
                return 1;
            }
            // The game ended during the last line, which counts as a pass even without an
            // expect-quit.
            break;
        }
    }
    // Reached when the scenario passed; a failed line has returned before this. A script that
    // needs the tree of a failing state can use "dump" ahead of the line that fails.
    if (options.dumpTree) std::cout << DumpSceneTree();
    if (options.dumpBoard) std::cout << DumpBoard();
    return 0;
}
