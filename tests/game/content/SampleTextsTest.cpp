// The sample texts a relaxed player reads on the boards and in the mode
// choice. In relaxed mode the air stands still while the clock still counts,
// so these texts must not promise what only timed play does (an air that
// runs out) unless they say it holds in timed mode, nor play without a clock.
#include <gtest/gtest.h>

#include <cwchar>
#include <cwctype>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "game/app/GameTexts.h"
#include "game/app/XmlNode.h"

namespace
{

using namespace Vorn;

const std::string kContent = std::string(VORN_SOURCE_DIR) + "/content/";

// Every text id a board file names: hint messages, object help, letters and
// result texts.
void CollectTextIds(const CXmlNode& theNode, std::set<int>& theIds)
{
    for (int i = 0; i < theNode.GetAttributeCount(); i++)
    {
        const CXmlAttribute* anAttribute = theNode.GetAttributeAt(i);
        const std::string& aName = anAttribute->mName;
        bool isText = aName == "text" || aName == "text_id" || aName == "help_text" || aName == "stats_dialog_text_id";
        if (isText && !anAttribute->mValue.empty() && std::iswdigit(static_cast<wint_t>(anAttribute->mValue[0])))
            theIds.insert(std::stoi(anAttribute->mValue));
    }
    for (int i = 0; i < theNode.GetChildCount(); i++)
        CollectTextIds(*theNode.GetChildAt(i), theIds);
}

std::wstring Lower(std::wstring theText)
{
    for (wchar_t& c : theText)
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return theText;
}

TEST(SampleTextsTest, TextsShownToARelaxedPlayerPromiseNoRunningAir)
{
    CGameTexts aTexts;
    ASSERT_TRUE(aTexts.Load(kContent + "data/gametexts.txt"));
    std::set<int> anIds = {
        52, 53, 54, 55, 56, 57, 58, // the swap boards' tutorial and stuck-board help
        65, 66,                     // the hidden-object scene's coin and air help
        107, 520, 521,              // the relaxed mode's descriptions
    };
    for (const char* aFolder : {"data/levels/swap_boards", "data/levels/chain_boards", "data/levels/ho_boards"})
        for (const auto& anEntry : std::filesystem::recursive_directory_iterator(kContent + aFolder))
        {
            if (anEntry.path().extension() != ".xml")
                continue;
            std::unique_ptr<CXmlNode> aRoot = LoadXmlFile(anEntry.path().string());
            ASSERT_NE(aRoot, nullptr) << anEntry.path();
            CollectTextIds(*aRoot, anIds);
        }
    // The help of each new kind of cell.
    std::unique_ptr<CXmlNode> aSettings = LoadXmlFile(kContent + "data/gamesettings.xml");
    ASSERT_NE(aSettings, nullptr);
    if (CXmlNode* aCells = aSettings->FindChild("new_cells_help"))
        CollectTextIds(*aCells, anIds);
    EXPECT_GE(anIds.size(), 20u) << "the board files name their help texts";

    const wchar_t* kTimedOnly[] = {L"air runs out", L"before your air", L"air has run out", L"no clock",
                                   L"without a clock", L"time runs out"};
    for (int anId : anIds)
    {
        std::wstring aText = Lower(aTexts.Get(anId));
        // A text may speak of the running air when it says that this holds in
        // timed mode.
        if (aText.find(L"timed mode") != std::wstring::npos || aText.find(L"timed play") != std::wstring::npos)
            continue;
        for (const wchar_t* aPromise : kTimedOnly)
            EXPECT_EQ(aText.find(aPromise), std::wstring::npos)
                << "text " << anId << " says \"" << std::string(aPromise, aPromise + wcslen(aPromise))
                << "\", untrue in relaxed mode";
    }
}

} // namespace
