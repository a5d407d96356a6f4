// Image base class, cel animation and shared images.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "framework/graphics/Image.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/SharedImage.h"

using namespace Vorn;

namespace
{

// Records the fills the base class reduces other primitives to.
class RecordingImage : public Image
{
public:
    std::vector<Rect> mFills;
    void FillRect(const Rect& theRect, const Color&, int) override { mFills.push_back(theRect); }
};

} // namespace

TEST(Image, DefaultsAndBaseSlotsDrawNothing)
{
    Image anImage;
    EXPECT_EQ(anImage.GetWidth(), 0);
    EXPECT_EQ(anImage.GetHeight(), 0);
    EXPECT_EQ(anImage.mNumRows, 1);
    EXPECT_EQ(anImage.mNumCols, 1);
    EXPECT_FLOAT_EQ(anImage.mFrameDelay, 0.1f);
    EXPECT_EQ(anImage.mCelAnimation, nullptr);
    EXPECT_FALSE(anImage.FillPolygon(nullptr, 0, Rect(), gColorWhite, 0, 0, 0));
}

TEST(Image, DrawRectIsFourFillsCoveringOneMorePixelEachWay)
{
    RecordingImage anImage;
    anImage.DrawRect(Rect(2, 3, 10, 5), gColorWhite, 0);
    ASSERT_EQ(anImage.mFills.size(), 4u);
    EXPECT_EQ(anImage.mFills[0], Rect(2, 3, 11, 1));
    EXPECT_EQ(anImage.mFills[1], Rect(2, 8, 11, 1));
    EXPECT_EQ(anImage.mFills[2], Rect(2, 4, 1, 4));
    EXPECT_EQ(anImage.mFills[3], Rect(12, 4, 1, 4));

    // A 0 x 0 rectangle: one pixel twice, two columns of height -1.
    RecordingImage anEmpty;
    anEmpty.DrawRect(Rect(5, 6, 0, 0), gColorWhite, 0);
    ASSERT_EQ(anEmpty.mFills.size(), 4u);
    EXPECT_EQ(anEmpty.mFills[0], Rect(5, 6, 1, 1));
    EXPECT_EQ(anEmpty.mFills[1], Rect(5, 6, 1, 1));
    EXPECT_EQ(anEmpty.mFills[2].mHeight, -1);
    EXPECT_EQ(anEmpty.mFills[3].mHeight, -1);
}

TEST(Image, FillSpansFillsOneRowPerSpan)
{
    RecordingImage anImage;
    Span aSpans[2] = {{4, 1, 3}, {5, 2, 7}};
    anImage.FillSpans(aSpans, 2, gColorWhite, 0);
    ASSERT_EQ(anImage.mFills.size(), 2u);
    EXPECT_EQ(anImage.mFills[0], Rect(1, 4, 3, 1));
    EXPECT_EQ(anImage.mFills[1], Rect(2, 5, 7, 1));
}

TEST(Image, CopyConstructorKeepsAttributesButNotThePath)
{
    Image anImage;
    anImage.mFilePath = "images/rock";
    anImage.mWidth = 8;
    anImage.mHeight = 4;
    anImage.mNumRows = 2;
    anImage.mNumCols = 3;
    anImage.mFrameDelay = 0.25f;
    anImage.mCelAnimation = new CelAnimation();
    anImage.mCelAnimation->mFrameMap = {0, 2, 1};

    Image aCopy(anImage);
    EXPECT_TRUE(aCopy.mFilePath.empty());
    EXPECT_EQ(aCopy.mWidth, 8);
    EXPECT_EQ(aCopy.mNumRows, 2);
    EXPECT_EQ(aCopy.mNumCols, 3);
    EXPECT_FLOAT_EQ(aCopy.mFrameDelay, 0.25f);
    ASSERT_NE(aCopy.mCelAnimation, nullptr);
    EXPECT_NE(aCopy.mCelAnimation, anImage.mCelAnimation);
    EXPECT_EQ(aCopy.mCelAnimation->mFrameMap, anImage.mCelAnimation->mFrameMap);

    Image aTarget;
    aTarget.mWidth = 1;
    aTarget.mFrameDelay = 0.5f;
    aTarget.CopyAttributes(anImage);
    EXPECT_EQ(aTarget.mNumRows, 2);
    EXPECT_EQ(aTarget.mNumCols, 3);
    EXPECT_EQ(aTarget.mWidth, 1);
    EXPECT_FLOAT_EQ(aTarget.mFrameDelay, 0.5f);
    ASSERT_NE(aTarget.mCelAnimation, nullptr);

    Image aPlain;
    aTarget.CopyAttributes(aPlain);
    EXPECT_EQ(aTarget.mCelAnimation, nullptr);
}

TEST(CelAnimation, SetUpCases)
{
    // Ping-pong of 4 frames with a begin delay.
    CelAnimation aPingPong;
    aPingPong.mAnimType = CelAnimation::AnimType_PingPong;
    aPingPong.mFrameDelay = 2;
    aPingPong.SetUp(4, 5, 0);
    EXPECT_EQ(aPingPong.mFrameMap, (std::vector<int32_t>{0, 1, 2, 3, 2, 1}));
    EXPECT_EQ(aPingPong.mNumCels, 6);
    EXPECT_EQ(aPingPong.mPerFrameDelay, (std::vector<int32_t>{5, 2, 2, 2, 2, 2}));
    EXPECT_EQ(aPingPong.mTotalAnimTime, 15);

    // No frames and no delay: one frame of delay 1.
    CelAnimation anEmpty;
    anEmpty.mFrameDelay = 0;
    anEmpty.SetUp(0, 0, 0);
    EXPECT_EQ(anEmpty.mNumCels, 1);
    EXPECT_EQ(anEmpty.mFrameDelay, 1);
    EXPECT_EQ(anEmpty.mTotalAnimTime, 1);

    // An end delay lands on the last step; short delays take the default.
    CelAnimation aLoop;
    aLoop.mAnimType = CelAnimation::AnimType_Loop;
    aLoop.mFrameDelay = 3;
    aLoop.mPerFrameDelay = {0, 7};
    aLoop.SetUp(3, 0, 9);
    EXPECT_EQ(aLoop.mPerFrameDelay, (std::vector<int32_t>{3, 7, 9}));
    EXPECT_EQ(aLoop.mTotalAnimTime, 19);

    // A frame map fixes the count.
    CelAnimation aMapped;
    aMapped.mFrameDelay = 4;
    aMapped.mFrameMap = {3, 1};
    aMapped.SetUp(10, 0, 0);
    EXPECT_EQ(aMapped.mNumCels, 2);
    EXPECT_EQ(aMapped.mTotalAnimTime, 8);

    // Long delays cap the total instead of overflowing it.
    CelAnimation aLong;
    aLong.mFrameDelay = 1 << 30;
    aLong.SetUp(4, 0, 0);
    EXPECT_EQ(aLong.mTotalAnimTime, INT32_MAX);
    aLong.mPerFrameDelay = {INT32_MAX, INT32_MAX};
    aLong.SetUp(2, 0, 0);
    EXPECT_EQ(aLong.mTotalAnimTime, INT32_MAX);

    // Setting a delay past the end grows the vector with zeros.
    CelAnimation aGrow;
    aGrow.SetFrameDelay(6, 3);
    EXPECT_EQ(aGrow.mPerFrameDelay, (std::vector<int32_t>{0, 0, 0, 6}));
}

TEST(SharedImage, HandlesCountTheirUsersAndRaiseThePurgeFlag)
{
    SharedImageTable aTable;
    int aLoads = 0;
    aTable.mLoadImage = [&](const std::string&) -> Image*
    {
        aLoads++;
        return new Image();
    };

    bool isNew = false;
    SharedImageRef aFirst = aTable.AcquireSharedImage("images/Rock", "", &isNew);
    EXPECT_TRUE(isNew);
    ASSERT_NE(aFirst.GetImage(), nullptr);
    SharedImage* aRecord = aFirst.GetSharedImagePtr();
    EXPECT_EQ(aRecord->mRefCount, 1);

    // The same name in another letter case finds the same record.
    SharedImageRef aSecond = aTable.AcquireSharedImage("IMAGES/rock", "", &isNew);
    EXPECT_FALSE(isNew);
    EXPECT_EQ(aSecond.GetSharedImagePtr(), aRecord);
    EXPECT_EQ(aRecord->mRefCount, 2);
    EXPECT_EQ(aLoads, 1);

    {
        SharedImageRef aCopy(aFirst);
        EXPECT_EQ(aRecord->mRefCount, 3);
        SharedImageRef anAssigned;
        anAssigned = aCopy;
        EXPECT_EQ(aRecord->mRefCount, 4);
        anAssigned = anAssigned; // self-assignment keeps the count
        EXPECT_EQ(aRecord->mRefCount, 4);
    }
    EXPECT_EQ(aRecord->mRefCount, 2);
    EXPECT_EQ(aTable.mSharedImagesNeedPurge, 0);

    aSecond.Release();
    EXPECT_EQ(aSecond.GetImage(), nullptr);
    // Assigning an empty handle to the last holder drops the count to 0.
    aFirst = SharedImageRef();
    EXPECT_EQ(aRecord->mRefCount, 0);
    EXPECT_EQ(aTable.mSharedImagesNeedPurge, 1);

    // Still in the table until the purge; a request in between finds it.
    EXPECT_EQ(aTable.mSharedImageMap.size(), 1u);
    SharedImageRef anAgain = aTable.AcquireSharedImage("images/rock", "", &isNew);
    EXPECT_FALSE(isNew);
    anAgain.Release();

    aTable.PurgeSharedImages();
    EXPECT_TRUE(aTable.mSharedImageMap.empty());
    EXPECT_EQ(aTable.mSharedImagesNeedPurge, 0);
}

TEST(SharedImage, VariantsAndBlankNames)
{
    SharedImageTable aTable;
    aTable.mLoadImage = [](const std::string&) -> Image* { return nullptr; };
    SharedImageRef aPlain = aTable.AcquireSharedImage("a", "");
    SharedImageRef aVariant = aTable.AcquireSharedImage("a", "big");
    EXPECT_NE(aPlain.GetSharedImagePtr(), aVariant.GetSharedImagePtr());
    EXPECT_EQ(aPlain.GetImage(), nullptr); // a failed load gives no picture

    // A name beginning with "!" gives an empty image that is not loaded.
    SharedImageRef aBlank = aTable.AcquireSharedImage("!scratch", "");
    ASSERT_NE(aBlank.GetImage(), nullptr);
    EXPECT_EQ(aBlank.GetImage()->GetWidth(), 0);

    SharedImageRef anEmpty;
    EXPECT_EQ(anEmpty.GetImage(), nullptr);
    EXPECT_EQ(anEmpty.GetSharedImagePtr(), nullptr);

    // Records still held survive a purge.
    aPlain.Release();
    aTable.PurgeSharedImages();
    EXPECT_EQ(aTable.mSharedImageMap.size(), 2u);
}

TEST(SharedImage, HandlesMayOutliveTheTable)
{
    SharedImageRef aLate;
    {
        SharedImageTable aTable;
        aTable.mLoadImage = [](const std::string&) -> Image* { return new Image(); };
        aLate = aTable.AcquireSharedImage("fish", "");
        ASSERT_NE(aLate.GetImage(), nullptr);
        aTable.Clear();
        EXPECT_TRUE(aTable.mSharedImageMap.empty());
        // The picture went with the table; the handle still points at a
        // valid record.
        EXPECT_EQ(aLate.GetImage(), nullptr);
    }
    SharedImageRef aCopy(aLate);
    aLate.Release();
    EXPECT_EQ(aCopy.GetSharedImagePtr()->mRefCount, 1);
    aCopy.Release(); // the last holder deletes the record
}
