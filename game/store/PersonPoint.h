#pragma once
// The visitors of the aquarium store: places beside bought furniture where a
// visitor stands for a while, plays small idle frames, walks on to another
// bought place, and now and then goes to the central table to pay a coin.
// The places are read once from the settings' "person_points" and live for
// the whole run in gPersonPoints; the board that shows the store scene (the
// store, the main menu) attaches its own scene objects to them, places the
// first visitors and updates every place each step.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Vorn
{

class CDrawableObject;
class CXmlNode;

class CPersonPoint
{
public:
    // Reads the attributes of a settings element and the visitor pictures of
    // its folder.
    explicit CPersonPoint(const CXmlNode& theElement);
    CPersonPoint(const CPersonPoint&) = delete;
    CPersonPoint& operator=(const CPersonPoint&) = delete;

    void SetObject(CDrawableObject* theObject) { mObject = theObject; }
    CDrawableObject* GetObject() const { return mObject; }
    std::string GetCurrentImage() const { return mCurrentImage; }
    bool IsCentralTable() const { return mCentralTable; }
    // A current player has bought the point's purchase group.
    bool IsPurchased() const;
    // No visitor, and no object still showing one (a leaving visitor keeps
    // the place busy until its fade-out has disabled the object).
    bool IsFree() const;
    void Reset();
    // A new visitor, fading in after theDelay seconds.
    void Show(float theDelay);
    // That visitor, at once.
    void Arrive(const std::string& theImage);
    // A visitor other than that one.
    void TakeOver(const std::string& theImage);
    void Update();

    const std::string& GetFolderPath() const { return mFolderPath; }
    const std::string& GetFolderName() const { return mFolderName; }
    const std::string& GetGroup() const { return mGroup; }
    const std::vector<std::string>& GetVisitorImages() const { return mVisitorImages; }
    const std::vector<std::string>* GetIdleFrames(const std::string& theImage) const;
    float GetBenchOffsetX() const { return mBenchOffsetX; }
    float GetBenchOffsetY() const { return mBenchOffsetY; }
    float GetCurrentStay() const { return mCurrentStay; }
    float GetCurrentFrameTime() const { return mCurrentFrameTime; }
    float GetStayTimer() const { return mStayTimer; }
    float GetDelay() const { return mDelay; }
    bool HasPaid() const { return mPaid; }

    // At most this many visitor pictures per folder and idle frames per visitor.
    static constexpr int kMaxVisitorImages = 256;
    static constexpr int kMaxIdleFrames = 64;

private:
    void ScanFolder();
    std::string ChooseImage() const;
    void PlayAnimFrame();
    void UpdateBenchOffset();
    void Place(const std::string& theImage, float theDelay);
    // The visitor goes: the place is free once its picture has faded out.
    void Leave();
    float DrawStay() const;
    float DrawFrameTime() const;

    std::string mFolderPath;
    std::string mFolderName;
    std::string mGroup;
    CDrawableObject* mObject = nullptr;
    std::vector<std::string> mVisitorImages;
    std::string mCurrentImage;
    std::map<std::string, std::vector<std::string>> mIdleFrames;
    float mBenchOffsetX = 0;
    float mBenchOffsetY = 0;
    float mStayMin = 10;
    float mCurrentStay = 0;
    float mStayMax = 20;
    float mFrameTimeMin = 1;
    float mFrameTimeMax = 2;
    float mCurrentFrameTime = 0;
    float mFrameTimer = 0;
    int mFree = 1;
    float mStayTimer = 0;
    bool mCentralTable = false;
    bool mPaid = false;
    float mDelay = 0;
};

extern std::vector<std::unique_ptr<CPersonPoint>> gPersonPoints;
// The last central-table point read, or null.
extern CPersonPoint* gCentralTablePoint;
// Visitors served at the central table during this store visit.
extern int gVisitorCount;
// Set while the store's central-table guide keeps the keeper apart.
extern bool gCentralTableGuided;
// The variant the store last gave its bench objects, -1 when none.
extern int gBanketkaVariant;

// Replaces the points with those of a "person_points" element (none for null).
void ReadPersonPoints(const CXmlNode* theElement);
// A free point whose group the player has bought: 25 random tries, then the
// points in order; the central table only when allowed, fewer than 5
// visitors were served and its guide is not running. Null when none.
CPersonPoint* PickPersonPoint(bool theAllowCentral);
void ResetPersonPoints();
// Deletes every point (their visitor objects belong to the boards) and
// forgets the central-table point.
void DeletePersonPoints();
// Each object whose picture lies in a visitor point's folder becomes that
// point's visitor object (the first point of that folder), disabled until a
// visitor shows.
void AttachPersonPointObjects(const std::vector<CDrawableObject*>& theObjects);
std::set<std::string> CollectUsedPersonImages();
// How many visitors a board showing the store places when it opens.
int CountWantedVisitors();

} // namespace Vorn
