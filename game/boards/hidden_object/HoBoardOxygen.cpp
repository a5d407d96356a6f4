// The oxygen reserve of a hidden-object scene, the completed entries' timers,
// and the two ends of a scene: the loss when the reserve is empty and the win
// once every entry of the list has been found and shown for half a second.
#include <algorithm>

#include "framework/widgets/Dialog.h"
#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"
#include "game/app/PlayerProfile.h"
#include "game/boards/hidden_object/HoBoard.h"

namespace Vorn
{

void CHoBoard::UpdateOxygen()
{
    if (IsTimedPlay())
    {
        mOxygen -= 0.01f;
        if (mOxygenInflow > 0)
        {
            mOxygenInflow -= 0.1f;
            mOxygen += 0.1f;
            mOxygenInflow = std::max(mOxygenInflow, 0.0f);
        }
    }
    mOxygen = std::clamp(mOxygen, 0.0f, mMaxOxygen);
    if (mOxygen == 0 && !mLost && !mWon)
        LoseLevel();
}

void CHoBoard::LoseLevel()
{
    mLost = true;
    ForgetBoardState();
    // Until the lose dialog exists, the scene starts again as its button would.
    if (ShowLoseDialog(10) == nullptr)
        ChangeLevel(mLevelPath);
}

void CHoBoard::UpdateCompletedTimers()
{
    for (CHiddenObjectEntry& anEntry : mHiddenObjects)
        if (anEntry.mCompleted)
            anEntry.mCompletedTime += 0.01f;
}

bool CHoBoard::AllEntriesCompleted() const
{
    return std::all_of(mHiddenObjects.begin(), mHiddenObjects.end(),
                       [](const CHiddenObjectEntry& anEntry)
                       { return anEntry.mCompleted && anEntry.mCompletedTime >= 0.5f; });
}

Dialog* CHoBoard::WinLevel()
{
    if (CPlayerProfile* aProfile = Profile())
    {
        if (!mChiefDialogAfterWin.empty())
            aProfile->SetPendingDialog(mChiefDialogAfterWin);
        if (mLetterTextIdAfterWin != -1)
            aProfile->SetLetterTextId(mLetterTextIdAfterWin);
        aProfile->IncrementLevel();
        aProfile->AddMoney(mCollectedMoney);
    }
    // A won scene is not kept: entered again, it starts afresh.
    ForgetBoardState();
    BoardDialogArgs anArgs;
    anArgs.mTextId = mStatsDialogTextId;
    Dialog* aDialog =
        OpenBoardDialog(DialogId::HoStats, "images/interface/ho_scene_stats_dialog/hostatsscreen_background", anArgs);
    if (aDialog == nullptr)
    {
        // Until the statistics dialog exists, on to the store as its button would.
        ChangeLevel(kStorePath);
        return nullptr;
    }
    if (auto* aResult = dynamic_cast<CHoStatsResult*>(aDialog))
    {
        aResult->SetStatsText(mStatsDialogTextId, mStatsDialogImage);
        aResult->SetResult(static_cast<int>(mPlayTime), mCollectedMoney);
    }
    return aDialog;
}

} // namespace Vorn
