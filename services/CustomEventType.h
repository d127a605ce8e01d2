#pragma once
// Names of the game's own events on the event bus (EventManager). Each name is
// used with one signature, given next to it.

struct CustomEventType {
    // string: the profile key just stored.
    static constexpr const char* UpdatePlayerData = "UpdatePlayerData";
    // no argument: a walking piece reached the last point of its path.
    static constexpr const char* MoveToLastPoint = "MoveToLastPoint";
    // int: skill number (SkillType) to execute.
    static constexpr const char* UseSkill = "UseSkill";
    // float: delay in seconds before the next turn starts.
    static constexpr const char* UseSkillFinish = "UseSkillFinish";
    // engine::Vector3: scene position of the appearance effect.
    static constexpr const char* PlayBornEffect = "PlayBornEffect";
    // engine::Vector3: scene position of the explosion effect.
    static constexpr const char* PlayBoomEffect = "PlayBoomEffect";
    // list of pieces: the charmed pieces.
    static constexpr const char* StartMeiRenGongXin = "StartMeiRenGongXin";
    // string: the page whose red dot is recomputed ("Task", "Sign", "Lottery").
    static constexpr const char* UpdateRedPoint = "UpdateRedPoint";
    // int: the skill the computer opponent is about to use.
    static constexpr const char* PlaySkillAni = "PlaySkillAni";
    // bool: show (true) or hide (false) the rank badges.
    static constexpr const char* ShowRoleHead = "ShowRoleHead";
    // MatchKillEvent (services/MatchEvents.h): a fight killed its defender.
    static constexpr const char* MatchKill = "MatchKill";
    // ChessSide: the side that has just used a skill.
    static constexpr const char* MatchSkillUsed = "MatchSkillUsed";
    // MatchEndEvent: the match has ended, before its result page opens.
    static constexpr const char* MatchEnded = "MatchEnded";
    // MatchEndEvent: the won match's result page has opened.
    static constexpr const char* MatchWon = "MatchWon";
};
