/*
 * Each SceneFixture test gets a fresh CGameApp sized 1024 × 768, with the scratch folder as the
 * working folder and with gScale and gStoreFishNames reset. The global scene-object links are
 * replaced by lambdas that append to mSounds and mEffects, build FakeAnimation objects and point
 * at mEmitters. TearDown undoes this in the opposite order. A test registers pictures with
 * Picture, writes files through mFolder, builds objects with FromXml and drives them with Steps.
 * The recorded vectors and mLastAnimation then show what the object asked for.
 */
#pragma once
// Shared set-up of the scene tests: a game application without a window
// whose image cache is filled with pictures made in memory, a scratch
// program folder as the working folder (for the files read from the disk),
// a keyframe animation and emitters that only record, and the sounds played.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"
#include "game/app/ImageCache.h"
#include "game/app/UserManager.h"
#include "game/app/XmlNode.h"
#include "game/scene/DrawableObject.h"
#include "game/scene/SceneObjectLinks.h"
#include "platform/os/Files.h"
#include "platform/os/Utf16.h"
#include "support/ScratchFolder.h"

namespace SceneTest
{

using namespace Vorn;

// A steady animation: constant samples, finished after mFinishAfter updates
// (never when looped).
class FakeAnimation : public SceneAnimation
{
public:
    // The path given here is what GetPath reports back.
    explicit FakeAnimation(const std::string& thePath) : mPath(thePath) {}
    void Update() override { mUpdates++; }
    Vector2 GetPosition() const override { return mPosition; }
    Vector2 GetScale() const override { return mScale; }
    float GetAngle() const override { return mAngle; }
    float GetAlpha() const override { return mAlpha; }
    void SetLooped(bool isLooped) override { mLooped = isLooped; }
    void SetDiscardWhenFinished(bool theDiscard) override { mDiscard = theDiscard; }
    bool GetDiscardWhenFinished() const override { return mDiscard; }
    bool IsFinished() const override
    {
        // A looped animation never finishes. Forward play finishes once mUpdates reaches
        // mFinishAfter; reversed play needs twice that count. With the default 10, an animation
        // reversed after 10 updates finishes after 10 more, at a count of 20.
        return !mLooped && (mDirection > 0 ? mUpdates >= mFinishAfter : mUpdates >= 2 * mFinishAfter);
    }
    int GetDirection() const override { return mDirection; }
    void Reverse() override { mDirection = -mDirection; }
    // Sets the counter to exactly the threshold IsFinished checks for the current direction, so an
    // unlooped animation reports finished at once.
    void SeekToEnd() override { mUpdates = mDirection > 0 ? mFinishAfter : 2 * mFinishAfter; }
    std::string GetPath() const override { return mPath; }
    void SetOffset(float x, float y) override { mOffset = Vector2(x, y); }
    void SetColor(const Color& theColor) override { mColor = theColor; }
    bool HasMesh() const override { return false; }
    int GetTriangleCount() const override { return 0; }
    TriangleVertices GetVertices() const override { return nullptr; }

    std::string mPath;
    int mUpdates = 0;
    // Used only while mLooped is false.
    int mFinishAfter = 10;
    Vector2 mPosition;
    Vector2 mScale = Vector2(1, 1);
    float mAngle = 0;
    float mAlpha = 1;
    // Looped by default, so IsFinished stays false until SetLooped(false) is called.
    bool mLooped = true;
    bool mDiscard = false;
    int mDirection = 1;
    Vector2 mOffset;
    Color mColor;
};

class FakeEmitters : public SceneEmitters
{
public:
    // std::map::operator[] inserts a default, so an emitter never set reads as state 0.
    int GetState(MP_Emitter* e) override { return mStates[e]; }
    void SetState(MP_Emitter* e, int theState) override { mStates[e] = theState; }
    void SetPosition(MP_Emitter* e, float x, float y) override { mPositions[e] = Vector2(x, y); }
    // Stores the given coordinates just as SetPosition does, not as an offset from the old
    // position.
    void Move(MP_Emitter* e, float x, float y) override { mPositions[e] = Vector2(x, y); }
    // Renders are kept in call order, with the colour value as passed.
    void Render(MP_Emitter* e, int theColor) override { mRenders.push_back({e, theColor}); }

    std::map<MP_Emitter*, int> mStates;
    std::map<MP_Emitter*, Vector2> mPositions;
    std::vector<std::pair<MP_Emitter*, int>> mRenders;
};

class SceneFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        // Reset because other tests and SampleSceneFrame change these globals.
        gScale = 1.0f;
        gStoreFishNames.clear();
        mApp = std::make_unique<CGameApp>();
        mApp->mWidth = 1024;
        mApp->mHeight = 768;
        mOldFolder = Platform::GetCurrentFolder();
        // mOldFolder is saved first so that TearDown can restore it even when this assertion ends
        // SetUp early.
        ASSERT_TRUE(Platform::SetCurrentFolder(mFolder.Path("")));
        SceneObjectLinks& aLinks = GetSceneObjectLinks();
        // Starts from an empty set so that no hook from an earlier test survives.
        aLinks = SceneObjectLinks();
        aLinks.mPlaySound = [this](const std::string& theName) { mSounds.push_back(theName); };
        aLinks.mStartEffect = [this](float x, float y, const std::string& theName) {
            // The coordinates are truncated to ints: an effect "splash" at (12.7, 3.9) is recorded
            // as "splash 12 3".
            mEffects.push_back(theName + " " + std::to_string(static_cast<int>(x)) + " " +
                               std::to_string(static_cast<int>(y)));
        };
        aLinks.mLoadAnimation = [this](const std::string& thePath) -> std::unique_ptr<SceneAnimation> {
            // Set mMissingAnimations to make every animation load fail, as for a missing file.
            if (mMissingAnimations)
                return nullptr;
            auto anAnimation = std::make_unique<FakeAnimation>(thePath);
            // The unique_ptr goes to the caller; this raw pointer is only usable while the object
            // holding that animation lives.
            mLastAnimation = anAnimation.get();
            return anAnimation;
        };
        aLinks.mEmitters = &mEmitters;
    }
    void TearDown() override
    {
        // The defaults are put back, not left empty, because the lambdas capture this fixture,
        // which is destroyed after the test.
        GetSceneObjectLinks() = MakeDefaultSceneObjectLinks();
        Platform::SetCurrentFolder(mOldFolder);
        mApp.reset();
        gStoreFishNames.clear();
        gScale = 1.0f;
    }

    // A picture of one colour in the image cache under thePath.
    MemoryImage* Picture(const std::string& thePath, int w, int h, uint32_t theArgb = 0xFFFF0000, int theCols = 1,
                         int theRows = 1)
    {
        auto* anImage = new MemoryImage();
        anImage->Create(w, h);
        uint32_t* aBits = anImage->GetPixels();
        // Every pixel gets theArgb.
        for (int i = 0; i < w * h; i++)
            aBits[i] = theArgb;
        // These split the picture into cels: for example, 40 × 10 with 2 columns gives cels of 20
        // × 10.
        anImage->mNumCols = theCols;
        anImage->mNumRows = theRows;
        mApp->RegisterImage(anImage, thePath);
        return anImage;
    }

    std::unique_ptr<CDrawableObject> FromXml(const std::string& theElement)
    {
        std::unique_ptr<CXmlNode> aNode = ParseXmlText(theElement.data(), theElement.size());
        // EXPECT rather than ASSERT, so a bad element still yields an object, just one that was
        // never loaded.
        EXPECT_NE(aNode, nullptr) << theElement;
        auto anObject = std::make_unique<CDrawableObject>("", nullptr);
        if (aNode)
            anObject->LoadFromXml(*aNode);
        return anObject;
    }

    void MakeProfile()
    {
        // Profiles are stored in the scratch folder, passed as UTF-16 with a trailing slash.
        mApp->SetUserManager(std::make_unique<CUserManager>(Utf8ToUtf16(mFolder.Path("")) + L"/"));
        mApp->GetUserManager()->CreateProfile(L"Ann", false);
    }

    static void Steps(CDrawableObject& theObject, int theCount, bool isHovered = false)
    {
        // Every update gets the same hover flag.
        for (int i = 0; i < theCount; i++)
            theObject.Update(isHovered);
    }

    ScratchFolder mFolder;
    std::string mOldFolder;
    std::unique_ptr<CGameApp> mApp;
    std::vector<std::string> mSounds;
    std::vector<std::string> mEffects;
    FakeEmitters mEmitters;
    FakeAnimation* mLastAnimation = nullptr;
    // When true, the mLoadAnimation hook returns null.
    bool mMissingAnimations = false;
};

} // namespace SceneTest
