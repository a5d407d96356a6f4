// The user manager: players, the current player and the profile file.
#include "game/app/UserManager.h"

#include "framework/core/Common.h"
#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"
#include "game/app/PlayerProfile.h"
#include "game/app/XmlNode.h"
#include "platform/os/Files.h"
#include "platform/window/MessageBox.h"

namespace Vorn
{

CUserManager::CUserManager() : CUserManager(gAppDataFolder) {}

CUserManager::CUserManager(const std::wstring& theFolder) : mFolder(theFolder)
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

void CUserManager::Load()
{
    std::string anError;
    std::unique_ptr<CXmlNode> aRoot = LoadXmlFileW(GetFilePath(), &anError, kFileBounds);
    if (!aRoot)
    {
        std::string aPath = WStringToString(GetFilePath());
        if (!aPath.empty() && Platform::FileExists(aPath))
            KeepAside(anError);
        return;
    }
    std::string aRefusal = ReadPlayers(*aRoot);
    if (!aRefusal.empty())
    {
        mProfiles.clear();
        mCurrent = nullptr;
        KeepAside(WStringToString(GetFilePath()) + ": " + aRefusal);
    }
}

std::string CUserManager::ReadPlayers(const CXmlNode& theRoot)
{
    // The scan before the parser holds the file to the bound with the line;
    // this holds any tree given here to it too.
    if (theRoot.GetChildCount() > kMaxPlayers)
        return "more than " + std::to_string(kMaxPlayers) + " players";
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
    CXmlNode aTree;
    BuildTree(aTree);
    std::string aText;
    std::string aBounds = PrintXmlTreeInBounds(aTree, aText, kFileBounds);
    if (!aBounds.empty())
        return "it would not save again: " + aBounds;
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
    mFailedSaves++;
    DebugPrint(L"profiles: could not write %ls: %s\r\n", GetFilePath().c_str(), mSaveError.c_str());
    if (!mToldSaveFailure && !mClosing)
    {
        mToldSaveFailure = true;
        TellPlayer(L"Your progress can't be saved: the players' file " + GetFilePath() + L" was not written (" +
                   StringToWString(mSaveError) +
                   L").\n\nYou can play on, but what you do from now on may not be kept; the last saved file stays "
                   L"as it was.");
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
    // The reader takes no more players than this, so none are made.
    if (GetProfileCount() >= kMaxPlayers)
    {
        TellPlayer(L"There are already " + std::to_wstring(kMaxPlayers) +
                   L" players, the most the game keeps. Delete a player to make room for a new one.");
        return false;
    }
    auto aProfile = std::make_unique<CPlayerProfile>(this);
    aProfile->mName = theName;
    aProfile->mTimedMode = !theRelax;
    mCurrent = aProfile.get();
    mProfiles.push_back(std::move(aProfile));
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
