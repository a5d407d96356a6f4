// Developer output during a demo playback: a screenshot of the screen as a
// numbered PNG file, and a dump of every image the application holds (an
// HTML list with each picture, a thumbnail and the bytes each storage form
// uses). Both write below the per-user data folder.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <map>

#include "framework/app/VornAppBase.h"
#include "framework/core/Common.h"
#include "framework/display/DDImage.h"
#include "framework/display/D3DInterface.h"
#include "framework/display/DDInterface.h"
#include "framework/graphics/ImageLib.h"
#include "framework/graphics/MemoryImage.h"
#include "platform/os/Files.h"

namespace Vorn
{

// The folder developer output goes to: the player's data folder, also while
// a replay writes its files into a scratch copy of it.
static std::string DeveloperFolder(const std::wstring& thePlayerFolder)
{
    // An empty player folder means the per-user application data folder.
    return WStringToString(thePlayerFolder.empty() ? GetAppDataFolder() : thePlayerFolder);
}

// Writes the pixels (width x height, not owned) as a PNG or JPEG file.
static bool WritePicture(const std::string& thePath, uint32_t* theBits, int theWidth, int theHeight, bool asPng)
{
    ImageLib::Image aPicture;
    aPicture.mWidth = theWidth;
    aPicture.mHeight = theHeight;
    aPicture.mBits = theBits;
    bool anOk = asPng ? ImageLib::WritePng(thePath, aPicture) : ImageLib::WriteJpeg(thePath, aPicture);
    // mBits is cleared before aPicture goes out of scope, so the picture never keeps the caller's
    // buffer.
    aPicture.mBits = nullptr; // lent, not owned
    return anOk;
}

bool VornAppBase::WriteScreenPicture(const std::string& thePath)
{
    if (mDDInterface == nullptr || mDDInterface->GetScreenImage() == nullptr)
        return false;
    DDImage* aScreen = mDDInterface->GetScreenImage();
    // A second image adopts the screen's surface and reads it back, so the
    // screen image itself keeps no copy of its pixels.
    bool anOk = false;
    Platform::Surface* aSurface = aScreen->GetSurface();
    if (aSurface != nullptr)
    {
        DDImage aReader(mDDInterface);
        // The reader's surface is detached again before the reader is destroyed. Without a
        // surface, the screen image's own pixels are written.
        aReader.SetSurface(aSurface);
        uint32_t* aBits = aReader.GetPixels();
        if (aBits != nullptr)
            anOk = WritePicture(thePath, aBits, aReader.mWidth, aReader.mHeight, true);
        aReader.SetSurface(nullptr);
    }
    else if (uint32_t* aBits = aScreen->GetPixels())
        anOk = WritePicture(thePath, aBits, aScreen->mWidth, aScreen->mHeight, true);
    return anOk;
}

bool VornAppBase::TakeScreenshot()
{
    if (mDDInterface == nullptr || mDDInterface->GetScreenImage() == nullptr)
        return false;
    std::string aFolder = DeveloperFolder(mPlayerDataFolder) + "_screenshots";
    CreateDirectories(StringToWString(aFolder));
    aFolder += "/";

    int aLargest = 0;
    Platform::FindData aData;
    // The new number is one past the largest existing image<N>.png, and gaps are not filled. With
    // image3.png and image12.png present, image13.png is written. A name such as shot.png does not
    // match and is skipped.
    Platform::FindHandle aFind = Platform::FindFirstFile(aFolder + "*.png", &aData);
    if (aFind != Platform::kInvalidFindHandle)
    {
        do
        {
            int aNumber = 0;
            char aTail[8] = {};
            if (std::sscanf(aData.mFileName, "image%d%7s", &aNumber, aTail) == 2 && std::string(aTail) == ".png")
                aLargest = std::max(aLargest, aNumber);
        } while (Platform::FindNextFile(aFind, &aData));
        Platform::FindClose(aFind);
    }
    std::string aPath = aFolder + "image" + std::to_string(aLargest + 1) + ".png";

    bool anOk = WriteScreenPicture(aPath);
    // The timing base is reset after the file work, as in DumpImages.
    ResetTimingBase();
    return anOk;
}

std::wstring TextureFormatName(uint32_t theFormat)
{
    switch (theFormat)
    {
    case Platform::kTextureA8R8G8B8: return L"A8R8G8B8";
    case Platform::kTextureA4R4G4B4: return L"A4R4G4B4";
    case Platform::kTextureR5G6B5: return L"R5G6B5";
    case Platform::kTexturePalette8: return L"Palette8";
    // Unknown formats give an empty name.
    default: return L"";
    }
}

// The image dump's list is HTML: names are escaped where they are written.
static std::string HtmlEscape(const std::string& theText)
{
    std::string anOut;
    for (char c : theText)
        switch (c)
        {
        case '&': anOut += "&amp;"; break;
        case '<': anOut += "&lt;"; break;
        case '>': anOut += "&gt;"; break;
        case '"': anOut += "&quot;"; break;
        case '\'': anOut += "&#39;"; break;
        default: anOut += c; break;
        }
    return anOut;
}

namespace
{

// The byte counts are derived from size and form, not measured, except the texture size that the
// 3-D data reports.
struct ImageBytes
{
    MemoryImage* mImage = nullptr;
    int mBits = 0;
    int mPalette = 0;
    int mSurface = 0;
    int mTexture = 0;
    int mNativeAlpha = 0;
    int mRLAlpha = 0;
    int mRLAdditive = 0;
    const ImageTexture* mTextureData = nullptr; // the 3-D display's textures of the image
    int Total() const { return mBits + mPalette + mSurface + mTexture + mNativeAlpha + mRLAlpha + mRLAdditive; }
};

ImageBytes CountImageBytes(MemoryImage* theImage)
{
    ImageBytes aBytes;
    aBytes.mImage = theImage;
    // 32-bit forms count 4 bytes a pixel. A palettised image counts one byte a pixel plus a
    // 1024-byte table: 100x50 gives 20000 for mBits and 6000 for the palette. The run-length forms
    // count one byte a pixel.
    int n = theImage->mWidth * theImage->mHeight;
    bool aPalettized = theImage->mColorTable != nullptr && theImage->mColorIndices != nullptr;
    aBytes.mBits = theImage->mBits != nullptr ? 4 * n : 0;
    aBytes.mPalette = aPalettized ? n + 1024 : 0;
    DDImage* aDDImage = dynamic_cast<DDImage*>(theImage);
    aBytes.mSurface = aDDImage != nullptr && aDDImage->mSurface != nullptr ? 4 * n : 0;
    aBytes.mTextureData = theImage->mD3DData;
    if (aBytes.mTextureData != nullptr)
        aBytes.mTexture = int(std::min<uint64_t>(aBytes.mTextureData->mTexMemSize, INT32_MAX));
    aBytes.mNativeAlpha = theImage->mNativeAlphaData != nullptr ? (aPalettized ? 1024 : 4 * n) : 0;
    aBytes.mRLAlpha = theImage->mRLAlphaData != nullptr ? n : 0;
    aBytes.mRLAdditive = theImage->mRLAdditiveData != nullptr ? n : 0;
    return aBytes;
}

std::string Cell(const char* theLabel, int theBytes)
{
    // A zero count gives an empty cell, so every row keeps the same columns.
    if (theBytes == 0)
        return "<TD>&nbsp;</TD>";
    return std::string("<TD>") + theLabel + WStringToString(FormatWithCommas(theBytes)) + "</TD>";
}

// The texture cell names the pixel format; it is empty only when the image
// has no texture data at all.
std::string TextureCell(const ImageBytes& theBytes)
{
    if (theBytes.mTextureData == nullptr)
        return "<TD>&nbsp;</TD>";
    return std::string("<TD>Texture<BR>") + WStringToString(TextureFormatName(theBytes.mTextureData->mFormat)) +
           "<BR>" + WStringToString(FormatWithCommas(theBytes.mTexture)) + "</TD>";
}

} // namespace

bool VornAppBase::DumpImages()
{
    std::string aData = DeveloperFolder(mPlayerDataFolder);
    std::string aFolder = aData + "_dump";
    // Each dump first deletes the previous dump folder.
    DeleteDirectoryTree(aFolder);
    CreateDirectories(StringToWString(aFolder));
    FILE* aFile = Platform::OpenFile(aFolder + "/imagelist.html", "wb");
    if (aFile == nullptr)
        return false;

    std::time_t aNow = std::time(nullptr);
    char aTime[64] = {};
    std::strftime(aTime, sizeof(aTime), "%a %b %e %H:%M:%S %Y", std::localtime(&aNow));
    std::fprintf(aFile, "<HTML><BODY BGCOLOR=EEEEFF><CENTER><FONT SIZE=+2><B>%s\n</B></FONT><BR>", aTime);

    // Smallest total first; equal totals in the order met.
    std::vector<ImageBytes> anImages;
    {
        // Only the counting runs under the lock; sorting and writing run after it is released.
        std::lock_guard<std::recursive_mutex> aGuard(GetLock());
        for (MemoryImage* anImage : mMemoryImageSet)
            anImages.push_back(CountImageBytes(anImage));
    }
    std::stable_sort(anImages.begin(), anImages.end(),
                     [](const ImageBytes& a, const ImageBytes& b) { return a.Total() < b.Total(); });
    ImageBytes aSums;
    long long aGrandTotal = 0;
    for (const ImageBytes& anEntry : anImages)
    {
        aGrandTotal += anEntry.Total();
        aSums.mBits += anEntry.mBits;
        aSums.mPalette += anEntry.mPalette;
        aSums.mSurface += anEntry.mSurface;
        aSums.mTexture += anEntry.mTexture;
        aSums.mNativeAlpha += anEntry.mNativeAlpha;
        aSums.mRLAlpha += anEntry.mRLAlpha;
        aSums.mRLAdditive += anEntry.mRLAdditive;
    }
    std::fprintf(aFile, "Total Image Allocation: %s bytes<BR><TABLE BORDER=1 CELLSPACING=0 CELLPADDING=4>",
                 WStringToString(FormatWithCommas(int(aGrandTotal))).c_str());

    int k = 0;
    for (const ImageBytes& anEntry : anImages)
    {
        MemoryImage* anImage = anEntry.mImage;
        std::string aRow = "<TR>";
        // k names the files written below, so each row links to its own pictures: k = 7 gives
        // img0007.png and thumb0007.jpg.
        aRow += FormatString("<TD><A HREF=img%04d.png><IMG SRC=thumb%04d.jpg WIDTH=64 HEIGHT=64></A></TD>", k, k);
        aRow += FormatString("<TD ALIGN=RIGHT>%d x %d<BR>%s bytes</TD>", anImage->mWidth, anImage->mHeight,
                             WStringToString(FormatWithCommas(anEntry.Total())).c_str());
        aRow += Cell("mBits<BR>", anEntry.mBits) + Cell("Palletized<BR>", anEntry.mPalette) +
                Cell("DDSurface<BR>", anEntry.mSurface) + TextureCell(anEntry);
        aRow += std::string("<TD>") + (anImage->mIsVolatile ? "Volatile" : "&nbsp;") + "</TD>";
        aRow += std::string("<TD>") + (anImage->mForcedMode ? "Forced" : "&nbsp;") + "</TD>";
        aRow += std::string("<TD>") + (anImage->mHasAlpha ? "HasAlpha" : "&nbsp;") + "</TD>";
        aRow += std::string("<TD>") + (anImage->mHasTrans ? "HasTrans" : "&nbsp;") + "</TD>";
        aRow += Cell("NativeAlpha<BR>", anEntry.mNativeAlpha) + Cell("RLAlpha<BR>", anEntry.mRLAlpha) +
                Cell("RLAdditive<BR>", anEntry.mRLAdditive);
        aRow += "<TD>" + (anImage->mFilePath.empty() ? std::string("&nbsp;") : HtmlEscape(anImage->mFilePath)) +
                "</TD></TR>\n";
        std::fputs(aRow.c_str(), aFile);

        // The pictures: a copy gives ARGB pixels whatever form the image holds.
        MemoryImage aCopy(*anImage);
        uint32_t* aBits = aCopy.GetPixels();
        int aWidth = aCopy.mWidth;
        int aHeight = aCopy.mHeight;
        if (aBits != nullptr && aWidth > 0 && aHeight > 0)
        {
            std::vector<uint32_t> aThumb(64 * 64);
            for (int y = 0; y < 64; y++)
                for (int x = 0; x < 64; x++)
                {
                    // The thumbnail takes the pixel at the centre of each of 64 cells. For width
                    // 128, x = 0 takes column 1 and x = 63 takes column 127. Images narrower than
                    // 64 repeat columns, and the min keeps the index in range.
                    int aSx = std::min(int((x + 0.5) * aWidth / 64), aWidth - 1);
                    int aSy = std::min(int((y + 0.5) * aHeight / 64), aHeight - 1);
                    aThumb[size_t(y) * 64 + size_t(x)] = aBits[size_t(aSy) * size_t(aWidth) + size_t(aSx)];
                }
            // Write failures here are ignored; only the list file decides the result.
            WritePicture(aFolder + FormatString("/thumb%04d.jpg", k), aThumb.data(), 64, 64, false);
            WritePicture(aFolder + FormatString("/img%04d.png", k), aBits, aWidth, aHeight, true);
        }
        k++;
    }

    // The totals row follows the row layout. The label sits in the thumbnail column and the grand
    // total under the sizes, followed by four storage sums and four blank flag columns. The three
    // alpha sums come next, then a blank path cell.
    std::string aTotals = "<TR><TD>Totals</TD>";
    aTotals += "<TD>" + WStringToString(FormatWithCommas(int(aGrandTotal))) + "</TD>";
    for (int aSum : {aSums.mBits, aSums.mPalette, aSums.mSurface, aSums.mTexture})
        aTotals += "<TD>" + WStringToString(FormatWithCommas(aSum)) + "</TD>";
    aTotals += "<TD>&nbsp;</TD><TD>&nbsp;</TD><TD>&nbsp;</TD><TD>&nbsp;</TD>";
    for (int aSum : {aSums.mNativeAlpha, aSums.mRLAlpha, aSums.mRLAdditive})
        aTotals += "<TD>" + WStringToString(FormatWithCommas(aSum)) + "</TD>";
    aTotals += "<TD>&nbsp;</TD></TR></TABLE></CENTER></BODY></HTML>";
    std::fputs(aTotals.c_str(), aFile);
    bool anOk = std::fclose(aFile) == 0;
    ResetTimingBase();
    return anOk;
}

} // namespace Vorn
