#pragma once
// The list of players, the current one, and the profile file "profiles.xml"
// in the per-user data folder. The file is read once by the constructor and
// rewritten whole after every change, through a temporary file renamed over
// the old one, so a crash or kill at any moment leaves either the old or the
// new file. A file that exists but cannot be read is moved aside to
// "profiles.xml.bad" (or ".bad.2", ...) and never overwritten; when it cannot
// be moved, nothing is saved in this run. Either way the player is told in a
// message box, and told once, the first time a save fails, that progress
// can't be saved and why (a file past the readers' bounds is not written, so
// the last one that fitted stays).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/app/XmlNode.h"

namespace Vorn
{

class CPlayerProfile;

class CUserManager
{
public:
    // The file's name in the per-user data folder.
    static constexpr char kFileName[] = "profiles.xml";
    // The file's bounds, tighter than those of other XML files (XmlNode.h)
    // because the whole file is printed again at every change: the largest
    // file they admit is read, checked and saved once in about 0.3 s of
    // processor time and 20 MiB. They set no count of players: a player
    // after long play takes about 13 KB, 90 elements and 380 attributes, a
    // new one 8 elements and 11 attributes, so the file holds about 85 of
    // the first kind or 2,000 of the second. A file of many bare
    // players, small to read, is held by what it saves as: every player is
    // spelled out whole when written, and a file that would not save again
    // within these bounds is refused as it is read.
    static constexpr CXmlBounds kFileBounds{2u * 1024u * 1024u, 1 << 14, 1 << 15};

    // Reads theFolder + "profiles.xml"; the default folder is the per-user
    // data folder. The default folder's file is the one a demo's run starts
    // from: while a demo records, the bytes read pass through its stream;
    // while one replays, the recorded bytes stand in for the file.
    CUserManager();
    explicit CUserManager(const std::wstring& theFolder);
    // Saves once more, then frees the profiles.
    ~CUserManager();
    CUserManager(const CUserManager&) = delete;
    CUserManager& operator=(const CUserManager&) = delete;

    void Load();
    // Rewrites the whole file; false (reported to the debugger output and
    // counted) when it could not be written.
    bool Save();

    int GetProfileCount() const { return static_cast<int>(mProfiles.size()); }
    CPlayerProfile* GetProfileAt(int theIndex) const;
    CPlayerProfile* GetCurrentProfile() const { return mCurrent; }
    std::wstring GetCurrentName() const;
    bool HasProfileNamed(const std::wstring& theName) const;

    // Refused (false, nothing changed) when a player of that name exists, or
    // when the file with one more player would not save within the bounds
    // (the player is told, and every player is kept as it was).
    bool CreateProfile(const std::wstring& theName, bool theRelax);
    void SelectProfile(const std::wstring& theName);
    void DeleteProfile(const std::wstring& theName);

    // Called when the current player changes (the current board's notice).
    std::function<void()> mPlayerChanged;

    std::wstring GetFilePath() const { return mFolder + L"profiles.xml"; }
    // Where an unreadable file was moved ("" when none), whether saving is
    // blocked for this run, and how many saves failed.
    std::wstring GetKeptAsidePath() const { return mKeptAside; }
    bool IsSaveBlocked() const { return mSaveBlocked; }
    int GetFailedSaveCount() const { return mFailedSaves; }
    // Why the file was not read, or why the last save failed ("" when none).
    const std::string& GetLoadError() const { return mLoadError; }
    const std::string& GetSaveError() const { return mSaveError; }

private:
    void Open();
    // Recording: the file as it is now goes into the demo stream (a data
    // block). Replaying: the recorded block becomes the file that Load reads.
    void SyncFileWithDemo(const std::string& thePath);
    // The players of a file's tree; the reason when the file is refused
    // (it would not save again), "" when read.
    std::string ReadPlayers(const CXmlNode& theRoot);
    // The bound the file as it stands now would pass when saved, "" when
    // it keeps them all.
    std::string CheckSavesAgain() const;
    // Moves an unreadable file aside (or blocks saving) and tells the player.
    void KeepAside(const std::string& theError);
    // The file's tree as Save writes it.
    void BuildTree(CXmlNode& theRoot) const;
    void NotifyPlayerChanged();
    // A message box over the game's window (or none, without the game).
    void TellPlayer(const std::wstring& theText);

    std::wstring mFolder;
    std::vector<std::unique_ptr<CPlayerProfile>> mProfiles;
    CPlayerProfile* mCurrent = nullptr;
    std::wstring mKeptAside;
    bool mSaveBlocked = false;
    int mFailedSaves = 0;
    std::string mLoadError;
    std::string mSaveError;
    bool mToldSaveFailure = false;
    bool mClosing = false;
    bool mSyncedWithDemo = false; // the per-user data folder's file
};

} // namespace Vorn
