// The application's settings: values under "SOFTWARE\" + the registry key in
// the per-user settings store, the registry-style operations on them, and
// the framework settings loaded at start-up and saved at shut-down.
#include <algorithm>
#include <cstring>

#include "framework/core/Common.h"
#include "framework/app/VornAppBase.h"
#include "platform/os/SettingsStore.h"

namespace Vorn
{

void VornAppBase::SetSettingsStore(SettingsStore* theStore) { mSettingsStore = theStore; }

SettingsStore* VornAppBase::GetSettingsStore()
{
    if (mSettingsStore == nullptr)
    {
        mOwnSettingsStore = std::make_unique<SettingsStore>(SettingsStore::DefaultFilePath("vorn"));
        mOwnSettingsStore->Load();
        // Every change is written through at once, so a failed write is
        // reported by the operation that made it.
        mOwnSettingsStore->SetAutoFlush(true);
        mSettingsStore = mOwnSettingsStore.get();
    }
    return mSettingsStore;
}

// "SOFTWARE\<key>" plus the subkey part of a value name ("Test3D\Driver"
// names the value Driver of the subkey Test3D).
static void SplitValueName(const std::string& theRegKey, const std::string& theValueName, std::string& theKeyPath,
                           std::string& theName)
{
    theKeyPath = "SOFTWARE\\" + theRegKey;
    size_t aSlash = theValueName.rfind('\\');
    if (aSlash != std::string::npos)
    {
        // Appended in place rather than "\\" + substr(): GCC 12 misreads that
        // temporary as an overlapping copy (-Wrestrict).
        theKeyPath += '\\';
        theKeyPath.append(theValueName, 0, aSlash);
        theName = theValueName.substr(aSlash + 1);
    }
    else
        theName = theValueName;
}

bool VornAppBase::RegistryWrite(const std::string& theValueName, uint32_t theType, const uint8_t* theValue,
                                uint32_t theLength)
{
    if (mRegKey.empty())
        return false;
    // A replay returns the recorded outcome and leaves the store alone.
    if (DemoReplaying())
    {
        if (DemoReplayStopped())
            return true;
        const DemoEvent* anAnswer = TakeDemoAnswer(kDemoRegistryWrite);
        return anAnswer != nullptr && anAnswer->mA != 0;
    }
    std::string aKeyPath;
    std::string aName;
    SplitValueName(mRegKey, theValueName, aKeyPath, aName);
    bool anOk = !aName.empty() && GetSettingsStore()->SetValue(aKeyPath, aName, theType, theValue,
                                                               theValue != nullptr ? theLength : 0) ==
                                      Platform::SettingsResult::Ok;
    DemoEvent anEvent;
    anEvent.mCode = kDemoRegistryWrite;
    anEvent.mA = anOk;
    RecordDemoEvent(anEvent);
    return anOk;
}

bool VornAppBase::RegistryWriteString(const std::string& theValueName, const std::string& theString)
{
    return RegistryWrite(theValueName, kRegSz, reinterpret_cast<const uint8_t*>(theString.data()),
                         static_cast<uint32_t>(theString.size()));
}

bool VornAppBase::RegistryWriteInteger(const std::string& theValueName, int theValue)
{
    uint8_t aBytes[4];
    uint32_t aValue = static_cast<uint32_t>(theValue);
    for (int i = 0; i < 4; i++)
        aBytes[i] = static_cast<uint8_t>(aValue >> (8 * i));
    return RegistryWrite(theValueName, kRegDword, aBytes, 4);
}

bool VornAppBase::RegistryWriteBoolean(const std::string& theValueName, bool theValue)
{
    return RegistryWriteInteger(theValueName, theValue ? 1 : 0);
}

bool VornAppBase::RegistryRead(const std::string& theValueName, uint32_t* theType, uint8_t* theValue,
                               uint32_t* theLength)
{
    if (mRegKey.empty())
        return false;
    uint32_t aType = 0;
    std::vector<uint8_t> aData;
    bool anOk = false;
    if (DemoReplaying())
    {
        // The recorded outcome, type and bytes; the store is not read.
        const DemoEvent* anAnswer = DemoReplayStopped() ? nullptr : TakeDemoAnswer(kDemoRegistryRead);
        if (anAnswer == nullptr || anAnswer->mA == 0)
            return false;
        aType = anAnswer->mType;
        aData = anAnswer->mData;
        anOk = true;
    }
    else
    {
        std::string aKeyPath;
        std::string aName;
        SplitValueName(mRegKey, theValueName, aKeyPath, aName);
        anOk = GetSettingsStore()->GetValue(aKeyPath, aName, aType, aData) == Platform::SettingsResult::Ok;
    }
    uint32_t aCapacity = theLength != nullptr ? *theLength : 0;
    // A buffer too small for the value is a failed read, never a cut value.
    bool aFits = aData.size() <= aCapacity && (theValue != nullptr || aData.empty());
    if (anOk && theLength != nullptr)
        *theLength = static_cast<uint32_t>(aData.size());
    if (DemoReplaying() && !aFits)
    {
        // Never met in a recorded run: the recorder records such a read as failed.
        FailDemo("a recorded registry value does not fit the caller's variable");
        return false;
    }
    anOk = anOk && aFits;
    if (anOk)
    {
        if (theType != nullptr)
            *theType = aType;
        if (!aData.empty())
            std::memcpy(theValue, aData.data(), aData.size());
    }
    if (DemoRecording())
    {
        DemoEvent anEvent;
        anEvent.mCode = kDemoRegistryRead;
        anEvent.mA = anOk;
        anEvent.mType = aType;
        if (anOk)
            anEvent.mData = aData;
        RecordDemoEvent(anEvent);
    }
    return anOk;
}

bool VornAppBase::RegistryReadString(const std::string& theValueName, std::string* theString)
{
    uint8_t aBuffer[1024];
    uint32_t aType = 0;
    uint32_t aLength = sizeof(aBuffer);
    if (!RegistryRead(theValueName, &aType, aBuffer, &aLength) || aType != kRegSz)
        return false;
    std::string aText(reinterpret_cast<const char*>(aBuffer), aLength);
    size_t aZero = aText.find('\0');
    if (aZero != std::string::npos)
        aText.resize(aZero);
    *theString = aText;
    return true;
}

bool VornAppBase::RegistryReadInteger(const std::string& theValueName, int* theValue)
{
    uint8_t aBytes[4];
    uint32_t aType = 0;
    uint32_t aLength = 4;
    if (!RegistryRead(theValueName, &aType, aBytes, &aLength) || aType != kRegDword || aLength != 4)
        return false;
    uint32_t aValue = 0;
    for (int i = 0; i < 4; i++)
        aValue |= static_cast<uint32_t>(aBytes[i]) << (8 * i);
    *theValue = static_cast<int>(aValue);
    return true;
}

bool VornAppBase::RegistryReadBoolean(const std::string& theValueName, bool* theValue)
{
    int aValue = 0;
    if (!RegistryReadInteger(theValueName, &aValue))
        return false;
    *theValue = aValue != 0;
    return true;
}

void VornAppBase::RegistryEraseValue(const std::string& theValueName)
{
    if (mRegKey.empty())
        return;
    std::string aKeyPath;
    std::string aName;
    SplitValueName(mRegKey, theValueName, aKeyPath, aName);
    GetSettingsStore()->DeleteValue(aKeyPath, aName);
}

void VornAppBase::LoadSettings()
{
    mSettingsLoaded = true;
    mRegKey = WStringToString(GetString("RegistryKey", StringToWString(mRegKey)));
    if (mRegKey.empty())
        return;

    // Stored values out of their range (edited or damaged files) are clamped:
    // volumes to 0..100 %, the player's mute to 0 or 1.
    int anInt = 0;
    bool aBool = false;
    if (RegistryReadInteger("MusicVolume", &anInt))
        mMusicVolume = std::clamp(anInt, 0, 100) / 100.0;
    if (RegistryReadInteger("SfxVolume", &anInt))
        mSfxVolume = std::clamp(anInt, 0, 100) / 100.0;
    if (RegistryReadInteger("Muted", &anInt))
        mMuteCount = std::clamp(anInt, 0, 1);
    if (RegistryReadInteger("ScreenMode", &anInt))
        mIsWindowed = anInt == 0;
    if (RegistryReadInteger("PreferredX", &anInt))
        mPreferredX = anInt;
    if (RegistryReadInteger("PreferredY", &anInt))
        mPreferredY = anInt;
    if (RegistryReadInteger("CustomCursors", &anInt))
        SetCustomCursors(anInt != 0);
    if (RegistryReadBoolean("WaitForVSync", &aBool))
        mWaitForVSync = aBool;
    if (RegistryReadBoolean("InProgress", &aBool))
    {
        // Only read: a run that did not end cleanly leaves it at 1.
    }
    if (!mIsScreenSaver)
        RegistryWriteInteger("InProgress", 1);
}

void VornAppBase::SaveSettings()
{
    // One rewrite of the store for all values: written in memory, then
    // flushed once; a failed flush fails the save.
    SettingsStore* aStore = mRegKey.empty() ? nullptr : GetSettingsStore();
    if (aStore != nullptr)
        aStore->SetAutoFlush(false);
    bool anOk = true;
    anOk &= RegistryWriteInteger("MusicVolume", static_cast<int>(mMusicVolume * 100));
    anOk &= RegistryWriteInteger("SfxVolume", static_cast<int>(mSfxVolume * 100));
    anOk &= RegistryWriteInteger("Muted", (mMuteCount - mAutoMuteCount) > 0 ? 1 : 0);
    anOk &= RegistryWriteInteger("ScreenMode", mIsWindowed ? 0 : 1);
    anOk &= RegistryWriteInteger("PreferredX", mPreferredX);
    anOk &= RegistryWriteInteger("PreferredY", mPreferredY);
    anOk &= RegistryWriteInteger("CustomCursors", mCustomCursorsEnabled ? 1 : 0);
    anOk &= RegistryWriteInteger("InProgress", 0);
    anOk &= RegistryWriteBoolean("WaitForVSync", mWaitForVSync);
    if (aStore != nullptr)
    {
        anOk &= aStore->Flush() == Platform::SettingsResult::Ok;
        aStore->SetAutoFlush(true);
    }
    mSettingsSaveFailed = !anOk && !mRegKey.empty();
    if (mSettingsSaveFailed)
        DebugPrint(L"Saving the settings failed\r\n");
}

} // namespace Vorn
