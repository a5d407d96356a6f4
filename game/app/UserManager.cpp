// The user manager: players, the current player and the profile file.
#include "game/app/UserManager.h"

#include "framework/core/Common.h"
#include "game/app/PlayerProfile.h"
#include "game/app/XmlNode.h"
#include "platform/os/Files.h"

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
    Save();
    mCurrent = nullptr;
    mProfiles.clear();
}

void CUserManager::Load()
{
    std::string aPath = WStringToString(GetFilePath());
    std::unique_ptr<CXmlNode> aRoot = LoadXmlFileW(GetFilePath());
    if (!aRoot)
    {
        if (!aPath.empty() && Platform::FileExists(aPath))
        {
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
        }
        return;
    }
    std::wstring anActive;
    if (CXmlAttribute* anAttribute = aRoot->FindAttribute("active_user"))
        anActive = SymbolsToName(anAttribute->mValue);
    for (int i = 0; i < aRoot->GetChildCount(); i++)
    {
        auto aProfile = std::make_unique<CPlayerProfile>(this);
        aProfile->ReadXml(*aRoot->GetChildAt(i));
        if (anActive.empty() || aProfile->mName == anActive)
            mCurrent = aProfile.get();
        mProfiles.push_back(std::move(aProfile));
    }
}

bool CUserManager::Save()
{
    if (mSaveBlocked)
        return false;
    std::string aFolder = WStringToString(mFolder);
    if (!aFolder.empty() && !Platform::FileExists(WStringToString(GetFilePath())))
        Platform::CreateFolders(aFolder);
    CXmlNode aRoot;
    aRoot.mName = "root";
    if (mCurrent != nullptr)
        aRoot.AddAttribute("active_user", NameToSymbols(mCurrent->mName));
    for (const auto& aProfile : mProfiles)
        aProfile->WriteXml(*aRoot.AddChild("user"));
    if (SaveXmlFile(GetFilePath(), aRoot))
        return true;
    mFailedSaves++;
    DebugPrint(L"profiles: could not write %ls\r\n", GetFilePath().c_str());
    return false;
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
