#pragma once
// The result of a won hidden-object level (id 7): the play time, the money
// and the level's text with its animated picture fade in one after the other
// with a sound; continue first completes them, then closes, and the close
// leads back to the store.
#include <string>

#include "game/dialogs/GameDialog.h"
#include "game/scene/BaseBoard.h"

namespace Vorn
{

class CHoStatsDialog : public CGameDialog, public CHoStatsResult
{
public:
    explicit CHoStatsDialog(Image* theBackground);

    void SetStatsText(int theTextId, Image* thePicture) override;
    void SetResult(int thePlaySeconds, int theMoney) override;

    void Draw(Graphics* g) override;
    void MouseDown(int x, int y, int theClickCode) override;
    void ButtonDepress(int theId) override;
    void RenderSnapshot() override;

    // The content with every alpha multiplied by theFactor (0..1).
    void DrawContent(Graphics* g, float theFactor);
    float GetTimeFade() const { return mTimeFade; }
    float GetMoneyFade() const { return mMoneyFade; }
    float GetTextFade() const { return mTextFade; }
    float GetPictureTime() const { return mPictureTime; }
    // "m:ss" of a number of seconds.
    static std::wstring FormatPlayTime(int theSeconds);

protected:
    void PlaceWidgets() override;
    void DrawContent(Graphics* g) override { DrawContent(g, 1); }
    void StepBeforeZoom() override;
    void StepContent() override;
    void OnClosed() override;

private:
    void CompleteLines();

    float mShowTime = 0;
    Image* mPicture = nullptr;
    std::wstring mStatsText;
    float mPictureTime = 0;
    int mPlaySeconds = 0;
    int mMoney = 0;
    float mTimeFade = 0;
    float mMoneyFade = 0;
    float mTextFade = 0;
};

} // namespace Vorn
