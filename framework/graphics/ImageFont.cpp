// The bitmap font: layer choice and preparation, measuring and drawing
// through the order buckets.
#include "framework/graphics/ImageFont.h"

#include <algorithm>
#include <cmath>

#include "framework/core/Common.h"
#include "framework/app/VornAppBase.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/MemoryImagePixels.h"

namespace Vorn
{

// Being a recursive mutex, the thread that already holds it may lock it again without blocking. It
// guards the pool and the two bucket arrays below, which every DrawStringImpl call resets.
std::recursive_mutex gFontDrawLock;

namespace
{
// Largest glyph image a scaled layer is re-rendered into (64 MB).
constexpr int64_t kMaxRenderedGlyphPixels = int64_t(1) << 24;
} // namespace

namespace
{
// Commands of the current draw only. Each entry's mNext links it into one order bucket, so the
// contents mean something only while gFontDrawLock is held and until the next draw clears them.
std::vector<GlyphDrawCommand> gGlyphCommandPool;
// First pool index of each order bucket, or -1 when the bucket is empty.
std::array<int, 256> gGlyphOrderHeads;
// Last pool index of each order bucket. Appending through the tail keeps each bucket in the order
// the glyphs were collected.
std::array<int, 256> gGlyphOrderTails;

// Widens byte by byte, so each byte 0..255 becomes the same wchar_t value with no multi-byte
// decoding. It then passes the result through WStringToUpper, so AddTag, RemoveTag, HasTag and the
// layer tag lists all compare one normalised form.
std::wstring WidenTag(const std::string& theTag)
{
    std::wstring aWide;
    aWide.reserve(theTag.size());
    for (unsigned char c : theTag)
        aWide += wchar_t(c);
    return WStringToUpper(aWide);
}

// A position held within the int range.
int PositionSum(int64_t a, int64_t b)
{
    // Adds in 64 bits, then clamps. For example, 2147483000 + 1000 gives 2147483647 instead of
    // wrapping to a negative position.
    return int(std::clamp<int64_t>(a + b, INT32_MIN, INT32_MAX));
}

// Linear search by exact equality. Tag lists are compared after WidenTag has normalised them.
bool Contains(const std::vector<std::wstring>& theVector, const std::wstring& theValue)
{
    return std::find(theVector.begin(), theVector.end(), theValue) != theVector.end();
}
} // namespace

// ---------------------------------------------------------------------------

ActiveFontLayer::ActiveFontLayer(const ActiveFontLayer& theActiveFontLayer)
    : mBaseFontLayer(theActiveFontLayer.mBaseFontLayer), mScaledImage(theActiveFontLayer.mScaledImage),
      mOwnsImage(theActiveFontLayer.mOwnsImage), mNum(theActiveFontLayer.mNum), mDen(theActiveFontLayer.mDen)
{
    // Deep-copies each allocated rect block so the copy owns its own. Blocks left null (high bytes
    // with no glyphs) stay null in the copy.
    for (size_t i = 0; i < 256; i++)
        if (theActiveFontLayer.mScaledCharImageRects[i])
            mScaledCharImageRects[i] = std::make_unique<RectBlock>(*theActiveFontLayer.mScaledCharImageRects[i]);
    // A re-rendered image owned by the source is duplicated, and mScaledImage is pointed at the
    // duplicate; otherwise it would point into an image that dies with the source. A borrowed
    // FontLayer image stays shared. Tinted copies are not carried over and are rebuilt on demand.
    if (mOwnsImage && theActiveFontLayer.mOwnedImage)
    {
        mOwnedImage = std::make_unique<MemoryImage>(*theActiveFontLayer.mOwnedImage);
        mScaledImage = mOwnedImage.get();
    }
}

// Defaulted here, where MemoryImage is a complete type, as the unique_ptr<MemoryImage> members
// require.
ActiveFontLayer::~ActiveFontLayer() = default;

MemoryImage* ActiveFontLayer::GetTintedImage(const Color& theColor)
{
    // Only a MemoryImage is read pixel by pixel here. Other image types and empty images give
    // nullptr, and DrawCommands then draws the untinted image with the command's colour.
    MemoryImage* aSource = dynamic_cast<MemoryImage*>(mScaledImage);
    if (aSource == nullptr || aSource->mWidth <= 0 || aSource->mHeight <= 0)
        return nullptr;
    // The key is the packed colour. A copy is reused only while the source's change counter still
    // matches, so altered source pixels lead to a fresh copy.
    const uint32_t aKey = theColor.ToInt();
    // Bumped on every call, hits included, so mLastUse orders the copies from least to most
    // recently used.
    mTintClock++;
    for (TintedCopy& aCopy : mTintedCopies)
        if (aCopy.mColor == aKey && aCopy.mSourceChangeCount == aSource->mBitsChangedCount)
        {
            aCopy.mLastUse = mTintClock;
            return aCopy.mImage.get();
        }

    auto anImage = std::make_unique<MemoryImage>(nullptr);
    anImage->Create(aSource->mWidth, aSource->mHeight);
    uint32_t* aDest = anImage->GetPixels();
    // On allocation failure nothing is cached, and the caller falls back to drawing the untinted
    // image with the colour.
    if (aDest == nullptr)
        return nullptr;
    // Source pixels are read through Pixels::SourceRows, one full-width row at a time. Each is
    // tinted into the same row of the new image.
    Pixels::SourceRows aRows(aSource);
    const uint32_t cr = uint32_t(theColor.mRed), cg = uint32_t(theColor.mGreen), cb = uint32_t(theColor.mBlue),
                   ca = uint32_t(theColor.mAlpha);
    for (int y = 0; y < aSource->mHeight; y++)
    {
        const uint32_t* aRow = aRows.Row(y, 0, aSource->mWidth);
        uint32_t* anOut = aDest + size_t(y) * size_t(aSource->mWidth);
        for (int x = 0; x < aSource->mWidth; x++)
            anOut[x] = Pixels::TintPixel(aRow[x], cr, cg, cb, ca);
    }
    anImage->MarkPixelsChanged();

    // At kMaxTintedCopies the copy with the smallest mLastUse is dropped before adding. Copies
    // made stale by a source change leave the list only this way.
    if (mTintedCopies.size() >= kMaxTintedCopies)
        mTintedCopies.erase(std::min_element(mTintedCopies.begin(), mTintedCopies.end(),
                                             [](const TintedCopy& a, const TintedCopy& b) { return a.mLastUse < b.mLastUse; }));
    TintedCopy aCopy;
    aCopy.mColor = aKey;
    aCopy.mSourceChangeCount = aSource->mBitsChangedCount;
    aCopy.mLastUse = mTintClock;
    aCopy.mImage = std::move(anImage);
    mTintedCopies.push_back(std::move(aCopy));
    // The image stays owned by mTintedCopies. The pointer remains valid until an eviction erases
    // that copy or the layer is destroyed.
    return mTintedCopies.back().mImage.get();
}

// ---------------------------------------------------------------------------

ImageFont::ImageFont(VornAppBase* theApp, const std::string& theFontDescFileName)
{
    // Created with one reference held by this font, which the destructor releases.
    mFontData = new FontData();
    mFontData->AddRef();
    mFontData->Load(theApp, theFontDescFileName);
    // Starts at the descriptor's default size. The layers are prepared at once, so the first
    // measure or draw does not rebuild them.
    mPointSize = mFontData->mDefaultPointSize;
    PrepareLayers();
    mActiveListValid = true;
}

ImageFont::ImageFont(Image* theFontImage, const std::string& theWidthsFileName)
{
    mFontData = new FontData();
    mFontData->AddRef();
    mFontData->LoadFromImage(theFontImage, theWidthsFileName);
    mPointSize = mFontData->mDefaultPointSize;
    PrepareLayers();
    mActiveListValid = true;
}

// Shares data that is already loaded and takes one more reference. Nothing is reloaded.
ImageFont::ImageFont(FontData* theFontData)
{
    mFontData = theFontData;
    mFontData->AddRef();
    mPointSize = mFontData->mDefaultPointSize;
    PrepareLayers();
    mActiveListValid = true;
}

// Shares the FontData through a new reference but copies each active layer, owned re-rendered
// images included. If the source's list is stale, nothing is copied and the first use rebuilds it.
// Composed strings start empty.
ImageFont::ImageFont(const ImageFont& theImageFont)
    : Font(theImageFont), mFontData(theImageFont.mFontData), mPointSize(theImageFont.mPointSize),
      mTagVector(theImageFont.mTagVector), mActiveListValid(theImageFont.mActiveListValid),
      mScale(theImageFont.mScale)
{
    mFontData->AddRef();
    if (mActiveListValid)
        for (const ActiveFontLayer& anActive : theImageFont.mActiveLayerList)
            mActiveLayerList.emplace_back(anActive);
}

// Active layers point into mFontData's layer list, so they are cleared before the reference is
// released.
ImageFont::~ImageFont()
{
    mActiveLayerList.clear();
    mFontData->Release();
}

Font* ImageFont::Duplicate()
{
    return new ImageFont(*this);
}

// Only marks the layers stale. EnsurePrepared rebuilds them on the next measure or draw, so
// several setters in a row cost one rebuild.
void ImageFont::SetPointSize(int thePointSize)
{
    mPointSize = thePointSize;
    mActiveListValid = false;
}

int ImageFont::GetPointSize()
{
    return mPointSize;
}

void ImageFont::SetScale(double theScale)
{
    // Same lazy rebuild as SetPointSize. The scale multiplies every layer's size ratio.
    mScale = theScale;
    mActiveListValid = false;
}

int ImageFont::GetDefaultPointSize()
{
    return mFontData->mDefaultPointSize;
}

// Returns false, leaving the layers valid, when the tag is already present after normalisation.
// For example, "bold" after "Bold" is a duplicate.
bool ImageFont::AddTag(const std::string& theTagName)
{
    std::wstring aTag = WidenTag(theTagName);
    if (Contains(mTagVector, aTag))
        return false;
    mTagVector.push_back(aTag);
    mActiveListValid = false;
    return true;
}

// Returns false when the tag is absent. Only a real removal marks the layers stale.
bool ImageFont::RemoveTag(const std::string& theTagName)
{
    std::wstring aTag = WidenTag(theTagName);
    auto anIt = std::find(mTagVector.begin(), mTagVector.end(), aTag);
    if (anIt == mTagVector.end())
        return false;
    mTagVector.erase(anIt);
    mActiveListValid = false;
    return true;
}

bool ImageFont::HasTag(const std::string& theTagName)
{
    return Contains(mTagVector, WidenTag(theTagName));
}

// Gives an empty string when the descriptor has no define of that name.
std::wstring ImageFont::GetDefine(const std::string& theName)
{
    DataElement* aDefine = mFontData->GetDefine(StringToWString(theName));
    return aDefine != nullptr ? DescParserW::DataToString(aDefine) : std::wstring();
}

void ImageFont::EnsurePrepared()
{
    // Every measure and draw passes through here, so the layer list always reflects the current
    // size, scale and tags.
    if (!mActiveListValid)
    {
        PrepareLayers();
        mActiveListValid = true;
    }
}

void ImageFont::PrepareLayers()
{
    // Without loaded data, the previous layers and metrics are left untouched.
    if (!mFontData->mInitialized)
        return;
    // Composed pictures were built from the old layers, so they are dropped with them.
    mComposedStrings.clear();
    mActiveLayerList.clear();
    mAscent = 0;
    mAscentPadding = 0;
    mHeight = 0;
    mLineSpacingOffset = 0;

    bool aFirst = true;
    for (FontLayer& aLayer : mFontData->mFontLayerList)
    {
        // A maximum of -1 means no upper bound, while the minimum has no such sentinel. For
        // example, a layer with range 10..-1 serves sizes 10 and up.
        if (mPointSize < aLayer.mMinPointSize)
            continue;
        if (mPointSize > aLayer.mMaxPointSize && aLayer.mMaxPointSize != -1)
            continue;
        // The layer is chosen only if all of its required tags are set and none of the font's tags
        // appears in its excluded list.
        bool aChosen = true;
        for (const std::wstring& aTag : aLayer.mRequiredTags)
            if (!Contains(mTagVector, aTag))
                aChosen = false;
        for (const std::wstring& aTag : mTagVector)
            if (Contains(aLayer.mExcludedTags, aTag))
                aChosen = false;
        if (!aChosen)
            continue;

        // Layers are held in a std::list, whose elements keep their addresses. That keeps the
        // GlyphDrawCommand::mLayer pointers valid while the list is unchanged.
        mActiveLayerList.emplace_back();
        ActiveFontLayer& anActive = mActiveLayerList.back();
        anActive.mBaseFontLayer = &aLayer;
        // A layer of point size 0 scales by mScale alone. Otherwise the ratio is the requested
        // size times the scale, over the layer's own size. For example, size 18, scale 1.5 and a
        // layer size of 12 give 27/12, so a 10-pixel glyph width becomes trunc(22.5) = 22.
        anActive.mNum = mScale;
        anActive.mDen = 1;
        if (aLayer.mPointSize != 0)
        {
            anActive.mNum = double(mPointSize) * mScale;
            anActive.mDen = aLayer.mPointSize;
        }

        // Any scaling re-renders the glyphs. A size-0 layer at scale 1, or a layer drawn at its
        // own size, uses its image and rects as they are.
        bool aRerender = mScale != 1.0 || (aLayer.mPointSize != 0 && aLayer.mPointSize != mPointSize);
        if (aRerender)
        {
            auto anImage = std::make_unique<MemoryImage>(static_cast<MemoryImageSet*>(mFontData->mApp));
            // Scaled glyphs are laid out in one row, each starting where the previous one ended;
            // the image is as tall as the tallest glyph. For example, widths 5 then 7 start at x 0
            // and 5, giving a run of 12.
            int64_t aRunX = 0;
            int aMaxHeight = 0;
            for (size_t aHigh = 0; aHigh < 256; aHigh++)
            {
                if (!aLayer.mCharData[aHigh])
                    continue;
                auto aBlock = std::make_unique<ActiveFontLayer::RectBlock>();
                for (size_t aLow = 0; aLow < 256; aLow++)
                {
                    const CharData& aData = (*aLayer.mCharData[aHigh])[aLow];
                    // Every one of the 256 cells is laid out. Zero-sized glyphs take no width.
                    int aWidth = anActive.Scale(aData.mImageRect.mWidth);
                    int aHeight = anActive.Scale(aData.mImageRect.mHeight);
                    (*aBlock)[aLow] = Rect(int(aRunX), 0, aWidth, aHeight);
                    aRunX += aWidth;
                    aMaxHeight = std::max(aMaxHeight, aHeight);
                }
                anActive.mScaledCharImageRects[aHigh] = std::move(aBlock);
            }
            // A size no image should hold leaves the layer with an empty image.
            if (aRunX <= MAX_IMAGE_DIMENSION && aMaxHeight <= MAX_IMAGE_DIMENSION &&
                aRunX * aMaxHeight <= kMaxRenderedGlyphPixels)
                anImage->Create(int(aRunX), aMaxHeight);
            // Glyphs are stretched into their slots only when the layer has a source image and the
            // target image was actually created. Otherwise the slots stay laid out but blank.
            if (aLayer.mImage != nullptr && anImage->mWidth > 0 && anImage->mHeight > 0)
            {
                Graphics aGraphics(anImage.get());
                for (size_t aHigh = 0; aHigh < 256; aHigh++)
                {
                    if (!aLayer.mCharData[aHigh])
                        continue;
                    for (size_t aLow = 0; aLow < 256; aLow++)
                    {
                        const Rect& aSrc = (*aLayer.mCharData[aHigh])[aLow].mImageRect;
                        const Rect& aDest = (*anActive.mScaledCharImageRects[aHigh])[aLow];
                        // Empty source or target rects are skipped, so no zero-sized stretch is
                        // attempted.
                        if (aSrc.mWidth <= 0 || aSrc.mHeight <= 0 || aDest.mWidth <= 0 || aDest.mHeight <= 0)
                            continue;
                        aGraphics.DrawImageSectionStretched(aLayer.mImage, aDest, aSrc);
                    }
                }
            }
            anImage->Palettize();
            // The active layer takes ownership, and mScaledImage becomes a non-owning view of the
            // owned image.
            anActive.mOwnedImage = std::move(anImage);
            anActive.mScaledImage = anActive.mOwnedImage.get();
            anActive.mOwnsImage = true;
        }
        else
        {
            // Borrowed: mOwnsImage stays false, and the rects are copied from the FontLayer
            // unscaled.
            anActive.mScaledImage = aLayer.mImage;
            for (size_t aHigh = 0; aHigh < 256; aHigh++)
            {
                if (!aLayer.mCharData[aHigh])
                    continue;
                auto aBlock = std::make_unique<ActiveFontLayer::RectBlock>();
                for (size_t aLow = 0; aLow < 256; aLow++)
                    (*aBlock)[aLow] = (*aLayer.mCharData[aHigh])[aLow].mImageRect;
                anActive.mScaledCharImageRects[aHigh] = std::move(aBlock);
            }
        }

        // Layer metrics combine: ascent and height take the largest, padding the smallest, and the
        // spacing offset the largest. Padding and offset start from the first chosen layer, not
        // from the zeros set above. For example, paddings 3 then 1 give 1, whereas a zero start
        // would force 0.
        int anAscent = anActive.Scale(aLayer.mAscent);
        int aHeight = anActive.Scale(aLayer.mHeight);
        int aPadding = anActive.Scale(aLayer.mAscentPadding);
        int aSpacingOffset = anActive.Scale(aLayer.mLineSpacingOffset);
        mAscent = std::max(mAscent, anAscent);
        mHeight = std::max(mHeight, aHeight);
        if (aFirst)
        {
            mAscentPadding = aPadding;
            mLineSpacingOffset = aSpacingOffset;
            aFirst = false;
        }
        else
        {
            mAscentPadding = std::min(mAscentPadding, aPadding);
            mLineSpacingOffset = std::max(mLineSpacingOffset, aSpacingOffset);
        }
    }
}

// The result is the widest layer's scaled advance. When a previous char is given, that layer's
// spacing plus the previous char's kerning toward this one is added, also scaled. Layers lacking
// the glyph are skipped, so a char no layer has measures 0.
int ImageFont::GetCharWidthKerned(wchar_t theChar, wchar_t thePrevChar)
{
    EnsurePrepared();
    theChar = mFontData->MapChar(theChar);
    if (thePrevChar != 0)
        thePrevChar = mFontData->MapChar(thePrevChar);
    int aMax = 0;
    for (const ActiveFontLayer& anActive : mActiveLayerList)
    {
        const FontLayer* aLayer = anActive.mBaseFontLayer;
        const CharData* aData = aLayer->GetCharData(theChar);
        if (aData == nullptr)
            continue;
        int64_t aWidth = anActive.Scale(aData->mWidth);
        int64_t anExtra = 0;
        if (thePrevChar != 0)
        {
            const CharData* aPrev = aLayer->GetCharData(thePrevChar);
            int aKern = aPrev != nullptr ? aPrev->GetKerning(theChar) : 0;
            anExtra = anActive.Scale(int(std::clamp<int64_t>(int64_t(aLayer->mSpacing) + aKern, INT32_MIN, INT32_MAX)));
        }
        // Starting at 0 and taking the maximum keeps the result at 0 or above, even with large
        // negative kerning.
        aMax = int(std::clamp<int64_t>(std::max<int64_t>(aMax, aWidth + anExtra), 0, INT32_MAX));
    }
    return aMax;
}

int ImageFont::GetCharWidth(wchar_t theChar)
{
    return GetCharWidthKerned(theChar, 0);
}

// Accumulates in 64 bits and caps at INT32_MAX. Each char is measured against the one before it,
// and GetCharWidthKerned maps both through MapChar.
int ImageFont::GetStringWidth(const std::wstring& theString)
{
    int64_t aWidth = 0;
    wchar_t aPrev = 0;
    for (wchar_t c : theString)
    {
        aWidth += GetCharWidthKerned(c, aPrev);
        aPrev = c;
    }
    return int(std::min<int64_t>(aWidth, INT32_MAX));
}

void ImageFont::DrawString(Graphics* g, int theX, int theY, const std::wstring& theString, const Color& theColor,
                           const Rect& theClipRect)
{
    DrawStringDetailed(g, theX, theY, theString, theColor, theClipRect);
}

void ImageFont::DrawStringFloat(Graphics* g, float theX, float theY, const std::wstring& theString,
                                const Color& theColor, const Rect& theClipRect)
{
    DrawStringDetailedFloat(g, theX, theY, theString, theColor, theClipRect);
}

void ImageFont::DrawStringDetailed(Graphics* g, int theX, int theY, const std::wstring& theString,
                                   const Color& theColor, const Rect&, std::vector<Rect>* theDrawnAreas,
                                   int* theWidth)
{
    // Integer drawing: the pen keeps the fractional advances that scaling produces, and each glyph
    // position is truncated only when drawn.
    DrawStringImpl(g, theX, theY, theString, theColor, theDrawnAreas, theWidth, false);
}

void ImageFont::DrawStringDetailedFloat(Graphics* g, float theX, float theY, const std::wstring& theString,
                                        const Color& theColor, const Rect&, std::vector<Rect>* theDrawnAreas,
                                        int* theWidth)
{
    // Float drawing: the pen is truncated toward zero after each char, while glyph positions stay
    // float for DrawImageFloat.
    DrawStringImpl(g, theX, theY, theString, theColor, theDrawnAreas, theWidth, true);
}

void ImageFont::DrawStringImpl(Graphics* g, double theX, double theY, const std::wstring& theString,
                               const Color& theColor, std::vector<Rect>* theDrawnAreas, int* theWidth, bool isFloat)
{
    // Held for the whole draw, because the pool and the buckets are shared by every font.
    std::lock_guard<std::recursive_mutex> aLock(gFontDrawLock);
    // Reset before any early return, so no commands from an earlier draw remain in the shared
    // state.
    gGlyphOrderHeads.fill(-1);
    gGlyphOrderTails.fill(-1);
    gGlyphCommandPool.clear();
    if (gGlyphCommandPool.capacity() < kGlyphCommandPoolSize)
        gGlyphCommandPool.reserve(kGlyphCommandPoolSize);
    if (theDrawnAreas != nullptr)
        theDrawnAreas->clear();
    // Data that was never initialised draws nothing and reports width 0.
    if (!mFontData->mInitialized)
    {
        if (theWidth != nullptr)
            *theWidth = 0;
        return;
    }
    EnsurePrepared();
    // Software drawing: a memory image that is not the 3-D screen.
    const bool aSoftware =
        dynamic_cast<MemoryImage*>(g->mDestImage) != nullptr && !IsImageOn3DScreenHooked(g->mDestImage);
    // Composition needs whole-pixel positions, so float draws never use it.
    const bool aComposable = !isFloat && aSoftware && CanCompose(g);
    if (aComposable && theDrawnAreas == nullptr)
    {
        // A text drawn before in this colour: one blit, nothing to collect.
        const uint32_t aColorKey = theColor.ToInt();
        // A hit needs the exact text and the packed colour. The stored bounds are offsets from the
        // pen start and the baseline, and int64_t(theX) truncates the same way as the int(theX)
        // that DrawComposed received when it built the entry.
        for (ComposedString& anEntry : mComposedStrings)
            if (anEntry.mColor == aColorKey && anEntry.mText == theString)
            {
                anEntry.mLastUse = ++mComposeClock;
                if (theWidth != nullptr)
                    *theWidth = anEntry.mWidth;
                const bool aWasColorizing = g->mColorizeImages;
                // The picture already holds final colours, so colorizing is switched off for the
                // blit and restored afterwards.
                g->mColorizeImages = false;
                g->DrawImage(anEntry.mImage.get(), PositionSum(int64_t(theX), anEntry.mBounds.mX),
                             PositionSum(int64_t(theY), anEntry.mBounds.mY));
                g->mColorizeImages = aWasColorizing;
                return;
            }
    }
    const bool aWasColorizing = g->mColorizeImages;
    g->mColorizeImages = true;

    double aPen = theX;
    const size_t aLength = theString.size();
    for (size_t i = 0; i < aLength; i++)
    {
        // The next char is mapped too, because kerning is looked up from the current glyph toward
        // the following one.
        wchar_t aChar = mFontData->MapChar(theString[i]);
        wchar_t aNext = i + 1 < aLength ? mFontData->MapChar(theString[i + 1]) : 0;
        double aNewPen = aPen;
        for (const ActiveFontLayer& anActive : mActiveLayerList)
        {
            const FontLayer* aLayer = anActive.mBaseFontLayer;
            const CharData* aData = aLayer->GetCharData(aChar);
            if (aData == nullptr)
                continue;
            auto aSum = [](int64_t theValue) { return int(std::clamp<int64_t>(theValue, INT32_MIN, INT32_MAX)); };
            // Held where it still converts to an int, as the pen is.
            double aGlyphX = std::clamp(aPen + anActive.Scale(aSum(int64_t(aData->mOffsetX) + aLayer->mOffsetX)),
                                        -1.0e9, 1.0e9);
            double aGlyphY = std::clamp(
                theY - anActive.Scale(aSum(int64_t(aLayer->mAscent) - aData->mOffsetY - aLayer->mOffsetY)), -1.0e9,
                1.0e9);
            int anAdvance = anActive.Scale(aData->mWidth);
            // Spacing and kerning apply only when a char follows, so the last char adds just its
            // advance.
            int anExtra = aNext != 0 ? anActive.Scale(aSum(int64_t(aLayer->mSpacing) + aData->GetKerning(aNext))) : 0;

            // Multiply then add, each channel kept within 0..255.
            auto aChannel = [](int theMult, int theValue, int theAdd) {
                // For example, mult 255, colour 200 and add 10 give 210, while mult 128 on colour
                // 255 gives 128. Results outside 0..255 are clamped.
                int64_t v = int64_t(theMult) * theValue / 255 + theAdd;
                return int(std::clamp<int64_t>(v, 0, 255));
            };
            Color aColor(aChannel(aLayer->mColorMult.mRed, theColor.mRed, aLayer->mColorAdd.mRed),
                         aChannel(aLayer->mColorMult.mGreen, theColor.mGreen, aLayer->mColorAdd.mGreen),
                         aChannel(aLayer->mColorMult.mBlue, theColor.mBlue, aLayer->mColorAdd.mBlue),
                         aChannel(aLayer->mColorMult.mAlpha, theColor.mAlpha, aLayer->mColorAdd.mAlpha));
            // The glyph order plus the layer's base order, shifted by 128 so that 0 lands in a
            // middle bucket. For example, base -2 with glyph order 0 gives bucket 126, drawn
            // before bucket 128.
            int anOrder = int(std::clamp<int64_t>(int64_t(aData->mOrder) + aLayer->mBaseOrder + 128, 0, 255));

            GlyphDrawCommand aCommand;
            aCommand.mImage = anActive.mScaledImage;
            // The const is dropped so that DrawCommands can fill the layer's tinted-copy cache.
            aCommand.mLayer = const_cast<ActiveFontLayer*>(&anActive);
            aCommand.mX = float(aGlyphX);
            aCommand.mY = float(aGlyphY);
            const Rect* aSrc = anActive.GetGlyphRect(aChar);
            // An empty rect is used when this layer has no rect block for the char's high byte.
            aCommand.mSrcRect = aSrc != nullptr ? *aSrc : Rect();
            aCommand.mDrawMode = aLayer->mDrawMode;
            aCommand.mColor = aColor;
            // Appends to the pool and links the command at the tail of its bucket, or makes it the
            // head when the bucket was empty.
            int anIndex = int(gGlyphCommandPool.size());
            gGlyphCommandPool.push_back(aCommand);
            if (gGlyphOrderTails[size_t(anOrder)] == -1)
                gGlyphOrderHeads[size_t(anOrder)] = anIndex;
            else
                gGlyphCommandPool[size_t(gGlyphOrderTails[size_t(anOrder)])].mNext = anIndex;
            gGlyphOrderTails[size_t(anOrder)] = anIndex;

            // One rect per glyph per layer, at the truncated glyph position and the size of its
            // source rect.
            if (theDrawnAreas != nullptr)
                theDrawnAreas->push_back(
                    Rect(int(aGlyphX), int(aGlyphY), aCommand.mSrcRect.mWidth, aCommand.mSrcRect.mHeight));
            // The pen moves by the largest advance among the layers that have the glyph. A char no
            // layer has leaves the pen where it was.
            aNewPen = std::max(aNewPen, aPen + anAdvance + anExtra);
        }
        // Held where every glyph position still converts to an int.
        aNewPen = std::clamp(aNewPen, -1.0e9, 1.0e9);
        aPen = isFloat ? double(int64_t(aNewPen)) : aNewPen;
    }
    // The reported width is the pen's travel, clamped to the int range.
    if (theWidth != nullptr)
        *theWidth = int(std::clamp(aPen - theX, -2147483648.0, 2147483647.0));

    const Color anOrigColor = g->mColor;
    // Composed only where the picture's offsets from the position fit an int.
    const bool aNear = std::abs(theX) <= 1.0e9 && std::abs(theY) <= 1.0e9;
    // DrawComposed may decline, for an additive layer, an oversized picture or a failed
    // allocation. The commands are then drawn directly at their absolute positions, with offset
    // 0,0.
    if (!aComposable || !aNear || !DrawComposed(g, int(theX), int(theY), theString, theColor, int(aPen - theX)))
        DrawCommands(g, 0, 0, isFloat, aSoftware);
    // The colour and colorize flag that each command overwrote are restored for the caller.
    g->mColor = anOrigColor;
    g->mColorizeImages = aWasColorizing;
}

void ImageFont::DrawCommands(Graphics* g, int theDx, int theDy, bool isFloat, bool tintCopies)
{
    // Buckets run from 0 to 255, and within each bucket in insertion order, so lower orders lie
    // underneath. Each command sets its own draw mode (unless -1) and colour, and the mode is
    // restored after each one.
    for (size_t anOrder = 0; anOrder < 256; anOrder++)
    {
        for (int anIndex = gGlyphOrderHeads[anOrder]; anIndex != -1;
             anIndex = gGlyphCommandPool[size_t(anIndex)].mNext)
        {
            const GlyphDrawCommand& aCommand = gGlyphCommandPool[size_t(anIndex)];
            int aDrawMode = g->mDrawMode;
            if (aCommand.mDrawMode != -1)
                g->mDrawMode = aCommand.mDrawMode;
            g->mColor = aCommand.mColor;
            Image* anImage = aCommand.mImage;
            // Software drawing in the normal mode takes glyphs already tinted.
            if (anImage != nullptr && tintCopies && !isFloat && g->mDrawMode == DRAWMODE_NORMAL &&
                aCommand.mColor != gColorWhite)
            {
                if (MemoryImage* aTinted = aCommand.mLayer->GetTintedImage(aCommand.mColor))
                {
                    anImage = aTinted;
                    g->mColor = gColorWhite;
                }
            }
            if (anImage != nullptr)
            {
                if (isFloat)
                    g->DrawImageFloat(anImage, aCommand.mX + float(theDx), aCommand.mY + float(theDy),
                                      aCommand.mSrcRect);
                else
                    g->DrawImageSection(anImage, int(aCommand.mX) + theDx, int(aCommand.mY) + theDy,
                                        aCommand.mSrcRect);
            }
            g->mDrawMode = aDrawMode;
        }
    }
}

bool ImageFont::CanCompose(Graphics* g)
{
    // Only plain software drawing: a memory image, the normal mode, no scale.
    // A whole translation keeps every glyph where its own draw would put it
    // (positions are truncated toward zero after the translation is added).
    return dynamic_cast<MemoryImage*>(g->mDestImage) != nullptr && g->mDrawMode == DRAWMODE_NORMAL &&
           g->mScaleX == 1 && g->mScaleY == 1 && g->mTransX == std::floor(g->mTransX) &&
           g->mTransY == std::floor(g->mTransY);
}

// Returns true when it handled the draw, including when nothing was visible, and false when the
// caller must draw the commands itself.
bool ImageFont::DrawComposed(Graphics* g, int theX, int theY, const std::wstring& theString, const Color& theColor,
                             int theWidth)
{
    // Every layer must draw in the normal mode too.
    if (gGlyphCommandPool.empty())
        return false;
    // An additive result depends on the destination pixels, so it cannot be baked into a picture
    // that is later blitted normally.
    for (const GlyphDrawCommand& aCommand : gGlyphCommandPool)
        if (aCommand.mDrawMode == DRAWMODE_ADDITIVE)
            return false;

    const uint32_t aColorKey = theColor.ToInt();
    mComposeClock++;
    ComposedString* aFound = nullptr;
    // Finds any entry for the same text and colour. DrawStringImpl returns early on a hit, so on
    // this path no entry usually exists.
    for (ComposedString& anEntry : mComposedStrings)
        if (anEntry.mColor == aColorKey && anEntry.mText == theString)
            aFound = &anEntry;

    if (aFound == nullptr)
    {
        // Bounds are kept relative to the pen start and the baseline, so one entry serves the same
        // text drawn at any position.
        int64_t aLeft = INT32_MAX, aTop = INT32_MAX, aRight = INT32_MIN, aBottom = INT32_MIN;
        for (const GlyphDrawCommand& aCommand : gGlyphCommandPool)
        {
            if (aCommand.mImage == nullptr || aCommand.mSrcRect.mWidth <= 0 || aCommand.mSrcRect.mHeight <= 0)
                continue;
            int64_t x = int64_t(aCommand.mX) - theX, y = int64_t(aCommand.mY) - theY;
            aLeft = std::min(aLeft, x);
            aTop = std::min(aTop, y);
            aRight = std::max(aRight, x + aCommand.mSrcRect.mWidth);
            aBottom = std::max(aBottom, y + aCommand.mSrcRect.mHeight);
        }
        // No command had an image and a non-empty rect, so the bounds stayed inverted and there is
        // nothing to draw.
        if (aLeft >= aRight)
            return true; // nothing visible to draw
        if (aRight - aLeft > 4096 || aBottom - aTop > 1024)
            return false; // too large to keep: drawn glyph by glyph
        // Within the font's pixel budget, the least recently drawn go first.
        int64_t aPixels = (aRight - aLeft) * (aBottom - aTop);
        // Counts the pixels already held plus the new picture. Oldest entries are evicted until
        // both the pixel budget and the count limit allow the new one. A picture larger than the
        // whole budget on its own, up to 4096 x 1024, evicts every entry and is still added.
        for (const ComposedString& anEntry : mComposedStrings)
            aPixels += int64_t(anEntry.mBounds.mWidth) * anEntry.mBounds.mHeight;
        while (!mComposedStrings.empty() &&
               (aPixels > kMaxComposedPixels || mComposedStrings.size() >= kMaxComposedStrings))
        {
            auto anOldest = std::min_element(
                mComposedStrings.begin(), mComposedStrings.end(),
                [](const ComposedString& a, const ComposedString& b) { return a.mLastUse < b.mLastUse; });
            aPixels -= int64_t(anOldest->mBounds.mWidth) * anOldest->mBounds.mHeight;
            mComposedStrings.erase(anOldest);
        }
        auto anImage = std::make_unique<MemoryImage>(nullptr);
        anImage->Create(int(aRight - aLeft), int(aBottom - aTop));
        if (anImage->GetPixels() == nullptr)
            return false;
        {
            Graphics aCompose(anImage.get());
            aCompose.mColorizeImages = true;
            // The offset moves the left and top bounds to the picture's origin. For example, theX
            // 100, a glyph at 97 and aLeft -3 give 97 - 100 + 3 = 0.
            DrawCommands(&aCompose, int(-(theX + aLeft)), int(-(theY + aTop)), false, true);
        }
        // Rows and columns left fully transparent are cut away, so that the
        // later blits touch only pixels that can change something.
        const uint32_t* aBits = anImage->GetPixels();
        const int aW = anImage->mWidth, aH = anImage->mHeight;
        int aMinX = aW, aMinY = aH, aMaxX = -1, aMaxY = -1;
        for (int y = 0; y < aH; y++)
            for (int x = 0; x < aW; x++)
                if ((aBits[size_t(y) * size_t(aW) + size_t(x)] >> 24) != 0)
                {
                    aMinX = std::min(aMinX, x);
                    aMaxX = std::max(aMaxX, x);
                    aMinY = std::min(aMinY, y);
                    aMaxY = std::max(aMaxY, y);
                }
        // A fully transparent result is not cached, so the same text is composed again the next
        // time it is drawn.
        if (aMaxX < 0)
            return true; // nothing visible
        if (aMinX > 0 || aMinY > 0 || aMaxX < aW - 1 || aMaxY < aH - 1)
        {
            // For example, an 80 x 20 picture whose opaque pixels span columns 2..77 and rows
            // 1..18 is cut to 76 x 18.
            const int aCutW = aMaxX - aMinX + 1, aCutH = aMaxY - aMinY + 1;
            std::vector<uint32_t> aCut(size_t(aCutW) * size_t(aCutH));
            for (int y = 0; y < aCutH; y++)
                std::copy_n(aBits + size_t(y + aMinY) * size_t(aW) + size_t(aMinX), aCutW,
                            aCut.begin() + ptrdiff_t(y) * aCutW);
            anImage->SetPixels(aCut.data(), aCutW, aCutH, true);
            // The trimmed origin moves the bounds by the rows and columns cut away, so the blit
            // lands on the same pixels.
            aLeft += aMinX;
            aTop += aMinY;
            aRight = aLeft + aCutW;
            aBottom = aTop + aCutH;
        }
        ComposedString anEntry;
        // Stored so that cache hits report the same width this draw measured.
        anEntry.mWidth = theWidth;
        anEntry.mText = theString;
        anEntry.mColor = aColorKey;
        anEntry.mBounds = Rect(int(aLeft), int(aTop), int(aRight - aLeft), int(aBottom - aTop));
        anEntry.mImage = std::move(anImage);
        mComposedStrings.push_back(std::move(anEntry));
        aFound = &mComposedStrings.back();
    }
    aFound->mLastUse = mComposeClock;
    g->mColorizeImages = false;
    // Drawn at the pen start plus the stored offsets. Colorizing was switched off above, and
    // DrawStringImpl restores it after this returns.
    g->DrawImage(aFound->mImage.get(), PositionSum(theX, aFound->mBounds.mX), PositionSum(theY, aFound->mBounds.mY));
    return true;
}

} // namespace Vorn
