#pragma once
// The speech bubble of the tutorial and of the in-game hints (id 3): one
// wrapped text and a continue button, optionally an arrow bubble pointing at
// a swap cell or a screen point. Its marker goes back to the current board
// when the button is pressed and again once the bubble has closed; the swap
// tutorial's markers make the pointed cell the only thing to click.
#include <memory>
#include <string>

#include "game/dialogs/GameDialog.h"
#include "game/scene/BaseBoard.h"

namespace Vorn
{

class CDrawableObject;

class CHelpDialog : public CGameDialog, public CHelpPointing
{
public:
    CHelpDialog(Image* theBackground, int theTextId, const std::string& theMarker);
    ~CHelpDialog() override;

    void PointAt(float x, float y) override;
    void PointAtCell(float theCentreX, float theCentreY) override;
    bool IsPointing() const override { return mPointing; }

    Rect GetInsetRect() override;
    void MouseDown(int x, int y, int theClickCode) override;
    void ButtonDepress(int theId) override;

    const std::string& GetMarker() const { return mMarker; }
    const std::wstring& GetText() const { return mText; }
    int GetTextY() const { return mTextY; }
    CDrawableObject* GetChainScreen() const { return mChainScreen.get(); }
    // The remembered cell's square is set.
    bool HasCell() const { return mHasCell; }

    // The top-left corner (design pixels) of an arrow bubble of theWidth x
    // theHeight pointing at (px, py), kept theGap away on both axes, and the
    // arrow picture's name for that quarter.
    static void PlaceArrow(float px, float py, int theWidth, int theHeight, float theGap, float& x, float& y,
                           std::string& theImageName);

protected:
    void PlaceWidgets() override;
    void DrawBackground(Graphics* g) override;
    void DrawContent(Graphics* g) override;
    void DrawOpen(Graphics* g) override;
    void DrawSnapshot(Graphics* g) override;
    void StepContent() override;
    void OnClosed() override;

private:
    bool IsSwapTutorial() const;
    void Point(float px, float py, float theGap);
    void DrawText(Graphics* g);

    std::wstring mText;
    std::string mMarker;
    bool mHasCell = false;
    float mCellX = 0;
    float mCellY = 0;
    int mTextX;
    int mTextWidth;
    int mLineSpacing;
    int mTextY;
    bool mPointing = false;
    std::unique_ptr<CDrawableObject> mChainScreen;
};

} // namespace Vorn
