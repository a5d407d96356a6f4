// Graphics: text through the current font, inline colour codes,
// justification and word wrap.
//
// Colour codes (while mWriteColoredString is on): "^RRGGBB^" sets red,
// green and blue and keeps the alpha; "^oldclr^" returns to the base colour
// of the call; "^^" is one literal caret.
#include <algorithm>
#include <cstdint>

#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"

namespace Vorn
{

namespace
{
// Returns the value of one hexadecimal digit in either case, so 'c' and 'C' both give 12; any
// other character gives 0 and does not stop the colour code.
int HexDigit(wchar_t c)
{
    if (c >= L'0' && c <= L'9')
        return int(c - L'0');
    if (c >= L'A' && c <= L'F')
        return int(c - L'A') + 10;
    if (c >= L'a' && c <= L'f')
        return int(c - L'a') + 10;
    return 0;
}

// A position or width held within the int range.
int Sum(int64_t a, int64_t b)
{
    // The 64-bit sum of two int-range values cannot overflow, and the result is clamped into int,
    // so Sum(2147483000, 1000) gives 2147483647.
    return int(std::clamp<int64_t>(a + b, INT32_MIN, INT32_MAX));
}
} // namespace

// Without a font nothing is drawn; otherwise the font draws in the current mColor, clipped to
// mClipRect.
void Graphics::DrawString(const std::wstring& theString, int theX, int theY)
{
    if (mFont == nullptr)
        return;
    mFont->DrawString(this, theX, theY, theString, mColor, mClipRect);
}

// theIndex is the opening caret, and the six characters after it are read. "^oldclr^" copies only
// red, green and blue from theBaseColor. Any other code starting with 'o' turns the colour black.
// The alpha of mColor is never changed, so "^FF8000^" gives red 255, green 128, blue 0 at the old
// alpha.
void Graphics::SetColorFromCode(const std::wstring& theString, size_t theIndex, const Color& theBaseColor)
{
    // The caller made sure eight characters are there.
    if (theString[theIndex + 1] == L'o')
    {
        if (theString.compare(theIndex + 1, 6, L"oldclr") == 0)
        {
            mColor.mRed = theBaseColor.mRed;
            mColor.mGreen = theBaseColor.mGreen;
            mColor.mBlue = theBaseColor.mBlue;
        }
        else
        {
            mColor.mRed = mColor.mGreen = mColor.mBlue = 0;
        }
        return;
    }
    const wchar_t* d = theString.data() + theIndex + 1;
    mColor.mRed = HexDigit(d[0]) * 16 + HexDigit(d[1]);
    mColor.mGreen = HexDigit(d[2]) * 16 + HexDigit(d[3]);
    mColor.mBlue = HexDigit(d[4]) * 16 + HexDigit(d[5]);
}

int Graphics::DrawFormattedString(const std::wstring& theString, int theX, int theY, int theWidth,
                                  int theJustification, bool drawString, int theOffset, int theLength,
                                  int theOldColor)
{
    if (mFont == nullptr)
        return 0;
    if (theOldColor == -1)
        theOldColor = int(mColor.ToInt());
    // Centring and right alignment need the text width first. A measuring pass runs left-justified
    // with drawString false, and then theX moves by the spare width: with width 200 and text 120,
    // centring adds 40 and right alignment adds 80.
    if (drawString && (theJustification == JUSTIFY_CENTER || theJustification == JUSTIFY_RIGHT))
    {
        int aWidth = DrawFormattedString(theString, theX, theY, theWidth, JUSTIFY_LEFT, false, theOffset, theLength,
                                         theOldColor);
        if (theJustification == JUSTIFY_CENTER)
            theX = Sum(theX, (int64_t(theWidth) - aWidth) / 2);
        else
            theX = Sum(theX, int64_t(theWidth) - aWidth);
    }

    const int aTextLength = int(theString.size());
    if (theOffset < 0)
        theOffset = 0;
    // A negative offset starts at 0. A negative length, or one past the end, runs to the end of
    // the text.
    int anEnd = (theLength < 0 || theOffset + theLength > aTextLength) ? aTextLength : theOffset + theLength;
    const Color aBaseColor(theOldColor);

    std::wstring aRun;
    int64_t anXOffset = 0;
    int i = theOffset;
    // Characters collect in aRun until a colour code. The pending run is then drawn in the current
    // colour before the code changes it, and anXOffset advances by the run's width. mColor stays
    // changed after the call.
    while (i < anEnd)
    {
        wchar_t c = theString[size_t(i)];
        if (c == L'^' && mWriteColoredString)
        {
            if (i + 1 < anEnd && theString[size_t(i) + 1] == L'^')
            {
                aRun += L'^';
                i += 2;
                continue;
            }
            // A code needs characters i to i+7 before anEnd: with anEnd 10, a caret at 3 fits
            // exactly, while one at 4 stops the loop.
            if (i > anEnd - 8)
                break; // an incomplete code: the rest is neither drawn nor measured
            // When only measuring, the colour is left alone, but the width still advances, so both
            // passes give the same positions.
            if (drawString)
            {
                DrawString(aRun, Sum(theX, anXOffset), theY);
                SetColorFromCode(theString, size_t(i), aBaseColor);
            }
            anXOffset += mFont->GetStringWidth(aRun);
            aRun.clear();
            i += 8;
            continue;
        }
        aRun += c;
        i++;
    }
    if (drawString)
        DrawString(aRun, Sum(theX, anXOffset), theY);
    return Sum(0, anXOffset + mFont->GetStringWidth(aRun));
}

// The length is cut at the end of the text. -1 means nothing is left to draw; otherwise the drawn
// width is returned.
int Graphics::DrawWrappedLine(const std::wstring& theString, int theX, int theY, int theWidth, int theJustification,
                              int theOffset, int theLength, int theOldColor)
{
    const int aTextLength = int(theString.size());
    if (theOffset + theLength > aTextLength)
        theLength = aTextLength - theOffset;
    if (theLength <= 0)
        return -1;
    return DrawFormattedString(theString, theX, theY, theWidth, theJustification, true, theOffset, theLength,
                               theOldColor);
}

int Graphics::DrawWrappedTextInRect(const std::wstring& theString, const Rect& theRect, int theLineSpacing,
                                    int theJustification, int* theMaxWidth)
{
    if (mFont == nullptr)
        return 0;
    const Color anOrigColor = mColor;
    // An opaque colour is negative as an int, and opaque white would equal the -1 that
    // DrawFormattedString reads as "use the current colour". Clearing the top byte avoids that,
    // and only the red, green and blue of the base are used.
    int aBase = int(anOrigColor.ToInt());
    if ((uint32_t(aBase) >> 24) == 0xFF)
        aBase &= 0xFFFFFF;

    if (theLineSpacing == -1)
        theLineSpacing = mFont->GetLineSpacing();
    // A font's metrics may be far out: baselines are summed in 64 bits and
    // held within the int range where they are passed on.
    int64_t aBaseline = int64_t(mFont->GetAscent()) - mFont->GetAscentPadding();

    const int aLength = int(theString.size());
    int aLineStart = 0;
    int64_t aLineWidth = 0;
    wchar_t aPrevChar = 0;
    int aBreak = -1;
    int aMaxWidth = 0;
    int i = 0;
    while (i < aLength)
    {
        wchar_t c = theString[size_t(i)];
        // For "^^", only the second caret is measured. Any other code skips eight characters
        // unmeasured, which may move i past the end and end the loop.
        if (c == L'^' && mWriteColoredString && i < aLength - 1)
        {
            if (theString[size_t(i) + 1] == L'^')
            {
                i++; // measure the second caret as a character
            }
            else
            {
                i += 8;
                continue;
            }
        }
        else if (c == L' ')
        {
            // The break index points at the space itself, so the drawn line ends before it.
            aBreak = i;
        }
        else if (c == L'\n')
        {
            aBreak = i;
            // A newline forces the width over the limit, so the line ends here at the newline.
            aLineWidth = theRect.mWidth + 1;
        }
        aLineWidth += mFont->GetCharWidthKerned(c, aPrevChar);
        aPrevChar = c;

        if (aLineWidth > theRect.mWidth)
        {
            if (aBreak != -1)
            {
                // Lines are drawn only when their baseline, after the vertical translation, falls
                // within the clip height plus one line spacing. Lines outside are skipped but
                // still advance the baseline.
                int64_t aRow = int64_t(mTransY + float(theRect.mY + aBaseline));
                if (aRow >= mClipRect.mY && aRow < int64_t(mClipRect.mY) + mClipRect.mHeight + theLineSpacing)
                    DrawWrappedLine(theString, theRect.mX, Sum(theRect.mY, aBaseline), theRect.mWidth,
                                    theJustification, aLineStart, aBreak - aLineStart, aBase);
                if (aLineWidth > aMaxWidth)
                    aMaxWidth = int(std::min<int64_t>(aLineWidth, INT32_MAX));
                i = aBreak + 1;
                // After a space break, further spaces are skipped so the next line does not start
                // with them. After a newline, leading spaces are kept.
                if (theString[size_t(aBreak)] != L'\n')
                    while (i < aLength && theString[size_t(i)] == L' ')
                        i++;
                aLineStart = i;
            }
            else
            {
                // The character that overflowed starts the next line. If it is the first character
                // of the line, for example a glyph wider than the rectangle, it is drawn alone so
                // the loop always advances.
                if (i < aLineStart + 1)
                    i = aLineStart + 1; // at least one character per line
                int aWidth = DrawWrappedLine(theString, theRect.mX, Sum(theRect.mY, aBaseline), theRect.mWidth,
                                             theJustification, aLineStart, i - aLineStart, aBase);
                if (aWidth == -1)
                    break;
                if (aWidth > aMaxWidth)
                    aMaxWidth = aWidth;
                aLineStart = i;
            }
            aBaseline += theLineSpacing;
            aLineWidth = 0;
            aPrevChar = 0;
            aBreak = -1;
        }
        else
        {
            i++;
        }
    }

    // The text after the last break becomes the final line.
    if (aLineStart < aLength)
    {
        int aWidth = DrawWrappedLine(theString, theRect.mX, Sum(theRect.mY, aBaseline), theRect.mWidth,
                                     theJustification, aLineStart, aLength - aLineStart, aBase);
        if (aWidth > aMaxWidth)
            aMaxWidth = aWidth;
        aBaseline += theLineSpacing;
    }
    else if (aLength > 0 && theString[size_t(aLength) - 1] == L'\n')
    {
        aBaseline += theLineSpacing;
    }

    // Restores the colour that the colour codes changed.
    mColor = anOrigColor;
    if (theMaxWidth != nullptr)
        *theMaxWidth = aMaxWidth;
    // Returns the height down to the last line's descent. With ascent 20, no padding, spacing 24
    // and descent 5, one line gives 44 - 24 + 5 = 25.
    return Sum(aBaseline - theLineSpacing, mFont->GetDescent());
}

int Graphics::DrawWrappedText(const std::wstring& theString, int theX, int theY, int theWidth, int theLineSpacing,
                              int theJustification, int* theMaxWidth)
{
    if (mFont == nullptr)
        return 0;
    // theY is the first baseline: the rectangle top is shifted up by ascent minus padding, which
    // DrawWrappedTextInRect adds back.
    return DrawWrappedTextInRect(theString,
                                 Rect(theX, theY - mFont->GetAscent() + mFont->GetAscentPadding(), theWidth, 0),
                                 theLineSpacing, theJustification, theMaxWidth);
}

int Graphics::GetWrappedTextHeight(Graphics* theGraphics, int theWidth, const std::wstring& theString,
                                   int theLineSpacing)
{
    // The text is wrapped on a separate Graphics that has only the font set, so the caller's
    // colour and clip are not used. A null theGraphics leaves no font, and the result is 0.
    Graphics aMeasure;
    aMeasure.SetFont(theGraphics != nullptr ? theGraphics->GetFont() : nullptr);
    return aMeasure.DrawWrappedTextInRect(theString, Rect(0, 0, theWidth, 0), theLineSpacing, JUSTIFY_LEFT);
}

} // namespace Vorn
