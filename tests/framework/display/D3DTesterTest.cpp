// The start-up 3-D test: passing on SDL's software renderer, failing with its
// reason on a device whose read-back is wrong, the cached verdict, the card
// lists and the memory check.
#include <gtest/gtest.h>

#include <map>

#include "framework/display/D3DTester.h"
#include "platform/video/Device3DRecorder.h"
#include "support/ScratchFolder.h"

using namespace Vorn;
using namespace Vorn::Platform;

namespace
{

class MemoryCache : public D3DTestCache
{
public:
    bool ReadDword(const std::string& n, uint32_t& v) override { return Find(mDwords, n, v); }
    bool ReadBinary(const std::string& n, std::vector<uint8_t>& v) override { return Find(mBinaries, n, v); }
    bool ReadString(const std::string& n, std::string& v) override { return Find(mStrings, n, v); }
    void WriteDword(const std::string& n, uint32_t v) override { mDwords[n] = v; }
    void WriteBinary(const std::string& n, const std::vector<uint8_t>& v) override { mBinaries[n] = v; }
    void WriteString(const std::string& n, const std::string& v) override { mStrings[n] = v; }

    std::map<std::string, uint32_t> mDwords;
    std::map<std::string, std::vector<uint8_t>> mBinaries;
    std::map<std::string, std::string> mStrings;

private:
    template <class T>
    static bool Find(const std::map<std::string, T>& theMap, const std::string& theName, T& theValue)
    {
        auto it = theMap.find(theName);
        if (it == theMap.end())
            return false;
        theValue = it->second;
        return true;
    }
};

class D3DTesterTest : public testing::Test
{
protected:
    void SetUp() override
    {
        mFolder.Write("vhw.dat", "  \nllvmpipe\nSDL software renderer\nrecording device\n");
        mMachine.mDesktopWidth = 1024;
        mMachine.mDesktopHeight = 768;
        mMachine.mDesktopBits = 32;
        mMachine.mCardListFolder = mFolder.Root().string();
    }

    // A recording device that answers with the expected blends: a test
    // double of a correct device, counting its render tests.
    D3DTester::DeviceMaker Recorder(uint32_t theReadColor, uint64_t theMemory = uint64_t(256) << 20)
    {
        return [this, theReadColor, theMemory](std::string*) {
            auto aDevice = std::make_unique<Device3DRecorder>(100, 100);
            aDevice->mReadColor = theReadColor;
            aDevice->mAdapter.mVideoMemory = theMemory;
            aDevice->mOnDestroy = [this](const Device3DRecorder& theDevice) { mDraws = theDevice.Draws(); };
            return std::unique_ptr<Device3D>(std::move(aDevice));
        };
    }

    ScratchFolder mFolder;
    D3DTestMachine mMachine;
    MemoryCache mCache;
    std::vector<Recorded3DCall> mDraws; // of the last recording device, once dropped
};

TEST_F(D3DTesterTest, PassesOnTheSoftwareRenderer)
{
    D3DTester aTester;
    aTester.SetVideoMemory(6, 14);
    aTester.Run([](std::string* theError) { return CreateSoftwareDevice3D(100, 100, theError); }, mMachine, &mCache);
    EXPECT_EQ(aTester.mFailureReason, "");
    EXPECT_EQ(aTester.mWarning, "");
    EXPECT_TRUE(aTester.mResultsChanged);
    EXPECT_EQ(aTester.mDescription, "SDL software renderer");
    EXPECT_EQ(mCache.mDwords["Version"], 2u);
    EXPECT_EQ(mCache.mDwords["RecVidMemory"], 14u);
    EXPECT_EQ(mCache.mBinaries["DisplayGUID"].size(), 16u);
    EXPECT_EQ(mCache.mStrings.count("FailureReason"), 1u);
}

TEST_F(D3DTesterTest, AWrongReadBackFailsWithTheTestsReason)
{
    struct Case
    {
        const char* mName;
        uint32_t mReadColor;
        const char* mFailure;
    };
    // Black everywhere fails the first blend; the colour of the first test
    // passes it and fails the additive one.
    const Case aCases[] = {{"black", 0xFF000000, "Alpha blend Not Supported"},
                           {"purple", 0xFF7F007F, "Additive blend not supported."}};
    for (const Case& aCase : aCases)
    {
        SCOPED_TRACE(aCase.mName);
        MemoryCache aCache;
        D3DTester aTester;
        aTester.SetVideoMemory(6, 14);
        aTester.Run(Recorder(aCase.mReadColor), mMachine, &aCache);
        EXPECT_EQ(aTester.mFailureReason, aCase.mFailure);
        EXPECT_EQ(aCache.mStrings["FailureReason"], aCase.mFailure);
    }
}

TEST_F(D3DTesterTest, APassIsReusedAndAFailureTestedAgain)
{
    // First run passes on a device that reads back what each test expects.
    D3DTester aFirst;
    aFirst.SetVideoMemory(6, 14);
    aFirst.Run([](std::string* theError) { return CreateSoftwareDevice3D(100, 100, theError); }, mMachine, &mCache);
    ASSERT_EQ(aFirst.mFailureReason, "");
    mCache.mStrings["Warning"] = "remembered";

    // Same adapter and limits: the cached verdict, no render test, not fresh.
    D3DTester aSecond;
    aSecond.SetVideoMemory(6, 14);
    aSecond.Run([](std::string* theError) { return CreateSoftwareDevice3D(100, 100, theError); }, mMachine, &mCache);
    EXPECT_FALSE(aSecond.mResultsChanged);
    EXPECT_EQ(aSecond.mWarning, "remembered");

    // Another recommended memory invalidates the cache.
    D3DTester aThird;
    aThird.SetVideoMemory(6, 15);
    aThird.Run([](std::string* theError) { return CreateSoftwareDevice3D(100, 100, theError); }, mMachine, &mCache);
    EXPECT_TRUE(aThird.mResultsChanged);
    EXPECT_EQ(aThird.mWarning, "");

    // A cached failure is tested again and replaced.
    mCache.mStrings["FailureReason"] = "old failure";
    D3DTester aFourth;
    aFourth.SetVideoMemory(6, 15);
    aFourth.Run([](std::string* theError) { return CreateSoftwareDevice3D(100, 100, theError); }, mMachine, &mCache);
    EXPECT_EQ(aFourth.mFailureReason, "");
    EXPECT_EQ(mCache.mStrings["FailureReason"], "");
}

TEST_F(D3DTesterTest, RecorderSeesTheRenderTestsDrawing)
{
    D3DTester aTester;
    aTester.SetVideoMemory(6, 14);
    aTester.Run(Recorder(0xFF000000), mMachine, nullptr);
    std::vector<Recorded3DCall> aDraws = mDraws;
    // The alpha blend test draws its two 64 x 64 tiles, then fails.
    ASSERT_EQ(aDraws.size(), 2u);
    EXPECT_FLOAT_EQ(aDraws[0].mVertices[0].mX, -0.5f);
    EXPECT_FLOAT_EQ(aDraws[0].mVertices[3].mX, 63.5f);
    EXPECT_EQ(aDraws[1].mSource, Blend3D::SrcAlpha);
    EXPECT_EQ(aDraws[1].mDest, Blend3D::InvSrcAlpha);
}

TEST_F(D3DTesterTest, CardListsAndDriverAge)
{
    D3DTester aTester;
    aTester.mCardListFolder = mFolder.Root().string();
    EXPECT_TRUE(aTester.IsVideoCardSupported("Mesa llvmpipe (LLVM 15)"));
    EXPECT_FALSE(aTester.IsVideoCardSupported("Some Card"));
    // A line of spaces matches nothing; the blacklist wins over the list.
    mFolder.Write("vhwb.dat", "LLVMPIPE\n");
    EXPECT_FALSE(aTester.IsVideoCardSupported("Mesa llvmpipe (LLVM 15)"));

    ScratchFolder anEmpty;
    aTester.mCardListFolder = anEmpty.Root().string();
    struct Case
    {
        const char* mName;
        int32_t mYear;
        bool mSupported;
    };
    const Case aCases[] = {{"Generic ATI Card", 2001, true}, {"Some Card", 2001, false}, {"Some Card", 2002, true},
                           {"My NVIDIA thing", 0, true}};
    for (const Case& aCase : aCases)
    {
        SCOPED_TRACE(aCase.mName);
        aTester.mDriverYear = aCase.mYear;
        EXPECT_EQ(aTester.IsVideoCardSupported(aCase.mName), aCase.mSupported);
    }
}

TEST_F(D3DTesterTest, VideoMemoryIsSummedInSixtyFourBits)
{
    struct Case
    {
        const char* mName;
        uint64_t mMemory;
        uint32_t mMinimum, mRecommended;
        const char* mFailure;
        const char* mWarning;
    };
    const Case aCases[] = {
        // 4 GB + the desktop wraps to about 3 MB in 32 bits.
        {"4 GB", uint64_t(4) << 30, 6, 14, "Alpha blend Not Supported", ""},
        {"too little", 1 << 20, 6, 14, "Not enough video memory.", ""},
        {"low", 8 << 20, 6, 14, "Alpha blend Not Supported", "Low video memory."},
    };
    for (const Case& aCase : aCases)
    {
        SCOPED_TRACE(aCase.mName);
        D3DTester aTester;
        aTester.SetVideoMemory(aCase.mMinimum, aCase.mRecommended);
        aTester.Run(Recorder(0xFF000000, aCase.mMemory), mMachine, nullptr);
        EXPECT_EQ(aTester.mFailureReason, aCase.mFailure);
        EXPECT_EQ(aTester.mWarning, aCase.mWarning);
    }
}

} // namespace
