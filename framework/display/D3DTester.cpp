// The start-up 3-D test (see D3DTester.h).
#include "framework/display/D3DTester.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "framework/core/Common.h"
#include "platform/os/Files.h"

namespace Vorn
{

using namespace Platform;

namespace
{

constexpr uint32_t kCacheVersion = 2;
// Stored as "Version" in the cache. ReadCache ignores an entry written with any other value, and
// the test runs again.
constexpr int kTarget = 100;
// Side of each texture and of each drawn quad. Images are split into tiles of this size.
constexpr int kTile = 64;

} // namespace

// Walks the shifts 0, 8 and 16, so the alpha byte never counts. Example: 0x808080 against 0x7F807F
// gives 1 + 0 + 1 = 2. The largest possible result is 3 * 255 * 255 = 195075.
int ColorDistanceSquared(uint32_t a, uint32_t b)
{
    int aSum = 0;
    for (int aShift = 0; aShift < 24; aShift += 8)
    {
        int d = int((a >> aShift) & 0xFF) - int((b >> aShift) & 0xFF);
        aSum += d * d;
    }
    return aSum;
}

// Height comes first here, unlike the two-argument constructor. Negative sizes become 0, and every
// pixel starts as 0.
void D3DTestImage::Create(int theHeight, int theWidth)
{
    mWidth = std::max(0, theWidth);
    mHeight = std::max(0, theHeight);
    mBits.assign(size_t(mWidth) * size_t(mHeight), 0);
}

void D3DTestImage::Free()
{
    mBits.clear();
    mWidth = mHeight = 0;
}

// Rows always start at 0 and stop at the image height. Columns are clipped to 0 .. mWidth, so a
// negative theFirstColumn or an overlong run writes only inside the image.
void D3DTestImage::FillRect(int theRows, int theFirstColumn, int theColumns, uint32_t theColor)
{
    for (int y = 0; y < std::min(theRows, mHeight); ++y)
        for (int x = std::max(0, theFirstColumn); x < std::min(theFirstColumn + theColumns, mWidth); ++x)
            mBits[size_t(y) * size_t(mWidth) + size_t(x)] = theColor;
}

// The column's parity alone decides the colour. A picture drawn at an even offset therefore keeps
// white on odd target columns, which TestClipping relies on.
void D3DTestImage::FillStripes()
{
    for (int y = 0; y < mHeight; ++y)
        for (int x = 0; x < mWidth; ++x)
            mBits[size_t(y) * size_t(mWidth) + size_t(x)] = (x & 1) ? 0xFFFFFFFFu : 0xFF000000u;
}

D3DTester::~D3DTester()
{
    Cleanup();
}

void D3DTester::SetVideoMemory(uint32_t theMinimum, uint32_t theRecommended)
{
    mMinVidMemory = theMinimum;
    mRecVidMemory = theRecommended;
}

bool D3DTester::SetFailure(const std::string& theText)
{
    mFailureReason = theText;
    return false;
}

bool D3DTester::SetWarning(const std::string& theText)
{
    mWarning = theText;
    return true;
}

// A negative DisplayResult is an error. The step name and the platform's error text form the
// message that the catching code hands to SetFailure.
void D3DTester::ThrowIfDXError(const char* theStep, DisplayResult theResult)
{
    if (theResult >= 0)
        return;
    throw TestException(std::string("DXError - ") + theStep + ": " + GetDirectXErrorString(theResult));
}

// The textures are released before the device that created them.
void D3DTester::Cleanup()
{
    mTexture1.reset();
    mTexture2.reset();
    mDevice.reset();
}

// When Init succeeds, the scenes run, and Init has already asked for a cache write. RunTests's
// result is not checked here, because its outcome is kept in mFailureReason and mWarning.
void D3DTester::Run(const DeviceMaker& theMakeDevice, const D3DTestMachine& theMachine, D3DTestCache* theCache)
{
    mCache = theCache;
    mShouldWriteToRegistry = false;
    if (Init(theMakeDevice, theMachine))
        RunTests();
    else if (!mShouldWriteToRegistry)
    {
        // Init returned false before asking for a write. That means no device, too little video
        // memory, or a remembered pass found by ReadCache. The verdict counts as new unless a
        // failure reason is already stored, and it is written back in every one of these cases.
        std::string anIgnored;
        mResultsChanged = mCache == nullptr || !mCache->ReadString("FailureReason", anIgnored);
        mShouldWriteToRegistry = true;
    }
    if (mShouldWriteToRegistry)
        WriteCache();
    // The device and textures are dropped after every run, and the cache pointer is not kept past
    // this call.
    Cleanup();
    mCache = nullptr;
}

// Returns true only when the device, a large enough target, a texture format and both textures are
// ready. Every false leaves its reason in mFailureReason, except a remembered pass read from the
// cache.
bool D3DTester::Init(const DeviceMaker& theMakeDevice, const D3DTestMachine& theMachine)
{
    Cleanup();
    // mDriverYear is set only after a cache miss, just before IsVideoCardSupported reads it.
    mDriverYear = 0;
    mCardListFolder = theMachine.mCardListFolder;
    try
    {
        std::string anError;
        mDevice = theMakeDevice ? theMakeDevice(&anError) : nullptr;
        // An empty maker, or one that returns null, fails with the maker's error text, or with "no
        // device" when that text is empty.
        if (mDevice == nullptr)
            return SetFailure("DXError - CreateDevice: " + (anError.empty() ? std::string("no device") : anError));

        Adapter3DInfo anAdapter = mDevice->GetAdapterInfo();
        mDescription = anAdapter.mDescription;
        mDriver = anAdapter.mDriver;
        mDisplayGUID.assign(anAdapter.mIdentifier.begin(), anAdapter.mIdentifier.end());

        // Summed in 64 bits: today's memory sizes overflow 32.
        std::string aMemoryWarning;
        if (anAdapter.mVideoMemoryKnown)
        {
            // Example: a 32-bit 1920 x 1080 desktop adds 4 * 1080 * 1920 = 8,294,400 bytes, just
            // under 8 MB, to the adapter's memory. The shift by 20 then turns the sum into
            // megabytes. When the memory size is unknown, both checks are skipped.
            uint64_t aBytes = uint64_t(std::max(0, theMachine.mDesktopBits)) / 8 *
                                  uint64_t(std::max(0, theMachine.mDesktopHeight)) *
                                  uint64_t(std::max(0, theMachine.mDesktopWidth)) +
                              anAdapter.mVideoMemory;
            uint64_t aMegabytes = aBytes >> 20;
            if (aMegabytes < mMinVidMemory)
                return SetFailure("Not enough video memory.");
            if (aMegabytes < mRecVidMemory)
                aMemoryWarning = "Low video memory.";
        }
        if (!aMemoryWarning.empty())
            SetWarning(aMemoryWarning);

        // A complete, matching cache entry with no failure ends the test here, carrying the cached
        // warning. A cached failure, or any mismatch, falls through and the test runs again.
        if (ReadCache())
            return false;
        // From here on, Run writes every outcome to the cache. The old verdict is cleared and the
        // memory warning restated, because mWarning holds only the last warning set.
        mShouldWriteToRegistry = true;
        mFailureReason.clear();
        mWarning.clear();
        if (!aMemoryWarning.empty())
            SetWarning(aMemoryWarning);

        mDriverYear = anAdapter.mDriverYear;
        // Each later SetWarning replaces this one, so only the latest warning survives.
        if (!IsVideoCardSupported(mDescription))
            SetWarning("Unsupported video card: " + mDescription);

        if (mDevice->GetTargetWidth() < kTarget || mDevice->GetTargetHeight() < kTarget)
            return SetFailure("DXError - CreateSurface (Primary): target too small");
        mTestImage.Create(kTarget, kTarget);

        // A8R8G8B8 is preferred. A4R4G4B4 is accepted with a warning, and mTexture16 tells
        // DrawTestTile to pack texels into 16 bits.
        uint32_t aFormats = mDevice->GetCaps().mTextureFormats;
        uint32_t aFormat = kTextureA8R8G8B8;
        mTexture16 = false;
        if (!(aFormats & kTextureA8R8G8B8))
        {
            SetWarning("A8R8G8B8 texture format not supported.");
            if (!(aFormats & kTextureA4R4G4B4))
                return SetFailure("A4R4G4B4 and A8R8G8B8 texture formats not supported.");
            aFormat = kTextureA4R4G4B4;
            mTexture16 = true;
        }
        // A failed creation throws, and the catch below turns the message into the failure reason.
        ThrowIfDXError("CreateSurface (TextureSurface1)", mDevice->CreateTexture(kTile, kTile, aFormat, mTexture1));
        ThrowIfDXError("CreateSurface (TextureSurfacd2)", mDevice->CreateTexture(kTile, kTile, aFormat, mTexture2));
        return true;
    }
    catch (const TestException& anException)
    {
        return SetFailure(anException.mMessage);
    }
}

// Returns true only when all of these hold: the version, both memory limits and the 16-byte
// adapter identifier match this run, both strings can be read, and the stored failure reason is
// empty. mResultsChanged stays true on any mismatch.
bool D3DTester::ReadCache()
{
    if (mCache == nullptr)
        return false;
    mResultsChanged = true;
    uint32_t aValue = 0;
    std::vector<uint8_t> aGuid;
    std::string aFailure, aWarning;
    if (!mCache->ReadDword("Version", aValue) || aValue != kCacheVersion)
        return false;
    if (!mCache->ReadDword("MinVidMemory", aValue) || aValue != mMinVidMemory)
        return false;
    if (!mCache->ReadDword("RecVidMemory", aValue) || aValue != mRecVidMemory)
        return false;
    if (!mCache->ReadBinary("DisplayGUID", aGuid) || aGuid.size() != 16 || aGuid != mDisplayGUID)
        return false;
    if (!mCache->ReadString("FailureReason", aFailure) || !mCache->ReadString("Warning", aWarning))
        return false;
    // Stored strings are cut to 4096 characters.
    mFailureReason = aFailure.substr(0, 4096);
    mWarning = aWarning.substr(0, 4096);
    mResultsChanged = false;
    return mFailureReason.empty();
}

// Writes the same six values ReadCache checks, so the next start can match them.
void D3DTester::WriteCache()
{
    if (mCache == nullptr)
        return;
    mCache->WriteDword("Version", kCacheVersion);
    mCache->WriteDword("MinVidMemory", mMinVidMemory);
    mCache->WriteDword("RecVidMemory", mRecVidMemory);
    mCache->WriteBinary("DisplayGUID", mDisplayGUID);
    mCache->WriteString("FailureReason", mFailureReason);
    mCache->WriteString("Warning", mWarning);
}

// The file name is looked up in mCardListFolder when one is given. Each line is trimmed, and blank
// lines are skipped because an empty line would match any description. Lines over 3999 characters
// are read in pieces, and a missing file counts as not listed.
bool D3DTester::FindCardInList(const std::string& theFile, const std::string& theDescription) const
{
    std::string aPath = mCardListFolder.empty() ? theFile : mCardListFolder + "/" + theFile;
    FILE* aFile = OpenFile(aPath, "r");
    if (aFile == nullptr)
        return false;
    bool aFound = false;
    char aLine[4000];
    while (!aFound && std::fgets(aLine, sizeof(aLine), aFile) != nullptr)
    {
        std::string aCard = TrimString(aLine);
        if (!aCard.empty() && FindNoCase(theDescription, aCard) >= 0)
            aFound = true;
    }
    std::fclose(aFile);
    return aFound;
}

// The blocking list wins: a card found in "vhwb.dat" is unsupported. Without "vhw.dat", a driver
// year of 2002 or later, or one of three name fragments, counts as supported. With "vhw.dat"
// present, only a card listed there is supported.
bool D3DTester::IsVideoCardSupported(const std::string& theDescription) const
{
    std::string aFolder = mCardListFolder.empty() ? "" : mCardListFolder + "/";
    if (FileExists(aFolder + "vhwb.dat") && FindCardInList("vhwb.dat", theDescription))
        return false;
    if (!FileExists(aFolder + "vhw.dat"))
        return mDriverYear >= 2002 || FindNoCase(theDescription, "nvidia") >= 0 ||
               FindNoCase(theDescription, "radeon") >= 0 || FindNoCase(theDescription, "ati ") >= 0;
    return FindCardInList("vhw.dat", theDescription);
}

// Reads the 100 x 100 target into mTestImage and sets every alpha byte, so the exact comparisons
// in BlendTest see only the colour.
void D3DTester::CopyPrimary()
{
    SurfaceRect aRect{0, 0, kTarget, kTarget};
    ThrowIfDXError("CopyPrimary Lock", mDevice->ReadPixels(aRect, mTestImage.mBits.data()));
    for (uint32_t& aPixel : mTestImage.mBits)
        aPixel |= 0xFF000000u;
}

// Copies the tile at (theColumn, theRow), clipped at the image edge, into a zeroed 64 x 64 texel
// buffer with a row pitch of 64 texels. It then uploads the buffer into mTexture1 and draws it as
// a textured quad at (x, y), with theDiffuse as the vertex colour.
void D3DTester::DrawTestTile(D3DTestImage& theImage, int theColumn, int theRow, float x, float y, uint32_t theDiffuse)
{
    int w = std::min(kTile, theImage.mWidth - theColumn), h = std::min(kTile, theImage.mHeight - theRow);
    uint32_t aBytes = mTexture16 ? 2 : 4;
    std::vector<uint8_t> aTexels(size_t(kTile) * kTile * aBytes, 0);
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c)
        {
            uint32_t p = theImage.mBits[size_t(theRow + r) * size_t(theImage.mWidth) + size_t(theColumn + c)];
            uint8_t* anOut = aTexels.data() + (size_t(r) * kTile + size_t(c)) * aBytes;
            if (mTexture16)
            {
                // Keeps the top 4 bits of each channel. Example: 0x80FF0000 becomes 0x8F00.
                uint16_t t = uint16_t(((p >> 16) & 0xF000) | ((p >> 12) & 0x0F00) | ((p >> 8) & 0x00F0) | ((p >> 4) & 0x000F));
                std::memcpy(anOut, &t, 2);
            }
            else
                std::memcpy(anOut, &p, 4);
        }
    ThrowIfDXError("Lock Texture", mDevice->UploadTexture(mTexture1.get(), aTexels.data(), int32_t(kTile * aBytes)));
    ThrowIfDXError("SetTexture theTexture", mDevice->SetTexture(mTexture1.get()));
    // The half-pixel shift lines texel centres up with pixel centres, so each texel lands on
    // exactly one pixel.
    float X = x - 0.5f, Y = y - 0.5f;
    auto aVertex = [&](float vx, float vy, float u, float v) { return MakeVertex3D(vx, vy, u, v, theDiffuse); };
    // The vertex order top-left, bottom-left, top-right, bottom-right makes the strip's two
    // triangles cover the square.
    Vertex3D aStrip[4] = {aVertex(X, Y, 0, 0), aVertex(X, Y + kTile, 0, 1), aVertex(X + kTile, Y, 1, 0),
                          aVertex(X + kTile, Y + kTile, 1, 1)};
    ThrowIfDXError("DrawPrimitive", mDevice->DrawPrimitive(Primitive3D::TriangleStrip, aStrip, 4));
    ThrowIfDXError("SetTexture NULL", mDevice->SetTexture(nullptr));
}

// Steps by 64 in both directions. A 100 x 100 image would take four tiles, the later ones partly
// zero.
void D3DTester::DrawTestImage(D3DTestImage& theImage, float x, float y, uint32_t theDiffuse)
{
    for (int r = 0; r < theImage.mHeight; r += kTile)
        for (int c = 0; c < theImage.mWidth; c += kTile)
            DrawTestTile(theImage, c, r, x + float(c), y + float(r), theDiffuse);
}

bool D3DTester::RunScene(Blend3D theSource, Blend3D theDest, const std::function<void()>& theDraw)
{
    try
    {
        ThrowIfDXError("", mDevice->BeginScene());
        // The inner handler closes a begun scene before the error passes to the outer handler.
        // EndScene's own result is not checked on that path, so the first error stays the reason.
        try
        {
            ThrowIfDXError("Clear", mDevice->Clear(0xFF000000));
            ThrowIfDXError("D3DRENDERSTATE_SRCBLEND", mDevice->SetBlend(theSource, theDest));
            theDraw();
        }
        catch (const TestException&)
        {
            mDevice->EndScene();
            throw;
        }
        ThrowIfDXError("EndScene", mDevice->EndScene());
        CopyPrimary();
        return true;
    }
    catch (const TestException& anException)
    {
        return SetFailure(anException.mMessage);
    }
}

bool D3DTester::BlendTest(Blend3D theSource, Blend3D theDest, uint32_t theFirst, uint32_t theSecond,
                          uint32_t theSecondDiffuse, uint32_t theExpected, const char* theFailure,
                          const char* theWarning)
{
    // Both draws use the same 64 x 64 image at (0, 0). First comes theFirst with a white diffuse,
    // then theSecond with theSecondDiffuse, blended over it by the chosen blend.
    bool aDrawn = RunScene(theSource, theDest, [&] {
        D3DTestImage anImage(kTile, kTile);
        anImage.FillRect(kTile, 0, kTile, theFirst);
        DrawTestImage(anImage, 0, 0, 0xFFFFFFFF);
        anImage.FillRect(kTile, 0, kTile, theSecond);
        DrawTestImage(anImage, 0, 0, theSecondDiffuse);
    });
    if (!aDrawn)
        return false;
    int anOff = 0;
    bool aUniform = true;
    uint32_t aFirst = mTestImage.mBits[0];
    // Only the top-left 10 x 10 pixels are checked. Any pixel farther than 768 from theExpected
    // (16 in each of the three channels) fails the test. A passing block whose pixels are not all
    // identical only warns.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
        {
            uint32_t p = mTestImage.mBits[size_t(y) * size_t(mTestImage.mWidth) + size_t(x)];
            if (ColorDistanceSquared(p, theExpected) > 768)
                ++anOff;
            if (p != aFirst)
                aUniform = false;
        }
    if (anOff > 0)
        return SetFailure(theFailure);
    if (!aUniform)
        SetWarning(theWarning);
    return true;
}

bool D3DTester::TestAlphaBlend()
{
    // Red at alpha 0x80 over opaque blue keeps 128/255 of the red and the rest of the blue. That
    // gives 0x80 and 0x7F, within tolerance of 0x7F007F.
    return BlendTest(Blend3D::SrcAlpha, Blend3D::InvSrcAlpha, 0xFF0000FF, 0x80FF0000, 0xFFFFFFFF, 0x7F007F,
                     "Alpha blend Not Supported", "Alpha blend test not uniform.");
}

bool D3DTester::TestAdditiveBlend()
{
    // 0x40 + 0x40 = 0x80 in each channel.
    return BlendTest(Blend3D::One, Blend3D::One, 0xFF404040, 0xFF404040, 0xFFFFFFFF, 0x808080,
                     "Additive blend not supported.", "Additive blend test not uniform.");
}

bool D3DTester::TestAlphaAddBlend()
{
    // 0x404040 plus 0x808080 scaled by alpha 0x80 gives about 0x40 + 0x40 = 0x80.
    return BlendTest(Blend3D::SrcAlpha, Blend3D::One, 0xFF404040, 0x80808080, 0xFFFFFFFF, 0x808080,
                     "AlphaAdd blend not supported.", "AlphaAdd blend test not uniform.");
}

bool D3DTester::TestAlphaModulatedBlend()
{
    // The texel is opaque red, yet the expected colour matches the alpha test's. The test
    // therefore passes only when the diffuse alpha of 0x80 scales the blend.
    return BlendTest(Blend3D::SrcAlpha, Blend3D::InvSrcAlpha, 0xFF0000FF, 0xFFFF0000, 0x80FFFFFF, 0x7F007F,
                     "AlphaModulated blend not supported.", "AlphaModulated blend test not uniform.");
}

bool D3DTester::TestClipping()
{
    // The striped image is drawn 2 pixels up and left, so target column x shows image column x +
    // 2, which has the same parity. The 64-pixel image covers target columns and rows 0 to 61, the
    // range checked below, and a mismatch only warns.
    bool aDrawn = RunScene(Blend3D::SrcAlpha, Blend3D::InvSrcAlpha, [&] {
        D3DTestImage anImage(kTile, kTile);
        anImage.FillStripes();
        DrawTestImage(anImage, -2, -2, 0xFFFFFFFF);
    });
    if (!aDrawn)
        return false;
    for (int y = 0; y < 62; ++y)
        for (int x = 0; x < 62; ++x)
        {
            uint32_t anExpected = (x & 1) ? 0xFFFFFF : 0;
            if (ColorDistanceSquared(mTestImage.mBits[size_t(y) * size_t(mTestImage.mWidth) + size_t(x)],
                                     anExpected) > 768)
            {
                SetWarning("Clip problem detected.");
                return true;
            }
        }
    return true;
}

// The tests run in order and stop at the first one that fails, leaving its reason. TestClipping
// never fails once its scene is drawn.
bool D3DTester::RunTests()
{
    return TestAlphaBlend() && TestAdditiveBlend() && TestAlphaAddBlend() && TestAlphaModulatedBlend() &&
           TestClipping();
}

} // namespace Vorn
