// Text drawing beside SDL_ttf: a 100-character line with a three-layer image
// font (face, shadow and outline), 2 KB of text word-wrapped into 400
// pixels, and the FreeType system font drawing the same line, and a line
// whose text changes every frame; the peer renders the same text with a
// DejaVu face (TTF_RenderUTF8_Blended, wrapped where we wrap) and blits it
// onto a 1024 x 768 32-bit surface, as a frame that draws its text every time
// would; for the system font's same line every frame the peer renders it
// once and blits the kept surface each frame, as an SDL_ttf user would
// (ours serves it from its cache of drawn strings). For the image font the peer draws the same three layers: the
// outline (the face rendered with a 2-pixel outline, black), the shadow (the
// face in black at half alpha, 2 pixels down and right) and the face. Items
// are characters.
//
// Before timing, both sides draw once onto fresh screens and their ink is
// compared: the glyphs come from the same face but through different
// rasterizations (the image font's pictures are rendered at build time and
// placed by its own widths and kerning), so pixel for pixel they differ;
// what must agree is the inked width (within 10%) and the amount of ink
// (within 25%).
#include <benchmark/benchmark.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BenchCheck.h"
#include "framework/core/Common.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/ImageFont.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/SysFont.h"

using namespace Vorn;

namespace
{
constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kPixelSize = 20; // the image font's size (hudFont) and the peer's

const std::string kLine =
    "Pearls and oxygen: swap the shells, find 1,250 coins, feed the fish; then open the store again!!";

std::string WrapText()
{
    std::string aText;
    while (aText.size() < 2048)
        aText += "The aquarium keeper counts her pearls each morning, polishing shells and feeding fish. ";
    aText.resize(2048);
    return aText;
}

std::string ProgramFolder()
{
    std::error_code anError;
    std::filesystem::path aSelf = std::filesystem::read_symlink("/proc/self/exe", anError);
    return anError ? std::string(".") : aSelf.parent_path().string();
}

// An opaque destination, as a screen is.
void MakeScreen(MemoryImage& theImage)
{
    std::vector<uint32_t> aPixels(size_t(kWidth) * kHeight, 0xFF00285Au);
    theImage.SetPixels(aPixels.data(), kWidth, kHeight, true);
}

// The three-layer font the build renders (content/fonts/hudFont.txt).
std::unique_ptr<ImageFont> LoadImageFont()
{
    std::string aPath = ProgramFolder() + "/../content/fonts/hudFont.txt";
    if (!std::filesystem::exists(aPath))
        return nullptr;
    auto aFont = std::make_unique<ImageFont>(static_cast<VornAppBase*>(nullptr), aPath);
    if (!aFont->mFontData->mInitialized || aFont->mActiveLayerList.size() != 3)
        return nullptr;
    return aFont;
}

struct Peer
{
    SDL_Surface* mDest = nullptr;
    TTF_Font* mFont = nullptr;
    TTF_Font* mOutlineFont = nullptr;

    explicit Peer(const char* theFace)
    {
        TTF_Init();
        mDest = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_FillRect(mDest, nullptr, 0xFF00285A);
        std::string aPath = SysFontFacePath(theFace, std::string(theFace) == "DejaVuSans-Bold", false);
        mFont = TTF_OpenFont(aPath.c_str(), kPixelSize);
        mOutlineFont = TTF_OpenFont(aPath.c_str(), kPixelSize);
        if (mOutlineFont != nullptr)
            TTF_SetFontOutline(mOutlineFont, 2);
    }
    ~Peer()
    {
        if (mFont != nullptr)
            TTF_CloseFont(mFont);
        if (mOutlineFont != nullptr)
            TTF_CloseFont(mOutlineFont);
        SDL_FreeSurface(mDest);
    }
    // The image font's three layers: outline, shadow, face.
    // theWrap: the width to wrap into, 0 for one line.
    void DrawLayered(const char* theText, int theX, int theY, int theWrap)
    {
        auto aRender = [&](TTF_Font* theFont, SDL_Color theColor, int theExtra)
        {
            return theWrap > 0 ? TTF_RenderUTF8_Blended_Wrapped(theFont, theText, theColor, Uint32(theWrap + theExtra))
                               : TTF_RenderUTF8_Blended(theFont, theText, theColor);
        };
        Draw(aRender(mOutlineFont, SDL_Color{0, 0, 0, 255}, 4), theX - 2, theY - 2);
        if (SDL_Surface* aShadow = aRender(mFont, SDL_Color{0, 0, 0, 255}, 0))
        {
            SDL_SetSurfaceAlphaMod(aShadow, 128);
            Draw(aShadow, theX + 2, theY + 2);
        }
        Draw(aRender(mFont, SDL_Color{255, 220, 80, 255}, 0), theX, theY);
    }
    void Draw(SDL_Surface* theText, int theX, int theY)
    {
        if (theText == nullptr)
            return;
        SDL_Rect aRect{theX, theY, theText->w, theText->h};
        SDL_BlitSurface(theText, nullptr, mDest, &aRect);
        SDL_FreeSurface(theText);
    }
};


enum class Mode
{
    Line,     // the same line every frame
    Wrapped,  // the same text wrapped into 400 pixels every frame
    Changing  // the line with a new number in front every frame
};

// The text of a frame: in Changing mode the frame's number (never repeated
// in a run, so no cache of drawn strings can keep it) over the first
// characters of the line.
std::string FrameText(const std::string& theText, Mode theMode, int64_t theFrame)
{
    if (theMode != Mode::Changing)
        return theText;
    std::string aText = theText;
    std::string aNumber = std::to_string(theFrame);
    std::copy(aNumber.begin(), aNumber.end(), aText.begin());
    return aText;
}

// The ink of a picture: pixels that differ from the background colour, and
// the width of the columns they span.
struct Ink
{
    int64_t mCount = 0;
    int mWidth = 0;
};

Ink MeasureInk(const uint32_t* thePixels, int thePitchWords)
{
    Ink anInk;
    int aLeft = kWidth, aRight = -1;
    for (int y = 0; y < kHeight; y++)
        for (int x = 0; x < kWidth; x++)
            if ((thePixels[size_t(y) * size_t(thePitchWords) + size_t(x)] & 0xFFFFFF) != 0x00285A)
            {
                anInk.mCount++;
                aLeft = std::min(aLeft, x);
                aRight = std::max(aRight, x);
            }
    anInk.mWidth = aRight >= aLeft ? aRight - aLeft + 1 : 0;
    return anInk;
}

bool CheckInk(benchmark::State& state, const std::string& theCase, const Ink& theOurs, const Ink& thePeer)
{
    const double aWidth = thePeer.mWidth > 0 ? double(theOurs.mWidth) / thePeer.mWidth : 0;
    const double aCount = thePeer.mCount > 0 ? double(theOurs.mCount) / double(thePeer.mCount) : 0;
    const bool anOk = aWidth >= 0.9 && aWidth <= 1.1 && aCount >= 0.75 && aCount <= 1.25;
    char aText[300];
    std::snprintf(aText, sizeof aText,
                  "check %s: inked width ours %d peer %d, inked pixels ours %lld peer %lld (width within 10%%, ink "
                  "within 25%% wanted)",
                  theCase.c_str(), theOurs.mWidth, thePeer.mWidth, static_cast<long long>(theOurs.mCount),
                  static_cast<long long>(thePeer.mCount));
    return BenchCheck::Report(state, theCase, aText, anOk);
}

// Our drawing of a frame's text with a font onto an opaque 1024 x 768 image.
struct OursText
{
    MemoryImage mDest{nullptr};
    std::unique_ptr<Graphics> mGraphics; // made once the screen has its size

    explicit OursText(Font* theFont)
    {
        MakeScreen(mDest);
        mGraphics = std::make_unique<Graphics>(&mDest);
        mGraphics->SetFont(theFont);
        mGraphics->SetColor(Color(255, 220, 80));
    }
    void Draw(const std::wstring& theText, Mode theMode)
    {
        if (theMode == Mode::Wrapped)
            mGraphics->DrawWrappedText(theText, 20, 30, 400);
        else
            mGraphics->DrawString(theText, 20, 100);
    }
};

// The peer's drawing of the same.
enum class PeerStyle
{
    Plain,
    Layered
};

void DrawPeer(Peer& thePeer, const std::string& theText, Mode theMode, PeerStyle theStyle)
{
    const SDL_Color aColor{255, 220, 80, 255};
    if (theStyle == PeerStyle::Layered)
        thePeer.DrawLayered(theText.c_str(), 20, 80, theMode == Mode::Wrapped ? 400 : 0);
    else if (theMode == Mode::Wrapped)
        thePeer.Draw(TTF_RenderUTF8_Blended_Wrapped(thePeer.mFont, theText.c_str(), aColor, 400), 20, 10);
    else
        thePeer.Draw(TTF_RenderUTF8_Blended(thePeer.mFont, theText.c_str(), aColor), 20, 80);
}

bool CheckPair(benchmark::State& state, const std::string& theCase, Font* theFont, const char* theFace,
               const std::string& theText, Mode theMode, PeerStyle theStyle)
{
    OursText anOurs(theFont);
    anOurs.Draw(StringToWString(FrameText(theText, theMode, 0)), theMode);
    Peer aPeer(theFace);
    if (aPeer.mFont == nullptr || aPeer.mOutlineFont == nullptr)
    {
        state.SkipWithError("no DejaVu face for SDL_ttf");
        return false;
    }
    DrawPeer(aPeer, FrameText(theText, theMode, 0), theMode, theStyle);
    return CheckInk(state, theCase, MeasureInk(anOurs.mDest.GetPixels(), kWidth),
                    MeasureInk(static_cast<const uint32_t*>(aPeer.mDest->pixels), aPeer.mDest->pitch / 4));
}

void TimeOurs(benchmark::State& state, Font* theFont, const std::string& theText, Mode theMode)
{
    OursText anOurs(theFont);
    std::wstring aText = StringToWString(theText);
    int64_t aFrame = 0;
    for (auto _ : state)
    {
        if (theMode == Mode::Changing)
            aText = StringToWString(FrameText(theText, theMode, aFrame++));
        anOurs.Draw(aText, theMode);
        benchmark::DoNotOptimize(anOurs.mDest.mBits);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(aText.size()));
}

void TimePeer(benchmark::State& state, const char* theFace, const std::string& theText, Mode theMode,
              PeerStyle theStyle)
{
    Peer aPeer(theFace);
    int64_t aFrame = 0;
    std::string aText = theText;
    // The system font's same line every frame: ours serves it from its cache
    // of drawn strings, and an SDL_ttf user keeps the rendered surface and
    // blits it each frame.
    SDL_Surface* aKept = nullptr;
    if (theMode == Mode::Line && theStyle == PeerStyle::Plain)
        aKept = TTF_RenderUTF8_Blended(aPeer.mFont, aText.c_str(), SDL_Color{255, 220, 80, 255});
    for (auto _ : state)
    {
        if (aKept != nullptr)
        {
            SDL_Rect aRect{20, 80, aKept->w, aKept->h};
            SDL_BlitSurface(aKept, nullptr, aPeer.mDest, &aRect);
        }
        else
        {
            if (theMode == Mode::Changing)
                aText = FrameText(theText, theMode, aFrame++);
            DrawPeer(aPeer, aText, theMode, theStyle);
        }
        benchmark::DoNotOptimize(aPeer.mDest->pixels);
    }
    if (aKept != nullptr)
        SDL_FreeSurface(aKept);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(aText.size()));
}

// One pair: the image font (hudFont, DejaVu Bold) or the system font
// (Arial 15 points: DejaVu Sans at 20 pixels) beside SDL_ttf.
void RunPair(benchmark::State& state, const std::string& theCase, bool theImageFont, Mode theMode, bool theOurs)
{
    std::unique_ptr<Font> aFont;
    if (theImageFont)
    {
        aFont = LoadImageFont();
        if (!aFont)
        {
            state.SkipWithError("content/fonts/hudFont.txt not rendered");
            return;
        }
    }
    else
    {
        auto aSysFont = std::make_unique<SysFont>("Arial", 15);
        if (!aSysFont->IsValid())
        {
            state.SkipWithError("no DejaVu face");
            return;
        }
        aFont = std::move(aSysFont);
    }
    const char* aFace = theImageFont ? "DejaVuSans-Bold" : "DejaVuSans";
    const std::string aText = theMode == Mode::Wrapped ? WrapText() : kLine;
    const PeerStyle aStyle = theImageFont ? PeerStyle::Layered : PeerStyle::Plain;
    if (!CheckPair(state, theCase, aFont.get(), aFace, aText, theMode, aStyle))
        return;
    if (theOurs)
        TimeOurs(state, aFont.get(), aText, theMode);
    else
        TimePeer(state, aFace, aText, theMode, aStyle);
}

struct FontCase
{
    const char* mName;
    bool mImageFont;
    Mode mMode;
};

const FontCase kCases[] = {
    {"imagefont_line_100", true, Mode::Line},
    {"imagefont_wrap_2k_400", true, Mode::Wrapped},
    {"sysfont_line_100", false, Mode::Line},
    {"sysfont_changing_line_100", false, Mode::Changing},
};

int RegisterAll()
{
    for (const FontCase& aCase : kCases)
        for (bool anOurs : {true, false})
            benchmark::RegisterBenchmark((std::string(aCase.mName) + (anOurs ? "/ours" : "/peer")).c_str(),
                                         [&aCase, anOurs](benchmark::State& s)
                                         { RunPair(s, aCase.mName, aCase.mImageFont, aCase.mMode, anOurs); });
    return 0;
}

const int kRegistered = RegisterAll();

} // namespace

BENCHMARK_MAIN();
