// The visitor points: reading, placing visitors, their update, and the
// choice of a free point.
#include "game/store/PersonPoint.h"

#include <algorithm>
#include <cstdlib>

#include "framework/core/Common.h"
#include "framework/core/PakInterface.h"
#include "framework/core/Random.h"
#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"
#include "game/app/GameHelpers.h"
#include "game/app/PlayerProfile.h"
#include "game/app/XmlNode.h"
#include "game/scene/DrawableObject.h"
#include "game/store/StoreBoard.h"

namespace Vorn
{

// Owns every point for the run; other pointers to points, such as gCentralTablePoint, go stale
// once it is cleared.
std::vector<std::unique_ptr<CPersonPoint>> gPersonPoints;
CPersonPoint* gCentralTablePoint = nullptr;
int gVisitorCount = 0;
bool gCentralTableGuided = false;
// -1 makes UpdateBenchOffset fall back to the profile's "banketka" purchase group.
int gBanketkaVariant = -1;

namespace
{

// Each Update advances the point's timers by this much, so a stay of 10 ends after 1000 updates.
constexpr float kStep = 0.01f;
// Visitors fade in and out by this much alpha per update.
constexpr float kVisitorFade = 3;

float ReadSeconds(const CXmlNode& theElement, const char* theName, float theDefault)
{
    return GetXmlFloat(theElement, theName, theDefault);
}

CPlayerProfile* CurrentProfile() { return gAppBase != nullptr ? gAppBase->GetCurrentProfile() : nullptr; }

bool ImageLoads(const std::string& thePath) { return gAppBase != nullptr && gAppBase->GetImage(thePath, false) != nullptr; }

} // namespace

// The folder name is the last path component after trailing backslashes are trimmed:
// "x\\banketka_1\\" gives "banketka_1", whose purchase group is "banketka".
CPersonPoint::CPersonPoint(const CXmlNode& theElement)
{
    mFolderPath = WithBackslashes(theElement.GetValue("path"));
    std::string aTrimmed = mFolderPath;
    while (!aTrimmed.empty() && aTrimmed.back() == '\\')
        aTrimmed.pop_back();
    size_t aSlash = aTrimmed.rfind('\\');
    mFolderName = aSlash == std::string::npos ? aTrimmed : aTrimmed.substr(aSlash + 1);
    // The first-variant folders of the covers and the bench share their group with the base name,
    // so buying the group enables both places.
    if (mFolderName == "aquarium_covers_1")
        mGroup = "aquarium_covers";
    else if (mFolderName == "banketka_1")
        mGroup = "banketka";
    else
        mGroup = mFolderName;
    mCentralTable = mFolderName == "central_table";
    mStayMin = ReadSeconds(theElement, "enabled_time_min", 10);
    mStayMax = ReadSeconds(theElement, "enabled_time_max", 20);
    mFrameTimeMin = ReadSeconds(theElement, "anim_time_min", 1);
    mFrameTimeMax = ReadSeconds(theElement, "anim_time_max", 2);
    ScanFolder();
    mCurrentStay = DrawStay();
    mCurrentFrameTime = DrawFrameTime();
}

// The minimum plus RandomFloat of the min-to-max width; with the defaults, 10 plus a random amount
// up to 10.
float CPersonPoint::DrawStay() const { return mStayMin + RandomFloat(mStayMax - mStayMin); }

float CPersonPoint::DrawFrameTime() const { return mFrameTimeMin + RandomFloat(mFrameTimeMax - mFrameTimeMin); }

void CPersonPoint::ScanFolder()
{
    // A point without a path has no pictures; ChooseImage then returns an empty name.
    if (mFolderPath.empty())
        return;
    std::string aFolder = mFolderPath;
    // The pak search takes forward slashes and a trailing slash, while image loading below uses
    // the backslash form.
    std::replace(aFolder.begin(), aFolder.end(), '\\', '/');
    if (aFolder.back() != '/')
        aFolder += '/';
    FindData aData;
    FindHandle aSearch = PakFindFirstFile(aFolder + "*.*", &aData);
    if (aSearch == kInvalidFindHandle)
        return;
    std::set<std::string> aNames;
    do
    {
        std::string aFile = aData.mFileName;
        // Only png and jpg files whose names lack "anim_" count as visitor pictures; the set keeps
        // them unique and sorted, and the loop stops once kMaxVisitorImages names are held.
        if ((aFile.find(".png") != std::string::npos || aFile.find(".jpg") != std::string::npos) &&
            aFile.find("anim_") == std::string::npos)
            aNames.insert(GetFileName(aFile, true));
    } while (static_cast<int>(aNames.size()) < kMaxVisitorImages && PakFindNextFile(aSearch, &aData));
    // The search is closed once read, whatever it found.
    PakFindCloseFile(aSearch);

    std::string aBase = mFolderPath;
    if (aBase.back() != '\\')
        aBase += '\\';
    for (const std::string& aName : aNames)
    {
        mVisitorImages.push_back(aName);
        std::vector<std::string>& aFrames = mIdleFrames[aName];
        aFrames.push_back(aName);
        // Frame 0 is the picture itself, then name_anim_1, name_anim_2 and so on until the first
        // that does not load: with girl_anim_1 and girl_anim_2 present and girl_anim_3 missing,
        // girl has 3 frames.
        for (int i = 1; i < kMaxIdleFrames; i++)
        {
            std::string aFrame = aName + FormatString("_anim_%i", i);
            if (!ImageLoads(aBase + aFrame))
                break;
            aFrames.push_back(aFrame);
        }
    }
}

const std::vector<std::string>* CPersonPoint::GetIdleFrames(const std::string& theImage) const
{
    auto it = mIdleFrames.find(theImage);
    return it != mIdleFrames.end() ? &it->second : nullptr;
}

bool CPersonPoint::IsPurchased() const
{
    CPlayerProfile* aProfile = CurrentProfile();
    return aProfile != nullptr && aProfile->HasPurchase(mGroup);
}

bool CPersonPoint::IsFree() const { return mFree == 1 && (mObject == nullptr || !mObject->IsEnabled()); }

// Disables the current visitor object and forgets it, leaving the point free.
void CPersonPoint::Reset()
{
    if (mObject != nullptr)
        mObject->Disable(true);
    mObject = nullptr;
    mFree = 1;
}

std::string CPersonPoint::ChooseImage() const
{
    if (mVisitorImages.empty())
        return std::string();
    // A single picture is returned even when another point already shows it.
    if (mVisitorImages.size() == 1)
        return mVisitorImages.front();
    std::set<std::string> anInUse = CollectUsedPersonImages();
    std::string aChoice;
    // Up to 26 random draws try to avoid pictures on busy points; if every draw hits one, the last
    // draw is returned anyway.
    for (int i = 0; i < 26; i++)
    {
        aChoice = mVisitorImages[static_cast<size_t>(RandomInt(static_cast<uint32_t>(mVisitorImages.size())))];
        if (anInUse.count(aChoice) == 0)
            break;
    }
    return aChoice;
}

void CPersonPoint::Place(const std::string& theImage, float theDelay)
{
    mDelay = theDelay;
    // The point counts as taken even without an object, but then nothing is shown and
    // mCurrentImage keeps its old value.
    mFree = 0;
    mStayTimer = 0;
    mFrameTimer = 0;
    mCurrentStay = DrawStay();
    mCurrentFrameTime = DrawFrameTime();
    mPaid = false;
    if (mObject == nullptr)
        return;
    mObject->Enable();
    mCurrentImage = theImage;
    mObject->ChangeImage(mCurrentImage, false, false, true, 0, true);
    mObject->SetAlpha(0);
    mObject->FadeIn(kVisitorFade, theDelay);
}

void CPersonPoint::Show(float theDelay) { Place(mObject != nullptr ? ChooseImage() : std::string(), theDelay); }

void CPersonPoint::Arrive(const std::string& theImage)
{
    Place(theImage, 0);
    // The central table keeps its arrival picture; its frame change happens in Update when it
    // pays.
    if (!mCentralTable)
        PlayAnimFrame();
}

void CPersonPoint::TakeOver(const std::string& theImage)
{
    // With one picture or none there is nothing to differ from, so any choice will do.
    if (mVisitorImages.size() <= 1)
    {
        Show(0);
        return;
    }
    std::string aChoice = ChooseImage();
    // Bounded: with two or more different pictures a draw differs soon; the
    // guard only keeps a point of equal names from looping.
    for (int i = 0; i < 1000 && aChoice == theImage; i++)
        aChoice = ChooseImage();
    Arrive(aChoice);
}

void CPersonPoint::PlayAnimFrame()
{
    const std::vector<std::string>* aFrames = GetIdleFrames(mCurrentImage);
    if (aFrames == nullptr || aFrames->empty())
        return;
    // The index is drawn before the null check; if ChangeImage refuses that frame, frame 0 falls
    // back to the last frame and any other frame to the first.
    int anIndex = RandomInt(static_cast<uint32_t>(aFrames->size()));
    if (mObject == nullptr)
        return;
    mObject->SetCrossFadeSpeed(4);
    if (!mObject->ChangeImage((*aFrames)[static_cast<size_t>(anIndex)], true, false, true, 0, true))
        mObject->ChangeImage(anIndex == 0 ? aFrames->back() : aFrames->front(), true, false, true, 0, true);
}

void CPersonPoint::UpdateBenchOffset()
{
    if (mObject == nullptr)
        return;
    // Only the two bench folders get an offset; every other point returns here.
    bool isBench = mFolderName == "banketka_1";
    if (!isBench && mFolderName != "banketka")
        return;
    int aVariant = gBanketkaVariant;
    if (aVariant == -1)
    {
        CPlayerProfile* aProfile = CurrentProfile();
        aVariant = aProfile != nullptr ? aProfile->GetPurchaseGroup("banketka") : -1;
    }
    float aTargetX, aTargetY;
    // Variant 1 eases back to no offset; 2 and 3 ease toward (4,4) or (4,3) on "banketka_1" and
    // toward (-1,7) on "banketka"; any other variant leaves the offset where it is.
    if (aVariant == 1)
        aTargetX = aTargetY = 0;
    else if (aVariant == 2 || aVariant == 3)
    {
        aTargetX = isBench ? 4.0f : -1.0f;
        aTargetY = isBench ? (aVariant == 2 ? 4.0f : 3.0f) : 7.0f;
    }
    else
        return;
    Vector2 anOffset(mBenchOffsetX, mBenchOffsetY);
    // Each call moves the offset by MoveToward with step 0.4, so the bench visitor glides over
    // several updates rather than jumping.
    MoveToward(anOffset, aTargetX, aTargetY, 0.4f);
    mBenchOffsetX = anOffset.x;
    mBenchOffsetY = anOffset.y;
    mObject->SetDrawOffset(mBenchOffsetX, mBenchOffsetY);
}

void CPersonPoint::Leave()
{
    mStayTimer = 0;
    mCurrentStay = DrawStay();
    // mFree is set at once, but IsFree still reports busy until the fade-out has disabled the
    // object.
    mFree = 1;
    if (mObject != nullptr)
        mObject->FadeOut(kVisitorFade);
}

void CPersonPoint::Update()
{
    // The bench offset eases even while a delayed visitor waits to fade in.
    UpdateBenchOffset();
    if (mDelay > 0)
    {
        mDelay -= kStep;
        return;
    }
    if (mFree == 1)
        return;
    mStayTimer += kStep;
    // The central table ignores the stay: each elapsed frame time is one step, first paying and
    // then handing the visitor on.
    if (mCentralTable)
    {
        mFrameTimer += kStep;
        if (mFrameTimer < mCurrentFrameTime)
            return;
        mFrameTimer = 0;
        mCurrentFrameTime = DrawFrameTime();
        // Paying sends a coin flying on the store board and, when the visitor has exactly two
        // frames, switches to the second.
        if (!mPaid)
        {
            if (mObject != nullptr)
            {
                if (gAppBase != nullptr)
                    if (auto* aStore = dynamic_cast<CStoreBoard*>(gAppBase->GetCurrentBoard()))
                        aStore->AddCoinFly();
                mObject->SetCrossFadeSpeed(4);
                const std::vector<std::string>* aFrames = GetIdleFrames(mCurrentImage);
                if (aFrames != nullptr && aFrames->size() == 2)
                    mObject->ChangeImage((*aFrames)[1], true, false, true, 0, true);
            }
            mPaid = true;
            return;
        }
        // Only non-central points are asked, and TakeOver seats a different picture there; with no
        // free point the visitor stays and retries after the next frame time.
        if (CPersonPoint* aNext = PickPersonPoint(false))
        {
            Leave();
            aNext->TakeOver(mCurrentImage);
        }
        return;
    }
    if (mStayTimer >= mCurrentStay)
    {
        // Any point may be picked here, the central table included, within PickPersonPoint's
        // limits.
        CPersonPoint* aNext = PickPersonPoint(true);
        // The timer restarts even when no point is free, so the visitor waits a whole new stay
        // before trying again.
        mStayTimer = 0;
        if (aNext != nullptr)
        {
            Leave();
            aNext->Arrive(mCurrentImage);
        }
        return;
    }
    mFrameTimer += kStep;
    if (mFrameTimer >= mCurrentFrameTime)
    {
        mCurrentFrameTime = DrawFrameTime();
        PlayAnimFrame();
        mFrameTimer = 0;
    }
}

void ReadPersonPoints(const CXmlNode* theElement)
{
    // Clearing first means a second read never keeps points from the first.
    DeletePersonPoints();
    if (theElement == nullptr)
        return;
    for (int i = 0; i < theElement->GetChildCount(); i++)
    {
        const CXmlNode* aChild = theElement->GetChildAt(i);
        if (aChild == nullptr)
            continue;
        gPersonPoints.push_back(std::make_unique<CPersonPoint>(*aChild));
        if (gPersonPoints.back()->IsCentralTable())
            gCentralTablePoint = gPersonPoints.back().get();
    }
}

void DeletePersonPoints()
{
    gCentralTablePoint = nullptr;
    gPersonPoints.clear();
}

CPersonPoint* PickPersonPoint(bool theAllowCentral)
{
    if (gPersonPoints.empty())
        return nullptr;
    auto anAllowed = [theAllowCentral](const CPersonPoint& thePoint) {
        if (!thePoint.IsFree() || !thePoint.IsPurchased())
            return false;
        if (thePoint.IsCentralTable())
            return theAllowCentral && gVisitorCount < 5 && !gCentralTableGuided;
        return true;
    };
    // The random tries spread visitors over the places; the ordered scan after them makes null
    // mean that no point qualifies at all. The calling point is busy, so it is never picked.
    for (int i = 0; i < 25; i++)
    {
        CPersonPoint& aPoint = *gPersonPoints[static_cast<size_t>(RandomInt(static_cast<uint32_t>(gPersonPoints.size())))];
        if (anAllowed(aPoint))
            return &aPoint;
    }
    for (auto& aPoint : gPersonPoints)
        if (anAllowed(*aPoint))
            return aPoint.get();
    return nullptr;
}

void ResetPersonPoints()
{
    for (auto& aPoint : gPersonPoints)
    {
        // The object is dropped before Reset, so Reset does not disable it; the boards' objects
        // stay as they are and every point becomes free.
        aPoint->SetObject(nullptr);
        aPoint->Reset();
    }
}

std::set<std::string> CollectUsedPersonImages()
{
    std::set<std::string> aUsed;
    // Leaving visitors still fading out count as in use.
    for (auto& aPoint : gPersonPoints)
        if (!aPoint->IsFree())
            aUsed.insert(aPoint->GetCurrentImage());
    return aUsed;
}

int CountWantedVisitors()
{
    int n = 0;
    for (auto& aPoint : gPersonPoints)
        if (aPoint->IsPurchased())
            n++;
    // Bought points give wanted visitors: 0 or 1 give 0, 2 gives 1, 3 gives 2 (1 while the
    // central-table guide runs), 4 gives 1, 5 gives 2, and 9 or more give 6.
    if (n == 2)
        return 1;
    if (n == 3)
        return gCentralTableGuided ? 1 : 2;
    return std::clamp(n - 3, 0, 6);
}

void AttachPersonPointObjects(const std::vector<CDrawableObject*>& theObjects)
{
    for (CDrawableObject* anObject : theObjects)
    {
        std::string aFolder = GetFileFolder(anObject->GetImagePath(), false);
        // The first point whose folder matches takes the object; objects matching no point are
        // left untouched.
        for (auto& aPoint : gPersonPoints)
            if (PathsEqual(aFolder, aPoint->GetFolderPath()))
            {
                anObject->Disable(true);
                aPoint->SetObject(anObject);
                break;
            }
    }
}

} // namespace Vorn
