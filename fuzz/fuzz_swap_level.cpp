// Swap level files of any content: the board reads the file (root
// attributes, the cell manager's settings and lists, goals, the opponent's
// settings, backgrounds, hint messages), then the grid is played for a while
// (clicks, drags, steps, a shuffle, a mix, a net shot) without harm, and
// every cell stays inside the grid.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "framework/core/Random.h"
#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"
#include "game/app/UserManager.h"
#include "game/boards/match/SwapBoard.h"
#include "game/boards/match/SwapCellManager.h"
#include "game/scene/SceneObjectLinks.h"
#include "platform/os/Files.h"
#include "platform/os/Utf16.h"
#include "ScratchFolder.h"

using namespace Vorn;

namespace
{

// The stream is a temporary that closes at the end of the statement, so the file is complete
// before anyone reads it; a failed open is not reported and simply leaves no file.
void WriteFile(const std::string& thePath, const std::string& theText)
{
    std::ofstream(thePath, std::ios::binary) << theText;
}

struct World
{
    // Built once per process as a function-local static, so the folder, the cell files and the app
    // are shared by every input that follows.
    World()
    {
        // Every later path is relative ("data/..."), so the working folder must be the scratch
        // folder; without it the level and cell files would land elsewhere, hence the abort.
        if (!Platform::SetCurrentFolder(mFolder))
            abort();
        Platform::CreateFolder(mFolder + "/data");
        Platform::CreateFolder(mFolder + "/data/cells");
        Platform::CreateFolder(mFolder + "/data/levels");
        Platform::CreateFolder(mFolder + "/data/levels/swap_boards");
        // Each kind gets a one-element file whose name attribute matches its file name; the four
        // files written after the loop give a different name or an extra flag.
        for (const char* aKind : {"a", "b", "c", "d", "oxygen", "pearl", "black_pearl"})
            WriteFile(std::string("data/cells/") + aKind + ".xml", std::string("<c name=\"") + aKind + "\"/>");
        WriteFile("data/cells/l.xml", "<c name=\"a\" locked=\"1\"/>");
        WriteFile("data/cells/h.xml", "<c name=\"b\" on_chain=\"1\"/>");
        WriteFile("data/cells/z.xml", "<c name=\"z\" electric=\"1\"/>");
        WriteFile("data/cells/part.xml", "<c name=\"part\" collect_part=\"1\"/>");
        // The app comes after the data files, and the user manager is rooted in the scratch folder
        // with one profile made at once, so the board finds a current player.
        mApp = std::make_unique<CGameApp>();
        mApp->SetUserManager(std::make_unique<CUserManager>(Utf8ToUtf16(mFolder) + L"/"));
        mApp->GetUserManager()->CreateProfile(L"Fuzz", true);
        // Sound and effect requests from the board go to lambdas that do nothing, so a fuzz run
        // needs no audio or particle system.
        GetSceneObjectLinks().mPlaySound = [](const std::string&) {};
        GetSceneObjectLinks().mStartEffect = [](float, float, const std::string&) {};
    }
    VornFuzz::ScratchFolder mScratch{"vorn-fuzz-swap"};
    std::string mFolder = mScratch.Path();
    std::unique_ptr<CGameApp> mApp;
};

// Aborts when a cell stored at slot (c, r) reports another column or row, which catches cells
// moved in the grid without their own coordinates following. Empty slots are skipped.
void Check(const CSwapCellManager& theManager)
{
    for (int c = 0; c < gSwapGridColumns; c++)
        for (int r = 0; r < gSwapGridRows; r++)
            if (CSwapCell* aCell = theManager.GetCell(c, r))
                if (aCell->GetColumn() != c || aCell->GetRow() != r)
                    abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* theData, size_t theSize)
{
    static World sWorld;
    // The seed depends only on the input length, so the same input always replays the same
    // shuffles and AI choices.
    SeedRandom(static_cast<uint32_t>(theSize) + 1);
    // Odd sizes are read as the first level, whose grid must offer an oxygen move.
    std::string aPath = theSize % 2 == 1 ? "data/levels/swap_boards/level_0.xml" : "data/levels/level.xml";
    // The bytes go to disk unchanged, NULs included, because the board loads its level by path.
    WriteFile(aPath, std::string(reinterpret_cast<const char*>(theData), theSize));
    CSwapBoard aBoard(aPath);
    CSwapCellManager* aManager = aBoard.GetCellManager();
    // A level the board refused leaves no manager, and there is nothing to play.
    if (aManager == nullptr)
        return 0;
    Check(*aManager);
    for (int i = 0; i < 400; i++)
    {
        // This fires at steps 5, 45, 85 and so on up to 365, ten times in all.
        if (i % 40 == 5)
        {
            CSwapCellPair aPair;
            if (aManager->FindThreeSwapHorizontal(-1, aPair) || aManager->FindFourSwapVertical(-1, aPair))
            {
                Vector2 a = aPair.mFirst->GetCentre(), b = aPair.mSecond->GetCentre();
                // A press on the first cell, a drag to the second and a press there play the swap
                // as the mouse would. When neither search finds a pair, the board is shuffled
                // instead.
                aManager->MouseDown(static_cast<int>(a.x), static_cast<int>(a.y), 1);
                aManager->MouseDrag(static_cast<int>(b.x), static_cast<int>(b.y));
                aManager->MouseDown(static_cast<int>(b.x), static_cast<int>(b.y), 1);
            }
            else
                aBoard.ShuffleCells();
        }
        // Since 100 % 3 is 1, the second argument is always false here.
        if (i == 100)
            aManager->MixCells(16, i % 3 == 0);
        // A net of size 9 centred on the cell at column 3, row 3; that cell may be null if the
        // grid has none there.
        if (i == 200)
            aManager->Shoot(aManager->NetCells(9, aManager->GetCell(3, 3)));
        aManager->UpdateCells();
        aManager->Update(true);
        aManager->IsWinReady();
        Check(*aManager);
    }
    // These AI and hint queries run once on the final grid. Only a crash or an abort inside them
    // counts.
    aManager->CountAvailableMoves(2);
    aManager->ChooseAiMove();
    aManager->GetStartHelpMove();
    return 0;
}
