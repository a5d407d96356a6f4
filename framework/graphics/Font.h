#pragma once
// The interface through which all text is measured and drawn. The base class
// holds the four line metrics both font kinds compute and answers the metric
// queries itself.
#include <string>

#include "framework/core/Color.h"
#include "framework/core/Rect.h"

namespace Vorn
{

class Graphics;

class Font
{
public:
    int mAscent = 0;             // top of a line to its baseline
    int mAscentPadding = 0;      // part of the ascent above the tallest glyph
    int mHeight = 0;             // top to bottom of a line
    int mLineSpacingOffset = 0;  // added to the height: baseline to baseline

    Font() = default;
    Font(const Font& theFont) = default;
    Font& operator=(const Font&) = delete;
    virtual ~Font() = default;

    virtual int GetAscent() { return mAscent; }
    virtual int GetAscentPadding() { return mAscentPadding; }
    virtual int GetDescent() { return mHeight - mAscent; }
    virtual int GetHeight() { return mHeight; }
    virtual int GetLineSpacingOffset() { return mLineSpacingOffset; }
    virtual int GetLineSpacing() { return mHeight + mLineSpacingOffset; }

    virtual int GetStringWidth(const std::wstring& theString);
    virtual int GetCharWidth(wchar_t theChar);
    // The previous character (0 for none) is not used by the base.
    virtual int GetCharWidthKerned(wchar_t theChar, wchar_t thePrevChar);

    // y is the baseline; theClipRect is the context's clip in image
    // coordinates.
    virtual void DrawString(Graphics* g, int theX, int theY, const std::wstring& theString, const Color& theColor,
                            const Rect& theClipRect);
    virtual void DrawStringFloat(Graphics* g, float theX, float theY, const std::wstring& theString,
                                 const Color& theColor, const Rect& theClipRect);

    // A new font of the same kind that the caller owns.
    virtual Font* Duplicate() = 0;
};

} // namespace Vorn
