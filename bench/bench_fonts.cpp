// Text drawing beside SDL_ttf: a 100-character line with a three-layer image
// font (face, shadow and outline), 2 KB of text word-wrapped into 400
// pixels, and the FreeType system font drawing the same line; the peer
// renders the same text with a DejaVu face (TTF_RenderUTF8_Blended, wrapped
// where we wrap) and blits it onto a 1024 x 768 32-bit surface, as a frame
// that draws its text every time would. Items are characters.
#include <benchmark/benchmark.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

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

    explicit Peer(const char* theFace)
    {
        TTF_Init();
        mDest = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_FillRect(mDest, nullptr, 0xFF00285A);
        std::string aPath = SysFontFacePath(theFace, std::string(theFace) == "DejaVuSans-Bold", false);
        mFont = TTF_OpenFont(aPath.c_str(), kPixelSize);
    }
    ~Peer()
    {
        if (mFont != nullptr)
            TTF_CloseFont(mFont);
        SDL_FreeSurface(mDest);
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

// Our drawing of the text with a font onto an opaque 1024 x 768 image.
void DrawOurs(benchmark::State& state, Font* theFont, const std::string& theText, Mode theMode)
{
    MemoryImage aDest(nullptr);
    MakeScreen(aDest);
    Graphics g(&aDest);
    g.SetFont(theFont);
    g.SetColor(Color(255, 220, 80));
    std::wstring aText = StringToWString(theText);
    int aCounter = 0;
    for (auto _ : state)
    {
        if (theMode == Mode::Wrapped)
        {
            g.DrawWrappedText(aText, 20, 30, 400);
            continue;
        }
        if (theMode == Mode::Changing)
        {
            std::wstring aNumber = std::to_wstring(aCounter++ % 100000);
            std::copy(aNumber.begin(), aNumber.end(), aText.begin());
        }
        g.DrawString(aText, 20, 100);
        benchmark::DoNotOptimize(aDest.mBits);
    }
    benchmark::DoNotOptimize(aDest.mBits);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(aText.size()));
}

void ImageFontText(benchmark::State& state, Mode theMode)
{
    auto aFont = LoadImageFont();
    if (!aFont)
    {
        state.SkipWithError("content/fonts/hudFont.txt not rendered");
        return;
    }
    DrawOurs(state, aFont.get(), theMode == Mode::Wrapped ? WrapText() : kLine, theMode);
}

// The system font (20 pixels at 96 dots per inch).
void SysFontText(benchmark::State& state, Mode theMode)
{
    SysFont aFont("Arial", 15);
    if (!aFont.IsValid())
    {
        state.SkipWithError("no DejaVu face");
        return;
    }
    DrawOurs(state, &aFont, kLine, theMode);
}

void PeerLine(benchmark::State& state, const char* theFace)
{
    Peer aPeer(theFace);
    if (aPeer.mFont == nullptr)
    {
        state.SkipWithError("no DejaVu face for SDL_ttf");
        return;
    }
    for (auto _ : state)
    {
        aPeer.Draw(TTF_RenderUTF8_Blended(aPeer.mFont, kLine.c_str(), SDL_Color{255, 220, 80, 255}), 20, 80);
        benchmark::DoNotOptimize(aPeer.mDest->pixels);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kLine.size()));
}


void PeerWrap(benchmark::State& state)
{
    Peer aPeer("DejaVuSans-Bold");
    if (aPeer.mFont == nullptr)
    {
        state.SkipWithError("no DejaVu face for SDL_ttf");
        return;
    }
    const std::string aText = WrapText();
    for (auto _ : state)
    {
        aPeer.Draw(TTF_RenderUTF8_Blended_Wrapped(aPeer.mFont, aText.c_str(), SDL_Color{255, 220, 80, 255}, 400), 20,
                   10);
        benchmark::DoNotOptimize(aPeer.mDest->pixels);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(aText.size()));
}


} // namespace

BENCHMARK_CAPTURE(ImageFontText, line, Mode::Line)->Name("imagefont_line_100/ours");
BENCHMARK_CAPTURE(PeerLine, bold, "DejaVuSans-Bold")->Name("imagefont_line_100/peer");
BENCHMARK_CAPTURE(ImageFontText, wrap, Mode::Wrapped)->Name("imagefont_wrap_2k_400/ours");
BENCHMARK(PeerWrap)->Name("imagefont_wrap_2k_400/peer");
BENCHMARK_CAPTURE(SysFontText, line, Mode::Line)->Name("sysfont_line_100/ours");
BENCHMARK_CAPTURE(PeerLine, regular, "DejaVuSans")->Name("sysfont_line_100/peer");
BENCHMARK_CAPTURE(SysFontText, changing, Mode::Changing)->Name("sysfont_changing_line_100/ours");
BENCHMARK_CAPTURE(PeerLine, regular2, "DejaVuSans")->Name("sysfont_changing_line_100/peer");

BENCHMARK_MAIN();
