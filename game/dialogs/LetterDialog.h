#pragma once
// A letter handed over in the store (id 12): a closed envelope that opens
// into a page with a heading and a body, perhaps a gold cup dropping onto the
// page that flies into the store when the letter closes. It has no open zoom;
// it closes on a click anywhere, by itself after 20 s, or (the letters 450 to
// 454) only by one of its two answer buttons.
#include <string>

#include "game/dialogs/GameDialog.h"
#include "game/scene/BaseBoard.h"

namespace Vorn
{

// The heading (the text before the first line feed, without a carriage
// return that ends it) and the body (the rest after that line feed); a text
// without a line feed is all body.
void SplitLetterText(const std::wstring& theText, std::wstring& theHeading, std::wstring& theBody);

class CLetterDialog : public CGameDialog, public CLetterPresent
{
public:
    CLetterDialog(Image* theBackground, int theTextId);

    void SetPresent(const std::string& theOpenImagePath) override;

    void Update() override;
    void Draw(Graphics* g) override;
    void MouseDown(int x, int y, int theClickCode) override;
    Rect GetInsetRect() override;
    void ButtonDepress(int theId) override;
    void ButtonMouseEnter(int theId) override;

    const std::wstring& GetHeading() const { return mHeading; }
    const std::wstring& GetBody() const { return mBody; }
    Image* GetPresentImage() const { return mPresentImage; }
    Image* GetOpenImage() const { return mOpenImage; }
    bool HasButtons() const { return mHasButtons; }
    float GetLetterTime() const { return mLetterTime; }
    float GetClosedOpacity() const { return mClosedOpacity; }
    float GetOpenOpacity() const { return mOpenOpacity; }
    float GetPresentOpacity() const { return mPresentOpacity; }
    float GetPresentScale() const { return mPresentScale; }

protected:
    void PlaceWidgets() override;
    void DrawOpen(Graphics* g) override;
    void DrawSnapshot(Graphics* g) override;
    void OnClosed() override;

private:
    void DrawPresent(Graphics* g);
    void SetButtonsAlpha(float theAlpha);

    bool mHasButtons;
    std::wstring mHeading;
    std::wstring mBody;
    int mTextId;
    float mLetterTime = 0;
    float mClosedOpacity = 1;
    Image* mClosedImage;
    float mOpenOpacity = 0;
    Image* mOpenImage;
    Image* mPresentImage = nullptr;
    float mPresentOpacity = 0;
    float mPresentScale = 2.5f;
};

} // namespace Vorn
