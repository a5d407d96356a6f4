// The sample game's trophy room (the build's program folder: its scene,
// cups file, texts, fonts and art) at the scales of the game's windows: the
// shelves, cups and bubbles lie on the dialog and on the screen, every cup's
// description box too, and the box shows no empty row: each band of the box
// between its rules carries some of the description.
#include "DialogGoldenSupport.h"
#include "game/dialogs/TrophyRoomDialog.h"
#include "game/scene/DrawableObject.h"

namespace DialogTest
{
namespace
{

class TrophyRoomContentTest : public GoldenDialogFixture
{
protected:
    // The fixture's sample game at a window of theScale x 1024 by 768.
    void SetScale(float theScale)
    {
        gScale = theScale;
        mApp->mWidth = static_cast<int>(1024 * theScale);
        mApp->mHeight = static_cast<int>(768 * theScale);
        for (ImageFont* aFont : {mApp->mSimpleFont, mApp->mDialogsFont, mApp->mLettersFont, mApp->mTrophyRoomHeaderFont})
            aFont->SetScale(theScale);
    }
    CTrophyRoomDialog* Open()
    {
        CPlayerProfile* aProfile = mApp->GetCurrentProfile();
        aProfile->AwardCup("cup_1", "gold");
        aProfile->AwardCup("cup_2", "silver");
        aProfile->AwardCup("cup_3", "bronze");
        aProfile->AwardCup("cup_4", "present");
        aProfile->AwardCup("cup_5", "gold");
        aProfile->AwardCup("8", "gold");
        mApp->ShowTrophyRoomDialog();
        return dynamic_cast<CTrophyRoomDialog*>(mApp->FindDialog(DialogId::TrophyRoom));
    }
    // The cup objects that have a description, whatever picture they show.
    std::vector<CDrawableObject*> Cups(CTrophyRoomDialog& theRoom)
    {
        std::vector<CDrawableObject*> aCups;
        for (CDrawableObject* anObject : theRoom.GetScene()->GetObjects())
            if (theRoom.GetDescriptions().count(CTrophyRoomDialog::CupNameOf(anObject->GetName())) != 0)
                aCups.push_back(anObject);
        return aCups;
    }
};

std::string RectText(const Rect& r)
{
    return "(" + std::to_string(r.mX) + "," + std::to_string(r.mY) + " " + std::to_string(r.mWidth) + "x" +
           std::to_string(r.mHeight) + ")";
}

bool Inside(const Rect& theInner, const Rect& theOuter)
{
    return theInner.mX >= theOuter.mX && theInner.mY >= theOuter.mY &&
           theInner.mX + theInner.mWidth <= theOuter.mX + theOuter.mWidth &&
           theInner.mY + theInner.mHeight <= theOuter.mY + theOuter.mHeight;
}

TEST_F(TrophyRoomContentTest, ShelvesCupsAndTheirBoxesLieOnTheDialogAndTheScreen)
{
    for (float aScale : {1.0f, 0.78125f})
    {
        SCOPED_TRACE(aScale);
        SetScale(aScale);
        CTrophyRoomDialog* aRoom = Open();
        ASSERT_NE(aRoom, nullptr);
        const Rect aScreen(0, 0, 1024, 768);
        // The dialog in design pixels.
        const Rect aDialog(static_cast<int>(static_cast<float>(aRoom->mX) / aScale),
                           static_cast<int>(static_cast<float>(aRoom->mY) / aScale),
                           static_cast<int>(static_cast<float>(aRoom->mWidth) / aScale),
                           static_cast<int>(static_cast<float>(aRoom->mHeight) / aScale));
        EXPECT_TRUE(Inside(aDialog, aScreen)) << RectText(aDialog);
        int aPictures = 0;
        for (CDrawableObject* anObject : aRoom->GetScene()->GetObjects())
        {
            Rect r = anObject->GetFrameRect();
            aPictures++;
            EXPECT_TRUE(Inside(r, aDialog)) << anObject->GetName() << " " << RectText(r) << " off the dialog "
                                            << RectText(aDialog);
        }
        EXPECT_EQ(aPictures, 10) << "eight cups and two bubble streams";
        std::vector<CDrawableObject*> aCups = Cups(*aRoom);
        EXPECT_EQ(aCups.size(), 8u);
        for (CDrawableObject* aCup : aCups)
        {
            Rect aBox;
            ASSERT_TRUE(aRoom->GetBoxRect(*aCup, aBox));
            aBox.mX += aDialog.mX;
            aBox.mY += aDialog.mY;
            EXPECT_TRUE(Inside(aBox, aScreen)) << aCup->GetName() << "'s box " << RectText(aBox);
        }
        mApp->CloseDialogObject(aRoom);
    }
}

// Each cup's description box, drawn over the dialog: the box picture's
// rules (rows of its gold rim across most of its width) part it into bands;
// every band tall enough for a line shows some of the description's letters.
TEST_F(TrophyRoomContentTest, TheDescriptionBoxShowsNoEmptyRow)
{
    SetScale(1.0f);
    CTrophyRoomDialog* aRoom = Open();
    ASSERT_NE(aRoom, nullptr);
    auto* aBack = dynamic_cast<MemoryImage*>(mApp->GetImage("images/store/desc_back", false));
    ASSERT_NE(aBack, nullptr);
    // Rows of gold: warm and bright, across most of the box's inner width.
    auto aGold = [](uint32_t p) {
        int r = static_cast<int>((p >> 16) & 0xFF), b = static_cast<int>(p & 0xFF);
        return (p >> 24) > 100 && r > 120 && b < r - 30;
    };
    const int w = aBack->mWidth, h = aBack->mHeight;
    std::vector<bool> aRule(static_cast<size_t>(h));
    for (int y = 0; y < h; y++)
    {
        int aCount = 0;
        for (int x = 20; x < w - 20; x++)
            aCount += aGold(aBack->GetPixels()[y * w + x]) ? 1 : 0;
        aRule[static_cast<size_t>(y)] = aCount * 10 >= (w - 40) * 6;
    }
    int aFirstRule = 0, aLastRule = h - 1;
    while (aFirstRule < h && !aRule[static_cast<size_t>(aFirstRule)])
        aFirstRule++;
    while (aLastRule > 0 && !aRule[static_cast<size_t>(aLastRule)])
        aLastRule--;
    ASSERT_LT(aFirstRule, aLastRule) << "the box has a rim";

    int aChecked = 0;
    for (CDrawableObject* aCup : Cups(*aRoom))
    {
        SCOPED_TRACE(aCup->GetName());
        for (int i = 0; i < 200 && aCup->GetHoverAlpha() < 255; i++)
        {
            aCup->ForceHoverOnce();
            aRoom->Update();
        }
        ASSERT_GE(aCup->GetHoverAlpha(), 255);
        Rect aBox;
        ASSERT_TRUE(aRoom->GetBoxRect(*aCup, aBox));
        MemoryImage aCanvas;
        aCanvas.Create(aRoom->mWidth, aRoom->mHeight);
        {
            Graphics g(&aCanvas);
            aRoom->DrawOverlay(&g);
        }
        // The letters: near white, within the box.
        std::vector<bool> aInk(static_cast<size_t>(h));
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
            {
                int cx = aBox.mX + x, cy = aBox.mY + y;
                if (cx < 0 || cy < 0 || cx >= aCanvas.mWidth || cy >= aCanvas.mHeight)
                    continue;
                uint32_t p = aCanvas.GetPixels()[cy * aCanvas.mWidth + cx];
                if (((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) > 200 && (p & 0xFF) > 200)
                    aInk[static_cast<size_t>(y)] = true;
            }
        // The bands between the rules, inside the rim.
        for (int y = aFirstRule; y < aLastRule;)
        {
            while (y < aLastRule && aRule[static_cast<size_t>(y)])
                y++;
            int aStart = y;
            while (y < aLastRule && !aRule[static_cast<size_t>(y)])
                y++;
            if (y - aStart < 20)
                continue;
            bool anInked = false;
            for (int r = aStart; r < y; r++)
                anInked = anInked || aInk[static_cast<size_t>(r)];
            EXPECT_TRUE(anInked) << "the box's rows " << aStart << " to " << y << " show nothing";
            aChecked++;
        }
        aCup->SetHoverHighlight(false);
        for (int i = 0; i < 200 && aCup->GetHoverAlpha() > 0; i++)
            aRoom->Update();
    }
    EXPECT_GE(aChecked, 8);
}

} // namespace
} // namespace DialogTest
