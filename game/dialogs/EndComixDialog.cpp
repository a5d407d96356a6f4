// The end comic: the scene on the dialog, the scrolling credits, the veil
// that follows them, and the notice to the store at deletion.
#include "game/dialogs/EndComixDialog.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/ImageFont.h"
#include "framework/widgets/DialogButton.h"
#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"
#include "game/app/GameHelpers.h"
#include "game/scene/BaseBoard.h"
#include "game/scene/DrawableObject.h"

namespace Vorn
{

namespace
{

// The credit lines are spaced 28 design pixels apart.
constexpr float kLineSpacing = 28;
const char* const kVeilName = "picture_black";

} // namespace

CEndComixDialog::CEndComixDialog(Image* theBackground)
    : CGameDialog(theBackground, DialogId::EndComix, false),
      mScene("data/end_comix/background.xml")
{
    // The veil starts invisible, and StepContent fades it in later.
    if (CDrawableObject* aVeil = mScene.GetBoard().FindObject(kVeilName))
        aVeil->SetAlpha(0);
    MakeButton(1, "images/interface/stats_screen/cont_button", false);
}

CEndComixDialog::~CEndComixDialog()
{
    // The current board, if there is one, is told that "end_comix" closed when the dialog is
    // destroyed.
    if (CBaseBoard* aBoard = CurrentBoard())
        aBoard->OnMiniGameClosed("end_comix");
}

void CEndComixDialog::Resize(int theX, int theY, int theWidth, int theHeight)
{
    Dialog::Resize(theX, theY, theWidth, theHeight);
    PlaceButton(GetButton(1), mX + mWidth / 2, 0, 64);
    mScene.MoveTo(mX, mY);
    // Every resize restarts the credits 25 design pixels below the dialog's bottom: 625 for a
    // 600-pixel-high dialog at scale 1. The snapshot is then rendered again.
    mCreditsPosition = static_cast<float>(mHeight) / gScale + 25;
    RenderSnapshot();
}

float CEndComixDialog::GetCreditsEnd() const
{
    // For example, 40 lines in a 600-pixel dialog at scale 1 end at -(28 × 40) - 300 = -1420. The
    // last line then sits at -328, above the top.
    return -(kLineSpacing * static_cast<float>(gCredits.size())) - static_cast<float>(mHeight) / gScale / 2;
}

void CEndComixDialog::DrawCredits(Graphics* g)
{
    const Rect anOldClip = g->mClipRect;
    float w = static_cast<float>(mWidth) / gScale;
    // Drawing is clipped to the inner area, a 9-pixel margin at the top and left, w - 16 wide and
    // 585 high in design pixels. The old clip is put back afterwards.
    g->SetClipRect(Rect(Scaled(9), Scaled(9), Scaled(w - 16), Scaled(585)));
    g->SetFont(gAppBase != nullptr ? gAppBase->mDialogsFont : nullptr);
    g->SetColor(Color(255, 255, 255));
    for (size_t i = 0; i < gCredits.size(); i++)
        DrawCentredLine(g, gCredits[i], mWidth,
                        static_cast<int>((mCreditsPosition + kLineSpacing * static_cast<float>(i)) * gScale));
    g->mClipRect = anOldClip;
}

void CEndComixDialog::StepContent()
{
    // Nothing moves or fades while the dialog is zooming.
    if (mStepWasZooming)
        return;
    if (CDrawableObject* aVeil = mScene.GetBoard().FindObject(kVeilName))
        aVeil->SetAlpha(mVeilAlpha);
    mScene.Step();
    const float anEnd = GetCreditsEnd();
    // The credits scroll up at 12 design pixels per second and stop at GetCreditsEnd.
    mCreditsPosition = MaxF(mCreditsPosition - 12 * gFrameTime, anEnd);
    // The veil rises at 50 per second while the credits are between 600 and their end, and falls
    // otherwise. It needs 3.1 s to reach its cap of 155.
    if (mCreditsPosition < 600 && mCreditsPosition > anEnd)
        mVeilAlpha += 50 * gFrameTime;
    else
        mVeilAlpha -= 50 * gFrameTime;
    mVeilAlpha = Clamp(mVeilAlpha, 0, 155);
}

void CEndComixDialog::DrawOpen(Graphics* g)
{
    // The scene is drawn first, then the credits over it, then the background on top of both.
    mScene.Draw(g, mX, mY);
    DrawCredits(g);
    DrawBackground(g);
}

void CEndComixDialog::DrawSnapshot(Graphics* g)
{
    CDrawableObject* aVeil = mScene.GetBoard().FindObject(kVeilName);
    // The veil is flagged as collected only for the snapshot's scene and is reset at once. In the
    // snapshot, the widgets and credits are drawn after the background.
    if (aVeil != nullptr)
        aVeil->SetCollected(true);
    mScene.Draw(g, mX, mY);
    if (aVeil != nullptr)
        aVeil->SetCollected(false);
    DrawBackground(g);
    DrawOwnWidgets(g);
    DrawCredits(g);
}

} // namespace Vorn
