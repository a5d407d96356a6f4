#pragma once
// The first board of every run: the makers' logos one after another, each
// revealed from black, held and covered again, then the load screen's own
// scene with a progress bar of the image and animation caches, until the
// loading thread has finished and the last cover has lifted; then the main
// menu. A click hurries the logos on.
#include <string>
#include <vector>

#include "game/scene/BaseBoard.h"

namespace Vorn
{

class Image;

// The level file of the main menu, where the opening screens lead.
constexpr const char* kMainMenuLevelPath = "data/levels/main_menu/mainmenu.xml";

class CLoadScreen : public CBaseBoard
{
public:
    // Logos "logos/logo1" to "logos/logo9", those that exist, in order.
    static constexpr int kMaxLogos = 9;
    // Weighted cache entries of a full bar, and the bar's full width in
    // design pixels.
    static constexpr int kFullProgressEntries = 2179;
    static constexpr int kFullBarWidth = 637;

    explicit CLoadScreen(const std::string& theLevelPath);
    ~CLoadScreen() override;

    void Update() override;
    void Draw(Graphics* g) override;
    void MouseDown(int x, int y, int theClickCode) override;

    // Set once by the application when the loading thread has ended.
    void SetLoadingFinished() { mLoadingFinished = true; }
    bool AreLogosDone() const { return mLogos.empty() && mCover <= 0; }
    int GetBoardKind() const;

    // The bar's share of the caches: (images + 6 x animations) / 2179,
    // within 0..1, and its width in design pixels.
    static float ProgressOf(int theImageCount, int theAnimationCount);
    static int BarWidthOf(float theProgress);

    float GetCover() const { return mCover; }
    int GetPhase() const { return mPhase; }
    float GetHoldTime() const { return mHoldTime; }
    bool IsClicked() const { return mClicked; }
    size_t GetLogoCount() const { return mLogos.size(); }

private:
    void UpdateLogos(float theSpeed);

    std::vector<Image*> mLogos;  // the image cache's, not owned
    float mCover = 1.0f;         // black over the logo or the scene, 0..1
    int mPhase = -1;             // -1: the cover lifts; 1: held, then covered
    float mHoldTime = 0;
    bool mClicked = false;
    bool mLoadingFinished = false;
};

// The base board's step for a board of these screens: true when the board
// goes on with its own step (the window has focus and the factory did not
// replace the board meanwhile).
bool UpdateBase(CBaseBoard& theBoard);

// Reads the level file's "background" attribute and loads that scene's
// objects onto the board; nothing for an unreadable file or no attribute.
void LoadBackgroundScene(CBaseBoard& theBoard);

} // namespace Vorn
