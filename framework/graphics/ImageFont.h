#pragma once
// The bitmap font. For its current point size, scale and style tags it
// chooses which of the descriptor's layers to draw, prepares each (glyphs
// re-rendered when the size or scale differs from the layer's own), measures
// with per-layer widths, spacing and kerning, and draws by collecting one
// command per glyph and layer into a shared pool sorted into 256 order
// buckets, drawn bucket by bucket (so a shadow layer lies under every face
// glyph of the string).
#include <array>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "framework/graphics/Font.h"
#include "framework/graphics/FontData.h"

namespace Vorn
{

class Image;
class MemoryImage;
class VornAppBase;

class ActiveFontLayer
{
public:
    using RectBlock = std::array<Rect, 256>;

    FontLayer* mBaseFontLayer = nullptr;
    Image* mScaledImage = nullptr;   // the layer's own image, or mOwnedImage
    bool mOwnsImage = false;
    std::array<std::unique_ptr<RectBlock>, 256> mScaledCharImageRects;
    double mNum = 1;                 // size ratio num / den of this layer
    double mDen = 1;

    ActiveFontLayer() = default;
    ActiveFontLayer(const ActiveFontLayer& theActiveFontLayer);
    ActiveFontLayer& operator=(const ActiveFontLayer&) = delete;
    ~ActiveFontLayer();

    // trunc(v x num / den), held within +-2^30 so sums of a few stay ints.
    int Scale(int theValue) const
    {
        double aValue = double(theValue) * mNum / mDen;
        return aValue >= 1073741824.0 ? 1073741824 : aValue <= -1073741824.0 ? -1073741824 : int(aValue);
    }
    const Rect* GetGlyphRect(wchar_t theChar) const
    {
        if (theChar > 0xFFFF)
            return nullptr;
        const std::unique_ptr<RectBlock>& aBlock = mScaledCharImageRects[size_t(theChar) >> 8];
        return aBlock ? &(*aBlock)[size_t(theChar) & 0xFF] : nullptr;
    }

    std::unique_ptr<MemoryImage> mOwnedImage;

    // The glyph image already tinted by a colour, for software drawing in
    // the normal mode: a font is drawn in the same few colours frame after
    // frame, and a tinted copy drawn untinted skips the per-pixel tint and
    // the transparent runs. Made on first use, a few colours kept.
    MemoryImage* GetTintedImage(const Color& theColor);

private:
    struct TintedCopy
    {
        uint32_t mColor = 0;
        int32_t mSourceChangeCount = 0;
        uint64_t mLastUse = 0;
        std::unique_ptr<MemoryImage> mImage;
    };
    static constexpr size_t kMaxTintedCopies = 3;
    std::vector<TintedCopy> mTintedCopies;
    uint64_t mTintClock = 0;
};

// One glyph to draw; mNext is the index of the next command of the same
// order bucket (-1 at the end).
struct GlyphDrawCommand
{
    Image* mImage = nullptr;
    ActiveFontLayer* mLayer = nullptr;
    float mX = 0;
    float mY = 0;
    Rect mSrcRect;
    int mDrawMode = -1;
    Color mColor;
    int mNext = -1;
};

// Serialises all image-font drawing: the command pool and the buckets are
// shared by every font.
extern std::recursive_mutex gFontDrawLock;
// Commands the pool holds before it grows; a longer string makes it grow,
// so drawing and measuring always cover the whole text.
constexpr size_t kGlyphCommandPoolSize = 4096;

class ImageFont : public Font
{
public:
    FontData* mFontData = nullptr;
    int mPointSize = 0;
    std::vector<std::wstring> mTagVector;
    bool mActiveListValid = false;
    std::list<ActiveFontLayer> mActiveLayerList;
    double mScale = 1.0;

    ImageFont(VornAppBase* theApp, const std::string& theFontDescFileName);
    ImageFont(Image* theFontImage, const std::string& theWidthsFileName);
    // A font on descriptor data already loaded (shared, count + 1).
    explicit ImageFont(FontData* theFontData);
    ImageFont(const ImageFont& theImageFont);
    ~ImageFont() override;

    int GetStringWidth(const std::wstring& theString) override;
    int GetCharWidth(wchar_t theChar) override;
    int GetCharWidthKerned(wchar_t theChar, wchar_t thePrevChar) override;
    void DrawString(Graphics* g, int theX, int theY, const std::wstring& theString, const Color& theColor,
                    const Rect& theClipRect) override;
    void DrawStringFloat(Graphics* g, float theX, float theY, const std::wstring& theString, const Color& theColor,
                         const Rect& theClipRect) override;
    Font* Duplicate() override;

    virtual void PrepareLayers();
    virtual void DrawStringDetailed(Graphics* g, int theX, int theY, const std::wstring& theString,
                                    const Color& theColor, const Rect& theClipRect,
                                    std::vector<Rect>* theDrawnAreas = nullptr, int* theWidth = nullptr);
    virtual void DrawStringDetailedFloat(Graphics* g, float theX, float theY, const std::wstring& theString,
                                         const Color& theColor, const Rect& theClipRect,
                                         std::vector<Rect>* theDrawnAreas = nullptr, int* theWidth = nullptr);
    virtual void SetPointSize(int thePointSize);
    virtual int GetPointSize();
    virtual void SetScale(double theScale);
    virtual int GetDefaultPointSize();
    virtual bool AddTag(const std::string& theTagName);
    virtual bool RemoveTag(const std::string& theTagName);
    virtual bool HasTag(const std::string& theTagName);
    virtual std::wstring GetDefine(const std::string& theName);
    virtual void EnsurePrepared();

    // Texts kept composed for software drawing.
    size_t GetComposedStringCount() const { return mComposedStrings.size(); }

private:
    void DrawStringImpl(Graphics* g, double theX, double theY, const std::wstring& theString, const Color& theColor,
                        std::vector<Rect>* theDrawnAreas, int* theWidth, bool isFloat);
    // Draws the collected commands bucket by bucket onto g, each glyph at
    // its position moved by (theDx, theDy).
    void DrawCommands(Graphics* g, int theDx, int theDy, bool isFloat, bool tintCopies);
    // Software drawing of whole strings: the glyphs of a text composed once
    // into one picture (per text and colour) that later draws blit at once.
    bool DrawComposed(Graphics* g, int theX, int theY, const std::wstring& theString, const Color& theColor,
                      int theWidth);
    // Whether g is a plain software destination for composed strings.
    static bool CanCompose(Graphics* g);

    struct ComposedString
    {
        std::wstring mText;
        uint32_t mColor = 0;
        uint64_t mLastUse = 0;
        Rect mBounds; // relative to the pen's start and the baseline
        int mWidth = 0; // the advance the text measured when drawn
        std::unique_ptr<MemoryImage> mImage;
    };
    static constexpr size_t kMaxComposedStrings = 64;
    static constexpr int64_t kMaxComposedPixels = int64_t(1) << 20; // per font
    std::vector<ComposedString> mComposedStrings; // emptied whenever the layers are prepared
    uint64_t mComposeClock = 0;
};

} // namespace Vorn
