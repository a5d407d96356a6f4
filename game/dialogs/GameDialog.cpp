// The game dialog frame: construction, the own controls beside the dialog,
// the zoom step and the zoom draw, the snapshot, the close and the services
// the dialogs share (sounds, the current board and player, scaled lengths).
#include "game/dialogs/GameDialog.h"

#include "framework/display/DDImage.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/ImageFont.h"
#include "framework/widgets/DialogButton.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"
#include "game/app/GameHelpers.h"
#include "game/scene/BaseBoard.h"

namespace Vorn
{

namespace
{

// A function-local static, so the hook exists on first use whatever the order of static
// initialisation; it starts empty, which means the application plays the sounds.
std::function<void(const std::string&)>& SoundHook()
{
    static std::function<void(const std::string&)> aHook;
    return aHook;
}

} // namespace

void PlayDialogSound(const std::string& theName)
{
    // A non-empty hook takes precedence over the application; with neither a hook nor an
    // application, the sound is dropped without notice.
    if (SoundHook())
        SoundHook()(theName);
    else if (gAppBase != nullptr)
        gAppBase->PlaySound(theName);
}

// Moving in an empty std::function clears the hook, so PlayDialogSound falls back to the
// application.
void SetDialogSoundHook(std::function<void(const std::string&)> theHook) { SoundHook() = std::move(theHook); }

CBaseBoard* CurrentBoard()
{
    // Null both without an application and when the current board is not a CBaseBoard, because
    // dynamic_cast yields null on a type mismatch.
    return gAppBase != nullptr ? dynamic_cast<CBaseBoard*>(gAppBase->GetCurrentBoard()) : nullptr;
}

CPlayerProfile* CurrentProfile() { return gAppBase != nullptr ? gAppBase->GetCurrentProfile() : nullptr; }

// The cast truncates toward zero: with gScale 0.75, Scaled(87) is 65.25, which becomes 65.
int Scaled(float theDesignPixels) { return static_cast<int>(theDesignPixels * gScale); }

int TextWidth(Font* theFont, const std::wstring& theText)
{
    return theFont != nullptr ? theFont->GetStringWidth(theText) : 0;
}

std::wstring DialogText(int theId) { return gAppBase != nullptr ? gAppBase->GetText(theId) : std::wstring(); }

Image* DialogImage(const std::string& thePath, bool theFallback)
{
    return gAppBase != nullptr ? gAppBase->GetImage(thePath, theFallback) : nullptr;
}

void DrawCentredLine(Graphics* g, const std::wstring& theText, int theWidth, int y)
{
    if (g->GetFont() == nullptr)
        return;
    // Both halves use integer division: a width of 401 and a text width of 101 give x = 200 - 50 =
    // 150.
    g->DrawString(theText, theWidth / 2 - TextWidth(g->GetFont(), theText) / 2, y);
}

// ---------------------------------------------------------------------------

CGameDialog::CGameDialog(Image* theBackground, int theId, bool isModal, const GameDialogStyle& theStyle)
    : Dialog(theBackground, nullptr, theId, isModal, L"", L"", L"", -1), mStyle(theStyle)
{
    // Without an open zoom the clock starts at its end, so IsZooming is false from the first step.
    // StepZoom therefore never reaches OnOpened, and the own controls stay hidden until something
    // shows them.
    if (!mStyle.mOpenZoom)
        mZoomTime = mStyle.mZoomLength;
    // SetCursor runs only when the style asks for the standard cursor and an application exists.
    if (mStyle.mStandardCursor && gAppBase != nullptr)
        gAppBase->SetCursor(0);
}

CGameDialog::~CGameDialog()
{
    // Each owned control is first detached from whatever parent holds it and only then deleted, so
    // no parent keeps a pointer to a freed widget.
    for (Widget* aWidget : mOwnWidgets)
    {
        if (aWidget->mParent != nullptr)
            aWidget->mParent->RemoveWidget(aWidget);
        delete aWidget;
    }
}

DialogButton* CGameDialog::MakeButton(int theId, const std::string& theImageBase, bool withDisabledImage)
{
    // Passing this dialog as the listener routes the button's clicks and hovers to ButtonDepress
    // and ButtonMouseEnter here.
    auto* aButton = new DialogButton(nullptr, theId, this);
    aButton->mButtonImage = DialogImage(theImageBase);
    aButton->mDownImage = DialogImage(theImageBase + "_down");
    aButton->mOverImage = DialogImage(theImageBase + "_over");
    if (withDisabledImage)
        aButton->mDisabledImage = DialogImage(theImageBase + "_disabled");
    // AddOwnWidget keeps the button hidden; it appears only when OnOpened or SetOwnWidgetsVisible
    // shows it.
    aButton->mDoFinger = false;
    AddOwnWidget(aButton);
    return aButton;
}

void CGameDialog::SetButtonLabel(DialogButton* theButton, const std::wstring& theLabel, float theTextScale)
{
    theButton->mLabel = theLabel;
    if (gAppBase != nullptr && gAppBase->mSimpleFont != nullptr)
    {
        theButton->SetFont(gAppBase->mSimpleFont);
        // The scale applies only when the button's font is an ImageFont and the text scale is not
        // 1. For example, gScale 1.25 with a text scale of 0.8 gives 1.0.
        if (auto* aFont = dynamic_cast<ImageFont*>(theButton->mFont); aFont != nullptr && theTextScale != 1.0f)
            aFont->SetScale(gScale * theTextScale);
    }
    theButton->SetColor(ButtonWidget::COLOR_LABEL, Color(255, 255, 255));
    theButton->SetColor(ButtonWidget::COLOR_LABEL_HILITE, Color(255, 255, 255));
}

void CGameDialog::PlaceButton(DialogButton* theButton, int theCentreX, float theShiftX, float theUp)
{
    if (theButton == nullptr || theButton->mButtonImage == nullptr)
        return;
    // Example: a 200x60 picture at gScale 1.5 becomes 300x90. With centre 512 and shift 2, x = 512
    // - 150 + 3 = 365, and the top sits theUp*1.5 above mY + mHeight in window pixels.
    float w = static_cast<float>(theButton->mButtonImage->mWidth) * gScale;
    float h = static_cast<float>(theButton->mButtonImage->mHeight) * gScale;
    theButton->Resize(static_cast<int>(static_cast<float>(theCentreX) - w / 2 + theShiftX * gScale),
                      static_cast<int>(static_cast<float>(mY + mHeight) - theUp * gScale), static_cast<int>(w),
                      static_cast<int>(h));
}

void CGameDialog::AddOwnWidget(Widget* theWidget)
{
    theWidget->SetVisible(false);
    theWidget->mDoFinger = false;
    mOwnWidgets.push_back(theWidget);
}

DialogButton* CGameDialog::GetButton(int theId) const
{
    for (Widget* aWidget : mOwnWidgets)
        if (auto* aButton = dynamic_cast<DialogButton*>(aWidget); aButton != nullptr && aButton->mId == theId)
            return aButton;
    return nullptr;
}

void CGameDialog::SetOwnWidgetsVisible(bool isVisible)
{
    for (Widget* aWidget : mOwnWidgets)
        aWidget->SetVisible(isVisible);
}

void CGameDialog::AddedToManager(WidgetManager* theManager)
{
    // The own controls join the manager after the dialog, as its siblings at the top level and in
    // the order they were added.
    Dialog::AddedToManager(theManager);
    for (Widget* aWidget : mOwnWidgets)
        theManager->AddWidget(aWidget);
}

void CGameDialog::RemovedFromManager(WidgetManager* theManager)
{
    Dialog::RemovedFromManager(theManager);
    for (Widget* aWidget : mOwnWidgets)
        theManager->RemoveWidget(aWidget);
}

void CGameDialog::Resize(int theX, int theY, int theWidth, int theHeight)
{
    // The base resize comes first, so PlaceWidgets reads the new rectangle. The snapshot is
    // rendered last, so it shows the controls at their new places.
    Dialog::Resize(theX, theY, theWidth, theHeight);
    PlaceWidgets();
    RenderSnapshot();
}

bool CGameDialog::StepZoom()
{
    // Outside a zoom nothing advances, and false lets Update run StepContent.
    if (!IsZooming())
        return false;
    mZoomTime += gFrameTime;
    if (IsZooming())
        return false;
    // The zoom ended while closing. The application drops the dialog first, then OnClosed runs on
    // the still-living object. Returning true makes Update skip StepContent.
    if (mClosing)
    {
        if (gAppBase != nullptr)
            gAppBase->CloseDialogObject(this);
        OnClosed();
        return true;
    }
    // The zoom ended while opening. With a length of 0.8 and frames of 0.016 this happens at about
    // the 50th step.
    OnOpened();
    return false;
}

void CGameDialog::Update()
{
    Dialog::Update();
    // MarkDirty runs on every step, even frozen ones, so the dialog is redrawn each frame.
    MarkDirty();
    // When unfocused under mFocusTest, or with no application, the step stops here: zoom time,
    // mStepWasZooming and the step hooks all stay as they are.
    if (mStyle.mFocusTest && (gAppBase == nullptr || !gAppBase->mHasFocus))
        return;
    // Taken before StepZoom, so it is still true on the step whose zoom ends.
    mStepWasZooming = IsZooming();
    StepBeforeZoom();
    if (StepZoom())
        return;
    StepContent();
}

void CGameDialog::StartClose(bool withSound, bool withSnapshot)
{
    if (withSound)
        PlayDialogSound("sounds/game_sounds/button_click");
    // A fresh snapshot shows the current look, controls included. Without one, the close zoom
    // draws the older snapshot.
    if (withSnapshot)
        RenderSnapshot();
    // Resetting the same clock makes IsZooming true again, and mClosing makes DrawZoom run the
    // opacity backwards. The live controls are hidden because the snapshot already shows them.
    mZoomTime = 0;
    mClosing = true;
    SetOwnWidgetsVisible(false);
}

void CGameDialog::ButtonDepress(int theId)
{
    // Only id 1 closes here; dialogs with other buttons override this.
    if (theId == 1)
        StartClose();
}

void CGameDialog::ButtonMouseEnter(int) { PlayDialogSound("sounds/game_sounds/button_enter"); }

// ---------------------------------------------------------------------------
// Drawing

void CGameDialog::DrawBackground(Graphics* g)
{
    // Stretched to the dialog's size, so a resize rescales the picture.
    if (mComponentImage != nullptr)
        g->DrawImageStretched(mComponentImage, 0, 0, mWidth, mHeight);
}

void CGameDialog::DrawOpen(Graphics* g)
{
    DrawBackground(g);
    DrawContent(g);
}

void CGameDialog::DrawOwnWidgets(Graphics* g)
{
    for (Widget* aWidget : mOwnWidgets)
    {
        // Each control gets its own copy of the graphics, so translations do not add up. Its
        // window position is turned into one relative to the dialog.
        Graphics aG(*g);
        aG.Translate(aWidget->mX - mX, aWidget->mY - mY);
        aWidget->Draw(&aG);
    }
}

void CGameDialog::DrawSnapshot(Graphics* g)
{
    DrawOpen(g);
    DrawOwnWidgets(g);
}

void CGameDialog::RenderSnapshot()
{
    // The graphics draws into the image, so it is released before the image.
    mSnapshotGraphics.reset();
    mSnapshot.reset();
    // With a zero or negative size no snapshot exists, and DrawZoom then draws nothing.
    if (mWidth <= 0 || mHeight <= 0)
        return;
    mSnapshot = std::make_unique<DDImage>();
    // A transparent canvas: a blank image may otherwise be drawn on a surface
    // without alpha, where the frame's transparent corners would turn black.
    mSnapshot->SetPixels(nullptr, mWidth, mHeight, true);
    // The graphics stays in a member after the draw, together with its image.
    mSnapshotGraphics = std::make_unique<Graphics>(mSnapshot.get());
    DrawSnapshot(mSnapshotGraphics.get());
}

void CGameDialog::DrawZoom(Graphics* g)
{
    // With no snapshot, or Zoom::None, nothing appears while zooming.
    if (mSnapshot == nullptr || mStyle.mZoom == GameDialogStyle::Zoom::None)
        return;
    const float aLength = mStyle.mZoomLength;
    // Opening uses t/L and closing uses (L - t)/L. For example, L 0.8 with closing t 0.2 gives
    // 0.75.
    float anOpacity = Clamp((mClosing ? aLength - mZoomTime : mZoomTime) / aLength, 0, 1);
    // For Linear the scale equals the opacity; Pop replaces it below.
    float aScale = anOpacity;
    const Rect anOldClip = g->mClipRect;
    if (mStyle.mZoom == GameDialogStyle::Zoom::Pop)
    {
        aScale = PopScale(mZoomTime, aLength, mClosing);
        // The clip grows so that the overshoot is not cut at the dialog's edge. For example, a
        // margin of 100 scaled at gScale 1.5 gives 150, so the clip is (-150, -150, w+300, h+300).
        int aMargin = mStyle.mScaledMargin ? Scaled(static_cast<float>(mStyle.mClipMargin)) : mStyle.mClipMargin;
        if (aMargin > 0)
            g->SetClipRect(Rect(-aMargin, -aMargin, mWidth + 2 * aMargin, mHeight + 2 * aMargin));
    }
    const float w = static_cast<float>(mWidth);
    const float h = static_cast<float>(mHeight);
    g->SetColorizeImages(true);
    g->SetColor(Color(255, 255, 255, static_cast<int>(anOpacity * 255)));
    // The image is centred on the dialog: width 400 at scale 0.5 gives x = 200 - 100 = 100 and a
    // drawn width of 200.
    g->DrawImageStretched(mSnapshot.get(), static_cast<int>(static_cast<float>(mWidth / 2) - w * aScale / 2),
                          static_cast<int>(static_cast<float>(mHeight / 2) - h * aScale / 2),
                          static_cast<int>(w * aScale), static_cast<int>(h * aScale));
    // Colourising is switched off and the clip restored, so later drawing is neither tinted nor
    // clipped differently.
    g->SetColorizeImages(false);
    g->mClipRect = anOldClip;
}

void CGameDialog::Draw(Graphics* g)
{
    // Both zooms draw the snapshot; only the open state draws the live look.
    if (IsZooming())
        DrawZoom(g);
    else
        DrawOpen(g);
}

} // namespace Vorn
