#pragma once
// The measuring-jug puzzle (id 14): bottle 1 holds 3 units, bottle 2 holds 5.
// A bottle picked up is carried over the big bottle (filled, or emptied when
// full), over the other bottle (poured into it) or over an aquarium, which
// takes exactly 2 units ("aq_1") and then exactly 1 ("aq_2"). The scene
// draws each bottle's water rising and falling toward its level.
#include "game/minigames/MiniGameDialog.h"
#include "game/scene/BaseBoard.h"

namespace Vorn
{

constexpr int kBottle1Capacity = 3;
constexpr int kBottle2Capacity = 5;

class CWaterMiniGameBack : public CBaseBoard
{
public:
    CWaterMiniGameBack();
    void AfterObjectDrawn(Graphics* g, CDrawableObject* theObject) override;

    // The drawn levels of bottles 1 and 2, in units.
    float mShown1 = 0;
    float mShown2 = 0;
};

class CWaterMiniGamesDialog : public CMiniGameDialog
{
public:
    explicit CWaterMiniGamesDialog(Image* theBackground);

    int GetLevel1() const { return mLevel1; }
    int GetLevel2() const { return mLevel2; }
    CWaterMiniGameBack* GetWaterScene() const { return mWaterScene; }
    CDrawableObject* GetDropTarget() const { return mDropTarget; }
    bool IsWon() const override { return mWon; }

protected:
    void OnSceneClick(int x, int y) override;
    void StepGame() override;

private:
    // The held bottle's action over the drop target.
    void ActOnTarget();
    void FindDropTarget();

    CWaterMiniGameBack* mWaterScene;
    int mLevel1 = 0;
    int mLevel2 = 0;
    CDrawableObject* mBigBottle;
    CDrawableObject* mAquarium1;
    CDrawableObject* mAquarium2;
    CDrawableObject* mBottle1;
    CDrawableObject* mBottle2;
    CDrawableObject* mDropTarget = nullptr;
    bool mWon = false;
};

} // namespace Vorn
