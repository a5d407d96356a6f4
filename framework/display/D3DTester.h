#pragma once
// The start-up 3-D test: decides whether drawing through the 3-D device can
// be trusted on this machine. It checks the video memory, the adapter against
// the card lists "vhwb.dat" (cards that must not use 3-D) and "vhw.dat"
// (cards that may) in the program folder, then renders five small scenes on
// an off-screen 100 x 100 target of the real device, reads them back and
// compares them with the expected colours. The verdict (a failure reason and
// a warning, empty when none, and whether it was tested now) is cached in the
// settings store under "Test3D", keyed by the adapter and the memory limits;
// a remembered pass is reused, a remembered failure tested again.
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/video/Device3D.h"

namespace Vorn
{

// The 32-bit ARGB picture a test draws and the target's read-back.
class D3DTestImage
{
public:
    D3DTestImage() = default;
    D3DTestImage(int theWidth, int theHeight) { Create(theHeight, theWidth); }
    virtual ~D3DTestImage() = default;
    void Create(int theHeight, int theWidth);
    void Free();
    // Fills theRows rows from row 0, theColumns columns from theFirstColumn.
    void FillRect(int theRows, int theFirstColumn, int theColumns, uint32_t theColor);
    // Odd columns white, even columns black, on every row.
    void FillStripes();
    std::vector<uint32_t> mBits;
    int mWidth = 0;
    int mHeight = 0;
};

// Where the verdict is kept; the display gives one over the settings store.
class D3DTestCache
{
public:
    virtual ~D3DTestCache() = default;
    virtual bool ReadDword(const std::string& theName, uint32_t& theValue) = 0;
    virtual bool ReadBinary(const std::string& theName, std::vector<uint8_t>& theValue) = 0;
    virtual bool ReadString(const std::string& theName, std::string& theValue) = 0;
    virtual void WriteDword(const std::string& theName, uint32_t theValue) = 0;
    virtual void WriteBinary(const std::string& theName, const std::vector<uint8_t>& theValue) = 0;
    virtual void WriteString(const std::string& theName, const std::string& theValue) = 0;
};

// What the tester needs of the machine besides the device.
struct D3DTestMachine
{
    int32_t mDesktopWidth = 0;
    int32_t mDesktopHeight = 0;
    int32_t mDesktopBits = 32;
    std::string mCardListFolder;   // where "vhw.dat" and "vhwb.dat" are ("" = working folder)
};

class D3DTester
{
public:
    class TestException : public std::exception
    {
    public:
        explicit TestException(std::string theMessage) : mMessage(std::move(theMessage)) {}
        const char* what() const noexcept override { return mMessage.c_str(); }
        std::string mMessage;
    };

    using DeviceMaker = std::function<std::unique_ptr<Platform::Device3D>(std::string* theError)>;

    D3DTester() = default;
    virtual ~D3DTester();

    void SetVideoMemory(uint32_t theMinimum, uint32_t theRecommended);
    // The whole test; theCache may be null (nothing read or written).
    void Run(const DeviceMaker& theMakeDevice, const D3DTestMachine& theMachine, D3DTestCache* theCache);
    bool Init(const DeviceMaker& theMakeDevice, const D3DTestMachine& theMachine);
    bool RunTests();
    bool TestAlphaBlend();
    bool TestAdditiveBlend();
    bool TestAlphaAddBlend();
    bool TestAlphaModulatedBlend();
    bool TestClipping();
    void CopyPrimary();
    bool ReadCache();
    void WriteCache();
    void Cleanup();
    bool SetFailure(const std::string& theText);
    bool SetWarning(const std::string& theText);
    bool IsVideoCardSupported(const std::string& theDescription) const;
    bool FindCardInList(const std::string& theFile, const std::string& theDescription) const;

    std::unique_ptr<Platform::Device3D> mDevice;
    std::unique_ptr<Platform::Texture3D> mTexture1;
    std::unique_ptr<Platform::Texture3D> mTexture2;
    D3DTestCache* mCache = nullptr;
    std::vector<uint8_t> mDisplayGUID;
    std::string mDriver;
    std::string mDescription;
    D3DTestImage mTestImage;
    std::string mFailureReason;
    std::string mWarning;
    uint32_t mMinVidMemory = 0;
    uint32_t mRecVidMemory = 0;
    bool mShouldWriteToRegistry = false;
    bool mResultsChanged = false;   // the verdict was tested now, not read from the cache
    int32_t mDriverYear = 0;
    bool mTexture16 = false;        // uploads in A4R4G4B4
    std::string mCardListFolder;

private:
    void ThrowIfDXError(const char* theStep, Platform::DisplayResult theResult);
    void DrawTestImage(D3DTestImage& theImage, float x, float y, uint32_t theDiffuse);
    void DrawTestTile(D3DTestImage& theImage, int theColumn, int theRow, float x, float y, uint32_t theDiffuse);
    // One test scene: cleared to black, the blend set, theDraw, read back;
    // false with the failure reason when a step fails.
    bool RunScene(Platform::Blend3D theSource, Platform::Blend3D theDest, const std::function<void()>& theDraw);
    bool BlendTest(Platform::Blend3D theSource, Platform::Blend3D theDest, uint32_t theFirst, uint32_t theSecond,
                   uint32_t theSecondDiffuse, uint32_t theExpected, const char* theFailure, const char* theWarning);
};

// The sum of the squared differences of the red, green and blue bytes.
int ColorDistanceSquared(uint32_t a, uint32_t b);

} // namespace Vorn
