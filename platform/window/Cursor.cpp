/*
 * Builds SDL2 mouse cursors and tracks which one is shown. Each factory first records the kind,
 * size and hot spot in a Cursor object. It then asks SDL for a native cursor only if the window
 * system starts, so a headless or failed start still leaves a usable object with a null SDL part.
 * ShowCursor and the destructor share the shown-cursor pointer, so destroying the shown cursor
 * clears it.
 */
#include "platform/window/Cursor.h"

#include <SDL.h>

#include "platform/window/Window.h"
#include "platform/window/WindowSystem.h"

namespace Vorn
{

namespace
{

constexpr int kMaxCursorSize = 256;

// The destructor compares this pointer by address, so a shown cursor that is destroyed is
// forgotten.
const Cursor* gShownCursor = nullptr;
bool gCursorHidden = false;

// Each enumerator maps one to one, and a value outside the enum falls through to the arrow.
SDL_SystemCursor ToSdl(SystemCursor theShape)
{
    switch (theShape)
    {
    case SystemCursor::Arrow: return SDL_SYSTEM_CURSOR_ARROW;
    case SystemCursor::IBeam: return SDL_SYSTEM_CURSOR_IBEAM;
    case SystemCursor::Wait: return SDL_SYSTEM_CURSOR_WAIT;
    case SystemCursor::Cross: return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case SystemCursor::Hand: return SDL_SYSTEM_CURSOR_HAND;
    case SystemCursor::No: return SDL_SYSTEM_CURSOR_NO;
    case SystemCursor::SizeAll: return SDL_SYSTEM_CURSOR_SIZEALL;
    case SystemCursor::SizeNESW: return SDL_SYSTEM_CURSOR_SIZENESW;
    case SystemCursor::SizeNS: return SDL_SYSTEM_CURSOR_SIZENS;
    case SystemCursor::SizeNWSE: return SDL_SYSTEM_CURSOR_SIZENWSE;
    case SystemCursor::SizeWE: return SDL_SYSTEM_CURSOR_SIZEWE;
    case SystemCursor::AppStarting: return SDL_SYSTEM_CURSOR_WAITARROW;
    }
    return SDL_SYSTEM_CURSOR_ARROW;
}

// 32 x 32 pictures; rows shorter than 32 are padded with transparent pixels.
const char* const kPointingHand[] = {
    "",
    "",
    "",
    "",
    "          XX",
    "         X..X",
    "         X..X",
    "         X..X",
    "         X..X",
    "         X..XXX",
    "         X..X..XXX",
    "         X..X..X..XX",
    "         X..X..X..X.X",
    "     XX  X..X..X..X..X",
    "     X.X X...........X",
    "     X..XX...........X",
    "      X..X...........X",
    "      X..............X",
    "       X.............X",
    "       X............X",
    "        X...........X",
    "        X..........X",
    "         X.........X",
    "         X.........X",
    "          X.......X",
    "          XXXXXXXXX",
};

// Padded and CreateFromPattern read these rows: 'X' is the outline, '.' the fill and a blank is
// transparent. Its hot spot (15, 10) is set in CreateBuiltIn.
const char* const kOpenHand[] = {
    "",
    "            XX  XX",
    "        XX X..XX..X",
    "       X..XX..XX..X XX",
    "       X..XX..XX..XX..X",
    "       X..XX..XX..XX..X",
    "       X..XX..XX..XX..X",
    "       X..XX..XX..XX..X",
    "       X..............X",
    "  XX   X..............X",
    " X..X  X..............X",
    " X...X X..............X",
    "  X...XX..............X",
    "   X..................X",
    "    X.................X",
    "     X...............X",
    "      X..............X",
    "       X............X",
    "        X...........X",
    "         X.........X",
    "         X.........X",
    "         XXXXXXXXXXX",
};

// Pads or cuts each row to 32 characters and appends blank rows up to 32. The 26 rows of
// kPointingHand gain 6, so CreateFromPattern sees rows of equal width.
template <size_t N>
std::vector<std::string> Padded(const char* const (&theRows)[N])
{
    std::vector<std::string> rows;
    for (const char* row : theRows)
    {
        std::string text(row);
        text.resize(32, ' ');
        rows.push_back(text);
    }
    rows.resize(32, std::string(32, ' '));
    return rows;
}

} // namespace

std::unique_ptr<Cursor> Cursor::MakePicture(Kind theKind, int theWidth, int theHeight, int theHotX, int theHotY)
{
    // The hot spot must lie inside the picture: a 32-wide picture accepts theHotX from 0 to 31,
    // and 32 returns null.
    if (theWidth <= 0 || theHeight <= 0 || theWidth > kMaxCursorSize || theHeight > kMaxCursorSize || theHotX < 0
        || theHotY < 0 || theHotX >= theWidth || theHotY >= theHeight)
        return nullptr;
    std::unique_ptr<Cursor> cursor(new Cursor());
    cursor->mKind = theKind;
    cursor->mWidth = theWidth;
    cursor->mHeight = theHeight;
    cursor->mHotX = theHotX;
    cursor->mHotY = theHotY;
    return cursor;
}

std::unique_ptr<Cursor> Cursor::CreateSystem(SystemCursor theShape)
{
    std::unique_ptr<Cursor> cursor(new Cursor());
    cursor->mKind = Kind::System;
    cursor->mShape = theShape;
    // If the window system does not start, or SDL fails, mSdlCursor stays null and the cursor is
    // not native.
    if (InitWindowSystem())
        cursor->mSdlCursor = SDL_CreateSystemCursor(ToSdl(theShape));
    return cursor;
}

std::unique_ptr<Cursor> Cursor::CreateFromPattern(const std::vector<std::string>& theRows, int theHotX, int theHotY)
{
    if (theRows.empty() || theRows.size() > kMaxCursorSize)
        return nullptr;
    // The first row fixes the width, and the loop rejects any row of another length.
    const int width = static_cast<int>(theRows[0].size());
    const int height = static_cast<int>(theRows.size());
    if (width > kMaxCursorSize)
        return nullptr;
    // SDL wants whole bytes per row: pad with transparent pixels.
    const int stride = (width + 7) / 8;
    // One bit per pixel, with rows rounded up to whole bytes: a width of 20 gives a stride of 3
    // and 60 bytes for 20 rows. Padding bits stay 0 in both arrays, which is transparent.
    std::vector<uint8_t> data(static_cast<size_t>(stride) * height, 0);
    std::vector<uint8_t> mask(data.size(), 0);
    for (int y = 0; y < height; ++y)
    {
        if (static_cast<int>(theRows[y].size()) != width)
            return nullptr;
        for (int x = 0; x < width; ++x)
        {
            bool dataBit = false;
            bool maskBit = false;
            // These are SDL's data/mask pairs: 1/1 black, 0/1 white, 0/0 transparent, and 1/0
            // inverted where the system can show it.
            switch (theRows[y][x])
            {
            case 'X':
            case '#': dataBit = true; maskBit = true; break;
            case '.': maskBit = true; break;
            case ' ': break;
            case '~': dataBit = true; break;
            default: return nullptr;
            }
            // The leftmost pixel goes in the high bit: x = 10 lands in byte 1 of the row under bit
            // 0x20.
            const size_t index = static_cast<size_t>(y) * stride + x / 8;
            const uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
            if (dataBit)
                data[index] |= bit;
            if (maskBit)
                mask[index] |= bit;
        }
    }
    // The hot spot is checked only here, after parsing, so a hot spot outside the picture yields
    // null.
    std::unique_ptr<Cursor> cursor = MakePicture(Kind::Bitmap, width, height, theHotX, theHotY);
    if (cursor != nullptr && InitWindowSystem())
        cursor->mSdlCursor = SDL_CreateCursor(data.data(), mask.data(), stride * 8, height, theHotX, theHotY);
    return cursor;
}

std::unique_ptr<Cursor> Cursor::CreateBuiltIn(BuiltInCursor theShape)
{
    // Any other value gives the open hand.
    if (theShape == BuiltInCursor::PointingHand)
        return CreateFromPattern(Padded(kPointingHand), 11, 4);
    return CreateFromPattern(Padded(kOpenHand), 15, 10);
}

std::unique_ptr<Cursor> Cursor::CreateColor(const uint32_t* thePixels, int theWidth, int theHeight, int theHotX,
    int theHotY)
{
    if (thePixels == nullptr)
        return nullptr;
    std::unique_ptr<Cursor> cursor = MakePicture(Kind::Color, theWidth, theHeight, theHotX, theHotY);
    if (cursor == nullptr)
        return nullptr;
    // thePixels must hold theWidth * theHeight values, with rows theWidth * 4 bytes apart and no
    // padding.
    if (InitWindowSystem())
    {
        // SDL only reads the pixels while it makes the cursor.
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(thePixels), theWidth,
            theHeight, 32, theWidth * 4, SDL_PIXELFORMAT_ARGB8888);
        if (surface != nullptr)
        {
            cursor->mSdlCursor = SDL_CreateColorCursor(surface, theHotX, theHotY);
            SDL_FreeSurface(surface);
        }
    }
    return cursor;
}

Cursor::~Cursor()
{
    if (gShownCursor == this)
    {
        gShownCursor = nullptr;
        // SDL is reset only when video runs and this cursor had a native part that SDL_SetCursor
        // could have installed.
        if (GetWindowSystemState().mVideoStarted && mSdlCursor != nullptr)
            SDL_SetCursor(SDL_GetDefaultCursor());
    }
    if (mSdlCursor != nullptr)
        SDL_FreeCursor(mSdlCursor);
}

void ShowCursor(const Cursor* theCursor)
{
    // The state is recorded even before video starts, so GetShownCursor and IsCursorHidden give
    // the same answers either way.
    gShownCursor = theCursor;
    gCursorHidden = theCursor == nullptr;
    if (!GetWindowSystemState().mVideoStarted)
        return;
    if (theCursor == nullptr)
    {
        SDL_ShowCursor(SDL_DISABLE);
        return;
    }
    // A cursor without a native part shows SDL's default cursor instead.
    SDL_SetCursor(theCursor->mSdlCursor != nullptr ? theCursor->mSdlCursor : SDL_GetDefaultCursor());
    SDL_ShowCursor(SDL_ENABLE);
}

const Cursor* GetShownCursor()
{
    return gShownCursor;
}

bool IsCursorHidden()
{
    return gCursorHidden;
}

} // namespace Vorn
