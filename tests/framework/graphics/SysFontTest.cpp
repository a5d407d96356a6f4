// System fonts: face mapping, sizes, measuring, coverage drawn as alpha,
// the shadow pass and copies.
#include <gtest/gtest.h>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/SysFont.h"

using namespace Vorn;

namespace
{
struct Counts
{
    int mClear = 0;
    int mPartial = 0;
    int mOpaque = 0;
    int mDark = 0; // opaque and black
};

Counts CountAlpha(MemoryImage& theImage)
{
    Counts aCounts;
    const uint32_t* p = theImage.GetPixels();
    for (size_t i = 0; i < theImage.GetPixelCount(); i++)
    {
        uint32_t a = p[i] >> 24;
        if (a == 0)
            aCounts.mClear++;
        else if (a == 255)
        {
            aCounts.mOpaque++;
            if ((p[i] & 0xFFFFFF) == 0)
                aCounts.mDark++;
        }
        else
            aCounts.mPartial++;
    }
    return aCounts;
}
} // namespace

TEST(SysFont, FaceMapAndSizes)
{
    EXPECT_EQ(SysFontPointsToPixels(10), 13);
    EXPECT_EQ(SysFontPointsToPixels(12), 16);
    EXPECT_EQ(SysFontPointsToPixels(8), 11);
    struct Case
    {
        const char* mFace;
        bool mBold, mItalic;
        const char* mFile;
    };
    const Case aCases[] = {
        {"Arial Unicode MS", false, false, "DejaVuSans.ttf"},
        {"tahoma", false, false, "DejaVuSans.ttf"},
        {"Times New Roman", true, false, "DejaVuSerif-Bold.ttf"},
        {"Times New Roman", false, true, "DejaVuSerif-Italic.ttf"},
        {"Arial", true, true, "DejaVuSans-BoldOblique.ttf"},
        {"Courier New", false, false, "DejaVuSansMono.ttf"},
        {"No Such Face", false, false, "DejaVuSans.ttf"},
    };
    for (const Case& c : aCases)
    {
        std::string aPath = SysFontFacePath(c.mFace, c.mBold, c.mItalic);
        if (aPath.empty())
            GTEST_SKIP() << "no DejaVu faces installed";
        EXPECT_EQ(aPath.substr(aPath.rfind('/') + 1), c.mFile) << c.mFace;
    }
}

TEST(SysFont, MeasuresAndCopies)
{
    SysFont aFont(nullptr, "Arial Unicode MS", 12);
    if (!aFont.IsValid())
        GTEST_SKIP() << "no DejaVu faces installed";
    EXPECT_EQ(aFont.GetPixelSize(), 16);
    EXPECT_GT(aFont.GetAscent(), 10);
    EXPECT_GT(aFont.GetHeight(), aFont.GetAscent());
    EXPECT_EQ(aFont.GetAscentPadding(), 0);
    EXPECT_EQ(aFont.GetLineSpacingOffset(), 0);
    EXPECT_EQ(aFont.GetStringWidth(L""), 0);
    int aWidth = aFont.GetStringWidth(L"Hello");
    EXPECT_GT(aWidth, 20);
    EXPECT_EQ(aFont.GetStringWidth(L"HelloHello"), 2 * aWidth);
    // Characters are measured as one-character texts, without kerning.
    EXPECT_EQ(aFont.GetCharWidthKerned(L'H', L'A'), aFont.GetStringWidth(L"H"));

    std::unique_ptr<Font> aCopy;
    {
        SysFont aSource("Tahoma", 8, true);
        aSource.mDrawShadow = true;
        aCopy.reset(aSource.Duplicate());
        EXPECT_EQ(aCopy->GetStringWidth(L"Copy me"), aSource.GetStringWidth(L"Copy me"));
        EXPECT_FALSE(static_cast<SysFont*>(aCopy.get())->mDrawShadow);
    }
    EXPECT_GT(aCopy->GetStringWidth(L"Copy me"), 0); // still usable after the source went
}

TEST(SysFont, CoverageBecomesAlpha)
{
    SysFont aFont("Arial", 24);
    if (!aFont.IsValid())
        GTEST_SKIP() << "no DejaVu faces installed";
    MemoryImage anImage(nullptr);
    anImage.Create(120, 50);
    Graphics g(&anImage);
    g.SetFont(&aFont);
    g.SetColor(gColorWhite);
    g.DrawString(L"Hox", 5, 35);
    Counts aCounts = CountAlpha(anImage);
    EXPECT_GT(aCounts.mOpaque, 50);
    EXPECT_GT(aCounts.mPartial, 10);
    EXPECT_GT(aCounts.mClear, 120 * 50 / 2);
    EXPECT_EQ(aCounts.mDark, 0);
    // Nothing above the text's top or left of its start.
    const uint32_t* p = anImage.GetPixels();
    for (int x = 0; x < 120; x++)
        EXPECT_EQ(p[x] >> 24, 0u);
    for (int y = 0; y < 50; y++)
        EXPECT_EQ(p[y * 120] >> 24, 0u);

    // A second draw of the same text (from the string cache) is identical.
    MemoryImage aSecond(nullptr);
    aSecond.Create(120, 50);
    Graphics g2(&aSecond);
    g2.SetFont(&aFont);
    g2.SetColor(gColorWhite);
    g2.DrawString(L"Hox", 5, 35);
    EXPECT_TRUE(std::equal(p, p + 120 * 50, aSecond.GetPixels()));
}

TEST(SysFont, ShadowAndNothingWhereNothingIsAsked)
{
    SysFont aFont("Arial", 24);
    if (!aFont.IsValid())
        GTEST_SKIP() << "no DejaVu faces installed";
    aFont.mDrawShadow = true;
    MemoryImage anImage(nullptr);
    anImage.Create(120, 50);
    Graphics g(&anImage);
    g.SetFont(&aFont);
    g.SetColor(gColorWhite);
    g.DrawString(L"Hox", 5, 35);
    EXPECT_GT(CountAlpha(anImage).mDark, 10);

    MemoryImage aBlank(nullptr);
    aBlank.Create(40, 40);
    Graphics gb(&aBlank);
    aFont.DrawString(&gb, 5, 20, L"", gColorWhite, gb.mClipRect);
    aFont.DrawStringFloat(&gb, 5, 20, L"abc", gColorWhite, gb.mClipRect);
    Graphics aMeasure;
    aFont.DrawString(&aMeasure, 5, 20, L"abc", gColorWhite, aMeasure.mClipRect);
    EXPECT_EQ(CountAlpha(aBlank).mClear, 40 * 40);
}

// An image of a class of its own, which the straight drawing of a text
// leaves to the text's picture.
class OtherMemoryImage : public MemoryImage
{
};

// A new text is drawn straight from its coverage, a text drawn again
// straight from the cached coverage, and onto an image the straight drawing
// declines through its cached picture: all must give the same pixels, on
// opaque and on translucent destinations, translated and cut by the clip
// rectangle and the destination's edge.
TEST(SysFont, TextDrawnStraightMatchesItsPicture)
{
    SysFont aFont("Arial", 14);
    if (!aFont.IsValid())
        GTEST_SKIP() << "no DejaVu face";
    const std::wstring aText = L"Shells & pearls: 1,250 coins";
    struct Case
    {
        const char* mName;
        uint32_t mDestAlpha;
        int mTransX, mTransY;
        Rect mClip;
        int mX;
    };
    const Case aCases[] = {
        {"opaque", 0xFF000000u, 0, 0, Rect(0, 0, 300, 40), 5},
        {"translucent", 0x80000000u, 0, 0, Rect(0, 0, 300, 40), 5},
        {"translated and clipped", 0xFF000000u, 7, -3, Rect(30, 4, 120, 14), 5},
        {"past the left edge", 0x40000000u, 0, 0, Rect(0, 0, 300, 40), -20},
    };
    for (const Case& aCase : aCases)
    {
        SCOPED_TRACE(aCase.mName);
        std::vector<uint32_t> aResults[3];
        SysFont aCopy(aFont); // a fresh cache: the first draw is a new text
        for (int aPass = 0; aPass < 3; aPass++)
        {
            std::vector<uint32_t> aPixels(300 * 40);
            for (size_t i = 0; i < aPixels.size(); i++)
                aPixels[i] = aCase.mDestAlpha | uint32_t(i * 2654435761u) >> 8;
            MemoryImage aPlain;
            OtherMemoryImage anOther;
            MemoryImage& aDest = aPass < 2 ? aPlain : anOther;
            aDest.SetPixels(aPixels.data(), 300, 40, true);
            Graphics g(&aDest);
            g.Translate(aCase.mTransX, aCase.mTransY);
            g.SetClipRect(aCase.mClip);
            g.SetFont(&aCopy);
            g.SetColor(Color(250, 200, 60));
            g.DrawString(aText, aCase.mX, 25);
            aResults[aPass].assign(aDest.GetPixels(), aDest.GetPixels() + aPixels.size());
        }
        int aChanged = 0;
        for (size_t i = 0; i < aResults[0].size(); i++)
        {
            ASSERT_EQ(aResults[0][i], aResults[1][i]) << "pixel " << i;
            ASSERT_EQ(aResults[0][i], aResults[2][i]) << "pixel " << i;
            aChanged += aResults[0][i] != (aCase.mDestAlpha | uint32_t(i * 2654435761u) >> 8);
        }
        EXPECT_GT(aChanged, 50);
    }
}
