#pragma once
// The trinket game (id 17): fish figures, logos, pearls and rings are laid
// onto outlines that appear in three stages, two outlines first and more
// once those are filled. A filled stage fades away and the next begins; the
// last one wins, marks the player's "trinkets" as complete and shows three
// charms.
#include <set>
#include <string>

#include "game/minigames/MiniGameDialog.h"

namespace Vorn
{

class CTrinketMiniGameDialog : public CMiniGameDialog
{
public:
    explicit CTrinketMiniGameDialog(Image* theBackground);

    int GetStage() const { return mStage; }
    size_t GetFilledCount() const { return mFilled.size(); }
    bool IsWon() const override { return mWon; }
    // The outlines a piece fits, in the order they are tried.
    static std::vector<std::string> OutlinesFor(const std::string& thePiece);

protected:
    void OnSceneClick(int x, int y) override;
    void StepGame() override;

private:
    void Drop();
    void RevealObject(const std::string& theName);
    void OnOutlineFilled(CDrawableObject* theOutline);

    bool mWon = false;
    std::set<std::string> mPieces;
    std::set<CDrawableObject*> mFilled;
    int mStage = 0;
};

} // namespace Vorn
