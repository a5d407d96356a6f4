#pragma once
// A board that shows one scene file of objects, with a tutorial guide over
// it: the viewer of sample scenes. A click on the guide's phrase moves it
// on; a click on an object opens or closes it (its opened picture or its
// opened animation). VORN_SCENE names the scene file (and VORN_GUIDE the
// guide file) for a run of the program: InstallSceneViewer then makes the
// first board the viewer.
#include <memory>
#include <string>

#include "game/scene/BaseBoard.h"

namespace Vorn
{

class CGameApp;
class CTutorialGuide;

class CSceneViewBoard : public CBaseBoard
{
public:
    CSceneViewBoard(const std::string& theScenePath, const std::string& theGuidePath);
    ~CSceneViewBoard() override;

    void Update() override;
    void Draw(Graphics* g) override;
    void MouseDown(int x, int y, int theClickCode) override;

    CTutorialGuide* GetGuide() const { return mGuide.get(); }

private:
    std::unique_ptr<CTutorialGuide> mGuide;
};

// With VORN_SCENE set, the board factory's first boards (the load screen and
// the main menu) become a CSceneViewBoard of that scene.
void InstallSceneViewer(CGameApp& theApp);

} // namespace Vorn
