// Scene files of any content: every "Object" element reads, updates, draws,
// opens, changes its image and answers hit tests without harm, with pictures
// of several sizes and cel grids in the image cache (a collision picture of
// another size among them). The same text is also read as a moving-object
// file and as a tutorial guide file, each stepped and drawn.
#include <unistd.h>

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
#include "game/app/UserManager.h"
#include "game/app/XmlNode.h"
#include "game/scene/DrawableObject.h"
#include "game/scene/StoreFish.h"
#include "game/scene/TutorialGuide.h"
#include "platform/os/Files.h"
#include "platform/os/Utf16.h"
#include "StillAnimation.h"

using namespace Vorn;
using VornFuzz::StillAnimation;

namespace
{

// Builds a w×h picture with every third pixel zero and the rest theArgb, sets its cel grid and
// registers it under thePath. The image is not deleted here.
void Picture(CGameApp& theApp, const char* thePath, int w, int h, int theCols, int theRows, uint32_t theArgb)
{
    auto* anImage = new MemoryImage();
    anImage->Create(w, h);
    for (int i = 0; i < w * h; i++)
        anImage->GetPixels()[i] = (i % 3 == 0) ? 0 : theArgb;
    anImage->mNumCols = theCols;
    anImage->mNumRows = theRows;
    theApp.RegisterImage(anImage, thePath);
}

// Built once per process and shared by every input. mFolder is declared after mScratch, so it is
// set from the scratch path before the constructor body calls MakeGame with it.
struct World
{
    World()
    {
        mApp = VornFuzz::MakeGame(mFolder);
        // "a" comes with an opened picture of two cels, a half-transparent hover picture and a 7×3
        // collision picture unlike its 20×10 size. "b" has a 3×3 grid, and "c01"/"c02" form a
        // numbered pair.
        Picture(*mApp, "images/a", 20, 10, 1, 1, 0xFFFF0000);
        Picture(*mApp, "images/a_opened", 10, 10, 2, 1, 0xFF00FF00);
        Picture(*mApp, "images/a_over", 20, 10, 1, 1, 0x800000FF);
        Picture(*mApp, "images/a_colide", 7, 3, 1, 1, 0xFFFFFFFF);
        Picture(*mApp, "images/b", 30, 30, 3, 3, 0xFFFFFF00);
        Picture(*mApp, "images/b_opened", 30, 10, 3, 1, 0xFF00FFFF);
        Picture(*mApp, "images/c01", 8, 8, 1, 1, 0xFF808080);
        Picture(*mApp, "images/c02", 8, 8, 1, 1, 0xFF404040);
        Picture(*mApp, "images/ps", 4, 4, 1, 1, 0xFFFFFFFF);
        Picture(*mApp, "images/fish", 16, 8, 2, 1, 0xFFFF8000);
        Picture(*mApp, "images/change_dir", 32, 8, 4, 1, 0xFFFF8000);
        // Every animation loads as a still of its path, and sounds are dropped, so no real media
        // is needed.
        GetSceneObjectLinks().mLoadAnimation = [](const std::string& thePath) -> std::unique_ptr<SceneAnimation> {
            return std::make_unique<StillAnimation>(thePath);
        };
        GetSceneObjectLinks().mPlaySound = [](const std::string&) {};
        gStoreFishNames = {"fish"};
        // The screen is 64×48, which is smaller than some of the coordinates that are hit-tested
        // and drawn.
        mScreen.Create(64, 48);
    }
    VornFuzz::ScratchFolder mScratch{"vorn-fuzz-scene"};
    std::string mFolder = mScratch.Path();
    std::unique_ptr<CGameApp> mApp;
    MemoryImage mScreen;
};

// Runs twelve updates with an alternating flag. It opens at step 3, toggles at step 6 and switches
// to image "b" at step 8, then draws at queues -255, the object's own queue and 1 after every
// step.
void Exercise(CDrawableObject& theObject, Graphics& g, const CDrawableObject& theOther)
{
    for (int i = 0; i < 12; i++)
    {
        theObject.Update(i % 2 == 0);
        if (i == 3)
            theObject.OpenAfter(0);
        if (i == 6)
            theObject.ToggleOpened();
        if (i == 8)
            theObject.ChangeImage("b", i % 2 == 0, false, true, 0, false);
        for (int q : {-255, theObject.GetRenderQueue(), 1})
            theObject.Draw(&g, q, 0.5f);
    }
    theObject.DrawPlain(&g);
    theObject.DrawPreviousImage(&g);
    // The hit grid starts at -5 and steps by 7, so negative points and points past the pictures
    // are tested.
    for (int y = -5; y < 40; y += 7)
        for (int x = -5; x < 60; x += 7)
        {
            theObject.HitTestRect(x, y);
            theObject.HitTestMask(x, y);
        }
    // The object is tested against a reference built on "images/a", whose collision picture has a
    // different size.
    theObject.Overlaps(theOther, 3);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* theData, size_t theSize)
{
    static World sWorld;
    Graphics g(&sWorld.mScreen);
    // Text that does not parse skips the object part. Only the first 64 children are read, and any
    // child not named "Object" is passed over.
    std::unique_ptr<CXmlNode> aRoot = ParseXmlText(reinterpret_cast<const char*>(theData), theSize);
    if (aRoot)
    {
        CDrawableObject aReference("images/a", nullptr);
        for (int i = 0; i < aRoot->GetChildCount() && i < 64; i++)
        {
            CXmlNode* anElement = aRoot->GetChildAt(i);
            if (anElement->mName != "Object")
                continue;
            // Each object starts without an image, so everything it shows comes from its element.
            CDrawableObject anObject("", nullptr);
            anObject.LoadFromXml(*anElement);
            Exercise(anObject, g, aReference);
        }
    }

    // The same text as a moving-object file and as a guide file.
    std::string aPath = sWorld.mFolder + "/input.xml";
    // If the file cannot be opened, the fish and the guide read whatever file the path already
    // names.
    if (FILE* aFile = fopen(aPath.c_str(), "wb"))
    {
        fwrite(theData, 1, theSize, aFile);
        fclose(aFile);
    }
    // Runs 200 steps, disabling point 1 at step 50 and jumping to point 0 at step 100.
    CStoreFish aFish(aPath);
    for (int i = 0; i < 200; i++)
    {
        aFish.Update();
        if (i == 50)
            aFish.DisablePoint(1);
        if (i == 100)
            aFish.JumpToPoint(0);
    }
    aFish.Draw(&g, 20, 20, 1, 1, 1);
    aFish.ContainsPoint(20, 20, 10, 10, 1, 1);
    CTutorialGuide aGuide(aPath);
    // Steps until Update returns true, for at most 300 steps. The phrase timer restarts every 40th
    // step, and a phrase is skipped at steps 0, 97, 194 and 291.
    for (int i = 0; i < 300 && !aGuide.Update(); i++)
    {
        if (i % 40 == 0)
            aGuide.RestartPhraseTimer();
        if (i % 97 == 0)
            aGuide.SkipPhrase();
    }
    aGuide.Draw(&g);
    return 0;
}
