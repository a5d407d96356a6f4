// The system font on FreeType: face mapping, measuring, glyph and string
// caches, and drawing through coverage pictures.
#include "framework/graphics/SysFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "framework/core/Common.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "platform/os/Files.h"

namespace Vorn
{

namespace
{
// The one place that maps the program's face names to this system's faces.
struct FaceEntry
{
    const char* mName;     // upper-case face name
    const char* mFamily;   // file stem of the family
};
const FaceEntry kFaceMap[] = {
    {"ARIAL UNICODE MS", "DejaVuSans"}, {"ARIAL", "DejaVuSans"},           {"TAHOMA", "DejaVuSans"},
    {"VERDANA", "DejaVuSans"},          {"MS SANS SERIF", "DejaVuSans"},   {"TIMES NEW ROMAN", "DejaVuSerif"},
    {"GEORGIA", "DejaVuSerif"},         {"COURIER NEW", "DejaVuSansMono"}, {"LUCIDA CONSOLE", "DejaVuSansMono"},
};
const char* const kDefaultFamily = "DejaVuSans";

std::vector<std::string> FontFolders()
{
    std::vector<std::string> aFolders;
    if (const char* anEnv = std::getenv("VORN_FONT_DIR"))
        aFolders.push_back(anEnv);
    aFolders.push_back("/usr/share/fonts/truetype/dejavu");
    aFolders.push_back("/usr/share/fonts/TTF");
    aFolders.push_back("/usr/share/fonts/dejavu");
    return aFolders;
}

std::mutex gFreeTypeLock;
FT_Library gFreeType = nullptr;

FT_Library GetFreeType()
{
    if (gFreeType == nullptr && FT_Init_FreeType(&gFreeType) != 0)
        gFreeType = nullptr;
    return gFreeType;
}
} // namespace

std::string SysFontFacePath(const std::string& theFace, bool bold, bool italic)
{
    std::string anUpper = StringToUpper(theFace);
    std::string aFamily = kDefaultFamily;
    for (const FaceEntry& anEntry : kFaceMap)
        if (anUpper == anEntry.mName)
            aFamily = anEntry.mFamily;
    if (anUpper.rfind("DEJAVU", 0) == 0)
    {
        aFamily.clear();
        for (char c : theFace)
            if (c != ' ')
                aFamily += c;
    }
    std::string aStyle;
    bool aSerif = aFamily.find("Serif") != std::string::npos;
    if (bold && italic)
        aStyle = aSerif ? "-BoldItalic" : "-BoldOblique";
    else if (bold)
        aStyle = "-Bold";
    else if (italic)
        aStyle = aSerif ? "-Italic" : "-Oblique";
    std::vector<std::string> aCandidates = {aFamily + aStyle + ".ttf", aFamily + ".ttf",
                                            std::string(kDefaultFamily) + aStyle + ".ttf",
                                            std::string(kDefaultFamily) + ".ttf"};
    for (const std::string& aFolder : FontFolders())
        for (const std::string& aName : aCandidates)
        {
            std::string aPath = aFolder + "/" + aName;
            if (Platform::FileExists(aPath))
                return aPath;
        }
    return std::string();
}

int SysFontPointsToPixels(int thePointSize)
{
    // MulDiv(points, 96, 72): rounded half away from zero.
    int64_t aProduct = int64_t(thePointSize) * 96;
    return int(aProduct >= 0 ? (aProduct + 36) / 72 : (aProduct - 36) / 72);
}

// ---------------------------------------------------------------------------

struct CachedGlyph
{
    int mAdvance = 0;
    int mLeft = 0;
    int mTop = 0;
    int mWidth = 0;
    int mHeight = 0;
    std::vector<uint8_t> mCoverage;
};

class SysFontFace
{
public:
    FT_Face mFace = nullptr;
    int mAscent = 0;
    int mDescent = 0;
    std::unordered_map<uint32_t, CachedGlyph> mGlyphs;

    ~SysFontFace()
    {
        std::lock_guard<std::mutex> aLock(gFreeTypeLock);
        if (mFace != nullptr)
            FT_Done_Face(mFace);
    }

    const CachedGlyph& GetGlyph(uint32_t theCodePoint)
    {
        auto anIt = mGlyphs.find(theCodePoint);
        if (anIt != mGlyphs.end())
            return anIt->second;
        CachedGlyph& aGlyph = mGlyphs[theCodePoint];
        if (mFace != nullptr && FT_Load_Char(mFace, theCodePoint, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) == 0)
        {
            FT_GlyphSlot aSlot = mFace->glyph;
            aGlyph.mAdvance = int((aSlot->advance.x + 32) >> 6);
            const FT_Bitmap& aBitmap = aSlot->bitmap;
            if (aBitmap.pixel_mode == FT_PIXEL_MODE_GRAY && aBitmap.buffer != nullptr)
            {
                aGlyph.mLeft = aSlot->bitmap_left;
                aGlyph.mTop = aSlot->bitmap_top;
                aGlyph.mWidth = int(aBitmap.width);
                aGlyph.mHeight = int(aBitmap.rows);
                aGlyph.mCoverage.resize(size_t(aGlyph.mWidth) * size_t(aGlyph.mHeight));
                for (int y = 0; y < aGlyph.mHeight; y++)
                {
                    const uint8_t* aRow = aBitmap.buffer + ptrdiff_t(y) * aBitmap.pitch;
                    std::copy(aRow, aRow + aGlyph.mWidth, aGlyph.mCoverage.begin() + ptrdiff_t(y) * aGlyph.mWidth);
                }
            }
        }
        return aGlyph;
    }
};

struct SysFont::StringCache
{
    struct Entry
    {
        std::wstring mText;
        uint32_t mColor = 0;
        uint64_t mLastUse = 0;
        std::unique_ptr<MemoryImage> mImage;
    };
    static constexpr size_t kMaxEntries = 32;
    std::vector<Entry> mEntries;
    uint64_t mClock = 0;
};

namespace
{
// Code points of a UTF-16 text (pairs joined; lone surrogates kept).
template <class F>
void ForEachCodePoint(const std::wstring& theString, F theCallback)
{
    for (size_t i = 0; i < theString.size(); i++)
    {
        uint32_t c = uint32_t(theString[i]) & 0xFFFF;
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < theString.size())
        {
            uint32_t aLow = uint32_t(theString[i + 1]) & 0xFFFF;
            if (aLow >= 0xDC00 && aLow < 0xE000)
            {
                c = 0x10000 + ((c - 0xD800) << 10) + (aLow - 0xDC00);
                i++;
            }
        }
        theCallback(c);
    }
}
} // namespace

SysFont::SysFont(VornAppBase* theApp, const std::string& theFace, int thePointSize, int)
{
    mApp = theApp;
    Open(theFace, SysFontPointsToPixels(thePointSize), false, false);
}

SysFont::SysFont(const std::string& theFace, int thePointSize, bool bold, bool italics, bool underline)
{
    mUnderline = underline;
    Open(theFace, SysFontPointsToPixels(thePointSize), bold, italics);
}

SysFont::SysFont(const SysFont& theSysFont)
    : Font(theSysFont), mApp(theSysFont.mApp), mFace(theSysFont.mFace), mFaceName(theSysFont.mFaceName),
      mPixelSize(theSysFont.mPixelSize), mBold(theSysFont.mBold), mItalic(theSysFont.mItalic),
      mUnderline(theSysFont.mUnderline), mStringCache(std::make_unique<StringCache>())
{
    // The flags are the resource loader's to set on each font.
    mDrawShadow = false;
    mSimulateBold = false;
}

SysFont::~SysFont() = default;

Font* SysFont::Duplicate()
{
    return new SysFont(*this);
}

bool SysFont::IsValid() const
{
    return mFace && mFace->mFace != nullptr;
}

void SysFont::Open(const std::string& theFace, int thePixelSize, bool bold, bool italics)
{
    mFaceName = theFace;
    mPixelSize = std::clamp(thePixelSize < 0 ? -thePixelSize : thePixelSize, 1, 1024);
    mBold = bold;
    mItalic = italics;
    mStringCache = std::make_unique<StringCache>();
    mFace = std::make_shared<SysFontFace>();
    std::string aPath = SysFontFacePath(theFace, bold, italics);
    if (aPath.empty())
        return;
    {
        std::lock_guard<std::mutex> aLock(gFreeTypeLock);
        FT_Library aLibrary = GetFreeType();
        if (aLibrary == nullptr || FT_New_Face(aLibrary, aPath.c_str(), 0, &mFace->mFace) != 0)
        {
            mFace->mFace = nullptr;
            return;
        }
    }
    FT_Set_Pixel_Sizes(mFace->mFace, 0, FT_UInt(mPixelSize));
    const FT_Size_Metrics& aMetrics = mFace->mFace->size->metrics;
    mFace->mAscent = int((aMetrics.ascender + 63) >> 6);
    mFace->mDescent = int((-aMetrics.descender + 63) >> 6);
    mAscent = mFace->mAscent;
    mHeight = mFace->mAscent + mFace->mDescent;
}

int SysFont::GetStringWidth(const std::wstring& theString)
{
    if (!IsValid())
        return 0;
    int aWidth = 0;
    ForEachCodePoint(theString, [&](uint32_t c) { aWidth += mFace->GetGlyph(c).mAdvance; });
    return aWidth;
}

void SysFont::DrawString(Graphics* g, int theX, int theY, const std::wstring& theString, const Color& theColor,
                         const Rect&)
{
    if (g == nullptr || g->mDestImage == &gNullImage || !IsValid() || theString.empty())
        return;
    const uint32_t aColorKey = (uint32_t(theColor.mRed & 0xFF) << 16) | (uint32_t(theColor.mGreen & 0xFF) << 8) |
                               uint32_t(theColor.mBlue & 0xFF) | (mDrawShadow ? 0x1000000u : 0) |
                               (mSimulateBold ? 0x2000000u : 0);
    StringCache& aCache = *mStringCache;
    aCache.mClock++;
    for (StringCache::Entry& anEntry : aCache.mEntries)
        if (anEntry.mColor == aColorKey && anEntry.mText == theString)
        {
            anEntry.mLastUse = aCache.mClock;
            g->DrawImage(anEntry.mImage.get(), theX, theY - mAscent);
            return;
        }

    const int aWidth = GetStringWidth(theString);
    const int aHeight = mHeight;
    if (aWidth <= 0 || aHeight <= 0 || aWidth > MAX_IMAGE_DIMENSION)
        return;

    // Coverage of the text passes and of the shadow passes.
    const size_t aCount = size_t(aWidth) * size_t(aHeight);
    std::vector<uint8_t> aText(aCount, 0);
    std::vector<uint8_t> aShadow(mDrawShadow ? aCount : 0, 0);
    auto aPass = [&](std::vector<uint8_t>& thePlane, int theDx, int theDy) {
        int aPen = 0;
        ForEachCodePoint(theString, [&](uint32_t c) {
            const CachedGlyph& aGlyph = mFace->GetGlyph(c);
            int aLeft = aPen + aGlyph.mLeft + theDx;
            int aTop = mAscent - aGlyph.mTop + theDy;
            for (int y = 0; y < aGlyph.mHeight; y++)
            {
                int aDestY = aTop + y;
                if (aDestY < 0 || aDestY >= aHeight)
                    continue;
                const uint8_t* aSrc = aGlyph.mCoverage.data() + size_t(y) * size_t(aGlyph.mWidth);
                uint8_t* aDest = thePlane.data() + size_t(aDestY) * size_t(aWidth);
                for (int x = 0; x < aGlyph.mWidth; x++)
                {
                    int aDestX = aLeft + x;
                    if (aDestX >= 0 && aDestX < aWidth && aSrc[x] > aDest[aDestX])
                        aDest[aDestX] = aSrc[x];
                }
            }
            aPen += aGlyph.mAdvance;
        });
        if (mUnderline)
        {
            int aRow = mAscent + 1 + theDy;
            int aThickness = std::max(1, mPixelSize / 14);
            for (int y = aRow; y < aRow + aThickness; y++)
                if (y >= 0 && y < aHeight)
                    for (int x = std::max(0, theDx); x < aWidth; x++)
                        thePlane[size_t(y) * size_t(aWidth) + size_t(x)] = 255;
        }
    };
    if (mDrawShadow)
    {
        aPass(aShadow, 1, 1);
        if (mSimulateBold)
            aPass(aShadow, 2, 1);
    }
    aPass(aText, 0, 0);
    if (mSimulateBold)
        aPass(aText, 1, 0);

    // The text colour with its coverage as alpha, over the black shadow.
    std::vector<uint32_t> aBits(aCount);
    const int r = theColor.mRed & 0xFF, gr = theColor.mGreen & 0xFF, b = theColor.mBlue & 0xFF;
    for (size_t i = 0; i < aCount; i++)
    {
        int t = aText[i];
        int s = mDrawShadow ? aShadow[i] : 0;
        int anAlpha = t + s * (255 - t) / 255;
        if (anAlpha == 0)
        {
            aBits[i] = 0;
            continue;
        }
        uint32_t aRed = uint32_t(r * t / anAlpha), aGreen = uint32_t(gr * t / anAlpha),
                 aBlue = uint32_t(b * t / anAlpha);
        aBits[i] = (uint32_t(anAlpha) << 24) | (aRed << 16) | (aGreen << 8) | aBlue;
    }
    auto anImage = std::make_unique<MemoryImage>();
    anImage->SetPixels(aBits.data(), aWidth, aHeight, true);
    g->DrawImage(anImage.get(), theX, theY - mAscent);

    if (aCache.mEntries.size() >= StringCache::kMaxEntries)
    {
        auto anOldest = std::min_element(aCache.mEntries.begin(), aCache.mEntries.end(),
                                         [](const auto& a, const auto& b) { return a.mLastUse < b.mLastUse; });
        aCache.mEntries.erase(anOldest);
    }
    StringCache::Entry anEntry;
    anEntry.mText = theString;
    anEntry.mColor = aColorKey;
    anEntry.mLastUse = aCache.mClock;
    anEntry.mImage = std::move(anImage);
    aCache.mEntries.push_back(std::move(anEntry));
}

} // namespace Vorn
