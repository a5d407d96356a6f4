// Font descriptors on arbitrary bytes, then a font made from whatever loaded
// measures and draws a short text. Glyph images never come from the disk
// here: every image a descriptor names is the same small picture.
#include <cstddef>
#include <cstdint>

#include "framework/graphics/FontData.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/ImageFont.h"
#include "framework/graphics/MemoryImage.h"

namespace
{
class FuzzFontData : public Vorn::FontData
{
protected:
    Vorn::MemoryImage* LoadGlyphImage(const std::string& thePath) override
    {
        if (thePath.find("missing") != std::string::npos)
            return nullptr;
        Vorn::MemoryImage* anImage = new Vorn::MemoryImage(nullptr);
        anImage->Create(64, 16);
        uint32_t* aBits = anImage->GetPixels();
        for (int i = 0; i < 64 * 16; i++)
            aBits[i] = (i % 3 == 0) ? 0xFFFFFFFFu : 0x80FF0000u;
        anImage->MarkPixelsChanged();
        return anImage;
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzFontData* aData = new FuzzFontData();
    aData->AddRef();
    aData->LoadBytes(nullptr, "fonts/fuzz.txt", data, size);
    {
        Vorn::ImageFont aFont(aData);
        aFont.AddTag("bold");
        Vorn::MemoryImage aTarget(nullptr);
        aTarget.Create(64, 32);
        Vorn::Graphics g(&aTarget);
        g.SetFont(&aFont);
        const std::wstring aText = L"AVa b\x0100z";
        aFont.GetStringWidth(aText);
        g.DrawString(aText, 2, 20);
        aFont.SetScale(0.5);
        g.DrawWrappedText(aText + L" " + aText, 0, 10, 30);
        aFont.SetPointSize(aFont.GetPointSize() + 3);
        aFont.DrawStringFloat(&g, 1.5f, 12.25f, aText, Vorn::gColorWhite, g.mClipRect);
    }
    aData->Release();
    return 0;
}
