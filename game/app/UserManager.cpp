// The user manager: players, the current player and the profile file.
#include "game/app/UserManager.h"

#include <algorithm>

#include "framework/app/VornAppBase.h"
#include "framework/core/Buffer.h"
#include "framework/core/Common.h"
#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"
#include "game/app/PlayerProfile.h"
#include "game/app/XmlNode.h"
#include "platform/os/Files.h"
#include "platform/window/MessageBox.h"

namespace Vorn
{

CUserManager::CUserManager() : mFolder(gAppDataFolder), mSyncedWithDemo(true) { Open(); }

CUserManager::CUserManager(const std::wstring& theFolder) : mFolder(theFolder) { Open(); }

void CUserManager::Open()
{
    if (!mFolder.empty() && mFolder.back() != L'/' && mFolder.back() != L'\\')
        mFolder += L'/';
    Load();
}

CUserManager::~CUserManager()
{
    // The game is going down: a failure now goes to the debug output only.
    mClosing = true;
    Save();
    mCurrent = nullptr;
    mProfiles.clear();
}

// The block's first byte: no file, the file's bytes follow, or a file that
// could not be read (or was past the readers' size).
enum PlayersFileState : uint8_t
{
    kPlayersFileAbsent = 0,
    kPlayersFileBytes = 1,
    kPlayersFileUnreadable = 2,
};

void CUserManager::SyncFileWithDemo(const std::string& thePath)
{
    VornAppBase* anApp = gFrameworkApp;
    if (!mSyncedWithDemo || anApp == nullptr || thePath.empty() ||
        !(anApp->DemoRecording() || anApp->DemoReplaying()))
        return;
    Buffer aBlock;
    if (anApp->DemoRecording())
    {
        std::vector<uint8_t> aBytes;
        if (Platform::ReadWholeFile(thePath, aBytes, kFileBounds.mFileBytes))
        {
            aBlock.WriteByte(kPlayersFileBytes);
            aBlock.WriteBytes(aBytes.data(), aBytes.size());
        }
        else
            aBlock.WriteByte(Platform::FileExists(thePath) ? kPlayersFileUnreadable : kPlayersFileAbsent);
    }
    DemoSyncBuffer(aBlock, anApp);
    if (!anApp->DemoReplaying() || anApp->DemoReplayStopped())
        return;

    // The replay reads what the recording read, from its own folder: the
    // recorded bytes become the file there (and anything the replay makes
    // of them, such as a damaged file moved aside, stays there).
    aBlock.SeekFront();
    const size_t aSize = size_t(aBlock.GetDataLen());
    const uint8_t aState = aSize > 0 ? aBlock.ReadByte() : 0xFF;
    if (aState > kPlayersFileUnreadable || (aState != kPlayersFileBytes && aSize != 1) ||
        aSize - 1 > kFileBounds.mFileBytes)
    {
        DebugPrint(L"profiles: the demo's players' file block is malformed (%d bytes)\r\n", int(aSize));
        anApp->FailDemo("the players' file block is no file the recording could have read");
        return;
    }
    if (Platform::FileExists(thePath))
        Platform::DeleteFile(thePath);
    if (aState == kPlayersFileAbsent)
        return;
    // A file the recording could not read stands here as an empty one,
    // which the reader refuses just the same.
    const uint8_t* aBytes = aState == kPlayersFileBytes ? aBlock.GetData() + 1 : nullptr;
    const size_t aLength = aState == kPlayersFileBytes ? aSize - 1 : 0;
    Platform::CreateFolders(WStringToString(mFolder));
    if (!Platform::WriteFileAtomically(thePath, aBytes, aLength))
        anApp->FailDemo("the replay's copy of the players' file could not be written");
}

void CUserManager::Load()
{
    std::string aPath = WStringToString(GetFilePath());
    SyncFileWithDemo(aPath);
    std::string anError;
    std::unique_ptr<CXmlNode> aRoot = LoadXmlFileW(GetFilePath(), &anError, kFileBounds);
    if (!aRoot)
    {
        if (!aPath.empty() && Platform::FileExists(aPath))
            KeepAside(anError);
        return;
    }
    std::string aRefusal = ReadPlayers(*aRoot);
    if (!aRefusal.empty())
    {
        mProfiles.clear();
        mCurrent = nullptr;
        KeepAside(aPath + ": " + aRefusal);
    }
}

std::string CUserManager::ReadPlayers(const CXmlNode& theRoot)
{
    std::wstring anActive;
    if (CXmlAttribute* anAttribute = theRoot.FindAttribute("active_user"))
        anActive = SymbolsToName(anAttribute->mValue);
    for (int i = 0; i < theRoot.GetChildCount(); i++)
    {
        auto aProfile = std::make_unique<CPlayerProfile>(this);
        aProfile->ReadXml(*theRoot.GetChildAt(i));
        if (anActive.empty() || aProfile->mName == anActive)
            mCurrent = aProfile.get();
        mProfiles.push_back(std::move(aProfile));
    }
    // What is read must save again: the writer spells out every default a
    // terse file leaves out (a bare <user/> is eight elements again, an entry
    // of a saved scene six), so a file inside the bounds can grow past them.
    // Such a file is refused now, not at the first save.
    std::string aBounds = CheckSavesAgain();
    if (!aBounds.empty())
        return "it would not save again: " + aBounds;
    return std::string();
}

std::string CUserManager::CheckSavesAgain() const
{
    CXmlNode aTree;
    BuildTree(aTree);
    std::string aText;
    return PrintXmlTreeInBounds(aTree, aText, kFileBounds);
}

std::string CUserManager::CheckRoomToGrow() const
{
    CXmlNode aTree;
    BuildTree(aTree);
    std::string aText;
    std::string aBounds = PrintXmlTreeInBounds(aTree, aText, kFileBounds);
    if (!aBounds.empty())
        return aBounds;
    // The file as it is: its bytes, the declaration and the root, and each
    // player at the larger of its own size and the long-play size.
    CXmlSize aGrown;
    aGrown.mBytes = static_cast<long long>(aText.size());
    aGrown.mNodes = 2;
    aGrown.mAttributes = aTree.GetAttributeCount();
    for (int i = 0; i < aTree.GetChildCount(); i++)
    {
        const CXmlSize aPlayer = MeasureXmlNode(*aTree.GetChildAt(i), 1);
        aGrown.mBytes += std::max(0LL, kLongPlay.mBytes - aPlayer.mBytes);
        aGrown.mNodes += std::max(aPlayer.mNodes, kLongPlay.mNodes);
        aGrown.mAttributes += std::max(aPlayer.mAttributes, kLongPlay.mAttributes);
    }
    const char* aOnce = " once every player has played long";
    if (aGrown.mBytes > static_cast<long long>(kFileBounds.mFileBytes))
        return "larger than " + std::to_string(kFileBounds.mFileBytes) + " bytes" + aOnce;
    if (aGrown.mNodes > kFileBounds.mNodes)
        return "more than " + std::to_string(kFileBounds.mNodes) + " nodes in the file" + aOnce;
    if (aGrown.mAttributes > kFileBounds.mAttributes)
        return "more than " + std::to_string(kFileBounds.mAttributes) + " attributes in the file" + aOnce;
    return std::string();
}

void CUserManager::KeepAside(const std::string& theError)
{
    std::string aPath = WStringToString(GetFilePath());
    mLoadError = theError;
    // Damaged or unreadable: keep it, under a name nothing else uses.
    std::string anAside = aPath + ".bad";
    for (int i = 2; Platform::FileExists(anAside) && i < 1000; i++)
        anAside = aPath + ".bad." + std::to_string(i);
    if (!Platform::FileExists(anAside) && Platform::RenameFile(aPath, anAside))
        mKeptAside = StringToWString(anAside);
    else
        mSaveBlocked = true;
    DebugPrint(L"profiles: %s could not be read; %s\r\n", aPath.c_str(),
               mSaveBlocked ? "it is left alone and nothing is saved in this run" : "kept aside");
    std::wstring aText = L"The players' file could not be read (" + StringToWString(theError) + L").\n\n";
    if (mSaveBlocked)
        aText += L"It could not be moved aside either, so it is left as it is, and nothing is saved "
                 L"until the game is started again.";
    else
        aText += L"It has been kept as " + mKeptAside + L", and the game starts without players.";
    TellPlayer(aText);
}

void CUserManager::BuildTree(CXmlNode& theRoot) const
{
    theRoot.mName = "root";
    if (mCurrent != nullptr)
        theRoot.AddAttribute("active_user", NameToSymbols(mCurrent->mName));
    for (const auto& aProfile : mProfiles)
        aProfile->WriteXml(*theRoot.AddChild("user"));
}

bool CUserManager::Save()
{
    if (mSaveBlocked)
        return false;
    std::string aFolder = WStringToString(mFolder);
    if (!aFolder.empty() && !Platform::FileExists(WStringToString(GetFilePath())))
        Platform::CreateFolders(aFolder);
    CXmlNode aRoot;
    BuildTree(aRoot);
    mSaveError.clear();
    if (SaveXmlFile(GetFilePath(), aRoot, &mSaveError, kFileBounds))
        return true;
    // Either it could not be written, or it was past the readers' bounds
    // (then it is not written, and the last one that fitted stays).
    const bool aTooLarge = mSaveError != kXmlNotWritten;
    mFailedSaves++;
    DebugPrint(L"profiles: could not write %ls: %s\r\n", GetFilePath().c_str(), mSaveError.c_str());
    if (!mToldSaveFailure && !mClosing)
    {
        mToldSaveFailure = true;
        std::wstring aHelp =
            aTooLarge ? L"Deleting players you no longer play (click the player's name in the main menu) makes room"
                      : L"Make sure the disk has free space and that the folder " + mFolder + L" can be written to";
        TellPlayer(L"Your progress can't be saved: the players' file " + GetFilePath() + L" was not written (" +
                   StringToWString(mSaveError) + L").\n\n" + aHelp +
                   L". The game saves again at every change and when it closes, so your progress is kept as soon "
                   L"as it can be written; until then the last saved file stays as it was.");
    }
    return false;
}

void CUserManager::TellPlayer(const std::wstring& theText)
{
    if (gAppBase != nullptr)
        gAppBase->ShowMessageBox(theText, gAppBase->mTitle, VMB_OK | VMB_ICONWARNING);
    else
        ShowMessageBox(0, theText, L"Players", VMB_OK | VMB_ICONWARNING);
}

CPlayerProfile* CUserManager::GetProfileAt(int theIndex) const
{
    if (theIndex < 0 || theIndex >= GetProfileCount())
        return nullptr;
    return mProfiles[static_cast<size_t>(theIndex)].get();
}

std::wstring CUserManager::GetCurrentName() const { return mCurrent != nullptr ? mCurrent->mName : std::wstring(); }

bool CUserManager::HasProfileNamed(const std::wstring& theName) const
{
    for (const auto& aProfile : mProfiles)
        if (aProfile->mName == theName)
            return true;
    return false;
}

void CUserManager::NotifyPlayerChanged()
{
    if (mPlayerChanged)
        mPlayerChanged();
}

bool CUserManager::CreateProfile(const std::wstring& theName, bool theRelax)
{
    if (HasProfileNamed(theName))
        return false;
    auto aProfile = std::make_unique<CPlayerProfile>(this);
    aProfile->mName = theName;
    aProfile->mTimedMode = !theRelax;
    CPlayerProfile* aPrevious = mCurrent;
    mCurrent = aProfile.get();
    mProfiles.push_back(std::move(aProfile));
    // The file keeps room for every player to play on: a new player that
    // would take that room is not made, and the list and the file stay as
    // they were.
    std::string aBounds = CheckRoomToGrow();
    if (!aBounds.empty())
    {
        mProfiles.pop_back();
        mCurrent = aPrevious;
        DebugPrint(L"profiles: no new player: no room left to play on (%s)\r\n", aBounds.c_str());
        TellPlayer(L"The new player was not made: the players' file keeps room for every player to play on, and "
                   L"with one more player it would be too large to save (" +
                   StringToWString(aBounds) +
                   L").\n\nEvery player is kept as before. Delete the players you no longer play until there is room "
                   L"for a new one.");
        return false;
    }
    Save();
    NotifyPlayerChanged();
    return true;
}

void CUserManager::SelectProfile(const std::wstring& theName)
{
    if (mCurrent == nullptr || mCurrent->mName != theName)
        NotifyPlayerChanged();
    for (const auto& aProfile : mProfiles)
        if (aProfile->mName == theName)
        {
            mCurrent = aProfile.get();
            Save();
            return;
        }
}

void CUserManager::DeleteProfile(const std::wstring& theName)
{
    if (mCurrent != nullptr && mCurrent->mName == theName)
        mCurrent = nullptr;
    for (auto it = mProfiles.begin(); it != mProfiles.end(); ++it)
        if ((*it)->mName == theName)
        {
            if (mCurrent == it->get())
                mCurrent = nullptr;
            mProfiles.erase(it);
            break;
        }
    if (mCurrent == nullptr && !mProfiles.empty())
    {
        mCurrent = mProfiles.front().get();
        NotifyPlayerChanged();
    }
    Save();
}

} // namespace Vorn
