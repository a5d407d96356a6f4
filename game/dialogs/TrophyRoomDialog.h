#pragma once
// The trophy room (id 8): the player's cups on shelves, a small scene of its
// own ("data/levels/trophy_room/trophy_room.xml") whose cups show the cup
// won, a description box over a hovered cup, and a click on a won cup that
// starts its level again. "data/levels/trophy_room/cups_info.xml" names the
// descriptions and the levels.
#include <map>
#include <string>

#include "game/dialogs/DialogScene.h"
#include "game/dialogs/GameDialog.h"

namespace Vorn
{

class CDrawableObject;
class CXmlNode;

// The two lists of "cups_info.xml": description text ids by cup object name
// (a missing "text" gives -1, no text) and level files by cup name. A later
// entry with the same name replaces the earlier one.
struct CupsInfo
{
    std::map<std::string, int> mTextIds;
    std::map<std::string, std::string> mLevels;
};
CupsInfo ReadCupsInfo(const CXmlNode* theRoot);

class CTrophyRoomDialog : public CGameDialog
{
public:
    explicit CTrophyRoomDialog(Image* theBackground);
    ~CTrophyRoomDialog() override;

    void Resize(int theX, int theY, int theWidth, int theHeight) override;
    void DrawOverlay(Graphics* g) override;
    void MouseMove(int x, int y) override;
    void MouseDrag(int x, int y) override { MouseMove(x, y); }
    void MouseDown(int x, int y, int theClickCode) override;

    // Shows the won cups on the shelves.
    void UpdateCups();
    CBaseBoard* GetScene() const { return &mScene.GetBoard(); }
    const std::map<std::string, std::wstring>& GetDescriptions() const { return mDescriptions; }
    const std::string& GetLevelToStart() const { return mLevelToStart; }
    // The description box of a cup object in design pixels relative to the
    // dialog: false when the cup has no box picture.
    bool GetBoxRect(const CDrawableObject& theCup, Rect& theBox) const;
    // The name a clicked object stands for: "cup_8_gold" -> "cup_8"; empty
    // when the name is no cup's.
    static std::string CupNameOf(const std::string& theObjectName);

protected:
    void DrawOpen(Graphics* g) override;
    void DrawSnapshot(Graphics* g) override;
    void StepContent() override;
    void OnClosed() override;

private:
    void DrawTitle(Graphics* g);

    CDialogScene mScene;
    std::map<std::string, std::wstring> mDescriptions;
    std::map<std::string, std::string> mCupLevels;
    // The scene object of each description, found before the won cups change
    // their pictures (and with them their names).
    std::map<std::string, CDrawableObject*> mCups;
    std::string mLevelToStart;
    Image* mBoxImage;
};

} // namespace Vorn
