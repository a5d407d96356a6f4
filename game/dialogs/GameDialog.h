#pragma once
// The frame every game dialog and mini-game shares: a framework Dialog with
// its own image buttons (and other controls) beside it at the top level of
// the tree, hidden until the open zoom ends; a snapshot of itself that the
// zooms draw instead of the live content; the closing flag and the zoom
// time; the button sounds; and the hand-over to the follow-up, which runs
// after the dialog has left the tree, on the still-living object.
//
// The differences between the dialogs are parameters (GameDialogStyle): the
// zoom length, the clip margin of the zoom draw, a linear zoom, no open zoom,
// no zoom draw at all, whether an unfocused window freezes the dialog and
// whether it sets the standard pointer.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/widgets/Dialog.h"

namespace Vorn
{

class CBaseBoard;
class CPlayerProfile;
class DDImage;
class DialogButton;
class Font;
class Graphics;
class Image;

// Seconds of a dialog's open and close zoom.
constexpr float gDialogAnimTime = 0.8f;

struct GameDialogStyle
{
    enum class Zoom
    {
        Pop,    // to 110 % and back (PopScale), opacity linear
        Linear, // scale and opacity both linear, no overshoot
        None,   // nothing drawn while zooming
    };
    Zoom mZoom = Zoom::Pop;
    float mZoomLength = gDialogAnimTime;
    // Pixels the clip grows by on every side while zooming (0: not widened);
    // with mScaledMargin the margin is multiplied by gScale.
    int mClipMargin = 100;
    bool mScaledMargin = false;
    // False: the dialog starts open (zoom time at its end), so only the close zooms.
    bool mOpenZoom = true;
    // False: the dialog keeps zooming while the window is unfocused.
    bool mFocusTest = true;
    // False: the dialog leaves the cursor as it is.
    bool mStandardCursor = true;
};

class CGameDialog : public Dialog
{
public:
    CGameDialog(Image* theBackground, int theId, bool isModal, const GameDialogStyle& theStyle = GameDialogStyle());
    ~CGameDialog() override;

    void AddedToManager(WidgetManager* theManager) override;
    void RemovedFromManager(WidgetManager* theManager) override;
    void Update() override;
    void Draw(Graphics* g) override;
    void Resize(int theX, int theY, int theWidth, int theHeight) override;
    void MouseDown(int, int, int) override {}
    void MouseDrag(int, int) override {}
    // The continue button (id 1) closes; other ids are the dialog's own.
    void ButtonDepress(int theId) override;
    void ButtonMouseEnter(int theId) override;

    // Draws the dialog as it looks fully open into the snapshot image.
    virtual void RenderSnapshot();
    // Starts the close zoom: the click sound (when asked), a new snapshot
    // (when asked), zoom time 0, closing, the own controls hidden.
    void StartClose(bool withSound = true, bool withSnapshot = true);

    bool IsClosing() const { return mClosing; }
    float GetZoomTime() const { return mZoomTime; }
    bool IsZooming() const { return mZoomTime < mStyle.mZoomLength; }
    // Open and not closing: the zoom has ended and no close has started.
    bool IsOpen() const { return !mClosing && !IsZooming(); }
    DDImage* GetSnapshot() const { return mSnapshot.get(); }
    const std::vector<Widget*>& GetOwnWidgets() const { return mOwnWidgets; }
    DialogButton* GetButton(int theId) const;

protected:
    // A button of the frame's kind: no frame image, the dialog as listener,
    // the state images base, base + "_down", "_over" (and "_disabled"),
    // hidden, no hand cursor. It is added to the own controls.
    DialogButton* MakeButton(int theId, const std::string& theImageBase, bool withDisabledImage);
    // Gives a button a label in a copy of the simple font, opaque white in
    // both states; a text scale other than 1 scales the copy to gScale times
    // that scale.
    static void SetButtonLabel(DialogButton* theButton, const std::wstring& theLabel, float theTextScale = 1.0f);
    // Places a button at its picture's size times gScale: its middle at
    // theCentreX (window pixels) moved theShiftX design pixels, its top theUp
    // design pixels above the dialog's bottom.
    void PlaceButton(DialogButton* theButton, int theCentreX, float theShiftX, float theUp);
    // Takes a control (owned) that lives beside the dialog and is shown
    // with the buttons; controls are added to the manager in this order.
    void AddOwnWidget(Widget* theWidget);
    void SetOwnWidgetsVisible(bool isVisible);

    // Places the own controls for the new rectangle.
    virtual void PlaceWidgets() {}
    // The content drawn over the background when fully open.
    virtual void DrawContent(Graphics*) {}
    // The background, by default stretched over the dialog.
    virtual void DrawBackground(Graphics* g);
    // The look when open: background and content.
    virtual void DrawOpen(Graphics* g);
    // What the snapshot holds: the open look and the own controls.
    virtual void DrawSnapshot(Graphics* g);
    // Work of a step before the zoom step (after the focus test).
    virtual void StepBeforeZoom() {}
    // Work of a step after the zoom step (not run on the step that closed it).
    virtual void StepContent() {}
    // The open zoom ended: the own controls appear.
    virtual void OnOpened() { SetOwnWidgetsVisible(true); }
    // The close zoom ended and the dialog has left the tree.
    virtual void OnClosed() {}

    // The zoom draw of the snapshot.
    void DrawZoom(Graphics* g);
    // Each own control at its place relative to the dialog.
    void DrawOwnWidgets(Graphics* g);
    // The zoom step: true when the dialog closed on this step.
    bool StepZoom();

    GameDialogStyle mStyle;
    std::vector<Widget*> mOwnWidgets;
    std::unique_ptr<DDImage> mSnapshot;
    std::unique_ptr<Graphics> mSnapshotGraphics;
    bool mClosing = false;
    float mZoomTime = 0;
    // The current step began during a zoom (also on the step that ends it).
    bool mStepWasZooming = false;
};

// --- services of the dialogs ----------------------------------------------------

// Plays a sound effect by name through the application (or the test hook).
void PlayDialogSound(const std::string& theName);
// Replaces the application as the player of dialog sounds (tests); an empty
// function restores it.
void SetDialogSoundHook(std::function<void(const std::string&)> theHook);
// The current board as a board, or null.
CBaseBoard* CurrentBoard();
// The current player, or null.
CPlayerProfile* CurrentProfile();
// A design length in window pixels, truncated.
int Scaled(float theDesignPixels);
// The width of a text in a font; 0 without a font.
int TextWidth(Font* theFont, const std::wstring& theText);
// A game text by id; empty without an application.
std::wstring DialogText(int theId);
// An image from the application's cache with the fallback.
Image* DialogImage(const std::string& thePath, bool theFallback = true);
// Draws theText with its baseline at y, centred horizontally in a width.
void DrawCentredLine(Graphics* g, const std::wstring& theText, int theWidth, int y);

} // namespace Vorn
