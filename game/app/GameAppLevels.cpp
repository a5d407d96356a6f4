// The board factory: level files opened as the board their "level_type"
// names, one board at a time.
#include <algorithm>

#include "framework/core/Common.h"
#include "framework/widgets/Dialog.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/GameApp.h"
#include "game/app/MouseWidget.h"
#include "game/app/XmlNode.h"

namespace Vorn
{

void CGameApp::SetBoardMaker(int theKind, BoardMaker theMaker)
{
    if (theKind >= 0 && theKind < kNumBoardKinds)
        mBoardMakers[theKind] = std::move(theMaker);
}

int CGameApp::GetLevelType(const std::string& thePath)
{
    std::unique_ptr<CXmlNode> aRoot = LoadXmlFile(thePath);
    if (!aRoot)
        return kBoardMainMenu;
    CXmlAttribute* aType = aRoot->FindAttribute("level_type");
    if (aType == nullptr)
        return kBoardMainMenu;
    const struct
    {
        const char* mName;
        int mKind;
    } kKinds[] = {{"load_screen", kBoardLoadScreen}, {"main_menu", kBoardMainMenu}, {"swap_board", kBoardSwap},
                  {"store", kBoardStore},            {"ho", kBoardHiddenObject},    {"chain_board", kBoardChain},
                  {"frame_comics", kBoardFrameComics}};
    for (const auto& aKind : kKinds)
        if (aType->mValue == aKind.mName)
            return aKind.mKind;
    return kBoardMainMenu;
}

void CGameApp::LoadLevel(const std::string& thePath)
{
    // The store's visitor points forget their visitors: the old board's
    // objects go with it, and the new board attaches its own.
    if (mResetPersonPoints)
        mResetPersonPoints();
    std::string aPath = StringToLower(thePath);
    Widget* anOldBoard = mCurrentBoard;
    int aKind = GetLevelType(aPath);
    Widget* aBoard = mBoardMakers[aKind] ? mBoardMakers[aKind](aPath) : nullptr;
    if (aBoard == nullptr)
        DebugPrint(L"LoadLevel: no board of kind %d for %s\r\n", aKind, aPath.c_str());

    if (mMouseWidget == nullptr && mWidgetManager != nullptr)
    {
        mMouseWidget = new CMouseWidget();
        mMouseWidget->Resize(0, 0, mWidth, mHeight);
        mWidgetManager->AddWidget(mMouseWidget);
    }
    if (aBoard != nullptr && mWidgetManager != nullptr)
    {
        aBoard->Resize(0, 0, mWidth, mHeight);
        mWidgetManager->AddWidget(aBoard);
        mWidgetManager->SetFocus(aBoard);
        // The cursor widget stays on top of every board.
        if (mMouseWidget != nullptr)
            mWidgetManager->BringToFront(mMouseWidget);
    }
    if (anOldBoard != nullptr)
    {
        if (mWidgetManager != nullptr)
            mWidgetManager->RemoveWidget(anOldBoard);
        DeferDelete(anOldBoard);
    }
    mCurrentBoard = aBoard;
    while (!mDialogList.empty())
    {
        Dialog* aDialog = mDialogList.front();
        CloseDialogObject(aDialog);
        if (mDialogList.empty() || mDialogList.front() != aDialog)
            continue;
        // Registered under another id than its own: closed by the id it was
        // registered under, so the loop always ends.
        auto it = std::find_if(mDialogMap.begin(), mDialogMap.end(),
                               [aDialog](const auto& anEntry) { return anEntry.second == aDialog; });
        if (it != mDialogMap.end())
            CloseDialog(it->first);
        else
            mDialogList.erase(mDialogList.begin());
    }
}

} // namespace Vorn
