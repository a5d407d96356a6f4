// The scene viewer board and its installation from the environment.
#include "game/scene/SceneViewBoard.h"

#include <cstdlib>

#include "framework/widgets/WidgetManager.h"
#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"
#include "game/scene/DrawableObject.h"
#include "game/scene/TutorialGuide.h"

namespace Vorn
{

CSceneViewBoard::CSceneViewBoard(const std::string& theScenePath, const std::string& theGuidePath)
    : CBaseBoard(theScenePath, true)
{
    // The scene's objects are loaded before any guide exists. The guide is made only for a
    // non-empty path; InstallSceneViewer supplies a default path when VORN_GUIDE is unset, so it
    // is empty only when that variable is set but empty.
    LoadObjects(theScenePath);
    if (!theGuidePath.empty())
        mGuide = std::make_unique<CTutorialGuide>(theGuidePath);
}

CSceneViewBoard::~CSceneViewBoard() = default;

void CSceneViewBoard::Update()
{
    CBaseBoard::Update();
    // A true result from the guide's Update ends it; the guide is destroyed, and Draw and
    // MouseDown then skip it.
    if (mGuide != nullptr && mGuide->Update())
        mGuide.reset();
}

void CSceneViewBoard::Draw(Graphics* g)
{
    CBaseBoard::Draw(g);
    if (mGuide != nullptr)
        mGuide->Draw(g);
}

void CSceneViewBoard::MouseDown(int x, int y, int theClickCode)
{
    CBaseBoard::MouseDown(x, y, theClickCode);
    // While a phrase is showing, a click only restarts its timer and reaches no object.
    if (mGuide != nullptr && mGuide->GetCurrentPhrase() != nullptr)
    {
        mGuide->RestartPhraseTimer();
        return;
    }
    // Screen coordinates are divided by gScale to get design coordinates for the mask pick, e.g. x
    // 1536 at gScale 1.5 picks at 1024.
    CDrawableObject* anObject = PickObjectByMask(static_cast<int>(static_cast<float>(x) / gScale),
                                                 static_cast<int>(static_cast<float>(y) / gScale));
    if (anObject == nullptr)
        return;
    // An opened image takes precedence; the opened animation is toggled only for objects without
    // one.
    if (anObject->HasOpenedImage())
        anObject->OpenAfter(0);
    else if (anObject->HasOpenedAnimation())
        anObject->ToggleOpenedAnimation(true);
}

void InstallSceneViewer(CGameApp& theApp)
{
    const char* aScene = getenv("VORN_SCENE");
    // Unset or empty: the normal boards stay.
    if (aScene == nullptr || *aScene == '\0')
        return;
    const char* aGuide = getenv("VORN_GUIDE");
    std::string aScenePath = aScene;
    std::string aGuidePath = aGuide != nullptr ? aGuide : "data/dialogs/tutorial_dialogs/sample_guide.xml";
    // The maker ignores its string argument and copies both paths, so each board it makes shows
    // the same scene and guide.
    auto aMaker = [aScenePath, aGuidePath](const std::string&) -> Widget* {
        return new CSceneViewBoard(aScenePath, aGuidePath);
    };
    theApp.SetBoardMaker(kBoardLoadScreen, aMaker);
    theApp.SetBoardMaker(kBoardMainMenu, aMaker);
}

} // namespace Vorn
