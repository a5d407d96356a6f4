#pragma once
// A keyframe animation for the fuzz targets that only counts its steps (it
// drifts and turns a little and ends after five when not looped), so that
// no file is read from wherever an input points.
#include <string>

#include "game/scene/SceneObjectLinks.h"

namespace VornFuzz
{

using namespace Vorn;

class StillAnimation : public SceneAnimation
{
public:
    explicit StillAnimation(const std::string& thePath) : mPath(thePath) {}
    void Update() override { mUpdates++; }
    Vector2 GetPosition() const override { return Vector2(0.01f * static_cast<float>(mUpdates % 7), 0); }
    Vector2 GetScale() const override { return Vector2(1, 1); }
    float GetAngle() const override { return static_cast<float>(mUpdates % 90); }
    float GetAlpha() const override { return 1; }
    void SetLooped(bool isLooped) override { mLooped = isLooped; }
    void SetDiscardWhenFinished(bool theDiscard) override { mDiscard = theDiscard; }
    bool GetDiscardWhenFinished() const override { return mDiscard; }
    bool IsFinished() const override { return !mLooped && mUpdates >= 5; }
    int GetDirection() const override { return mDirection; }
    void Reverse() override { mDirection = -mDirection; }
    void SeekToEnd() override { mUpdates = 5; }
    std::string GetPath() const override { return mPath; }
    void SetOffset(float, float) override {}
    void SetColor(const Color&) override {}
    bool HasMesh() const override { return false; }
    int GetTriangleCount() const override { return 0; }
    TriangleVertices GetVertices() const override { return nullptr; }

private:
    std::string mPath;
    int mUpdates = 0;
    bool mLooped = true;
    bool mDiscard = false;
    int mDirection = 1;
};

} // namespace VornFuzz
