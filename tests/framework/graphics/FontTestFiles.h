#pragma once
// A scratch folder with a small glyph image and descriptors written by the
// test itself.
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "framework/graphics/ImageLib.h"

namespace VornTest
{

class FontFolder
{
public:
    std::filesystem::path mDir;

    FontFolder()
    {
        static int sCounter = 0;
        mDir = std::filesystem::temp_directory_path() /
               ("vorn_font_test_" + std::to_string(std::random_device()()) + "_" + std::to_string(sCounter++));
        std::filesystem::create_directories(mDir);
        // 64 x 10 glyph strip: eight 8-pixel cells, cell i filled with
        // grey level 30 * (i + 1), opaque.
        std::unique_ptr<Vorn::ImageLib::Image> anImage(Vorn::ImageLib::CreateImage(64, 10));
        for (int y = 0; y < 10; y++)
            for (int x = 0; x < 64; x++)
            {
                uint32_t v = uint32_t(30 * (x / 8 + 1));
                anImage->GetBits()[y * 64 + x] = 0xFF000000u | v << 16 | v << 8 | v;
            }
        Vorn::ImageLib::WritePng((mDir / "glyphs.png").string(), *anImage);
    }
    ~FontFolder()
    {
        std::error_code anError;
        std::filesystem::remove_all(mDir, anError);
    }

    std::string Write(const std::string& theName, const std::string& theText)
    {
        std::filesystem::path aPath = mDir / theName;
        std::ofstream anOut(aPath, std::ios::binary);
        anOut << theText;
        return aPath.string();
    }
};

// A face layer of A, B, V (8 wide cells at 0, 8, 16) and an optional shadow
// layer drawn under it, on the glyph strip.
inline const char* kBasicDescriptor = R"(# test font
Define Chars ('A' 'B' 'V');
CreateHorzSpanRectList Rects (0 0 0 10) (8 8 8);
SetDefaultPointSize 12;
CreateLayer Face;
LayerSetImage Face 'glyphs.png';
LayerSetImageMap Face Chars Rects;
LayerSetCharWidths Face Chars (8 8 8);
LayerSetAscent Face 8;
LayerSetAscentPadding Face 1;
LayerSetLineSpacingOffset Face 2;
)";

} // namespace VornTest
