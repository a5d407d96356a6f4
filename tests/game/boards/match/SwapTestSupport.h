#pragma once
// Shared set-up of the swap grid tests: a game application without a window
// (from the scene tests' fixture: recorded sounds and effects, pictures made
// in memory), cell type files of a few kinds in a scratch program folder, a
// swap board made through the board factory so that it is the current
// board, recording dialog makers, and grids written as rows of letters.
#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "../../scene/SceneTestSupport.h"
#include "framework/core/Random.h"
#include "game/app/GameSettings.h"
#include "game/boards/match/SwapBoard.h"
#include "game/boards/match/SwapCellManager.h"

namespace SwapTest
{

using namespace Vorn;

// Letters of a grid row and the cell type file each stands for.
inline const std::map<char, std::string>& CellLetters()
{
    static const std::map<char, std::string> kLetters = {
        {'a', "a"},      {'b', "b"},        {'c', "c"},          {'d', "d"},     {'e', "e"},
        {'f', "f"},      {'L', "a_locked"}, {'H', "a_chained"},  {'Z', "zap"},   {'p', "pearl"},
        {'k', "black_pearl"}, {'o', "oxygen"}, {'x', "part"},   {'B', "b_locked_chained"},
    };
    return kLetters;
}

struct DialogCall
{
    int mId;
    int mTextId;
    std::string mMarker;
};

class SwapFixture : public SceneTest::SceneFixture
{
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        ResetGameSettings();
        SeedRandom(1234);
        for (const char* aKind : {"a", "b", "c", "d", "e", "f"})
            Type(aKind, std::string("name=\"") + aKind + "\"");
        Type("a_locked", "name=\"a\" locked=\"1\"");
        Type("a_chained", "name=\"a\" on_chain=\"1\"");
        Type("b_locked_chained", "name=\"b\" locked=\"1\" on_chain=\"1\"");
        Type("zap", "name=\"zap\" electric=\"1\"");
        Type("pearl", "name=\"pearl\"");
        Type("black_pearl", "name=\"black_pearl\"");
        Type("oxygen", "name=\"oxygen\" oxygen=\"5\"");
        Type("part", "name=\"part\" collect_part=\"1\"");
        RecordDialogs({DialogId::NoTurn, DialogId::Help});
        mApp->SetBoardMaker(kBoardSwap, [](const std::string& thePath) -> Widget* { return new CSwapBoard(thePath); });
    }
    // The board's dialogs of these ids open nothing and are noted in
    // mDialogs instead.
    void RecordDialogs(std::initializer_list<int> theIds)
    {
        for (int anId : theIds)
            CBaseBoard::SetDialogMaker(anId, [this, anId](Image*, const BoardDialogArgs& theArgs) -> Dialog* {
                mDialogs.push_back({anId, theArgs.mTextId, theArgs.mMarker});
                return nullptr;
            });
    }
    void TearDown() override
    {
        CBaseBoard::SetDialogMaker(DialogId::NoTurn, nullptr);
        CBaseBoard::SetDialogMaker(DialogId::Help, nullptr);
        mBoard = nullptr;
        mManager = nullptr;
        ResetGameSettings();
        SceneFixture::TearDown();
    }

    void Type(const std::string& theFile, const std::string& theAttributes)
    {
        mFolder.Write("data/cells/" + theFile + ".xml", "<cell " + theAttributes + "/>");
    }

    // A level of the four kinds a..d (equal weights) with extra settings
    // attributes, settings children and root children.
    // The default goal, 99 cells of a kind that is never made, keeps the
    // level running (a level without goals is won at once).
    static std::string Level(const std::string& theSettingsAttributes = "", const std::string& theSettingsChildren = "",
                             const std::string& theRootChildren = "<LevelGoals><g name=\"f\" count=\"99\"/></LevelGoals>",
                             const std::string& theRootAttributes = "")
    {
        return "<level level_type=\"swap_board\" " + theRootAttributes + "><CellManagerSettings " +
               theSettingsAttributes +
               "><CellsConfigs><c config=\"data/cells/a.xml\" prob=\"1\"/><c config=\"data/cells/b.xml\" prob=\"1\"/>"
               "<c config=\"data/cells/c.xml\" prob=\"1\"/><c config=\"data/cells/d.xml\" prob=\"1\"/></CellsConfigs>" +
               theSettingsChildren + "</CellManagerSettings>" + theRootChildren + "</level>";
    }

    // Writes the level and opens it through the board factory.
    CSwapCellManager* Open(const std::string& theLevel, const std::string& thePath = "data/levels/test.xml")
    {
        mFolder.Write(thePath, theLevel);
        mApp->LoadLevel(thePath);
        mBoard = dynamic_cast<CSwapBoard*>(mApp->GetCurrentBoard());
        EXPECT_NE(mBoard, nullptr);
        mManager = mBoard != nullptr ? mBoard->GetCellManager() : nullptr;
        return mManager;
    }

    CSwapCell* Put(int c, int r, const std::string& theType)
    {
        CSwapCell* aCell = new CSwapCell(mManager->GetConfigCache().GetCellConfig("data/cells/" + theType + ".xml"), mManager);
        aCell->PlaceAt(c, r);
        aCell->SetFrame(0);
        mManager->SetCell(c, r, aCell);
        return aCell;
    }

    // Deletes the cell at a slot and puts a new one of theType there (none
    // for an empty type).
    CSwapCell* Replace(int c, int r, const std::string& theType)
    {
        CSwapCell* anOld = mManager->GetCell(c, r);
        mManager->SetCell(c, r, nullptr);
        delete anOld;
        return theType.empty() ? nullptr : Put(c, r, theType);
    }

    // Replaces the grid by rows of letters (see CellLetters; '.' is empty).
    void Grid(const std::vector<std::string>& theRows)
    {
        mManager->ClearGrid();
        for (int r = 0; r < static_cast<int>(theRows.size()); r++)
            for (int c = 0; c < static_cast<int>(theRows[r].size()); c++)
                if (theRows[r][c] != '.')
                    Put(c, r, CellLetters().at(theRows[r][c]));
    }

    // Grid B0: kind "abcd"[(c + 2r) mod 4]; no line and no move anywhere.
    void GridB0()
    {
        std::vector<std::string> aRows;
        for (int r = 0; r < gSwapGridRows; r++)
        {
            std::string aRow;
            for (int c = 0; c < gSwapGridColumns; c++)
                aRow += "abcd"[(c + 2 * r) % 4];
            aRows.push_back(aRow);
        }
        Grid(aRows);
    }

    // The grid as rows of letters of the kinds' names ('.' empty).
    std::vector<std::string> Rows() const
    {
        std::vector<std::string> aRows;
        for (int r = 0; r < gSwapGridRows; r++)
        {
            std::string aRow;
            for (int c = 0; c < gSwapGridColumns; c++)
            {
                CSwapCell* aCell = mManager->GetCell(c, r);
                aRow += aCell == nullptr ? '.' : (aCell->GetConfig().name.empty() ? '?' : aCell->GetConfig().name[0]);
            }
            aRows.push_back(aRow);
        }
        return aRows;
    }

    // One update step of the board's play: the animation pass and the machine.
    void Step(int theCount = 1, bool isActive = true)
    {
        for (int i = 0; i < theCount; i++)
        {
            mManager->UpdateCells();
            mManager->Update(isActive);
        }
    }

    // Steps until the machine is idle and every cell at rest (at most theLimit).
    int Settle(int theLimit = 5000)
    {
        int aSteps = 0;
        do
        {
            Step();
            aSteps++;
        } while (aSteps < theLimit && !(mManager->GetState() == kSwapIdle && mManager->AllSettled()));
        return aSteps;
    }

    static Vector2 Centre(int c, int r) { return Vector2(253.0f + 74 * c, 124.0f + 74 * r); }
    void Click(int c, int r)
    {
        Vector2 p = Centre(c, r);
        mManager->MouseDown(static_cast<int>(p.x), static_cast<int>(p.y), 1);
    }

    int CountSound(const std::string& theName) const
    {
        int n = 0;
        for (const std::string& s : mSounds)
            n += s == theName ? 1 : 0;
        return n;
    }
    int CountEffect(const std::string& theName) const
    {
        int n = 0;
        for (const std::string& s : mEffects)
            n += s.rfind(theName + " ", 0) == 0 ? 1 : 0;
        return n;
    }
    int CountDialogs(int theId) const
    {
        int n = 0;
        for (const DialogCall& d : mDialogs)
            n += d.mId == theId ? 1 : 0;
        return n;
    }

    CSwapBoard* mBoard = nullptr;
    CSwapCellManager* mManager = nullptr;
    std::vector<DialogCall> mDialogs;
};

} // namespace SwapTest
