// fontmaker: renders the game's image fonts from TrueType faces.
//
//   fontmaker <content folder>
//       writes every font of the table below into <content folder>/fonts/
//   fontmaker --one <face file> <pixel size> <layers 1-3> <descriptor path>
//       writes one font (for tests and benchmarks)
//
// Each font is a glyph image (white glyphs, coverage as alpha, one row of
// cells), for outlined fonts a second image with the glyphs widened, and a
// descriptor in the font descriptor language: a face layer, a shadow layer
// drawn under it and an outline layer under both, as the font asks.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "framework/graphics/ImageLib.h"

namespace
{
// Added to both sides of every cell, so cell widths and the cell height each grow by 2 * kPad.
constexpr int kPad = 2; // empty pixels around every glyph in its cell

// One generated font. main passes its fields to MakeFont and builds the descriptor path from
// mName.
struct FontSpec
{
    const char* mName;   // descriptor file name without extension
    const char* mFace;   // DejaVu face file name
    // Size asked of FreeType for the glyph bitmaps; the strip height follows from the face's
    // ascent and descent at this size.
    int mPixelSize;
    int mPointSize;      // default point size written into the descriptor
    // mShadow adds a Shadow layer to the descriptor; mOutline also writes the _outline image and
    // an Outline layer.
    bool mShadow;
    bool mOutline;
};

// Fonts written by the content-folder mode, in this order. A missing face counts as a failure and
// the loop moves on to the next entry.
const FontSpec kFonts[] = {
    {"simpleFont", "DejaVuSans-Bold.ttf", 18, 14, true, false},
    {"noMoneyFont", "DejaVuSans-Bold.ttf", 16, 12, true, true},
    {"hudFont", "DejaVuSans-Bold.ttf", 20, 15, true, true},
    {"hudTaskFont", "DejaVuSans.ttf", 14, 11, true, false},
    {"hoFont", "DejaVuSerif-Bold.ttf", 18, 14, false, true},
    {"dialogsfont", "DejaVuSans-Bold.ttf", 18, 14, true, true},
    {"itemsDescHeaderFont", "DejaVuSerif-Bold.ttf", 22, 17, true, false},
    {"lettersfont", "DejaVuSerif-Italic.ttf", 16, 12, false, false},
    {"comixFont", "DejaVuSansCondensed-Bold.ttf", 16, 12, false, true},
    {"trophyRoomHeaderFont", "DejaVuSerif-Bold.ttf", 26, 20, true, true},
};

// One rendered character in its own cell of the strip. The cell spans from mMinX to past both the
// advance and the bitmap's right edge, with kPad on each side.
struct Glyph
{
    unsigned mChar = 0;
    // Pen advance in whole pixels, rounded to nearest from FreeType's 26.6 value.
    int mAdvance = 0;
    int mMinX = 0;       // left edge of the cell relative to the pen
    int mCellWidth = 0;
    std::vector<uint8_t> mCoverage; // cell width x cell height
};

// A name containing '/' is used as given; otherwise the folders are searched in order, with
// VORN_FONT_DIR first when set. Returns an empty string when nothing exists, which both callers
// treat as a failure.
std::string FindFace(const std::string& theFile)
{
    if (theFile.find('/') != std::string::npos)
        return theFile;
    std::vector<std::string> aFolders;
    if (const char* anEnv = std::getenv("VORN_FONT_DIR"))
        aFolders.push_back(anEnv);
    aFolders.push_back("/usr/share/fonts/truetype/dejavu");
    aFolders.push_back("/usr/share/fonts/TTF");
    for (const std::string& aFolder : aFolders)
        if (std::filesystem::exists(aFolder + "/" + theFile))
            return aFolder + "/" + theFile;
    return std::string();
}

// A character as a quoted descriptor token.
std::string Quote(unsigned c)
{
    // UTF-8 here; the descriptor is written as UTF-16 (WriteUtf16).
    std::string s;
    // Encodes to one, two or three UTF-8 bytes; the largest character listed is 0x451, so no
    // four-byte case arises. Example: 0xE9 becomes C3 A9.
    if (c < 0x80)
        s = std::string(1, char(c));
    else if (c < 0x800)
        s = {char(0xC0 | (c >> 6)), char(0x80 | (c & 0x3F))};
    else
        s = {char(0xE0 | (c >> 12)), char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F))};
    // A single quote is wrapped in double quotes, and a backslash is doubled inside single quotes.
    if (c == '\'')
        return "\"'\"";
    if (c == '\\')
        return "'\\\\'";
    return "'" + s + "'";
}

// Writes UTF-8 text (characters of the basic plane only) as UTF-16
// little-endian with its byte-order mark, which the descriptor reader knows
// by those two bytes.
bool WriteUtf16(const std::string& thePath, const std::string& theText)
{
    // Little-endian byte-order mark.
    std::string anOut = "\xFF\xFE";
    for (size_t i = 0; i < theText.size();)
    {
        // The lead byte decides the length: 0xE0 and up takes three bytes, 0xC0 and up takes two,
        // and anything else is one unit as is, as is a lead byte too near the end. Example: D0 81
        // gives 0x401, written as 01 04.
        unsigned char b = static_cast<unsigned char>(theText[i]);
        unsigned c = b;
        size_t n = 1;
        if (b >= 0xE0 && i + 2 < theText.size())
        {
            c = ((b & 0x0Fu) << 12) | ((static_cast<unsigned char>(theText[i + 1]) & 0x3Fu) << 6) |
                (static_cast<unsigned char>(theText[i + 2]) & 0x3Fu);
            n = 3;
        }
        else if (b >= 0xC0 && i + 1 < theText.size())
        {
            c = ((b & 0x1Fu) << 6) | (static_cast<unsigned char>(theText[i + 1]) & 0x3Fu);
            n = 2;
        }
        // Low byte first, as the mark promises.
        anOut += char(c & 0xFF);
        anOut += char(c >> 8);
        i += n;
    }
    std::ofstream aFile(thePath, std::ios::binary);
    aFile << anOut;
    // False when opening or writing the file failed.
    return bool(aFile);
}

// Turns a row-major coverage buffer of theWidth by theHeight into pixels, with coverage in the top
// byte and the lower 24 bits all set, then saves them as PNG.
bool WritePicture(const std::string& thePath, int theWidth, int theHeight, const std::vector<uint8_t>& theCoverage)
{
    std::unique_ptr<Vorn::ImageLib::Image> anImage(Vorn::ImageLib::CreateImage(theWidth, theHeight));
    if (!anImage)
        return false;
    for (size_t i = 0; i < theCoverage.size(); i++)
        anImage->GetBits()[i] = (uint32_t(theCoverage[i]) << 24) | 0xFFFFFF;
    return Vorn::ImageLib::WritePng(thePath, *anImage);
}

// Renders the character set with FreeType and packs the glyph cells into one strip image. It
// optionally writes a widened copy for the outline, collects letter kerning, and writes the
// descriptor beside the images, which are named from the descriptor's stem.
bool MakeFont(const std::string& theFacePath, int thePixelSize, int thePointSize, bool shadow, bool outline,
              const std::string& theDescriptorPath)
{
    FT_Library aLibrary = nullptr;
    FT_Face aFace = nullptr;
    if (FT_Init_FreeType(&aLibrary) != 0)
        return false;
    if (FT_New_Face(aLibrary, theFacePath.c_str(), 0, &aFace) != 0)
    {
        std::fprintf(stderr, "fontmaker: cannot open %s\n", theFacePath.c_str());
        FT_Done_FreeType(aLibrary);
        return false;
    }
    // A width of 0 makes FreeType use the height for both.
    FT_Set_Pixel_Sizes(aFace, 0, FT_UInt(thePixelSize));
    // Ascender and descender are 26.6 fixed point, and adding 63 before the shift rounds up to
    // whole pixels. The descender is negated because FreeType gives it as a negative value. Every
    // cell shares aCellHeight.
    const int anAscent = int((aFace->size->metrics.ascender + 63) >> 6);
    const int aDescent = int((-aFace->size->metrics.descender + 63) >> 6);
    const int aCellHeight = anAscent + aDescent + 2 * kPad;

    // Printable ASCII, Latin-1 from the no-break space up, and 0x401 to 0x451.
    std::vector<unsigned> aChars;
    for (unsigned c = 32; c < 127; c++)
        aChars.push_back(c);
    for (unsigned c = 160; c < 256; c++)
        aChars.push_back(c);
    // Cyrillic, which player names may use.
    for (unsigned c = 0x401; c <= 0x451; c++)
        aChars.push_back(c);

    std::vector<Glyph> aGlyphs;
    for (unsigned c : aChars)
    {
        // Characters the face lacks are dropped, except the space, which is kept even without an
        // index. Glyphs that fail to render are dropped too, so aGlyphs can be shorter than
        // aChars.
        if (FT_Get_Char_Index(aFace, c) == 0 && c != 32)
            continue;
        if (FT_Load_Char(aFace, c, FT_LOAD_RENDER) != 0)
            continue;
        FT_GlyphSlot aSlot = aFace->glyph;
        const FT_Bitmap& aBitmap = aSlot->bitmap;
        Glyph aGlyph;
        aGlyph.mChar = c;
        aGlyph.mAdvance = int((aSlot->advance.x + 32) >> 6);
        int aLeft = aSlot->bitmap_left;
        int aRight = aLeft + int(aBitmap.width);
        // Example: bitmap_left 1, width 8 and advance 10 give mMinX -2, right edge 12 and cell
        // width 14, so bitmap column x lands at cell column 3 + x.
        aGlyph.mMinX = std::min(0, aLeft) - kPad;
        int aMaxX = std::max(aGlyph.mAdvance, aRight) + kPad;
        aGlyph.mCellWidth = aMaxX - aGlyph.mMinX;
        aGlyph.mCoverage.assign(size_t(aGlyph.mCellWidth) * size_t(aCellHeight), 0);
        for (int y = 0; y < int(aBitmap.rows); y++)
            for (int x = 0; x < int(aBitmap.width); x++)
            {
                int aCellX = aLeft + x - aGlyph.mMinX;
                // Rows hang from the ascent line: with ascent 17 and bitmap_top 13, bitmap row 0
                // lands in cell row 6. Pixels falling outside the cell are skipped.
                int aCellY = kPad + anAscent - aSlot->bitmap_top + y;
                if (aCellX < 0 || aCellX >= aGlyph.mCellWidth || aCellY < 0 || aCellY >= aCellHeight)
                    continue;
                aGlyph.mCoverage[size_t(aCellY) * size_t(aGlyph.mCellWidth) + size_t(aCellX)] =
                    aBitmap.buffer[ptrdiff_t(y) * aBitmap.pitch + x];
            }
        aGlyphs.push_back(std::move(aGlyph));
    }

    // Kerning between the letters, where the face has a kerning table.
    std::vector<std::pair<std::string, int>> aKerning;
    // Only pairs of ASCII letters are checked. The loop from 'A' to 'z' also meets the six symbols
    // between 'Z' and 'a', which isalpha skips.
    if (FT_HAS_KERNING(aFace))
        for (unsigned a = 'A'; a <= 'z'; a++)
            for (unsigned b = 'A'; b <= 'z'; b++)
            {
                if (!std::isalpha(int(a)) || !std::isalpha(int(b)))
                    continue;
                FT_Vector aDelta;
                if (FT_Get_Kerning(aFace, FT_Get_Char_Index(aFace, a), FT_Get_Char_Index(aFace, b),
                                   FT_KERNING_DEFAULT, &aDelta) == 0)
                {
                    // Rounds to the nearest pixel with halves away from zero: -96 (minus 1.5
                    // pixels) becomes -2.
                    int aValue = int(aDelta.x >= 0 ? (aDelta.x + 32) >> 6 : -((-aDelta.x + 32) >> 6));
                    // Zero values are left out, and so are values outside a signed byte.
                    if (aValue != 0 && aValue >= -128 && aValue <= 127)
                        aKerning.push_back({std::string(1, char(a)) + char(b), aValue});
                }
            }
    // Everything needed from FreeType has been copied out by now.
    FT_Done_Face(aFace);
    FT_Done_FreeType(aLibrary);

    // Cells sit side by side in glyph order, each cell row copied to the same strip row at the
    // cell's x offset. This order must match CharList and GlyphRects below.
    int aTotalWidth = 0;
    for (const Glyph& aGlyph : aGlyphs)
        aTotalWidth += aGlyph.mCellWidth;
    std::vector<uint8_t> aStrip(size_t(aTotalWidth) * size_t(aCellHeight), 0);
    int aX = 0;
    for (const Glyph& aGlyph : aGlyphs)
    {
        for (int y = 0; y < aCellHeight; y++)
            std::copy_n(aGlyph.mCoverage.begin() + ptrdiff_t(y) * aGlyph.mCellWidth, aGlyph.mCellWidth,
                        aStrip.begin() + ptrdiff_t(y) * aTotalWidth + aX);
        aX += aGlyph.mCellWidth;
    }

    std::filesystem::path aDescriptor(theDescriptorPath);
    // A bare file name has an empty parent, so the current folder is used; the images go into the
    // descriptor's folder.
    std::filesystem::create_directories(aDescriptor.parent_path().empty() ? "." : aDescriptor.parent_path());
    std::string aStem = aDescriptor.stem().string();
    std::filesystem::path aFolder = aDescriptor.parent_path();
    if (!WritePicture((aFolder / (aStem + ".png")).string(), aTotalWidth, aCellHeight, aStrip))
        return false;
    if (outline)
    {
        // The glyphs widened by two pixels: the largest coverage around.
        std::vector<uint8_t> aWide(aStrip.size(), 0);
        for (int y = 0; y < aCellHeight; y++)
            for (int x = 0; x < aTotalWidth; x++)
            {
                uint8_t aMax = 0;
                // Offsets with dx² + dy² up to 5 form the 5 by 5 square without its corners, 21
                // samples. Taking their largest coverage widens each glyph by up to two pixels.
                // Ink starts and ends at least kPad columns inside its cell, so the widening stays
                // within the cell horizontally.
                for (int dy = -2; dy <= 2; dy++)
                    for (int dx = -2; dx <= 2; dx++)
                    {
                        if (dx * dx + dy * dy > 5)
                            continue;
                        int sx = x + dx, sy = y + dy;
                        if (sx >= 0 && sx < aTotalWidth && sy >= 0 && sy < aCellHeight)
                            aMax = std::max(aMax, aStrip[size_t(sy) * size_t(aTotalWidth) + size_t(sx)]);
                    }
                aWide[size_t(y) * size_t(aTotalWidth) + size_t(x)] = aMax;
            }
        if (!WritePicture((aFolder / (aStem + "_outline.png")).string(), aTotalWidth, aCellHeight, aWide))
            return false;
    }

    std::ostringstream d;
    // A comment line first; every later line is a descriptor statement.
    d << "# " << aStem << ": made by fontmaker from " << std::filesystem::path(theFacePath).filename().string()
      << " at " << thePixelSize << " pixels\n";
    d << "Define CharList (";
    // CharList, the rect widths, advances and offsets are all written in aGlyphs order, so the
    // i-th entry of each belongs to the same glyph.
    for (size_t i = 0; i < aGlyphs.size(); i++)
        d << (i ? " " : "") << Quote(aGlyphs[i].mChar);
    d << ");\n";
    // The cell height, then one width per cell in strip order.
    d << "CreateHorzSpanRectList GlyphRects (0 0 0 " << aCellHeight << ") (";
    for (size_t i = 0; i < aGlyphs.size(); i++)
        d << (i ? " " : "") << aGlyphs[i].mCellWidth;
    d << ");\n";
    d << "SetDefaultPointSize " << thePointSize << ";\n\n";
    d << "CreateLayer Main;\n";
    d << "LayerSetImage Main '" << aStem << ".png';\n";
    d << "LayerSetImageMap Main CharList GlyphRects;\n";
    d << "LayerSetCharWidths Main CharList (";
    for (size_t i = 0; i < aGlyphs.size(); i++)
        d << (i ? " " : "") << aGlyphs[i].mAdvance;
    d << ");\n";
    d << "LayerSetCharOffsets Main CharList (";
    for (size_t i = 0; i < aGlyphs.size(); i++)
        d << (i ? " " : "") << "(" << aGlyphs[i].mMinX << " 0)";
    d << ");\n";
    // Ascent counts from the top of the cell, so it includes the top pad. The line spacing offset
    // takes back the 2 * kPad added to the cell height.
    d << "LayerSetAscent Main " << anAscent + kPad << ";\n";
    d << "LayerSetAscentPadding Main " << kPad << ";\n";
    d << "LayerSetLineSpacingOffset Main " << -2 * kPad << ";\n";
    if (!aKerning.empty())
    {
        // Two-letter strings, then a matching list of pixel values.
        d << "LayerSetKerningPairs Main (";
        for (size_t i = 0; i < aKerning.size(); i++)
            d << (i ? " " : "") << "'" << aKerning[i].first << "'";
        d << ") (";
        for (size_t i = 0; i < aKerning.size(); i++)
            d << (i ? " " : "") << aKerning[i].second;
        d << ");\n";
    }
    if (shadow)
    {
        // Shadow reuses Main's image, shifted two pixels right and down, black at half alpha,
        // ordered below Main.
        d << "\nCreateLayerFrom Shadow Main;\n";
        d << "LayerSetOffset Shadow (2 2);\n";
        d << "LayerSetColorMult Shadow (0 0 0 0.5);\n";
        d << "LayerSetBaseOrder Shadow -1;\n";
    }
    if (outline)
    {
        // Outline uses the widened image in solid black at order -2, below the shadow.
        d << "\nCreateLayerFrom Outline Main;\n";
        d << "LayerSetImage Outline '" << aStem << "_outline.png';\n";
        d << "LayerSetColorMult Outline (0 0 0 1);\n";
        d << "LayerSetBaseOrder Outline -2;\n";
    }
    // Only the descriptor write's result is returned here; a failed image write has already
    // returned false.
    return WriteUtf16(theDescriptorPath, d.str());
}
} // namespace

// --one takes exactly six arguments. Otherwise a single content folder is required, and anything
// else prints usage and exits with 2.
int main(int argc, char** argv)
{
    if (argc == 6 && std::string(argv[1]) == "--one")
    {
        // 1 gives the face only, 2 adds the shadow, and 3 adds the outline too. atoi yields 0 for
        // text that is not a number, which also means face only.
        int aLayers = std::atoi(argv[4]);
        std::string aFace = FindFace(argv[2]);
        if (aFace.empty())
        {
            std::fprintf(stderr, "fontmaker: no face %s\n", argv[2]);
            return 1;
        }
        int aSize = std::atoi(argv[3]);
        // The point size is three quarters of the pixel size, rounded down: 20 pixels gives 15, as
        // hudFont has in the table.
        return MakeFont(aFace, aSize, aSize * 3 / 4, aLayers >= 2, aLayers >= 3, argv[5]) ? 0 : 1;
    }
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: fontmaker <content folder>\n"
                             "       fontmaker --one <face> <pixel size> <layers 1-3> <descriptor path>\n");
        return 2;
    }
    std::string aFolder = std::string(argv[1]) + "/fonts";
    int aFailures = 0;
    // Each font is tried even after a failure, and the exit code is 1 if any face was missing or
    // any font failed to write.
    for (const FontSpec& aSpec : kFonts)
    {
        std::string aFace = FindFace(aSpec.mFace);
        if (aFace.empty())
        {
            std::fprintf(stderr, "fontmaker: no face %s for %s\n", aSpec.mFace, aSpec.mName);
            aFailures++;
            continue;
        }
        if (!MakeFont(aFace, aSpec.mPixelSize, aSpec.mPointSize, aSpec.mShadow, aSpec.mOutline,
                      aFolder + "/" + aSpec.mName + ".txt"))
        {
            std::fprintf(stderr, "fontmaker: could not write %s\n", aSpec.mName);
            aFailures++;
        }
    }
    return aFailures == 0 ? 0 : 1;
}
