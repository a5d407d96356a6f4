// Comics page files of any content: the page is read (its frames, clip
// rectangles, captions, background and over image), stepped with clicks
// between the steps until it leaves, and drawn with its overlay, without
// harm. The input is also every frame's scene file when a frame names
// "input.xml", so the fuzzer reaches the frames' objects as well.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"
#include "game/app/GameTexts.h"
#include "game/app/ImageCache.h"
#include "game/scene/SceneObjectLinks.h"
#include "game/store/FrameComicsBoard.h"
#include "platform/os/Files.h"
#include "ScratchFolder.h"
#include "StillAnimation.h"

using namespace Vorn;
using VornFuzz::StillAnimation;

namespace
{

void Picture(CGameApp& theApp, const char* thePath, int w, int h, uint32_t theArgb)
{
    auto* anImage = new MemoryImage();
    anImage->Create(w, h);
    for (int i = 0; i < w * h; i++)
        anImage->GetPixels()[i] = theArgb;
    theApp.RegisterImage(anImage, thePath);
}

struct World
{
    World()
    {
        mApp = std::make_unique<CGameApp>();
        mApp->GetTexts()->LoadText(L"1 one\n2 a caption long enough to wrap over more than one line of the page\n");
        Picture(*mApp, "images/a", 30, 20, 0xFFFF0000);
        Picture(*mApp, "images/b", 8, 8, 0x8000FF00);
        Picture(*mApp, "images/no_image", 4, 4, 0xFF808080);
        mApp->GetImageCache()->SetFallback(mApp->GetImage("images/no_image", false));
        GetSceneObjectLinks().mLoadAnimation = [](const std::string& thePath) -> std::unique_ptr<SceneAnimation> {
            return std::make_unique<StillAnimation>(thePath);
        };
        GetSceneObjectLinks().mPlaySound = [](const std::string&) {};
        mScreen.Create(64, 48);
    }
    VornFuzz::ScratchFolder mScratch{"vorn-fuzz-comics"};
    std::string mFolder = mScratch.Path();
    std::unique_ptr<CGameApp> mApp;
    MemoryImage mScreen;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* theData, size_t theSize)
{
    static World sWorld;
    // The page and the frames that name "input.xml" are read from the
    // scratch folder; the fuzzer's own folders are relative to where it
    // started, so the working folder goes back after each input.
    std::string aStartFolder = Platform::GetCurrentFolder();
    if (!Platform::SetCurrentFolder(sWorld.mFolder))
        abort();
    if (FILE* aFile = fopen("input.xml", "wb"))
    {
        fwrite(theData, 1, theSize, aFile);
        fclose(aFile);
    }
    CFrameComicsBoard aPage("input.xml");
    Graphics g(&sWorld.mScreen);
    for (int i = 0; i < 400 && !aPage.IsLeaving(); i++)
    {
        aPage.Update();
        if (i % 37 == 5)
            aPage.MouseDown(i % 64, i % 48, 1);
        if (i % 50 == 0)
        {
            aPage.Draw(&g);
            aPage.DrawOverlay(&g);
        }
    }
    aPage.Draw(&g);
    aPage.DrawOverlay(&g);
    aPage.ButtonDepress(CFrameComicsBoard::kSkipAllButtonId);
    Platform::SetCurrentFolder(aStartFolder);
    return 0;
}
