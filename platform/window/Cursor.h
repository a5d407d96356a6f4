#pragma once
// Mouse cursors on SDL2: the system's own shapes, two-colour bitmaps drawn
// from text patterns, colour pictures, and hiding.
//
// Only the main thread creates, shows or destroys cursors. A cursor that SDL
// cannot make (headless video has no cursors) still exists as an object with
// its kind, size and hot spot, so the program behaves the same; only nothing
// is shown. The cursor shown last stays in force until another is shown or it
// is destroyed (destroying the shown cursor shows the system arrow).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SDL_Cursor;

namespace Vorn
{

enum class SystemCursor
{
    Arrow,
    IBeam,
    Wait,
    Cross,
    Hand,        // a pointing hand
    No,          // the slashed circle
    SizeAll,
    SizeNESW,
    SizeNS,
    SizeNWSE,
    SizeWE,
    AppStarting, // arrow with an hourglass
};

// The program's own two bitmap cursors: a pointing hand, index finger up, hot
// spot (11, 4), and an open hand, hot spot (15, 10); 32 x 32, black outline,
// white fill.
enum class BuiltInCursor
{
    PointingHand,
    OpenHand,
};

class Cursor
{
public:
    enum class Kind { System, Bitmap, Color };

    static std::unique_ptr<Cursor> CreateSystem(SystemCursor theShape);
    // A two-colour cursor from rows of text, all of one width: 'X' (or '#')
    // black, '.' white, ' ' transparent, '~' the inverse of what lies below
    // (where the system can show it; else black). Null when the rows are
    // empty, of unequal widths, larger than 256 x 256, hold another character,
    // or the hot spot lies outside.
    static std::unique_ptr<Cursor> CreateFromPattern(const std::vector<std::string>& theRows, int theHotX,
        int theHotY);
    static std::unique_ptr<Cursor> CreateBuiltIn(BuiltInCursor theShape);
    // A colour cursor from 0xAARRGGBB pixels, row by row (theWidth x
    // theHeight, at most 256 each); null for a bad size or hot spot.
    static std::unique_ptr<Cursor> CreateColor(const uint32_t* thePixels, int theWidth, int theHeight, int theHotX,
        int theHotY);
    ~Cursor();

    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;

    Kind GetKind() const { return mKind; }
    SystemCursor GetSystemShape() const { return mShape; }
    int GetWidth() const { return mWidth; }
    int GetHeight() const { return mHeight; }
    int GetHotX() const { return mHotX; }
    int GetHotY() const { return mHotY; }
    // Whether the system made a cursor of it (false headless).
    bool IsNative() const { return mSdlCursor != nullptr; }

private:
    Cursor() = default;
    // A picture cursor without its system part; null for a bad size or hot spot.
    static std::unique_ptr<Cursor> MakePicture(Kind theKind, int theWidth, int theHeight, int theHotX, int theHotY);
    friend void ShowCursor(const Cursor*);

    Kind mKind = Kind::System;
    SystemCursor mShape = SystemCursor::Arrow;
    int mWidth = 0;
    int mHeight = 0;
    int mHotX = 0;
    int mHotY = 0;
    SDL_Cursor* mSdlCursor = nullptr;
};

// Shows the cursor over the program's windows; null hides the cursor.
void ShowCursor(const Cursor* theCursor);
// The cursor last shown (null while hidden, or the system arrow that is in
// force before anything was shown).
const Cursor* GetShownCursor();
bool IsCursorHidden();

} // namespace Vorn
