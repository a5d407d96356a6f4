#pragma once
// An image that records the operations a Graphics hands it, and a font of
// fixed character widths that records what it is asked to draw.
#include <string>
#include <vector>

#include "framework/core/Common.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"

namespace VornTest
{

// Formats a rectangle as "(x,y,w,h)", the form used inside every recorded call.
inline std::string R(const Vorn::Rect& r)
{
    return Vorn::FormatString("(%d,%d,%d,%d)", r.mX, r.mY, r.mWidth, r.mHeight);
}

// Prints alpha first, then red, green and blue, each masked to 8 bits; Color(255, 0, 0, 128)
// becomes "#80FF0000".
inline std::string C(const Vorn::Color& c)
{
    return Vorn::FormatString("#%02X%02X%02X%02X", c.mAlpha & 0xFF, c.mRed & 0xFF, c.mGreen & 0xFF, c.mBlue & 0xFF);
}

// Only the width and height are set, so Graphics can clip against the image while nothing is ever
// stored in pixels.
class RecordingImage : public Vorn::Image
{
public:
    std::vector<std::string> mCalls;

    RecordingImage(int theWidth, int theHeight)
    {
        mWidth = theWidth;
        mHeight = theHeight;
    }

    void FillRect(const Vorn::Rect& r, const Vorn::Color& c, int m) override
    {
        mCalls.push_back("FillRect " + R(r) + " " + C(c) + Vorn::FormatString(" m%d", m));
    }
    void DrawRect(const Vorn::Rect& r, const Vorn::Color& c, int m) override
    {
        mCalls.push_back("DrawRect " + R(r) + " " + C(c) + Vorn::FormatString(" m%d", m));
    }
    // %g keeps fractional ends readable, so a clipped end such as 9.5 would print as 9.5 rather
    // than being rounded.
    void DrawLine(double x1, double y1, double x2, double y2, const Vorn::Color&, int) override
    {
        mCalls.push_back(Vorn::FormatString("DrawLine %g,%g %g,%g", x1, y1, x2, y2));
    }
    void Blit(Vorn::Image*, int x, int y, const Vorn::Rect& s, const Vorn::Color& c, int m) override
    {
        mCalls.push_back(Vorn::FormatString("Blit %d,%d ", x, y) + R(s) + " " + C(c) + Vorn::FormatString(" m%d", m));
    }
    void BlitFloat(Vorn::Image*, float x, float y, const Vorn::Rect& s, const Vorn::Rect& clip, const Vorn::Color&,
                   int) override
    {
        mCalls.push_back(Vorn::FormatString("BlitFloat %g,%g ", x, y) + R(s) + " clip" + R(clip));
    }
    void BlitRotated(Vorn::Image*, float x, float y, const Vorn::Rect& s, const Vorn::Rect&, const Vorn::Color&, int,
                     double rot, float cx, float cy) override
    {
        mCalls.push_back(Vorn::FormatString("BlitRotated %g,%g ", x, y) + R(s) +
                         Vorn::FormatString(" rot%g c%g,%g", rot, cx, cy));
    }
    void BlitStretched(Vorn::Image*, const Vorn::Rect& d, const Vorn::Rect& s, const Vorn::Rect& clip,
                       const Vorn::Color&, int, bool fast) override
    {
        mCalls.push_back("BlitStretched " + R(d) + " " + R(s) + " clip" + R(clip) + (fast ? " fast" : ""));
    }
    void BlitStretchedMirrored(Vorn::Image*, const Vorn::Rect& d, const Vorn::Rect& s, const Vorn::Rect&,
                               const Vorn::Color&, int, bool) override
    {
        mCalls.push_back("BlitStretchedMirrored " + R(d) + " " + R(s));
    }
    // Colour and mode are left out of this entry, so tests on mirrored blits check only the
    // position and the source rectangle.
    void BlitMirrored(Vorn::Image*, int x, int y, const Vorn::Rect& s, const Vorn::Color&, int) override
    {
        mCalls.push_back(Vorn::FormatString("BlitMirrored %d,%d ", x, y) + R(s));
    }
    // The matrix and clip are dropped; only the position, the source rectangle and the linear flag
    // reach the record.
    void BlitTransformed(Vorn::Image*, float x, float y, const Vorn::Matrix3x3&, const Vorn::Rect&,
                         const Vorn::Color&, int, const Vorn::Rect& s, bool linear) override
    {
        mCalls.push_back(Vorn::FormatString("BlitTransformed %g,%g ", x, y) + R(s) + (linear ? " linear" : ""));
    }
    // Only the count, the first vertex and the translation are recorded, which is enough to tell
    // whether Graphics moved the vertices itself or passed the offset along.
    void DrawTexturedTriangles(Vorn::Image*, const Vorn::TriVertex v[][3], int n, const Vorn::Rect&,
                               const Vorn::Color&, int, float tx, float ty, bool) override
    {
        mCalls.push_back(Vorn::FormatString("Triangles %d first %g,%g t%g,%g", n, v[0][0].x, v[0][0].y, tx, ty));
    }
};

// Every character is 10 pixels wide except those listed; draws are recorded
// with the colour they were drawn in.
class FixedFont : public Vorn::Font
{
public:
    // One entry per DrawString, holding the position, the text and the colour; the clip argument
    // is ignored.
    std::vector<std::string> mDraws;

    FixedFont()
    {
        mAscent = 12;
        mAscentPadding = 2;
        mHeight = 16;
        mLineSpacingOffset = 2;
    }
    // Width is 4 for each L'i' and 10 for every other character, so L"hi" measures 14.
    int GetStringWidth(const std::wstring& s) override
    {
        int w = 0;
        for (wchar_t c : s)
            w += c == L'i' ? 4 : 10;
        return w;
    }
    void DrawString(Vorn::Graphics*, int x, int y, const std::wstring& s, const Vorn::Color& c,
                    const Vorn::Rect&) override
    {
        mDraws.push_back(Vorn::FormatString("%d,%d ", x, y) + Vorn::WStringToString(s) + " " + C(c));
    }
    // The implicit copy constructor copies mDraws as well, so a duplicate starts with every draw
    // recorded so far.
    Vorn::Font* Duplicate() override { return new FixedFont(*this); }
};

} // namespace VornTest
