#pragma once
// Shared set-up of the chain board's tests: the scene fixture (an application
// without a window, a scratch program folder) with one-letter cell types
// "data/cells/<letter>.xml" of the kind <letter>, a manager made from
// settings text, grids drawn as rows of letters, a board link that records
// oxygen credits, and the sounds the manager plays.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../scene/SceneTestSupport.h"
#include "framework/core/Random.h"
#include "game/app/XmlNode.h"
#include "game/boards/match/ChainCellManager.h"

namespace ChainTest
{

using namespace Vorn;

class RecordingLink : public CChainBoardLink
{
public:
    void AddOxygenInflow(float theAmount, bool theOpponent) override
    {
        (theOpponent ? mAiInflow : mPlayerInflow) += theAmount;
    }
    float mPlayerInflow = 0;
    float mAiInflow = 0;
};

class ChainFixture : public SceneTest::SceneFixture
{
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        SeedRandom(1234);
        gChainAiRevealTimer = 0;
        for (char k : std::string("ABCDEFGHW"))
            mFolder.Write(std::string("data/cells/") + k + ".xml", std::string("<cell name=\"") + k + "\"/>");
        mFolder.Write("data/cells/P.xml", "<cell name=\"A\" oxygen=\"2.5\"/>");
    }

    // A manager from the inner text of a "CellManagerSettings" element.
    std::unique_ptr<CChainCellManager> Manager(const std::string& theSettings)
    {
        std::string aText = "<CellManagerSettings " + theSettings + "</CellManagerSettings>";
        mSettings = ParseXmlText(aText.data(), aText.size());
        EXPECT_NE(mSettings, nullptr) << aText;
        auto aManager = std::make_unique<CChainCellManager>(mSettings.get(), &mLink);
        aManager->mPlaySound = [this](const std::string& theName) { mSounds.push_back(theName); };
        return aManager;
    }

    // A manager whose grid is drawn by rows of letters: one letter per slot
    // (9 in even rows, 8 in odd ones), '.' for an empty slot. The cells are
    // placed where they stand.
    std::unique_ptr<CChainCellManager> Grid(const std::vector<std::string>& theRows,
                                            const std::string& theSettings = ">")
    {
        auto aManager = Manager(theSettings);
        SetGrid(*aManager, theRows);
        return aManager;
    }

    static void SetGrid(CChainCellManager& theManager, const std::vector<std::string>& theRows)
    {
        theManager.ClearGrid();
        for (int r = 0; r < static_cast<int>(theRows.size()); r++)
            for (int c = 0; c < static_cast<int>(theRows[r].size()); c++)
            {
                char k = theRows[r][c];
                if (k == '.' || !CChainCellManager::SlotExists(c, r))
                    continue;
                CChainCell* aCell = theManager.MakeCell(std::string("data/cells/") + k + ".xml");
                theManager.SetCell(c, r, aCell);
                aCell->Place(c, r);
            }
    }

    // The grid as rows of kind letters ('.' for empty slots).
    static std::vector<std::string> Rows(const CChainCellManager& theManager)
    {
        std::vector<std::string> aRows;
        for (int r = 0; r < gChainGridRows; r++)
        {
            std::string aRow;
            for (int c = 0; c < gChainGridColumns; c++)
                if (CChainCellManager::SlotExists(c, r))
                {
                    CChainCell* aCell = theManager.GetCell(c, r);
                    aRow += aCell == nullptr ? '.' : (aCell->mType.name.empty() ? '?' : aCell->mType.name[0]);
                }
            aRows.push_back(aRow);
        }
        return aRows;
    }

    // "(c,r)" of each cell, joined by spaces.
    static std::string Slots(const std::vector<CChainCell*>& theCells)
    {
        std::string aText;
        for (CChainCell* aCell : theCells)
            aText += (aText.empty() ? "" : " ") + std::string("(") + std::to_string(aCell->GetCol()) + "," +
                     std::to_string(aCell->GetRow()) + ")";
        return aText;
    }

    // The design point at a cell's centre.
    static void Centre(int theCol, int theRow, int& x, int& y)
    {
        float fx, fy;
        CChainCell::SlotPosition(theCol, theRow, fx, fy);
        x = static_cast<int>(fx) + 34;
        y = static_cast<int>(fy) + 34;
    }

    // Updates until the grid is settled with nothing left to fall (bounded).
    static int Settle(CChainCellManager& theManager, int theLimit = 5000)
    {
        int n = 0;
        for (; n < theLimit; n++)
        {
            theManager.Update();
            if (theManager.IsSettled() && !theManager.IsAiTurn())
            {
                bool isFull = true;
                for (int c = 0; c < gChainGridColumns; c++)
                    for (int r = 0; r < gChainGridRows; r++)
                        if (theManager.IsFreeSlot(c, r))
                            isFull = false;
                if (isFull)
                    break;
            }
        }
        return n;
    }

    int Count(const std::string& theSound) const
    {
        int n = 0;
        for (const std::string& aSound : mSounds)
            n += aSound == theSound;
        return n;
    }

    std::unique_ptr<CXmlNode> mSettings;
    RecordingLink mLink;
};

// Every slot of one kind, or blank rows of '.'.
inline std::vector<std::string> Filled(char theKind)
{
    std::vector<std::string> aRows;
    for (int r = 0; r < gChainGridRows; r++)
        aRows.push_back(std::string(r % 2 == 0 ? 9 : 8, theKind));
    return aRows;
}

// Rows of a grid where no two neighbours share a kind (kinds A, B and C by a
// three-colouring of the hex grid), with cells of kind W put in at the given
// (column, row) slots.
inline std::vector<std::string> NoChainRows(const std::vector<std::pair<int, int>>& theW = {})
{
    std::vector<std::string> aRows;
    for (int r = 0; r < gChainGridRows; r++)
    {
        std::string aRow;
        for (int c = 0; c < (r % 2 == 0 ? 9 : 8); c++)
        {
            int q = c - (r - (r & 1)) / 2;
            aRow += static_cast<char>('A' + ((q - r) % 3 + 3) % 3);
        }
        aRows.push_back(aRow);
    }
    for (const auto& aSlot : theW)
        aRows[static_cast<size_t>(aSlot.second)][static_cast<size_t>(aSlot.first)] = 'W';
    return aRows;
}

} // namespace ChainTest
