#pragma once
// The list of players, the current one, and the profile file "profiles.xml"
// in the per-user data folder. The file is read once by the constructor and
// rewritten whole after every change, through a temporary file renamed over
// the old one, so a crash or kill at any moment leaves either the old or the
// new file. A file that exists but cannot be read is moved aside to
// "profiles.xml.bad" (or ".bad.2", ...) and never overwritten; when it cannot
// be moved, nothing is saved in this run. Either way the player is told in a
// message box, and told once, the first time a save fails, that progress
// can't be saved, why and what helps (a file past the readers' bounds is not
// written, so the last one that fitted stays).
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
    // The file keeps the bounds every XML file the game reads keeps
    // (XmlNode.h), for reading and saving alike; no count of players is set.
    static constexpr CXmlBounds kFileBounds = kXmlBounds;
    // What one player takes in the file after long play: the whole store
    // bought, dozens of flags, hidden-object scenes left half done, the
    // store's tutorial with its list (about 13 KB, 90 elements and 380
    // attributes), with room to spare. A new player is made only while the
    // file keeps its bounds with every player grown to at least this, so
    // that ordinary play never reaches a save that fails: the bounds then
    // hold about 160 players.
    static constexpr CXmlSize kLongPlay{16 * 1024, 100, 400};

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
    // when the file with one more player would not keep its bounds once
    // every player on it has grown to kLongPlay (the player is told, and
    // every player and the file are kept as they were).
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
    // The same for the file with every player grown to at least kLongPlay.
    std::string CheckRoomToGrow() const;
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
