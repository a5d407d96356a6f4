// The system font on FreeType: face mapping, measuring, glyph and string
// caches, and drawing through coverage pictures.
#include "framework/graphics/SysFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <typeinfo>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "framework/core/Common.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/MemoryImagePixels.h"
#include "framework/graphics/MemoryImageRows.h"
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
    // A drawn text: its image, or (for a text drawn straight onto the
    // destination) its coverage, from which it is drawn straight again, or
    // the image made when it cannot be.
    struct Entry
    {
        std::wstring mText;
        uint32_t mColor = 0;
        uint64_t mLastUse = 0;
        std::unique_ptr<MemoryImage> mImage;
        std::vector<uint8_t> mCoverage;
        int mWidth = 0;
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

// The text's picture: the colour with the text coverage as alpha, over the
// black shadow coverage (null for none).
std::unique_ptr<MemoryImage> MakeTextImage(const uint8_t* theText, const uint8_t* theShadow, int theWidth,
                                           int theHeight, const Color& theColor)
{
    const size_t aCount = size_t(theWidth) * size_t(theHeight);
    std::vector<uint32_t> aBits(aCount);
    const int r = theColor.mRed & 0xFF, gr = theColor.mGreen & 0xFF, b = theColor.mBlue & 0xFF;
    const uint32_t aRgb = (uint32_t(r) << 16) | (uint32_t(gr) << 8) | uint32_t(b);
    for (size_t i = 0; i < aCount; i++)
    {
        int t = theText[i];
        int s = theShadow != nullptr ? theShadow[i] : 0;
        if (s == 0)
        {
            // Alpha t, and each channel c * t / t = c.
            aBits[i] = t == 0 ? 0 : (uint32_t(t) << 24) | aRgb;
            continue;
        }
        int anAlpha = t + s * (255 - t) / 255;
        uint32_t aRed = uint32_t(r * t / anAlpha), aGreen = uint32_t(gr * t / anAlpha),
                 aBlue = uint32_t(b * t / anAlpha);
        aBits[i] = (uint32_t(anAlpha) << 24) | (aRed << 16) | (aGreen << 8) | aBlue;
    }
    auto anImage = std::make_unique<MemoryImage>();
    anImage->SetPixels(aBits.data(), theWidth, theHeight, true);
    return anImage;
}

// Draws a text picture without shadow (the colour theRgb with theCoverage
// as alpha) at theX, theY straight onto a plain memory image, as
// Graphics::DrawImage of the picture would: translation, clip rectangle,
// the destination's bounds, and the normal blit's rules per pixel (alpha 0
// skipped; onto an opaque destination alpha 255 copied and the rest blended
// onto opaque; otherwise the combined-alpha blend). False, drawing nothing,
// when the Graphics asks for more than that (scaling, another draw mode, a
// colour on images, a destination of another kind): the caller then draws
// the picture.
bool DrawCoverage(Graphics* g, int theX, int theY, const uint8_t* theCoverage, int theWidth, int theHeight,
                  uint32_t theRgb)
{
    if (g->mScaleX != 1 || g->mScaleY != 1 || g->mDrawMode != DRAWMODE_NORMAL ||
        (g->mColorizeImages && g->mColor != gColorWhite) || g->mDestImage == nullptr ||
        typeid(*g->mDestImage) != typeid(MemoryImage))
        return false;
    MemoryImage* aDest = static_cast<MemoryImage*>(g->mDestImage);
    const int aX = int(g->mTransX + float(theX)), aY = int(g->mTransY + float(theY));
    const Rect aClipped = Rect(aX, aY, theWidth, theHeight).Intersection(g->mClipRect);
    if (aClipped.mWidth <= 0 || aClipped.mHeight <= 0)
        return true;
    uint32_t* aBits = aDest->GetPixels();
    if (aBits == nullptr)
        return true;
    int x = aClipped.mX, y = aClipped.mY;
    Rect aSrc(aClipped.mX - aX, aClipped.mY - aY, aClipped.mWidth, aClipped.mHeight);
    if (Pixels::ClipBlit(x, y, aSrc, theWidth, theHeight, aDest->mWidth, aDest->mHeight))
    {
        const bool anOpaque = !aDest->mHasAlpha && !aDest->mHasTrans;
        // Onto an opaque destination one row kernel does it all; otherwise
        // each stretch of covered pixels (found eight at a time: most of a
        // line's box is empty) becomes the picture's pixels in scratch and
        // takes the combined-alpha blend, which leaves alpha 0 as it was.
        thread_local std::vector<uint32_t> tSource;
        tSource.resize(size_t(aSrc.mWidth));
        auto anEmpty = [](const uint8_t* theBytes)
        {
            uint64_t anEight;
            std::memcpy(&anEight, theBytes, 8);
            return anEight == 0;
        };
        for (int j = 0; j < aSrc.mHeight; j++)
        {
            const uint8_t* aCover = theCoverage + size_t(aSrc.mY + j) * size_t(theWidth) + size_t(aSrc.mX);
            uint32_t* aRow = aBits + size_t(y + j) * size_t(aDest->mWidth) + size_t(x);
            if (anOpaque)
            {
                Pixels::BlendCoverageOntoOpaque(aRow, aCover, aSrc.mWidth, theRgb);
                continue;
            }
            int i = 0;
            while (i < aSrc.mWidth)
            {
                if (i + 8 <= aSrc.mWidth && anEmpty(aCover + i))
                {
                    i += 8;
                    continue;
                }
                int anEnd = std::min(i + 8, aSrc.mWidth);
                while (anEnd + 8 <= aSrc.mWidth && !anEmpty(aCover + anEnd))
                    anEnd += 8;
                if (anEnd + 8 > aSrc.mWidth)
                    anEnd = aSrc.mWidth;
                for (int k = i; k < anEnd; k++)
                    tSource[size_t(k)] = (uint32_t(aCover[k]) << 24) | (aCover[k] == 0 ? 0u : theRgb);
                Pixels::BlendRowCombined(aRow + i, tSource.data() + i, anEnd - i);
                i = anEnd;
            }
        }
    }
    aDest->MarkPixelsChanged();
    return true;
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
    const uint32_t aRgb = (uint32_t(theColor.mRed & 0xFF) << 16) | (uint32_t(theColor.mGreen & 0xFF) << 8) |
                          uint32_t(theColor.mBlue & 0xFF);
    StringCache& aCache = *mStringCache;
    aCache.mClock++;
    for (StringCache::Entry& anEntry : aCache.mEntries)
        if (anEntry.mColor == aColorKey && anEntry.mText == theString)
        {
            anEntry.mLastUse = aCache.mClock;
            if (!anEntry.mImage)
            {
                // Straight from the kept coverage again where that can be
                // done (it reads a byte a pixel, the picture four);
                // otherwise the picture is made once and kept instead.
                if (DrawCoverage(g, theX, theY - mAscent, anEntry.mCoverage.data(), anEntry.mWidth, mHeight, aRgb))
                    return;
                anEntry.mImage = MakeTextImage(anEntry.mCoverage.data(), nullptr, anEntry.mWidth, mHeight, theColor);
                anEntry.mCoverage = {};
            }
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
                uint8_t* aDest = thePlane.data() + size_t(aDestY) * size_t(aWidth) + aLeft;
                const int x0 = std::max(0, -aLeft), x1 = std::min(aGlyph.mWidth, aWidth - aLeft);
                for (int x = x0; x < x1; x++)
                    aDest[x] = std::max(aDest[x], aSrc[x]);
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

    // A text without shadow is drawn straight from its coverage, which the
    // cache keeps; otherwise (or where that cannot be done) through its image.
    StringCache::Entry anEntry;
    anEntry.mText = theString;
    anEntry.mColor = aColorKey;
    anEntry.mLastUse = aCache.mClock;
    if (!mDrawShadow && DrawCoverage(g, theX, theY - mAscent, aText.data(), aWidth, aHeight, aRgb))
    {
        anEntry.mCoverage = std::move(aText);
        anEntry.mWidth = aWidth;
    }
    else
    {
        anEntry.mImage = MakeTextImage(aText.data(), mDrawShadow ? aShadow.data() : nullptr, aWidth, aHeight, theColor);
        g->DrawImage(anEntry.mImage.get(), theX, theY - mAscent);
    }

    if (aCache.mEntries.size() >= StringCache::kMaxEntries)
    {
        auto anOldest = std::min_element(aCache.mEntries.begin(), aCache.mEntries.end(),
                                         [](const auto& a, const auto& b) { return a.mLastUse < b.mLastUse; });
        aCache.mEntries.erase(anOldest);
    }
    aCache.mEntries.push_back(std::move(anEntry));
}

} // namespace Vorn
