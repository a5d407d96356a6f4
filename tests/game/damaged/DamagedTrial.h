#pragma once
// What a damaged-file trial is: a file of the program folder, the damage it
// suffers, and how the game is started on it; and the names of the
// environment switches through which the parent tells its child.
#include <string>

#include "Damage.h"

namespace VornTest
{

// How the child starts the game.
enum class TrialMode
{
    FirstRun,   // no player yet: load screen, main menu, the comics, the main menu again
    Start,      // a player who has seen the comics: load screen, main menu
    Level,      // VORN_LEVEL: a level file opens in place of the load screen
    MiniGame,   // VORN_MINIGAME over the store (VORN_LEVEL of the store)
    Guide,      // VORN_GUIDE over the sample scene (VORN_SCENE)
    Dialog,     // VORN_DIALOG: a dialog preview over the sample scene
};

inline const char* TrialModeName(TrialMode theMode)
{
    switch (theMode)
    {
    case TrialMode::FirstRun: return "first_run";
    case TrialMode::Start: return "start";
    case TrialMode::Level: return "level";
    case TrialMode::MiniGame: return "minigame";
    case TrialMode::Guide: return "guide";
    case TrialMode::Dialog: return "dialog";
    }
    return "start";
}

// The trials that must reach the main menu.
inline bool IsStartMode(TrialMode theMode) { return theMode == TrialMode::Start || theMode == TrialMode::FirstRun; }

inline TrialMode TrialModeByName(const std::string& theName)
{
    for (TrialMode aMode : {TrialMode::FirstRun, TrialMode::Level, TrialMode::MiniGame, TrialMode::Guide, TrialMode::Dialog})
        if (theName == TrialModeName(aMode))
            return aMode;
    return TrialMode::Start;
}

// The child's switches: where it writes what it reached, how it starts, and
// whether its loading thread preloads every picture.
inline constexpr const char* kTrialResultVariable = "VORN_DAMAGED_RESULT";
inline constexpr const char* kTrialModeVariable = "VORN_DAMAGED_MODE";
inline constexpr const char* kTrialPreloadVariable = "VORN_DAMAGED_PRELOAD";
// The harness's own check: "crash" or "hang" once the game has started.
inline constexpr const char* kTrialSelfCheckVariable = "VORN_DAMAGED_SELF_CHECK";

struct Trial
{
    std::string mFile;      // relative to the program folder
    Damage mDamage = Damage::Missing;
    TrialMode mMode = TrialMode::Start;
    std::string mOpen;      // the level, mini-game, guide or dialog opened
    bool mPreload = false;  // the loading thread preloads every picture

    std::string Describe() const
    {
        std::string aText = mFile + " " + DamageName(mDamage) + " (" + TrialModeName(mMode);
        if (!mOpen.empty())
            aText += " " + mOpen;
        return aText + ")";
    }
};

} // namespace VornTest
