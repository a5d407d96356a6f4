// ".anm" keyframe animations: the reader, the cache, playback and sampling.
#include "game/scene/Animation.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <mutex>

#include "game/app/GameGlobals.h"
#include "game/app/GameHelpers.h"
#include "game/app/GameTexts.h"
#include "platform/os/Files.h"

namespace Vorn
{

namespace
{

// Every cache method holds this lock for its whole call, including the null test on gCache.
std::mutex gCacheLock;
// Created by the first Insert and deleted by Shutdown; Find and GetCount read a null map as empty,
// so both work before any insert and after shutdown.
std::map<std::string, CAnimationData>* gCache = nullptr;

// atof, with what is not a finite number read as 0.
float ReadNumber(const std::string& theText)
{
    // atof gives 0 for text that is not a number, and isfinite turns an infinity or NaN into 0 as
    // well, so no later clamp or cast ever sees one.
    double aValue = std::atof(theText.c_str());
    return std::isfinite(aValue) ? static_cast<float>(aValue) : 0.0f;
}

// Read values are held to their ranges here, before anything converts
// them: positions, scales and mesh points to what a scene can show, the
// alpha factor to 0..1.
constexpr float kMaxAnimationPosition = 100000.0f;
constexpr float kMaxAnimationScale = 1000.0f;

float ReadNumberIn(const std::string& theText, float theLow, float theHigh)
{
    // Junk text becomes 0 first and is then clamped; with the alpha range 0..1 an input of "2.5"
    // gives 1.
    return std::clamp(ReadNumber(theText), theLow, theHigh);
}

float ReadPosition(const std::string& theText)
{
    return ReadNumberIn(theText, -kMaxAnimationPosition, kMaxAnimationPosition);
}

// Consumes exactly one line per call, even a malformed one, so a bad line gives (0, 0) without
// shifting the points read after it.
std::pair<float, float> ReadPair(FILE* theFile)
{
    std::vector<std::string> anItems;
    SplitOnSpaces(ReadTextLine(theFile), anItems);
    if (anItems.size() != 2)
        return {0.0f, 0.0f};
    return {ReadPosition(anItems[0]), ReadPosition(anItems[1])};
}

} // namespace

// ---------------------------------------------------------------------------
// Angles

float NormalizeAngle(float theAngle)
{
    // The result lies in 0..360 inclusive: -30 gives 330, 7300 is first brought by fmod to 100,
    // and 360 stays 360 because the second loop needs a value above it.
    if (!std::isfinite(theAngle))
        return 0;
    // Far values are brought near first, so the loops below stay short.
    if (std::fabs(theAngle) > 3600.0f)
        theAngle = std::fmod(theAngle, 360.0f);
    while (theAngle < 0)
        theAngle += 360.0f;
    while (theAngle > 360.0f)
        theAngle -= 360.0f;
    return theAngle;
}

// The forward distance from a to b in 0..360: a = 350, b = 10 gives NormalizeAngle(-340) = 20.
float AngleDelta(float a, float b) { return NormalizeAngle(b - a); }

float AngleDeltaComplement(float a, float b) { return 360.0f - AngleDelta(a, b); }

// Chooses the shorter way round, with its sign: (350, 10) compares forward 20 with back -340 and
// gives 20; (10, 350) compares 340 with -20 and gives -20.
float ShortestAngleDelta(float a, float b)
{
    float aDelta = AngleDelta(a, b);
    float aBack = -AngleDeltaComplement(a, b);
    return std::fabs(aBack) < std::fabs(aDelta) ? aBack : aDelta;
}

// ---------------------------------------------------------------------------
// Reading

bool ParseAnimation(FILE* theFile, CAnimationData& theData, std::string* theError)
{
    // Sets theError only when the caller passed one, then returns false, so each check ends in a
    // single return.
    auto aFail = [&](const char* theMessage) {
        if (theError != nullptr)
            *theError = theMessage;
        return false;
    };
    std::vector<std::string> anItems;
    // atoi gives 0 for a missing or non-numeric line; a negative count keeps the key loop below
    // from running, leaving no keys.
    int aKeyCount = std::atoi(ReadTextLine(theFile).c_str());
    if (aKeyCount >= kAnimationMaxKeys)
        return aFail("too many keys");
    float aSpeed = ReadNumber(ReadTextLine(theFile));
    // A speed beyond a million keys per second is read as 0, so such an animation stands still.
    theData.mSpeed = std::fabs(aSpeed) > 1e6f ? 0.0f : aSpeed;
    theData.mKeys.clear();
    for (int i = 0; i <= aKeyCount; i++)
    {
        CAnimationKey aKey;
        anItems.clear();
        SplitOnSpaces(ReadTextLine(theFile), anItems);
        // Missing fields keep the CAnimationKey defaults: a line with only x and y keeps scale 1,
        // angle 0 and alpha 1.
        if (anItems.size() >= 2)
        {
            aKey.mX = ReadPosition(anItems[0]);
            aKey.mY = ReadPosition(anItems[1]);
        }
        if (anItems.size() >= 3)
            aKey.mAngle = NormalizeAngle(-ReadNumber(anItems[2]));
        if (anItems.size() >= 5)
        {
            aKey.mScaleX = ReadNumberIn(anItems[3], -kMaxAnimationScale, kMaxAnimationScale);
            aKey.mScaleY = ReadNumberIn(anItems[4], -kMaxAnimationScale, kMaxAnimationScale);
        }
        if (anItems.size() >= 6)
            aKey.mAlpha = ReadNumberIn(anItems[5], 0.0f, 1.0f);
        theData.mKeys.push_back(std::move(aKey));
    }
    theData.mTriangleCount = 0;
    theData.mTexCoords.clear();
    std::string aLine = ReadTextLine(theFile);
    // An empty or absent line means no mesh; the keys are still kept and the read succeeds.
    int aTriangles = aLine.empty() ? 0 : std::atoi(aLine.c_str());
    if (aTriangles <= 0)
        return true;
    if (theData.mKeys.empty())
        return aFail("a mesh without keys");
    // The product is formed in long so it cannot overflow int: 1000 triangles at 3 points over 400
    // keys is 1,200,000 points, above the limit, so the file is refused.
    if (aTriangles > kAnimationMaxTriangles ||
        static_cast<long>(aTriangles) * 3 * static_cast<long>(theData.mKeys.size()) > kAnimationMaxMeshPoints)
        return aFail("too many mesh triangles");
    theData.mTriangleCount = aTriangles;
    // Texture coordinates come first, three per triangle, then each key's mesh points in key
    // order; every key thus holds aTriangles * 3 points, which GetMeshPoint indexes unchecked.
    for (int i = 0; i < aTriangles * 3; i++)
        theData.mTexCoords.push_back(ReadPair(theFile));
    for (CAnimationKey& aKey : theData.mKeys)
        for (int i = 0; i < aTriangles * 3; i++)
            aKey.mMeshPoints.push_back(ReadPair(theFile));
    return true;
}

// ---------------------------------------------------------------------------
// The cache

const CAnimationData* CAnimationCache::Find(const std::string& thePath)
{
    std::lock_guard<std::mutex> aLock(gCacheLock);
    if (gCache == nullptr)
        return nullptr;
    // Looked up in the backslash form, the same form Load stores in mPath and so in every inserted
    // entry.
    auto it = gCache->find(WithBackslashes(thePath));
    // The pointer survives later inserts, since std::map never moves its elements; only Shutdown
    // ends it.
    return it != gCache->end() ? &it->second : nullptr;
}

void CAnimationCache::Insert(const CAnimationData& theData)
{
    std::lock_guard<std::mutex> aLock(gCacheLock);
    if (gCache == nullptr)
        gCache = new std::map<std::string, CAnimationData>();
    // emplace leaves an existing entry for the same path as it is, so the first stored result of a
    // file is kept.
    gCache->emplace(theData.mPath, theData);
}

int CAnimationCache::GetCount()
{
    std::lock_guard<std::mutex> aLock(gCacheLock);
    return gCache != nullptr ? static_cast<int>(gCache->size()) : 0;
}

void CAnimationCache::Shutdown()
{
    std::lock_guard<std::mutex> aLock(gCacheLock);
    // Every pointer Find returned dangles from here on; a CAnimation keeps its own copies from
    // TakeData and is unaffected.
    delete gCache;
    gCache = nullptr;
}

// ---------------------------------------------------------------------------
// Playback

void CAnimation::Load(const std::string& thePath)
{
    // All state is reset before any check, so a missing, oversized or refused file leaves an
    // animation with no keys: Update does nothing, IsFinished is true and the getters return
    // defaults.
    mVertices.reset();
    mPath = WithBackslashes(thePath);
    mTime = 0;
    mSpeed = 15;
    mDirection = 1;
    mKeys.clear();
    mTexCoords.clear();
    mTriangleCount = 0;
    mColor = Color(255, 255, 255, 255);
    mFirstPass = true;
    mLooped = true;
    mDiscardWhenFinished = false;
    mOffsetX = mOffsetY = 0;

    if (const CAnimationData* aCached = CAnimationCache::Find(mPath))
    {
        TakeData(*aCached);
        return;
    }
    // Checked before opening, so an oversized file is never parsed.
    if (Platform::GetFileSize(mPath) > kAnimationMaxFileBytes)
        return;
    FILE* aFile = Platform::OpenFile(mPath, "rb");
    if (aFile == nullptr)
        return; // not cached: a later load tries the disk again
    CAnimationData aData;
    aData.mPath = mPath;
    bool isRead = ParseAnimation(aFile, aData);
    std::fclose(aFile);
    if (!isRead)
        return; // refused like a missing file
    TakeData(aData);
    // Inserted only after a successful parse, so the cache never holds a refused file.
    CAnimationCache::Insert(aData);
}

void CAnimation::TakeData(const CAnimationData& theData)
{
    mSpeed = theData.mSpeed;
    mKeys = theData.mKeys;
    mTriangleCount = theData.mTriangleCount;
    mTexCoords = theData.mTexCoords;
    // The vertex array exists only for a mesh; HasMesh and both vertex builders test it.
    if (mTriangleCount > 0)
        mVertices.reset(new TriVertex[static_cast<size_t>(mTriangleCount)][3]);
    // Texture coordinates are written once here; UpdateMeshVertices places the points for time 0,
    // and Update moves them on each frame after.
    BuildMeshTextureCoords();
    UpdateMeshVertices();
}

void CAnimation::BuildMeshTextureCoords()
{
    if (!mVertices)
        return;
    for (int n = 0; n < mTriangleCount; n++)
        for (int k = 0; k < 3; k++)
        {
            // File points 3n, 3n + 1, 3n + 2 go to slots 2, 1, 0.
            TriVertex& v = mVertices[n][2 - k];
            const auto& aCoord = mTexCoords[static_cast<size_t>(3 * n + k)];
            v.u = aCoord.first;
            v.v = aCoord.second;
            // Vertices start opaque white; SetColor overwrites the color on all of them.
            v.color = 0xFFFFFFFF;
        }
}

void CAnimation::UpdateMeshVertices()
{
    if (!mVertices)
        return;
    for (int n = 0; n < mTriangleCount; n++)
        for (int k = 0; k < 3; k++)
        {
            auto aPoint = GetMeshPoint(3 * n + k);
            TriVertex& v = mVertices[n][2 - k];
            // Mesh points are fractions of the design size, and the offset is added in design
            // units before scaling: x = (0.5 * width + offset) * gScale.
            v.x = (aPoint.first * gDesignSize[0] + mOffsetX) * gScale;
            v.y = (aPoint.second * gDesignSize[1] + mOffsetY) * gScale;
        }
}

void CAnimation::Update()
{
    if (mKeys.empty())
        return;
    float K = static_cast<float>(mKeys.size());
    // At speed 15 and a frame time of 0.01 the time moves 0.15 keys per update, backward when
    // mDirection is -1.
    mTime += (mSpeed * static_cast<float>(mDirection)) * gFrameTime;
    // The wrap and the clamp hold at both ends, so a file's negative speed
    // plays backward instead of running out of the keys.
    if (mLooped)
    {
        if (mTime >= K || mTime < 0)
        {
            // With K = 4: 4.3 becomes 0.3, -0.5 becomes 3.5, and far values go through fmod, 9 to
            // 1 and -8.5 to 3.5.
            if (mTime >= K && mTime < 2 * K)
                mTime -= K;
            else if (mTime < 0 && mTime >= -K)
                mTime += K;
            else
                mTime = std::fmod(mTime, K) + (mTime < 0 ? K : 0.0f);
            // Rounding in fmod can leave exactly K, as when a tiny negative has K added; such a
            // value is reset to 0 so the time stays below K.
            if (mTime >= K || mTime < 0)
                mTime = 0;
            // From now on sampling may blend the last key into key 0; on the first pass key 0 is
            // held instead.
            mFirstPass = false;
        }
    }
    else
        mTime = std::clamp(mTime, 0.0f, K - 1);
    UpdateMeshVertices();
}

bool CAnimation::IsFinished() const
{
    // Without keys there is nothing to play: finished at once.
    if (mKeys.empty())
        return true;
    if (mLooped)
        return false;
    if (mDirection > 0)
        return mTime == static_cast<float>(mKeys.size() - 1);
    return mTime <= 0;
}

void CAnimation::SeekToEnd() { mTime = static_cast<float>(mKeys.size()) - 1; }

void CAnimation::SetColor(const Color& theColor)
{
    if (theColor == mColor)
        return;
    mColor = theColor;
    if (!mVertices)
        return;
    // The equal-color test above means setting the same color each frame does not rewrite every
    // vertex.
    uint32_t aPacked = static_cast<uint32_t>(mColor.ToInt());
    for (int n = 0; n < mTriangleCount; n++)
        for (int k = 0; k < 3; k++)
            mVertices[n][k].color = aPacked;
}

bool CAnimation::ForwardSource(int& theKey, int& theSource, float& theWeight) const
{
    int K = static_cast<int>(mKeys.size());
    // The whole part of the time picks the current key and its fraction is the weight: time 2.25
    // gives key 2, source 1, weight 0.25.
    int i = std::clamp(static_cast<int>(mTime), 0, K - 1);
    theKey = i;
    theWeight = mTime - static_cast<float>(static_cast<int>(mTime));
    theSource = i - 1;
    if (theSource < 0)
    {
        // On the first pass key 0 has no earlier key to blend from, so its value holds; after a
        // wrap the last key blends into key 0.
        if (mFirstPass)
            return false;
        theSource = K - 1;
    }
    return true;
}

float CAnimation::Sample(float CAnimationKey::*theField, bool isPosition, bool isAngle) const
{
    int K = static_cast<int>(mKeys.size());
    int i = std::clamp(static_cast<int>(mTime), 0, K - 1);
    float f = mTime - static_cast<float>(static_cast<int>(mTime));
    // A finished non-looped animation gives the end key's position exactly, with no blend toward a
    // neighbour.
    if (isPosition && !mLooped &&
        ((mDirection > 0 && mTime == static_cast<float>(K - 1)) || (mDirection <= 0 && mTime == 0)))
        return mKeys[i].*theField;
    int s;
    float w;
    if (mDirection > 0)
    {
        if (!ForwardSource(i, s, w))
            return mKeys[i].*theField;
    }
    else
    {
        // Going backward the source is the next key and the weight is 1 - f: time 2.25 with K = 4
        // blends from key 3 toward key 2 by 0.75.
        s = i + 1;
        if (s >= K)
        {
            if (mFirstPass)
                return mKeys[i].*theField;
            // With i = K - 1 on a later pass the source wraps to key 0.
            s = i + 1 - K;
        }
        w = mDirection < 0 ? 1.0f - f : f;
    }
    float aFrom = mKeys[s].*theField;
    float aTo = mKeys[i].*theField;
    // Angles take the short turn: from 350 to 10 at weight 0.5 gives 350 + 10 = 360, not 180.
    float aDelta = isAngle ? ShortestAngleDelta(aFrom, aTo) : aTo - aFrom;
    return aFrom + aDelta * w;
}

void CAnimation::SamplePair(float CAnimationKey::*theX, float CAnimationKey::*theY, bool isPosition, float& x,
                            float& y) const
{
    if (mKeys.empty())
    {
        x = y = 0;
        return;
    }
    x = Sample(theX, isPosition, false);
    y = Sample(theY, isPosition, false);
}

void CAnimation::GetPosition(float& x, float& y) const { SamplePair(&CAnimationKey::mX, &CAnimationKey::mY, true, x, y); }

void CAnimation::GetScale(float& x, float& y) const
{
    SamplePair(&CAnimationKey::mScaleX, &CAnimationKey::mScaleY, false, x, y);
}

// Without keys the angle is 0 and the alpha 1, the same as the key defaults.
float CAnimation::GetAngle() const { return mKeys.empty() ? 0.0f : Sample(&CAnimationKey::mAngle, false, true); }

float CAnimation::GetAlpha() const { return mKeys.empty() ? 1.0f : Sample(&CAnimationKey::mAlpha, false, false); }

std::pair<float, float> CAnimation::GetMeshPoint(int thePoint) const
{
    if (mKeys.empty())
        return {0.0f, 0.0f};
    int i, s;
    float w;
    size_t p = static_cast<size_t>(thePoint);
    if (!ForwardSource(i, s, w))
        return mKeys[i].mMeshPoints[p];
    // thePoint must be below three times the triangle count; each key holds that many points after
    // a successful parse.
    const auto& aFrom = mKeys[s].mMeshPoints[p];
    const auto& aTo = mKeys[i].mMeshPoints[p];
    return {aFrom.first + (aTo.first - aFrom.first) * w, aFrom.second + (aTo.second - aFrom.second) * w};
}

} // namespace Vorn
