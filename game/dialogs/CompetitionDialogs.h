#pragma once
// The two ends of a competition against the computer opponent: won (id 10),
// the play time and the gold cup dropping in, then the next level, the store
// or only the screen fader; lost (id 11), the reason and the cup the player
// takes home fading in, then the store.
#include <string>

#include "game/dialogs/GameDialog.h"

namespace Vorn
{

class CCompetitionStatsDialog : public CGameDialog
{
public:
    explicit CCompetitionStatsDialog(Image* theBackground);

    void SetPlayTime(int theSeconds);
    void SetNextLevel(const std::string& thePath) { mNextLevel = thePath; }
    void SetFadeOnClose(bool theFade) { mFadeOnClose = theFade; }

    void MouseDown(int x, int y, int theClickCode) override;
    void ButtonDepress(int theId) override;

    float GetTimeAlpha() const { return mTimeAlpha; }
    float GetCupAlpha() const { return mCupAlpha; }
    float GetCupScale() const { return mCupScale; }

protected:
    void PlaceWidgets() override;
    void DrawContent(Graphics* g) override;
    void StepContent() override;
    void OnClosed() override;

private:
    void Complete();

    Image* mCup = nullptr;
    int mPlaySeconds = 0;
    float mShowTime = 0;
    float mTimeAlpha = 0;
    float mCupAlpha = 0;
    float mCupScale = 2.5f;
    bool mFadeOnClose = false;
    std::string mNextLevel;
};

class CCompetitionLoseDialog : public CGameDialog
{
public:
    CCompetitionLoseDialog(Image* theBackground, int theReasonTextId);

    // The cup "images/trophy_room/" + name, + "_" + kind unless the kind is
    // "present".
    void SetCup(const std::string& theName, const std::string& theKind);
    void ButtonDepress(int theId) override;

    Image* GetCup() const { return mCup; }
    float GetCupAlpha() const { return mCupAlpha; }

protected:
    void PlaceWidgets() override;
    void DrawContent(Graphics* g) override;
    void StepContent() override;
    void OnClosed() override;

private:
    std::wstring mReason;
    float mShowTime = 0;
    float mCupAlpha = 0;
    Image* mCup = nullptr;
};

} // namespace Vorn
