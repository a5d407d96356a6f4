#pragma once
// The golden-picture fixture of the dialog tests: the fixture's player and
// board in the build's program folder (the sample game's own pictures,
// fonts and texts) at half scale, and a dialog drawn with its own controls
// and its overlay compared with its golden picture.
#include "DialogTestSupport.h"
#include "framework/core/PakInterface.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/ImageFont.h"
#include "support/GoldenImage.h"

namespace DialogTest
{

// The dialog and its visible own controls, with the dialog's top-left at
// g's origin.
inline void DrawWithControls(Vorn::Graphics& g, Vorn::CGameDialog* theDialog)
{
    {
        Vorn::Graphics aG(g);
        theDialog->Draw(&aG);
    }
    for (Vorn::Widget* aWidget : theDialog->GetOwnWidgets())
        if (aWidget->mVisible)
        {
            Vorn::Graphics aG(g);
            aG.Translate(aWidget->mX - theDialog->mX, aWidget->mY - theDialog->mY);
            aWidget->Draw(&aG);
        }
}

class GoldenDialogFixture : public DialogFixture
{
protected:
    // The fixture's player and board, in the build's program folder at half scale.
    void SetUp() override
    {
        DialogFixture::SetUp();
        ASSERT_TRUE(Platform::SetCurrentFolder(std::string(VORN_BINARY_DIR) + "/content"));
        static bool sArchiveAdded = false;
        if (!sArchiveAdded)
            sArchiveAdded = gPakInterface->AddArchive("main.pak");
        gScale = 0.5f;
        mOldCredits = gCredits;
        gCredits.clear();
        mApp->GetTexts()->Load("data/gametexts.txt");
        mApp->LoadCredits();
        struct
        {
            ImageFont** mFont;
            const char* mPath;
        } const kFonts[] = {{&mApp->mSimpleFont, "fonts/simpleFont.txt"},
                            {&mApp->mDialogsFont, "fonts/dialogsfont.txt"},
                            {&mApp->mLettersFont, "fonts/lettersfont.txt"},
                            {&mApp->mTrophyRoomHeaderFont, "fonts/trophyRoomHeaderFont.txt"}};
        for (const auto& aFont : kFonts)
        {
            *aFont.mFont = new ImageFont(mApp.get(), aFont.mPath);
            (*aFont.mFont)->SetScale(gScale);
        }
        MakeProfile();
    }
    void TearDown() override
    {
        gCredits = mOldCredits;
        DialogFixture::TearDown(); // the application frees the fonts
    }

    // The dialog, its own controls and its overlay on a canvas of its size
    // grown by theMargin on every side.
    testing::AssertionResult Matches(const std::string& theName, CGameDialog* theDialog, int theMargin = 0)
    {
        if (theDialog == nullptr)
            return testing::AssertionFailure() << "no dialog";
        MemoryImage aCanvas;
        aCanvas.Create(theDialog->mWidth + 2 * theMargin, theDialog->mHeight + 2 * theMargin);
        {
            Graphics g(&aCanvas);
            g.Translate(theMargin, theMargin);
            DrawWithControls(g, theDialog);
            Graphics aG(g);
            theDialog->DrawOverlay(&aG);
        }
        return VornTest::MatchesGolden("dialogs/" + theName, aCanvas);
    }

    std::vector<std::wstring> mOldCredits;
};

} // namespace DialogTest
