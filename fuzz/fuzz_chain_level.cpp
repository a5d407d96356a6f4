// Chain level files of any content: the board reads the file (attributes,
// cell manager settings, hint messages), slides in at once and is played for
// a few hundred updates with presses, drags and releases across the grid,
// the opponent taking its turns, and is drawn, without harm.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "FuzzGame.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"
#include "game/boards/match/ChainBoard.h"
#include "game/scene/SceneObjectLinks.h"

using namespace Vorn;

namespace
{

struct World
{
    World()
    {
        mApp = VornFuzz::MakeGame(mFolder);
        GetSceneObjectLinks().mPlaySound = [](const std::string&) {};
        mScreen.Create(64, 48);
    }
    VornFuzz::ScratchFolder mScratch{"vorn-fuzz-chain"};
    std::string mFolder = mScratch.Path();
    std::unique_ptr<CGameApp> mApp;
    MemoryImage mScreen;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* theData, size_t theSize)
{
    static World sWorld;
    std::string aPath = sWorld.mFolder + "/level.xml";
    if (FILE* aFile = fopen(aPath.c_str(), "wb"))
    {
        fwrite(theData, 1, theSize, aFile);
        fclose(aFile);
    }
    CChainBoard aBoard(aPath);
    aBoard.Resize(0, 0, 1024, 768);
    aBoard.mSlide = 0;
    if (CChainCellManager* aManager = aBoard.GetCellManager())
        aManager->mPlaySound = [](const std::string&) {};
    Graphics g(&sWorld.mScreen);
    for (int i = 0; i < 400; i++)
    {
        int x = 200 + (i * 37) % 620, y = 20 + (i * 53) % 720;
        if (i % 40 == 0)
            aBoard.MouseDown(x, y, 1);
        else if (i % 40 < 12)
            aBoard.MouseDrag(x + (i % 40) * 30, y + (i % 3) * 55);
        else if (i % 40 == 12)
            aBoard.MouseUpAt(x, y);
        aBoard.Update();
        if (i % 50 == 0)
            aBoard.Draw(&g);
    }
    return 0;
}
