// The keeper's words after the sample path's levels (the phrases that send
// the player into a mini-game) fit their speech bubble, and the mini-games'
// own texts fit the help bubble. The keeper's phrases: wrapped in the
// dialogs font at the bubble's width and line spacing, each phrase stays
// inside the bubble's body. A phrase taller than that spills over the
// bubble's top and bottom edges. The fonts and the bubbles come from the
// build's program folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "framework/core/PakInterface.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/ImageFont.h"
#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"
#include "game/app/GameTexts.h"
#include "game/app/XmlNode.h"
#include "platform/os/Files.h"

namespace
{

using namespace Vorn;

// The lines of the speech bubble's body (the rest of the picture is its
// rim and its pointer), at the phrase's 19-pixel line spacing.
constexpr int kBubbleLines = 4;
constexpr int kLineSpacing = 19;

// Makes the build's program folder current, its archive open.
testing::AssertionResult EnterContent()
{
    const std::string aContent = std::string(VORN_BINARY_DIR) + "/content";
    if (!Platform::FolderExists(aContent + "/fonts") || !Platform::SetCurrentFolder(aContent))
        return testing::AssertionFailure() << "build the content first";
    static bool sArchiveAdded = false;
    if (!sArchiveAdded)
        sArchiveAdded = gPakInterface->AddArchive("main.pak");
    return testing::AssertionSuccess();
}

TEST(KeeperPhraseFitTest, EveryPhraseThatSendsToAMiniGameFitsItsBubble)
{
    std::string anOldFolder = Platform::GetCurrentFolder();
    ASSERT_TRUE(EnterContent());
    gScale = 1.0f;
    {
        auto anApp = std::make_unique<CGameApp>();
        ASSERT_TRUE(anApp->GetTexts()->Load("data/gametexts.txt"));
        anApp->mDialogsFont = new ImageFont(anApp.get(), "fonts/dialogsfont.txt");
        Graphics g;
        g.SetFont(anApp->mDialogsFont);
        // The height of kBubbleLines lines: the spacing between them and the
        // last line's own height.
        const int aMost = (kBubbleLines - 1) * kLineSpacing + anApp->mDialogsFont->GetHeight();
        int aChecked = 0;
        for (const auto& anEntry :
             std::filesystem::directory_iterator(std::string(VORN_SOURCE_DIR) + "/content/data/dialogs/chief"))
        {
            std::unique_ptr<CXmlNode> aGuide = LoadXmlFile(anEntry.path().string());
            if (aGuide == nullptr || aGuide->FindAttribute("need_mini_game") == nullptr)
                continue;
            SCOPED_TRACE(anEntry.path().filename().string());
            Image* aBubble = anApp->GetImage(aGuide->GetValue("image"), true);
            ASSERT_NE(aBubble, nullptr);
            CXmlNode* aPhrases = aGuide->FindChild("phrases");
            ASSERT_NE(aPhrases, nullptr);
            for (int i = 0; i < aPhrases->GetChildCount(); i++)
            {
                int anId = std::atoi(aPhrases->GetChildAt(i)->GetValue("text").c_str());
                const std::wstring& aText = anApp->GetTexts()->Get(anId);
                ASSERT_FALSE(aText.empty()) << anId;
                // As the guide draws it: 10 pixels in from either side.
                int aHeight = Graphics::GetWrappedTextHeight(&g, aBubble->mWidth - 20, aText, kLineSpacing);
                EXPECT_LE(aHeight, aMost) << "text " << anId << " is " << aHeight << " pixels tall, the bubble takes "
                                          << aMost;
                aChecked++;
            }
        }
        EXPECT_GE(aChecked, 6);
    }
    Platform::SetCurrentFolder(anOldFolder);
}

// The mini-games' texts (their introductions, the texts that tell what went
// wrong, and their done texts) stand in the help bubble: wrapped in the
// dialogs font at the bubble's text width and line spacing, each text,
// centred on the bubble's height as the bubble centres it, ends above the
// bubble's continue button, at full and at half scale.
TEST(MiniGameTextFitTest, EveryMiniGameTextFitsTheHelpBubble)
{
    std::string anOldFolder = Platform::GetCurrentFolder();
    ASSERT_TRUE(EnterContent());
    for (float aScale : {1.0f, 0.5f})
    {
        SCOPED_TRACE(aScale);
        gScale = aScale;
        auto anApp = std::make_unique<CGameApp>();
        ASSERT_TRUE(anApp->GetTexts()->Load("data/gametexts.txt"));
        anApp->mDialogsFont = new ImageFont(anApp.get(), "fonts/dialogsfont.txt");
        anApp->mDialogsFont->SetScale(aScale);
        Graphics g;
        g.SetFont(anApp->mDialogsFont);
        Image* aBubble = anApp->GetImage("images/interface/help_dialog/helpdialog_back", true);
        ASSERT_NE(aBubble, nullptr);
        // As the help bubble lays itself out: the text column 304 design
        // pixels wide, 23 apart, the button's top 70 above the bottom.
        auto Scaled = [aScale](float theDesign) { return static_cast<int>(theDesign * aScale); };
        const int aHeight = Scaled(static_cast<float>(aBubble->mHeight));
        const int aButtonTop = aHeight - Scaled(70);
        for (int anId : {1500, 1501, 1502, 1503, 1504, 1510, 1511, 1512, 1513, 1514, 1520, 1521, 1530, 1531, 1540,
                         1541})
        {
            const std::wstring& aText = anApp->GetTexts()->Get(anId);
            ASSERT_FALSE(aText.empty()) << anId;
            int aTall = Graphics::GetWrappedTextHeight(&g, Scaled(304), aText, Scaled(23));
            int aBottom = aHeight / 2 - aTall / 2 + aTall;
            EXPECT_LE(aBottom, aButtonTop) << "text " << anId << " is " << aTall << " pixels tall";
        }
    }
    gScale = 1.0f;
    Platform::SetCurrentFolder(anOldFolder);
}

} // namespace
