// The help bubble: its text, the arrow forms, the swap tutorial's cell
// clicks and the two notices to the current board.
#include "game/dialogs/HelpDialog.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/ImageFont.h"
#include "framework/widgets/DialogButton.h"
#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"
#include "game/scene/DrawableObject.h"

namespace Vorn
{

namespace
{

// Half a cell's side in design pixels. It sets the arrow's gap from the cell's centre and the
// half-size of the click box in MouseDown.
constexpr float kCellHalf = 37;
// The same id 1 that CGameDialog treats as the continue button.
constexpr int kButtonId = 1;

} // namespace

// The scaled margin multiplies the zoom clip margin by gScale. The text measures are turned into
// window pixels once, here.
CHelpDialog::CHelpDialog(Image* theBackground, int theTextId, const std::string& theMarker)
    : CGameDialog(theBackground, DialogId::Help, true, GameDialogStyle{.mScaledMargin = true}),
      mText(DialogText(theTextId)),
      mMarker(theMarker),
      mTextX(Scaled(87)),
      mTextWidth(Scaled(304)),
      mLineSpacing(Scaled(23)),
      mTextY(Scaled(55))
{
    DialogButton* aButton = MakeButton(kButtonId, "images/interface/help_dialog/cont_button", true);
    // In the swap tutorial the button stays disabled; a click on the cell continues instead,
    // through MouseDown.
    if (IsSwapTutorial())
        aButton->SetDisabled(true);
    else if (mMarker == "show_chain_help")
        mChainScreen = std::make_unique<CDrawableObject>("images/interface/help_dialog/screen_chain", nullptr);
}

CHelpDialog::~CHelpDialog() = default;

bool CHelpDialog::IsSwapTutorial() const { return mMarker == "start_swap_help_1" || mMarker == "start_swap_help_2"; }

void CHelpDialog::PlaceArrow(float px, float py, int theWidth, int theHeight, float theGap, float& x, float& y,
                             std::string& theImageName)
{
    // The screen is split into quarters at 512, 384. For example, point (700, 500) with a 400x200
    // arrow and gap 37 gives x = 700 - 400 - 37 = 263, y = 500 - 193 - 37 = 270, and
    // help_right_down.
    const bool isLeft = px <= 512;
    const bool isUp = py <= 384;
    const float w = static_cast<float>(theWidth);
    const float aDown = static_cast<float>(theHeight - 7);
    x = isLeft ? px + theGap : px - w - theGap;
    y = isUp ? py + theGap : py - aDown - theGap;
    theImageName = std::string("images/interface/help_dialog/help_") + (isLeft ? "left" : "right") +
                   (isUp ? "_up" : "_down");
}

void CHelpDialog::Point(float px, float py, float theGap)
{
    // The quarter's picture decides the size, so it is looked up first.
    std::string aName;
    float x = 0, y = 0;
    // The first call, with a zero size, only finds the picture's name; the second places the real
    // size.
    PlaceArrow(px, py, 0, 0, theGap, x, y, aName);
    Image* anArrow = DialogImage(aName);
    int w = anArrow != nullptr ? anArrow->mWidth : 0;
    int h = anArrow != nullptr ? anArrow->mHeight : 0;
    PlaceArrow(px, py, w, h, theGap, x, y, aName);
    mComponentImage = anArrow;
    mPointing = true;
    // Design pixels become window pixels for the dialog's rectangle.
    Resize(static_cast<int>(x * gScale), static_cast<int>(y * gScale), static_cast<int>(static_cast<float>(w) * gScale),
           static_cast<int>(static_cast<float>(h) * gScale));
}

void CHelpDialog::PointAt(float x, float y) { Point(x, y, 0); }

void CHelpDialog::PointAtCell(float theCentreX, float theCentreY)
{
    // The cell is remembered so MouseDown can test clicks against it.
    mHasCell = true;
    mCellX = theCentreX;
    mCellY = theCentreY;
    Point(theCentreX, theCentreY, kCellHalf);
}

void CHelpDialog::PlaceWidgets()
{
    PlaceButton(GetButton(kButtonId), mX + mWidth / 2, 2, 70);
    if (mChainScreen != nullptr)
        mChainScreen->SetPosition(static_cast<float>(mX) / gScale + 82, static_cast<float>(mY) / gScale + 59);
}

void CHelpDialog::DrawBackground(Graphics* g)
{
    // The picture is drawn at its own size times gScale rather than stretched, which matches the
    // rectangle Point gives the dialog.
    if (mComponentImage != nullptr)
        g->DrawImageStretched(mComponentImage, 0, 0, Scaled(static_cast<float>(mComponentImage->mWidth)),
                              Scaled(static_cast<float>(mComponentImage->mHeight)));
}

void CHelpDialog::DrawText(Graphics* g)
{
    g->SetColor(Color(255, 255, 255));
    g->SetFont(gAppBase != nullptr ? gAppBase->mDialogsFont : nullptr);
    g->DrawWrappedText(mText, mTextX, mTextY, mTextWidth, mLineSpacing, JUSTIFY_CENTER);
}

void CHelpDialog::DrawContent(Graphics* g) { DrawText(g); }

void CHelpDialog::DrawOpen(Graphics* g)
{
    DrawBackground(g);
    DrawText(g);
    if (mChainScreen != nullptr)
    {
        // The chain screen lies in board coordinates.
        Graphics aG(*g);
        aG.Translate(-mX, -mY);
        mChainScreen->DrawPlain(&aG);
    }
}

void CHelpDialog::DrawSnapshot(Graphics* g)
{
    // The text block is centred vertically in the bubble.
    g->SetFont(gAppBase != nullptr ? gAppBase->mDialogsFont : nullptr);
    int aHeight = g->GetFont() != nullptr
                      ? Graphics::GetWrappedTextHeight(g, mTextWidth, mText, mLineSpacing)
                      : 0;
    // mTextY is recomputed on every snapshot. For example, a bubble 300 high with text 92 high
    // gives 150 - 46 = 104.
    mTextY = mHeight / 2 - aHeight / 2;
    DrawOpen(g);
    DrawOwnWidgets(g);
}

void CHelpDialog::StepContent()
{
    if (mChainScreen != nullptr)
        mChainScreen->Update(false);
}

void CHelpDialog::ButtonDepress(int theId)
{
    if (theId != kButtonId)
        return;
    StartClose();
    // The board hears of the continue at once, and again through OnClosed once the close zoom has
    // ended.
    if (!mMarker.empty())
        if (CBaseBoard* aBoard = CurrentBoard())
            aBoard->OnHelpContinue(mMarker);
}

void CHelpDialog::OnClosed()
{
    if (!mMarker.empty())
        if (CBaseBoard* aBoard = CurrentBoard())
            aBoard->OnHelpClosed(mMarker);
}

Rect CHelpDialog::GetInsetRect()
{
    // In the swap tutorial the inset rectangle is the whole application window.
    if (IsSwapTutorial() && gAppBase != nullptr)
        return Rect(0, 0, gAppBase->mWidth, gAppBase->mHeight);
    return CGameDialog::GetInsetRect();
}

void CHelpDialog::MouseDown(int x, int y, int)
{
    // Clicks count only in the swap tutorial, when open, not closing, and after PointAtCell.
    if (!IsSwapTutorial() || IsZooming() || mClosing || !mHasCell)
        return;
    // The click is turned into design pixels, truncating the offset. For example, mX 300, x 75 and
    // gScale 1.5 give 200 + 50 = 250.
    float px = static_cast<float>(mX) / gScale + static_cast<float>(static_cast<int>(static_cast<float>(x) / gScale));
    float py = static_cast<float>(mY) / gScale + static_cast<float>(static_cast<int>(static_cast<float>(y) / gScale));
    // A click within kCellHalf of the cell's centre acts as the continue button, even though that
    // button is disabled.
    if (px >= mCellX - kCellHalf && px <= mCellX + kCellHalf && py >= mCellY - kCellHalf && py <= mCellY + kCellHalf)
        ButtonDepress(kButtonId);
}

} // namespace Vorn
