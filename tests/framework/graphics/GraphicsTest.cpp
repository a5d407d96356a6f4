// Graphics state, clip, translation, shapes and image drawing, checked by
// the arguments the destination image receives.
#include <gtest/gtest.h>

#include <cmath>

#include "GraphicsTestRecorder.h"
#include "framework/graphics/MemoryImage.h"

using namespace Vorn;
using VornTest::RecordingImage;

namespace
{
using Calls = std::vector<std::string>;
}

TEST(GraphicsState, NullImageClipsEverythingAway)
{
    // A default Graphics draws into gNullImage, whose size bounds the clip, so the clip is empty
    // from the start.
    Graphics g;
    EXPECT_EQ(g.mDestImage, &gNullImage);
    EXPECT_EQ(g.mClipRect, Rect(0, 0, 0, 0));
    // Asking for a larger clip cannot enlarge it past the zero-sized image.
    g.SetClipRectXYWH(-10, -10, 100, 100);
    EXPECT_EQ(g.mClipRect, Rect(0, 0, 0, 0));
    g.SetColor(gColorWhite);
    g.FillRect(0, 0, 10, 10); // gNullImage draws nothing; must not crash
    // A real source drawn onto the null destination must also be accepted without a crash; nothing
    // is recorded to compare.
    MemoryImage anImage(nullptr);
    anImage.Create(4, 4);
    g.DrawImage(&anImage, 0, 0);
}

TEST(GraphicsState, DefaultsAndPushPop)
{
    RecordingImage anImage(100, 50);
    Graphics g(&anImage);
    EXPECT_EQ(g.mClipRect, Rect(0, 0, 100, 50));
    EXPECT_EQ(g.GetColor(), Color(0, 0, 0, 255));
    EXPECT_TRUE(g.mWriteColoredString);
    EXPECT_FALSE(g.GetColorizeImages());

    // The pushed state has to cover translation, clip and colour, because all three come back
    // after PopState.
    g.PushState();
    g.Translate(5, 5);
    g.SetClipRectXYWH(0, 0, 10, 10);
    g.SetColor(Color(1, 2, 3));
    // The clip is given in translated coordinates and stored in destination ones: 0,0 moved by 5,5
    // gives (5,5,10,10).
    EXPECT_EQ(g.mClipRect, Rect(5, 5, 10, 10));
    g.PopState();
    EXPECT_EQ(g.mClipRect, Rect(0, 0, 100, 50));
    EXPECT_EQ(g.mTransX, 0);
    EXPECT_EQ(g.GetColor(), Color(0, 0, 0, 255));
    g.PopState(); // empty stack: ignored
    EXPECT_EQ(g.mClipRect, Rect(0, 0, 100, 50));

    g.PushState();
    std::unique_ptr<Graphics> aClone(g.Clone());
    // The clone gets none of the source's pushed states, yet it still draws into the same image.
    EXPECT_EQ(aClone->GetStateDepth(), 0u);
    EXPECT_EQ(aClone->mDestImage, &anImage);
}

TEST(GraphicsState, ClipKeptInsideImageAndInDestinationCoordinates)
{
    RecordingImage anImage(100, 50);
    Graphics g(&anImage);
    // Cut to the 100x50 image: the width becomes 100 - 90 = 10 and the height 50 - 40 = 10.
    g.SetClipRectXYWH(90, 40, 30, 30);
    EXPECT_EQ(g.mClipRect, Rect(90, 40, 10, 10));
    g.Translate(20, 10);
    g.SetClipRectXYWH(0, 0, 30, 30);
    EXPECT_EQ(g.mClipRect, Rect(20, 10, 30, 30));
    g.Translate(50, 0); // moving afterwards leaves the clip where it was
    EXPECT_EQ(g.mClipRect, Rect(20, 10, 30, 30));
    // With the translation now 70,10, the request becomes (10,15,100,100); its overlap with
    // (20,10,30,30) is (20,15,30,25).
    g.IntersectClipRect(-60, 5, 100, 100);
    EXPECT_EQ(g.mClipRect, Rect(20, 15, 30, 25));
    // The request is moved by 70,10 to (0,0,5,5) and replaces the old clip instead of intersecting
    // with it.
    g.SetClipRect(Rect(-70, -10, 5, 5)); // set may grow again
    EXPECT_EQ(g.mClipRect, Rect(0, 0, 5, 5));
    g.ClearClipRect();
    EXPECT_EQ(g.mClipRect, Rect(0, 0, 100, 50));
}

TEST(GraphicsShapes, FillRectTruncatesTranslatedSumsAndClips)
{
    RecordingImage anImage(100, 100);
    Graphics g(&anImage);
    // Fractional translation: each sum is truncated toward zero, so 0 + 10.7 gives 10 and 0 - 0.5
    // gives 0.
    g.mTransX = 10.7f;
    g.mTransY = -0.5f;
    g.SetColor(Color(255, 0, 0, 128));
    g.FillRect(0, 0, 5, 5);
    // 85 + 10.7 and 95 - 0.5 truncate to 95 and 94; the image edge leaves 5 columns and 6 rows.
    g.FillRect(85, 95, 20, 20); // partly inside: clipped
    // A rectangle wholly outside the clip still reaches the image, as an empty (0,0,0,0) fill.
    g.FillRect(150, 0, 5, 5);
    g.mTransX = 0;
    g.mTransY = 0;
    g.FillRect(200, 200, 5, 5);
    g.SetColor(Color(255, 0, 0, 0));
    g.FillRect(0, 0, 5, 5); // zero alpha: nothing
    EXPECT_EQ(anImage.mCalls, (Calls{"FillRect (10,0,5,5) #80FF0000 m0", "FillRect (95,94,5,6) #80FF0000 m0",
                                     "FillRect (0,0,0,0) #80FF0000 m0", "FillRect (0,0,0,0) #80FF0000 m0"}));
}

TEST(GraphicsShapes, DrawRectWholeOrAsFourFills)
{
    RecordingImage anImage(100, 100);
    Graphics g(&anImage);
    g.SetColor(gColorWhite);
    g.DrawRect(0, 0, 10, 5);
    EXPECT_EQ(anImage.mCalls, (Calls{"DrawRect (0,0,10,5) #FFFFFFFF m0"}));
    anImage.mCalls.clear();
    // When the outline fits the clip it goes out as a single DrawRect; otherwise it is split into
    // four one-pixel fills, top, bottom, left and right, each clipped, and the right column at x =
    // 10 ends up empty.
    g.SetClipRectXYWH(0, 0, 10, 10); // the outline covers 11 columns: one is cut
    g.DrawRect(0, 0, 10, 5);
    EXPECT_EQ(anImage.mCalls, (Calls{"FillRect (0,0,10,1) #FFFFFFFF m0", "FillRect (0,5,10,1) #FFFFFFFF m0",
                                     "FillRect (0,1,1,4) #FFFFFFFF m0", "FillRect (0,0,0,0) #FFFFFFFF m0"}));
    anImage.mCalls.clear();
    g.SetClipRectXYWH(2, 2, 3, 3); // outline wholly outside the clip
    g.DrawRect(-1, -1, 1, 1);
    // Even when every side falls outside the clip, all four empty fills are still issued.
    EXPECT_EQ(anImage.mCalls.size(), 4u);
}

TEST(GraphicsShapes, LinesAreClipped)
{
    struct Case
    {
        int x1, y1, x2, y2;
        std::string expected; // empty: nothing drawn
    };
    // The clip is (0,0,10,10), so 9 is the last pixel kept. Ends are ordered by y, as the reversed
    // vertical case shows, and a line that only touches the exclusive limit, like the one starting
    // at x = 10, is dropped.
    const Case aCases[] = {
        {-5, 3, 20, 3, "DrawLine 0,3 9,3"},
        {10, 0, 20, 5, ""},
        {5, 9, 5, 1, "DrawLine 5,1 5,9"},
        {-10, -10, 20, 20, "DrawLine 0,0 9,9"},
        {3, -5, 3, 4, "DrawLine 3,0 3,4"},
        {0, 12, 9, 15, ""},
    };
    for (const Case& c : aCases)
    {
        RecordingImage anImage(100, 100);
        Graphics g(&anImage);
        g.SetClipRectXYWH(0, 0, 10, 10);
        g.DrawLine(c.x1, c.y1, c.x2, c.y2);
        if (c.expected.empty())
            EXPECT_TRUE(anImage.mCalls.empty()) << c.x1 << "," << c.y1;
        else
            EXPECT_EQ(anImage.mCalls, Calls{c.expected}) << c.x1 << "," << c.y1;
    }
    // An end between the last pixel and the exclusive limit is kept.
    Graphics g(&gNullImage);
    // Setting mClipRect directly tests ClipLine alone; ClipLine changes its arguments in place and
    // returns whether any part is left.
    g.mClipRect = Rect(0, 0, 10, 10);
    double x1 = 2, y1 = 2, x2 = 9.5, y2 = 2;
    ASSERT_TRUE(g.ClipLine(x1, y1, x2, y2));
    EXPECT_EQ(x2, 9.5);
}

TEST(GraphicsImages, PlainSectionAndMirroredFollowTheClip)
{
    RecordingImage aDest(100, 100);
    RecordingImage aSource(20, 10);
    Graphics g(&aDest);
    // Three columns fall left of the clip, so the blit starts at 0,0 and the source rectangle
    // skips its first 3 columns.
    g.DrawImage(&aSource, -3, 0);
    // Mirrored, the cut columns are the source's right end, so the source rectangle keeps x = 0
    // and loses 3 of its width.
    g.DrawImageMirrored(&aSource, -3, 0, Rect(0, 0, 20, 10));
    // The destination edge at 100 leaves 5 of the section's 10 columns.
    g.DrawImageSection(&aSource, 95, 2, Rect(2, 1, 10, 5));
    g.DrawImageSection(&aSource, 0, 0, Rect(15, 0, 10, 5)); // past the source's edge: nothing
    g.DrawImage(&aSource, 100, 0);                          // wholly clipped: nothing
    EXPECT_EQ(aDest.mCalls, (Calls{"Blit 0,0 (3,0,17,10) #FFFFFFFF m0", "BlitMirrored 0,0 (0,0,17,10)",
                                   "Blit 95,2 (2,1,5,5) #FFFFFFFF m0"}));
}

TEST(GraphicsImages, ColorizeChoosesTheColour)
{
    RecordingImage aDest(100, 100);
    RecordingImage aSource(4, 4);
    Graphics g(&aDest);
    g.SetColor(Color(10, 20, 30, 40));
    // Without colorizing, the blit gets opaque white and only the draw mode (m1) comes from the
    // Graphics.
    g.SetDrawMode(DRAWMODE_ADDITIVE);
    g.DrawImage(&aSource, 0, 0);
    g.SetColorizeImages(true);
    g.DrawImage(&aSource, 0, 0);
    // Colorized, the Graphics colour passes through: alpha 40, red 10, green 20 and blue 30 are
    // #280A141E.
    EXPECT_EQ(aDest.mCalls, (Calls{"Blit 0,0 (0,0,4,4) #FFFFFFFF m1", "Blit 0,0 (0,0,4,4) #280A141E m1"}));
}

TEST(GraphicsImages, ScaleStretchesAboutTheOrigin)
{
    RecordingImage aDest(100, 100);
    RecordingImage aSource(8, 4);
    Graphics g(&aDest);
    // With the scale origin at 0,0, position (3 + 10) * 2 = 26, 1 * 2 = 2 and the 8x4 size doubled
    // give (26,2,16,8).
    g.mScaleX = 2;
    g.mScaleY = 2;
    g.mTransX = 10;
    g.DrawImage(&aSource, 3, 1);
    g.mScaleX = g.mScaleY = 1.5f;
    // About the origin 10,10: x = 10 + (3 - 10) * 1.5 = -0.5 and y = 10 + (1 - 10) * 1.5 = -3.5
    // are recorded as -1 and -4; the far corner at 4,1 gives the size 5x5.
    g.mScaleOrigX = 10;
    g.mScaleOrigY = 10;
    g.mTransX = 0;
    g.SetFastStretch(true);
    g.DrawImageSection(&aSource, 3, 1, Rect(0, 0, 3, 3));
    EXPECT_EQ(aDest.mCalls, (Calls{"BlitStretched (26,2,16,8) (0,0,8,4) clip(0,0,100,100)",
                                   "BlitStretched (-1,-4,5,5) (0,0,3,3) clip(0,0,100,100) fast"}));
}

TEST(GraphicsImages, StretchedFloatRotatedMatrixAndTriangles)
{
    RecordingImage aDest(100, 100);
    RecordingImage aSource(8, 4);
    Graphics g(&aDest);
    // The translation moves the destination rectangles and positions, but not the rotation centre
    // (4,2) or the triangle vertices; the triangles get the offset as a separate pair, t5,6.
    g.Translate(5, 6);
    g.DrawImageStretched(&aSource, 1, 2, 30, 40);
    g.DrawImageSectionStretchedMirrored(&aSource, Rect(0, 0, 10, 10), Rect(1, 1, 2, 2), true);
    g.DrawImageFloat(&aSource, 0.25f, 0.5f, Rect(0, 0, 8, 4));
    g.DrawImageRotated(&aSource, 1, 1, 0.5, 4, 2);
    g.SetLinearBlend(true);
    Matrix3x3 m;
    m.LoadIdentity();
    g.DrawImageMatrix(&aSource, m, Rect(0, 0, 8, 4), 1.5f, 2.5f);
    TriVertex v{1, 2, 0, 0, 0};
    g.DrawTriangleTextured(&aSource, v, v, v);
    EXPECT_EQ(aDest.mCalls,
              (Calls{"BlitStretched (6,8,30,40) (0,0,8,4) clip(0,0,100,100)", "BlitStretchedMirrored (5,6,10,10) (1,1,2,2)",
                     "BlitFloat 5.25,6.5 (0,0,8,4) clip(0,0,100,100)", "BlitRotated 6,7 (0,0,8,4) rot0.5 c4,2",
                     "BlitTransformed 6.5,8.5 (0,0,8,4) linear", "Triangles 1 first 1,2 t5,6"}));
}

TEST(GraphicsImages, TransformDrivenDraws)
{
    RecordingImage aDest(200, 200);
    RecordingImage aSource(10, 10);
    Graphics g(&aDest);

    // Each transform is applied about the image's centre, which sits at the given point: moving by
    // 5,0 puts the 10x10 image's centre at 25,30 and its corner at 20,25. The float path records
    // 20.5,25.5 for the same move.
    AffineTransform aMove;
    aMove.Translate(5, 0);
    g.DrawImageTransform(&aSource, aMove, 20, 30);
    g.DrawImageTransformFloat(&aSource, aMove, 20, 30);

    // A -1 x-scale becomes a mirrored blit, with the corner at 20 - 5, 30 - 5.
    AffineTransform aMirror;
    aMirror.Scale(-1, 1);
    g.DrawImageTransform(&aSource, aMirror, 20, 30);

    // Scaling 2 by 3 keeps the centre at 20,30, so the 20x30 result starts at 10,15.
    AffineTransform aScale;
    aScale.Scale(2, 3);
    g.DrawImageTransform(&aSource, aScale, 20, 30);

    AffineTransform aRotate;
    aRotate.RotateRad(1.0f);
    g.DrawImageTransform(&aSource, aRotate, 20, 30);

    EXPECT_EQ(aDest.mCalls, (Calls{"Blit 20,25 (0,0,10,10) #FFFFFFFF m0", "BlitFloat 20.5,25.5 (0,0,10,10) clip(0,0,200,200)",
                                   "BlitMirrored 15,25 (0,0,10,10)", "BlitStretched (10,15,20,30) (0,0,10,10) clip(0,0,200,200)",
                                   "BlitRotated 15,25 (0,0,10,10) rot1 c5,5"}));
}

TEST(GraphicsImages, FloatTransformOnA3DScreenUsesTheMatrix)
{
    RecordingImage aDest(50, 50);
    RecordingImage aSource(10, 10);
    Graphics g(&aDest);
    // The hook is cleared again before the assertion, so a failing test cannot leave later tests
    // treating every image as on a 3D screen.
    SetImageOn3DScreenTest([](Image*) { return true; });
    AffineTransform aMove;
    aMove.Translate(5, 0);
    g.DrawImageTransformFloat(&aSource, aMove, 1, 2);
    g.DrawImageTransform(&aSource, aMove, 1, 2);
    SetImageOn3DScreenTest(nullptr);
    ASSERT_EQ(aDest.mCalls.size(), 2u);
    // Only the float call is checked; when the hook reports true, that call goes through the
    // matrix path rather than a plain float blit.
    EXPECT_EQ(aDest.mCalls[0], "BlitTransformed 1,2 (0,0,10,10)");
}

TEST(GraphicsImages, NinePatchTilesCornersEdgesAndCentre)
{
    MemoryImage aSource(nullptr);
    aSource.Create(9, 9);
    uint32_t* aBits = aSource.GetPixels();
    // Each 3x3 cell gets its own colour: red is 60 per cell column and green is 60 per cell row,
    // so the nine regions can be told apart.
    for (int y = 0; y < 9; y++)
        for (int x = 0; x < 9; x++)
            aBits[y * 9 + x] = 0xFF000000u | uint32_t((x / 3) * 60) << 16 | uint32_t((y / 3) * 60) << 8;
    aSource.MarkPixelsChanged();
    MemoryImage aDest(nullptr);
    aDest.Create(20, 14);
    Graphics g(&aDest);
    g.SetClipRectXYWH(0, 0, 20, 14);
    g.DrawNinePatch(&aSource, Rect(1, 1, 17, 11));
    // The edge and centre tiles are drawn through copies of the Graphics, so the caller's clip
    // must be unchanged afterwards.
    EXPECT_EQ(g.mClipRect, Rect(0, 0, 20, 14)); // the copies' clips do not leak
    uint32_t* d = aDest.GetPixels();
    // Opaque blits onto transparent pixels may lose one step per channel.
    auto At = [&](int x, int y) {
        uint32_t p = d[y * 20 + x];
        uint32_t aRounded = 0;
        for (int aShift = 0; aShift < 24; aShift += 8)
            aRounded |= (((p >> aShift & 0xFF) + 2) / 60 * 60) << aShift;
        return aRounded;
    };
    EXPECT_EQ(At(0, 0), 0u);                            // outside
    EXPECT_EQ(At(1, 1), 0x000000u);                     // top-left corner (cell 0,0)
    EXPECT_EQ(At(17, 1), uint32_t(120 << 16));          // top-right corner
    EXPECT_EQ(At(17, 11), uint32_t(120 << 16 | 120 << 8)); // bottom-right corner
    EXPECT_EQ(At(9, 1), uint32_t(60 << 16));            // top edge tile
    // The top edge spans x 4 to 14 in 3-wide tiles starting at 4, 7, 10 and 13; the last tile
    // loses its third column to the right corner.
    EXPECT_EQ(At(14, 1), uint32_t(60 << 16));           // last, cut tile
    EXPECT_EQ(At(1, 6), uint32_t(60 << 8));             // left edge
    EXPECT_EQ(At(9, 6), uint32_t(60 << 16 | 60 << 8));  // centre
    EXPECT_EQ(d[13 * 20 + 19], 0u);                     // below and right of the patch untouched
}

// The nine-patch's blits, computed from its rule: the corners through the
// caller's clip, the edge and centre tiles through copies clipped to their
// bands, each section cut by its clip before it reaches the image.
TEST(GraphicsImages, NinePatchBlitsFollowTheTilingRule)
{
    struct Case
    {
        Rect mDest;
        Rect mSrc;
        Rect mClip;
    };
    const Case aCases[] = {
        {Rect(1, 1, 17, 11), Rect(0, 0, 9, 9), Rect(0, 0, 40, 40)},   // tiles cut on the right and bottom
        {Rect(3, 2, 30, 20), Rect(2, 1, 10, 8), Rect(0, 0, 40, 40)},  // uneven thirds, source offset
        {Rect(-4, 5, 25, 13), Rect(0, 0, 7, 11), Rect(2, 0, 20, 14)}, // caller's clip cuts corners and tiles
        {Rect(0, 0, 4, 4), Rect(0, 0, 9, 9), Rect(0, 0, 40, 40)},     // smaller than two corners
        {Rect(0, 0, 20, 20), Rect(0, 0, 2, 2), Rect(0, 0, 40, 40)},   // corners of size 0
    };
    for (const Case& c : aCases)
    {
        RecordingImage aDest(40, 40);
        RecordingImage aSource(20, 20);
        Graphics g(&aDest);
        g.SetClipRectXYWH(c.mClip.mX, c.mClip.mY, c.mClip.mWidth, c.mClip.mHeight);
        g.DrawNinePatchSection(&aSource, c.mDest, c.mSrc);

        Calls anExpected;
        auto Section = [&](const Rect& theClip, int x, int y, const Rect& s) {
            // Cuts a tile's destination rectangle by a clip and moves the source origin by as much
            // as was cut from the left or top; a tile left empty records nothing.
            Rect r = Rect(x, y, s.mWidth, s.mHeight).Intersection(theClip);
            if (r.mWidth <= 0 || r.mHeight <= 0)
                return;
            anExpected.push_back(FormatString("Blit %d,%d (%d,%d,%d,%d) #FFFFFFFF m0", r.mX, r.mY,
                                              s.mX + r.mX - x, s.mY + r.mY - y, r.mWidth, r.mHeight));
        };
        const Rect& D = c.mDest;
        const Rect& S = c.mSrc;
        // Corners are a third of the source, and the middle takes the rest: a source 10 wide gives
        // cw = 3 and mw = 4. Every case keeps mw and mh at least 1, since the tile counts divide
        // by them.
        const int cw = S.mWidth / 3, ch = S.mHeight / 3, mw = S.mWidth - 2 * cw, mh = S.mHeight - 2 * ch;
        // Order matters, because the recorded vector is compared whole. Corners come first,
        // top-left, top-right, bottom-left, then bottom-right, all through the caller's clip.
        Section(c.mClip, D.mX, D.mY, Rect(S.mX, S.mY, cw, ch));
        Section(c.mClip, D.mX + D.mWidth - cw, D.mY, Rect(S.mX + cw + mw, S.mY, cw, ch));
        Section(c.mClip, D.mX, D.mY + D.mHeight - ch, Rect(S.mX, S.mY + ch + mh, cw, ch));
        Section(c.mClip, D.mX + D.mWidth - cw, D.mY + D.mHeight - ch, Rect(S.mX + cw + mw, S.mY + ch + mh, cw, ch));
        // The tile counts round up: a 17-wide destination with cw = mw = 3 needs ceil(11 / 3) = 4
        // tiles. A 4-wide one gives 0, so no edge or centre tiles are drawn.
        const int n = (D.mWidth - 2 * cw + mw - 1) / mw, m = (D.mHeight - 2 * ch + mh - 1) / mh;
        // Top and bottom edge tiles are clipped to the middle column band, so the last tile cannot
        // draw over a corner; they alternate, top then bottom, for each j.
        Rect aBand = c.mClip.Intersection(Rect(D.mX + cw, D.mY, D.mWidth - 2 * cw, D.mHeight));
        for (int j = 0; j < n; j++)
        {
            Section(aBand, D.mX + cw + j * mw, D.mY, Rect(S.mX + cw, S.mY, mw, ch));
            Section(aBand, D.mX + cw + j * mw, D.mY + D.mHeight - ch, Rect(S.mX + cw, S.mY + ch + mh, mw, ch));
        }
        // Left and right edge tiles use the middle row band, one pair for each k.
        aBand = c.mClip.Intersection(Rect(D.mX, D.mY + ch, D.mWidth, D.mHeight - 2 * ch));
        for (int k = 0; k < m; k++)
        {
            Section(aBand, D.mX, D.mY + ch + k * mh, Rect(S.mX, S.mY + ch, cw, mh));
            Section(aBand, D.mX + D.mWidth - cw, D.mY + ch + k * mh, Rect(S.mX + cw + mw, S.mY + ch, cw, mh));
        }
        // Centre tiles are clipped to the inner band and go column by column: j outer, k inner.
        aBand = c.mClip.Intersection(Rect(D.mX + cw, D.mY + ch, D.mWidth - 2 * cw, D.mHeight - 2 * ch));
        for (int j = 0; j < n; j++)
            for (int k = 0; k < m; k++)
                Section(aBand, D.mX + cw + j * mw, D.mY + ch + k * mh, Rect(S.mX + cw, S.mY + ch, mw, mh));

        EXPECT_EQ(aDest.mCalls, anExpected) << D.mX << "," << D.mY << " " << D.mWidth << "x" << D.mHeight;
        EXPECT_EQ(g.mClipRect, c.mClip);
    }
}
