#pragma once
// artgen: paints the sample program's pictures procedurally (no art is
// downloaded or copied) and stores them in the program folder: most inside
// the archive "main.pak", one as a loose file to show the disk fallback.
//
// Every picture format the image readers know is used once at least:
//   images/background.jpg   underwater background, 1024 x 768
//   images/fish.jpg         fish colour, alpha from images/fish_.jpg
//   images/fish_.jpg        the fish's greyscale alpha mask
//   images/bubble.png       bubble with alpha
//   images/pearl.gif        pearl, one transparent palette entry
//   images/starfish.jp2     starfish colour (JPEG 2000), alpha from
//   images/starfish_.png    its greyscale mask
//   images/shell.tga        shell, 32-bit with alpha (loose file)
//   images/dialog.png       dialog frame, a nine-patch with alpha
//   images/dialog_button.png  dialog button frame, a nine-patch
// and the game's own: images/no_image.png and the cursors (GameCursorFiles).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Vorn::ArtGen
{

// A picture being painted: straight (not premultiplied) colour and alpha,
// each 0..1.
struct Pixel
{
    float mRed = 0;
    float mGreen = 0;
    float mBlue = 0;
    float mAlpha = 0;
};

class Canvas
{
public:
    Canvas(int theWidth, int theHeight);

    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    Pixel& At(int x, int y) { return mPixels[size_t(y) * mWidth + x]; }
    const Pixel& At(int x, int y) const { return mPixels[size_t(y) * mWidth + x]; }

    // Paints theColor over the pixel with the given coverage (0..1), as a
    // translucent layer is composited over what lies below.
    void Blend(int x, int y, const Pixel& theColor, float theCoverage);

    // 0xAARRGGBB words, rows top to bottom.
    std::vector<uint32_t> ToArgb() const;

private:
    int mWidth;
    int mHeight;
    std::vector<Pixel> mPixels;
};

// The pictures. Each is deterministic: the same program paints the same
// pixels on every run.
Canvas PaintBackground();
Canvas PaintFish();
Canvas PaintBubble();
Canvas PaintPearl();
Canvas PaintShell();
Canvas PaintStarfish();
// The dialog frame (96 x 96) and the dialog button frame (48 x 40), drawn as
// nine-patches: corners and edges stay inside the outer thirds.
Canvas PaintDialogFrame();
Canvas PaintDialogButton();

// The game's stand-in for a missing picture, and its cursors: the pointer,
// the net, the 6 x 6 sheet of the opponent's turn, the magnifier's 12 frames,
// the use pointer's 16 frames and the plain use pointer. A cursor's hot spot
// is its top-left pixel.
Canvas PaintNoImage();
Canvas PaintCursorPointer();
Canvas PaintCursorNet();
Canvas PaintCursorAiTurn();
Canvas PaintCursorMagnifier(int theFrame);
Canvas PaintCursorUse(int theFrame);
Canvas PaintCursorUsePointer();

// A colour picture for a translucent one: colours under partly transparent
// edges are kept, fully transparent pixels take the colour of the nearest
// painted pixels (so a lossy writer or a smoothing reader does not pull a
// dark fringe into the edge), everything opaque.
Canvas BleedColor(const Canvas& theCanvas);
// The alpha as an opaque grey picture (grey = alpha), as the alpha-file
// convention reads it.
Canvas AlphaMask(const Canvas& theCanvas);
// The collision picture of a thin or gapped thing the player clicks: every
// row (and with theColumnsToo every column) of theShape filled from its
// first painted pixel (alpha above theThreshold) to its last, closing a
// chair back's gaps, a ring's hole or the wedge between a bunch's shafts;
// then grown by theMargin pixels, so a click just beside a thin handle
// still lands on it.
Canvas ClickShape(const Canvas& theShape, bool theColumnsToo, int theMargin, float theThreshold);

// Encoders of our own for the two formats the image library only reads.
// TGA: uncompressed 32-bit, top-left origin. GIF: GIF89a with at most 255
// colours chosen from the picture, pixels with alpha below one half written
// as the transparent entry.
std::vector<uint8_t> EncodeTga(const Canvas& theCanvas);
std::vector<uint8_t> EncodeGif(const Canvas& theCanvas);

// One generated file: its name in the program folder and where it goes.
struct GeneratedFile
{
    std::string mName;      // e.g. "images/fish.jpg"
    int mWidth = 0;
    int mHeight = 0;
    bool mInArchive = true; // false: a loose file beside the archive
};

// One picture of a set: its file, size and painter; a set kept as one list
// of entries gives its files and painters in the same order.
struct ArtEntry
{
    std::string mName;
    int mWidth;
    int mHeight;
    std::function<Canvas()> mPaint;
};
std::vector<GeneratedFile> EntryFiles(const std::vector<ArtEntry>& theEntries);
std::vector<std::function<Canvas()>> EntryPainters(std::vector<ArtEntry> theEntries);
// The files GenerateArt writes, in that order: the sample scene's, then the
// game's (GameCursorFiles).
std::vector<GeneratedFile> GeneratedFiles();
// The game's pictures: "images/no_image.png" and the cursors below
// "images/cursors/", all inside the archive.
std::vector<GeneratedFile> GameCursorFiles();

// The particle textures below "images/particles/", inside the archive, and
// their painters in the same order (ArtGenParticles.cpp).
std::vector<GeneratedFile> ParticleTextureFiles();
std::vector<std::function<Canvas()>> ParticleTexturePainters();

// The pictures of the sample scene of scene objects, inside the archive, and
// their painters in the same order (ArtGenScene.cpp).
std::vector<GeneratedFile> SceneObjectFiles();
std::vector<std::function<Canvas()>> SceneObjectPainters();

// The pictures of the game dialogs, inside the archive, and their painters
// in the same order (ArtGenDialogs.cpp).
std::vector<GeneratedFile> DialogsFiles();
std::vector<std::function<Canvas()>> DialogsPainters();
// The pictures of the load screen, the makers' logos and the start comics,
// inside the archive, and their painters in the same order
// (ArtGenLoadComics.cpp).
std::vector<GeneratedFile> LoadComicsFiles();
std::vector<std::function<Canvas()>> LoadComicsPainters();
// The match boards' cell pictures below "images/cells/", inside the archive,
// and their painters in the same order (ArtGenCells.cpp).
std::vector<GeneratedFile> CellFiles();
std::vector<std::function<Canvas()>> CellPainters();
// The swap board's HUD, buttons, shark and portrait (ArtGenSwapBoard.cpp).
std::vector<GeneratedFile> SwapBoardFiles();
std::vector<std::function<Canvas()>> SwapBoardPainters();
// The pictures of the hidden-object scenes, inside the archive, and their
// painters in the same order (ArtGenHiddenObject.cpp).
std::vector<GeneratedFile> HiddenObjectFiles();
std::vector<std::function<Canvas()>> HiddenObjectPainters();
// The hidden-object HUD, its hint button and spark, the held item's circle
// and the first scene's crowbar at work, inside the archive, and their
// painters in the same order (ArtGenHoHud.cpp).
std::vector<GeneratedFile> HoHudFiles();
std::vector<std::function<Canvas()>> HoHudPainters();
// The pictures of the aquarium store below "images/store/", inside the
// archive, and their painters in the same order (ArtGenStore.cpp).
std::vector<GeneratedFile> StoreFiles();
std::vector<std::function<Canvas()>> StorePainters();

// The chain board's pictures, inside the archive, and their painters in the
// same order (ArtGenChain.cpp).
std::vector<GeneratedFile> ChainFiles();
std::vector<std::function<Canvas()>> ChainPainters();

// The pictures of the result, lose, no-moves and player dialogs, inside the
// archive, and their painters in the same order (ArtGenDialogs2.cpp).
std::vector<GeneratedFile> Dialogs2Files();
std::vector<std::function<Canvas()>> Dialogs2Painters();

// The pictures of the mini-games, inside the archive, and their painters in
// the same order (ArtGenMiniGames.cpp).
std::vector<GeneratedFile> MiniGamesFiles();
std::vector<std::function<Canvas()>> MiniGamesPainters();
// The pictures of the main menu below "images/interface/main_menu/", inside
// the archive, and their painters in the same order (ArtGenMainMenu.cpp).
std::vector<GeneratedFile> MainMenuFiles();
std::vector<std::function<Canvas()>> MainMenuPainters();

// Shapes shared between the sets: the store's (ArtGenStore.cpp) and the
// title's capitals with outline and shine, centred on cx
// (ArtGenLoadComics.cpp).
void StoreRoundRect(Canvas& c, float x0, float y0, float x1, float y1, float r, const Pixel& p, float theShade);
void StoreEllipse(Canvas& c, float cx, float cy, float rx, float ry, const Pixel& p, float theShade);
void StoreCapsule(Canvas& c, float ax, float ay, float bx, float by, float r, const Pixel& p);
void StoreGlow(Canvas& c, float cx, float cy, float r, const Pixel& p);
void StoreGradient(Canvas& c, int x0, int y0, int x1, int y1, const Pixel& theTop, const Pixel& theBottom);
Canvas StorePill(int w, int h, const Pixel& theColor, int theState);
void TitleLettering(Canvas& c, const std::string& theText, float cx, float y, float theSize, float theWidth,
                    const Pixel& theBody, const Pixel& theOutline);

// One set of PNG pictures inside the archive: the files and their painters,
// in the same order. Each area of the game keeps its set in a file of its own
// (ArtGenScene.cpp, ArtGenParticles.cpp, ...); PngArtSets() lists them all, in
// the order they are written after the game's cursors.
struct ArtSet
{
    const char* mName;
    std::vector<GeneratedFile> (*mFiles)();
    std::vector<std::function<Canvas()>> (*mPainters)();
};
std::vector<ArtSet> PngArtSets();

// Paints every picture and writes the archive "main.pak" and the loose file
// into theFolder (created when missing). Stale loose copies of archived
// pictures are removed, so that they load from the archive. False, with
// *theError set, when something could not be written.
bool GenerateArt(const std::string& theFolder, std::string* theError);

} // namespace Vorn::ArtGen
