// A dialog's own scene: loading, placing on the dialog, stepping, drawing.
#include "game/dialogs/DialogScene.h"

#include "framework/graphics/Graphics.h"
#include "game/app/GameGlobals.h"
#include "game/scene/BaseBoard.h"
#include "game/scene/DrawableObject.h"

namespace Vorn
{

// The board is built from the scene file and its objects are then loaded from the same path.
CDialogScene::CDialogScene(const std::string& thePath) : mBoard(std::make_unique<CBaseBoard>(thePath, false))
{
    mBoard->LoadObjects(thePath);
}

CDialogScene::~CDialogScene() = default;

void CDialogScene::MoveTo(int x, int y)
{
    // Window pixels become design pixels by dividing by gScale. Only the change is applied to the
    // objects. For example, at gScale 2 a move from (0, 0) to (200, 100) shifts them by (100, 50),
    // and a later move to (220, 100) shifts them by (10, 0).
    float aX = static_cast<float>(x) / gScale;
    float aY = static_cast<float>(y) / gScale;
    mBoard->OffsetObjects(aX - mX, aY - mY);
    mX = aX;
    mY = aY;
}

void CDialogScene::Step()
{
    for (CDrawableObject* anObject : mBoard->GetObjects())
        anObject->Update(anObject == mBoard->GetHoveredObject());
}

void CDialogScene::Draw(Graphics* g, int x, int y)
{
    // The translation is made on a copy, so the caller's Graphics keeps its own transform.
    Graphics aG(*g);
    aG.Translate(-x, -y);
    mBoard->DrawObjectsWithHooks(&aG);
}

} // namespace Vorn
