#pragma once
// The parsed form of one font descriptor: layers of glyphs, each with its
// glyph image, per-character rectangles, widths, offsets, kerning and draw
// orders, its colour transform and the point sizes and style tags for which
// it is drawn. Shared, with a reference count, by every ImageFont made from
// it or copied from such a font.
#include <array>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/Color.h"
#include "framework/core/Rect.h"
#include "framework/graphics/DescParser.h"

namespace Vorn
{

class Image;
class MemoryImage;
class VornAppBase;
class FontData;

using KerningTable = std::array<int8_t, 256>;

class CharData
{
public:
    Rect mImageRect;
    int mOffsetX = 0;
    int mOffsetY = 0;
    int mWidth = 0;
    int mOrder = 0;

    CharData() = default;
    CharData(const CharData& theCharData);
    CharData& operator=(const CharData& theCharData);

    // The extra advance when theNext follows this character; 0 when no
    // table holds it.
    int GetKerning(wchar_t theNext) const
    {
        if (!mKerning || theNext > 0xFFFF)
            return 0;
        const std::unique_ptr<KerningTable>& aTable = (*mKerning)[size_t(theNext) >> 8];
        return aTable ? (*aTable)[size_t(theNext) & 0xFF] : 0;
    }
    void SetKerning(wchar_t theNext, int8_t theValue);

private:
    // Indexed by the following character's high byte, then its low byte.
    // The table of tables is made when the first pair needs it.
    std::unique_ptr<std::array<std::unique_ptr<KerningTable>, 256>> mKerning;
};

using CharDataBlock = std::array<CharData, 256>;

class FontLayer
{
public:
    FontData* mFontData = nullptr;
    std::vector<std::wstring> mRequiredTags;
    std::vector<std::wstring> mExcludedTags;
    std::array<std::unique_ptr<CharDataBlock>, 256> mCharData; // by high byte, then low byte
    Color mColorMult = Color(255, 255, 255, 255);
    Color mColorAdd = Color(0, 0, 0, 0);
    Image* mImage = nullptr;      // owned by the descriptor's image table
    int mDrawMode = -1;           // -1 leaves the drawing context's mode
    int mOffsetX = 0;
    int mOffsetY = 0;
    int mSpacing = 0;
    int mMinPointSize = -1;
    int mMaxPointSize = -1;       // -1: no upper limit
    int mPointSize = 0;           // 0: glyphs scale with the font's scale only
    int mAscent = 0;
    int mAscentPadding = 0;
    int mHeight = 0;
    int mLineSpacingOffset = 0;
    int mBaseOrder = 0;

    explicit FontLayer(FontData* theFontData) : mFontData(theFontData) {}
    FontLayer(const FontLayer& theFontLayer);
    FontLayer& operator=(const FontLayer&) = delete;

    // The record of a character, or null when its block does not exist.
    CharData* GetCharData(wchar_t theChar) const
    {
        if (theChar > 0xFFFF)
            return nullptr;
        const std::unique_ptr<CharDataBlock>& aBlock = mCharData[size_t(theChar) >> 8];
        return aBlock ? &(*aBlock)[size_t(theChar) & 0xFF] : nullptr;
    }
    // The record of a character, its block made (zeroed) when missing; null
    // only for a value past 16 bits.
    CharData* ForceCharData(wchar_t theChar);
};

class FontData : public DescParserW
{
public:
    bool mInitialized = false;
    int mRefCount = 0;
    VornAppBase* mApp = nullptr;
    int mDefaultPointSize = 0;
    std::array<uint8_t, 256> mCharMap;
    std::map<std::string, Image*> mImageMap; // resolved path -> owned glyph image
    std::list<FontLayer> mFontLayerList;
    std::map<std::wstring, FontLayer*> mFontLayerMap;
    std::string mSourceFile;
    std::string mFontErrorHeader;
    // The whole text of the last error report, as it was shown.
    std::string mLastErrorReport;

    FontData();
    ~FontData() override;

    bool Load(VornAppBase* theApp, const std::string& theFontDescFileName);
    // The same on descriptor bytes (images resolved against theFolderPath's
    // folder); for tools and tests.
    bool LoadBytes(VornAppBase* theApp, const std::string& thePath, const uint8_t* theData, size_t theSize);
    bool LoadFromImage(Image* theFontImage, const std::string& theWidthsFileName);

    void AddRef() { mRefCount++; }
    void Release();

    bool GetLayer(FontLayer*& theLayer, const DataElement* theElement);
    bool Error(const std::wstring& theError) override;
    bool HandleCommand(const ListDataElement& theParams) override;

    // Translates a character below 256 through the character map.
    wchar_t MapChar(wchar_t theChar) const { return theChar < 256 ? wchar_t(mCharMap[size_t(theChar)]) : theChar; }

protected:
    // Loads a glyph image from a resolved path; null when it cannot be read.
    virtual MemoryImage* LoadGlyphImage(const std::string& thePath);

private:
    bool BeginLoad(VornAppBase* theApp, const std::string& thePath);
    bool ReadInt(const DataElement* theElement, int& theValue);
    static bool ReadRect(const DataElement* theElement, size_t theCount, std::vector<int>& theValues);
};

} // namespace Vorn
