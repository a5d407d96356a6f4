#pragma once
// Keyframe animations from ".anm" text files: keys of position, scale,
// angle and alpha, and optionally a textured triangle mesh whose points are
// keyed too. A scene object plays one at a time. Every file is parsed once
// per run; CAnimationCache keeps the parsed content by path, and each
// CAnimation owns its own copy and playback state.
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/core/Color.h"
#include "framework/core/TriVertex.h"

namespace Vorn
{

// Limits of the reader: a file beyond them is refused as a whole.
constexpr int kAnimationMaxKeys = 4096;
constexpr int kAnimationMaxTriangles = 2048;
constexpr long kAnimationMaxMeshPoints = 1000000; // over all keys
constexpr long kAnimationMaxFileBytes = 16L << 20;

struct CAnimationKey
{
    float mX = 0, mY = 0;          // fractions of 1024 and 768
    float mScaleX = 1, mScaleY = 1;
    float mAngle = 0;              // degrees, 0..360
    float mAlpha = 1;
    std::vector<std::pair<float, float>> mMeshPoints; // three per triangle
};

struct CAnimationData
{
    std::string mPath;
    float mSpeed = 15;             // keys per second
    std::vector<CAnimationKey> mKeys;
    int mTriangleCount = 0;
    std::vector<std::pair<float, float>> mTexCoords; // three per triangle
};

// Reads an ".anm" file's content; false (theError set) when it breaks the
// limits or declares a mesh without keys. Short and malformed lines take
// their defaults.
bool ParseAnimation(FILE* theFile, CAnimationData& theData, std::string* theError = nullptr);

// The process-wide cache of parsed files, keyed by the path with "/" read as
// "\" (exact, case-sensitive). Locked: the loading thread fills it while the
// main thread loads and counts.
class CAnimationCache
{
public:
    // The entry, or null; entries stay in place until Shutdown.
    static const CAnimationData* Find(const std::string& thePath);
    // Adds the entry unless its path is present.
    static void Insert(const CAnimationData& theData);
    static int GetCount();
    static void Shutdown();
};

float NormalizeAngle(float theAngle);
float AngleDelta(float a, float b);
float AngleDeltaComplement(float a, float b);
float ShortestAngleDelta(float a, float b);

class CAnimation
{
public:
    explicit CAnimation(const std::string& thePath) { Load(thePath); }
    CAnimation(const CAnimation&) = delete;
    CAnimation& operator=(const CAnimation&) = delete;

    void Load(const std::string& thePath);
    void Update();

    // Sampled at the current time.
    void GetPosition(float& x, float& y) const;
    void GetScale(float& x, float& y) const;
    float GetAngle() const;
    float GetAlpha() const;
    std::pair<float, float> GetMeshPoint(int thePoint) const;

    void SetLooped(bool on) { mLooped = on; }
    bool IsLooped() const { return mLooped; }
    void SetDiscardWhenFinished(bool on) { mDiscardWhenFinished = on; }
    bool GetDiscardWhenFinished() const { return mDiscardWhenFinished; }
    bool IsFinished() const;
    int GetDirection() const { return mDirection; }
    void Reverse() { mDirection = -mDirection; }
    void SeekToEnd();
    std::string GetPath() const { return mPath; }
    void SetOffset(float x, float y)
    {
        mOffsetX = x;
        mOffsetY = y;
    }
    void SetColor(const Color& theColor);
    bool HasMesh() const { return mVertices != nullptr; }
    int GetTriangleCount() const { return mTriangleCount; }
    const TriVertex (*GetVertices() const)[3] { return mVertices.get(); }

    float GetTime() const { return mTime; }
    float GetSpeed() const { return mSpeed; }
    int GetKeyCount() const { return static_cast<int>(mKeys.size()); }
    bool IsFirstPass() const { return mFirstPass; }

private:
    void TakeData(const CAnimationData& theData);
    void BuildMeshTextureCoords();
    void UpdateMeshVertices();
    // The value of one key field at the current time.
    float Sample(float CAnimationKey::*theField, bool isPosition, bool isAngle) const;
    // Two fields sampled; (0, 0) without keys.
    void SamplePair(float CAnimationKey::*theX, float CAnimationKey::*theY, bool isPosition, float& x, float& y) const;
    // The key index at the current time and the forward source key, or
    // false when the current key's value holds exactly.
    bool ForwardSource(int& theKey, int& theSource, float& theWeight) const;

    std::unique_ptr<TriVertex[][3]> mVertices;
    std::string mPath;
    float mTime = 0;
    float mSpeed = 15;
    int mDirection = 1;
    std::vector<CAnimationKey> mKeys;
    std::vector<std::pair<float, float>> mTexCoords;
    int mTriangleCount = 0;
    Color mColor = Color(255, 255, 255, 255);
    bool mFirstPass = true;
    bool mLooped = true;
    bool mDiscardWhenFinished = false;
    float mOffsetX = 0, mOffsetY = 0;
};

} // namespace Vorn
