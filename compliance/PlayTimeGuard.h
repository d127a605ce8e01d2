#pragma once
// Holds a player whose stored verdict is minor to the permitted hour at every
// match start: from the main screen's first frame, without waiting for the
// start-up checks, and again at each start in the battle scene (再来一局, the
// trial page). A match under way is never cut off. The start-up checks may
// lift the hold for the rest of their run: a re-check that finds the player
// now adult changes the stored verdict, and a region outside the listed
// cities means the rule does not apply in that run.
class PlayTimeGuard {
public:
    // The main screen is being created: the stored verdict binds again.
    static void OnMainScreen();
    // The start-up checks of this run decided that no identity decision applies.
    static void Waive();
    // A match may start now.
    static bool MatchMayStart();

    // The battle scene turns a start away and goes back to the main screen,
    // which then shows the play-time notice at once.
    static void OweTip();
    static bool TakeOwedTip();

    // Forgets the run's state (tests).
    static void Reset();
};
