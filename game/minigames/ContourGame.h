#pragma once
// The contour game (id 16): fifteen sea creatures are carried onto their
// outlines. Dropped with some opaque pixel over its own outline, a creature
// lights its outline with its "right" picture and turns into its finished
// picture at home; anywhere else it returns. All fifteen placed wins.
#include <set>
#include <string>

#include "game/minigames/MiniGameDialog.h"

namespace Vorn
{

class CContourMiniGameDialog : public CMiniGameDialog
{
public:
    explicit CContourMiniGameDialog(Image* theBackground);

    // The fifteen creatures' names.
    static const std::set<std::string>& CreatureNames();
    const std::set<std::string>& GetRemaining() const { return mRemaining; }
    bool IsWon() const override { return mRemaining.empty(); }

protected:
    void OnSceneClick(int x, int y) override;
    void StepGame() override;

private:
    void Drop();

    std::set<std::string> mRemaining;
    bool mCongratulated = false;
};

} // namespace Vorn
