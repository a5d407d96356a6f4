/*
 * Each overridden drawing call of the image base class goes through Add, which appends a
 * FrameLayer carrying the kind, picture, colour and blend mode and hands back a reference that the
 * override then fills with the call's own geometry. A consumer walks mLayers in call order to draw
 * the same frame again, and Summary condenses the list into counts per kind for the report. Layers
 * hold picture pointers as given and do not own them. Fill, polygon, line, rect, span and clear
 * calls keep no picture.
 */
#pragma once
// A destination image that keeps every drawing call it is given (picture,
// place, source rectangle, scale, transform, colour, blend mode) as a list
// of layers instead of drawing, so that another compositor can draw the same
// frame. It is not a memory image: the callers that would write pixels
// straight into one (the particles) hand it their quads as textured
// triangles instead.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "framework/core/Matrix.h"
#include "framework/graphics/Image.h"

namespace VornBench
{

// One recorded call; which fields carry meaning depends on mKind, and the rest keep their
// defaults.
struct FrameLayer
{
    enum class Kind
    {
        Blit,          // mImage at (mX, mY), mSrc
        BlitFloat,     // the same at a fractional place
        Stretched,     // mSrc scaled into mDest (mFast: nearest, else bilinear)
        Mirrored,      // mSrc flipped left to right at (mX, mY)
        Transformed,   // mSrc through mTransform, placed at (mX, mY)
        Rotated,       // mSrc turned by mAngle about (mCenterX, mCenterY), placed at (mX, mY)
        Triangles,     // mImage mapped onto mVertices (three a triangle)
        Fill,          // mDest filled with mColor
        Other          // a call the list keeps only by name (mName)
    };
    Kind mKind = Kind::Other;
    std::string mName;
    // Not owned; null for fills and for the calls kept by name that take no picture.
    Vorn::Image* mImage = nullptr;
    Vorn::Rect mSrc;
    Vorn::Rect mDest;
    // Set only by the calls that take a clip rectangle (BlitFloat, Rotated, Stretched,
    // Transformed, Triangles); Blit and Mirrored leave it at its default.
    Vorn::Rect mClip;
    // The place for Blit, BlitFloat, Mirrored, Transformed and Rotated; for Triangles it holds the
    // tx, ty offset the call passes.
    float mX = 0, mY = 0;
    float mCenterX = 0, mCenterY = 0;
    double mAngle = 0;
    Vorn::Matrix3x3 mTransform;
    // Flattened, three entries per triangle in call order, so triangle t is entries 3t to 3t+2.
    std::vector<Vorn::TriVertex> mVertices;
    Vorn::Color mColor;
    // The caller's blend mode as passed; Summary singles out DRAWMODE_ADDITIVE.
    int mDrawMode = 0;
    // mFast comes only from BlitStretched, and mLinear only from BlitTransformed and
    // DrawTexturedTriangles.
    bool mFast = false;
    bool mLinear = false;
};

class LayerRecorder : public Vorn::Image
{
public:
    // Sets only the inherited size, so callers that ask the destination for its extent see the
    // frame's.
    LayerRecorder(int theWidth, int theHeight)
    {
        mWidth = theWidth;
        mHeight = theHeight;
    }

    // Public so a consumer reads the layers straight off after the frame; nothing here clears it,
    // so it holds every call since the recorder was made.
    std::vector<FrameLayer> mLayers;

    // "Blit 120, Triangles 40, ..." for the report.
    std::string Summary() const
    {
        // A sorted map, so the text lists names alphabetically rather than in order of first
        // appearance; for example, one plain blit and two additive triangle layers give "blit 1,
        // triangles additive 2".
        std::map<std::string, int> aCounts;
        for (const FrameLayer& aLayer : mLayers)
            aCounts[KindName(aLayer) + (aLayer.mDrawMode == Vorn::DRAWMODE_ADDITIVE ? " additive" : "")]++;
        std::string aText;
        for (const auto& [aName, aCount] : aCounts)
            aText += (aText.empty() ? "" : ", ") + aName + " " + std::to_string(aCount);
        return aText;
    }

    // Stretched splits by mFast so nearest and bilinear stretches are counted apart; Other layers
    // are named by the call that made them.
    static std::string KindName(const FrameLayer& theLayer)
    {
        switch (theLayer.mKind)
        {
        case FrameLayer::Kind::Blit: return "blit";
        case FrameLayer::Kind::BlitFloat: return "blit_float";
        case FrameLayer::Kind::Stretched: return theLayer.mFast ? "stretch_fast" : "stretch_smooth";
        case FrameLayer::Kind::Mirrored: return "mirrored";
        case FrameLayer::Kind::Transformed: return "transformed";
        case FrameLayer::Kind::Rotated: return "rotated";
        case FrameLayer::Kind::Triangles: return "triangles";
        case FrameLayer::Kind::Fill: return "fill";
        case FrameLayer::Kind::Other: return theLayer.mName;
        }
        // Reached only for a value outside the enumerators.
        return "?";
    }

    void Blit(Vorn::Image* theImage, int theX, int theY, const Vorn::Rect& theSrcRect, const Vorn::Color& theColor,
              int theDrawMode) override
    {
        FrameLayer& aLayer = Add(FrameLayer::Kind::Blit, theImage, theColor, theDrawMode);
        // Integer places become floats so every kind shares mX and mY.
        aLayer.mX = float(theX);
        aLayer.mY = float(theY);
        aLayer.mSrc = theSrcRect;
    }
    void BlitFloat(Vorn::Image* theImage, float theX, float theY, const Vorn::Rect& theSrcRect,
                   const Vorn::Rect& theClipRect, const Vorn::Color& theColor, int theDrawMode) override
    {
        FrameLayer& aLayer = Add(FrameLayer::Kind::BlitFloat, theImage, theColor, theDrawMode);
        aLayer.mX = theX;
        aLayer.mY = theY;
        aLayer.mSrc = theSrcRect;
        aLayer.mClip = theClipRect;
    }
    void BlitRotated(Vorn::Image* theImage, float theX, float theY, const Vorn::Rect& theSrcRect,
                     const Vorn::Rect& theClipRect, const Vorn::Color& theColor, int theDrawMode, double theRot,
                     float theRotCenterX, float theRotCenterY) override
    {
        FrameLayer& aLayer = Add(FrameLayer::Kind::Rotated, theImage, theColor, theDrawMode);
        aLayer.mX = theX;
        aLayer.mY = theY;
        aLayer.mSrc = theSrcRect;
        aLayer.mClip = theClipRect;
        aLayer.mAngle = theRot;
        aLayer.mCenterX = theRotCenterX;
        aLayer.mCenterY = theRotCenterY;
    }
    void BlitStretched(Vorn::Image* theImage, const Vorn::Rect& theDestRect, const Vorn::Rect& theSrcRect,
                       const Vorn::Rect& theClipRect, const Vorn::Color& theColor, int theDrawMode,
                       bool fastStretch) override
    {
        FrameLayer& aLayer = Add(FrameLayer::Kind::Stretched, theImage, theColor, theDrawMode);
        aLayer.mDest = theDestRect;
        aLayer.mSrc = theSrcRect;
        aLayer.mClip = theClipRect;
        // True selects nearest sampling, which KindName reports as stretch_fast.
        aLayer.mFast = fastStretch;
    }
    void BlitTransformed(Vorn::Image* theImage, float theX, float theY, const Vorn::Matrix3x3& theTransform,
                         const Vorn::Rect& theClipRect, const Vorn::Color& theColor, int theDrawMode,
                         const Vorn::Rect& theSrcRect, bool linearBlend) override
    {
        FrameLayer& aLayer = Add(FrameLayer::Kind::Transformed, theImage, theColor, theDrawMode);
        aLayer.mX = theX;
        aLayer.mY = theY;
        aLayer.mTransform = theTransform;
        aLayer.mClip = theClipRect;
        aLayer.mSrc = theSrcRect;
        aLayer.mLinear = linearBlend;
    }
    void DrawTexturedTriangles(Vorn::Image* theTexture, const Vorn::TriVertex theVertices[][3], int theNumTriangles,
                               const Vorn::Rect& theClipRect, const Vorn::Color& theColor, int theDrawMode, float tx,
                               float ty, bool linearBlend) override
    {
        FrameLayer& aLayer = Add(FrameLayer::Kind::Triangles, theTexture, theColor, theDrawMode);
        aLayer.mClip = theClipRect;
        aLayer.mX = tx;
        aLayer.mY = ty;
        aLayer.mLinear = linearBlend;
        // Zero triangles still records a layer, with an empty vertex list.
        for (int i = 0; i < theNumTriangles; i++)
            for (int k = 0; k < 3; k++)
                aLayer.mVertices.push_back(theVertices[i][k]);
    }
    void BlitMirrored(Vorn::Image* theImage, int theX, int theY, const Vorn::Rect& theSrcRect,
                      const Vorn::Color& theColor, int theDrawMode) override
    {
        FrameLayer& aLayer = Add(FrameLayer::Kind::Mirrored, theImage, theColor, theDrawMode);
        aLayer.mX = float(theX);
        aLayer.mY = float(theY);
        aLayer.mSrc = theSrcRect;
    }
    void BlitStretchedMirrored(Vorn::Image* theImage, const Vorn::Rect& theDestRect, const Vorn::Rect& theSrcRect,
                               const Vorn::Rect& theClipRect, const Vorn::Color& theColor, int theDrawMode,
                               bool) override
    {
        // Only the name is kept; the rectangles are dropped, so a consumer can count this call but
        // has nothing to draw it from.
        Add(FrameLayer::Kind::Other, theImage, theColor, theDrawMode).mName = "stretched_mirrored";
        (void)theDestRect, (void)theSrcRect, (void)theClipRect;
    }
    void FillRect(const Vorn::Rect& theRect, const Vorn::Color& theColor, int theDrawMode) override
    {
        // The filled rectangle goes in mDest, the same field a stretch uses for its destination.
        Add(FrameLayer::Kind::Fill, nullptr, theColor, theDrawMode).mDest = theRect;
    }
    bool FillPolygon(const Vorn::PolygonVertex*, int, const Vorn::Rect&, const Vorn::Color& theColor,
                     int theDrawMode, int, int) override
    {
        Add(FrameLayer::Kind::Other, nullptr, theColor, theDrawMode).mName = "polygon";
        // Reports success to the caller although nothing is drawn.
        return true;
    }
    void DrawRect(const Vorn::Rect&, const Vorn::Color& theColor, int theDrawMode) override
    {
        Add(FrameLayer::Kind::Other, nullptr, theColor, theDrawMode).mName = "rect";
    }
    // ClearRect takes no colour or mode, so the layer keeps a default colour and mode 0.
    void ClearRect(const Vorn::Rect&) override { Add(FrameLayer::Kind::Other, nullptr, {}, 0).mName = "clear"; }
    void DrawLine(double, double, double, double, const Vorn::Color& theColor, int theDrawMode) override
    {
        Add(FrameLayer::Kind::Other, nullptr, theColor, theDrawMode).mName = "line";
    }
    void DrawLineSmooth(double, double, double, double, const Vorn::Color& theColor, int theDrawMode) override
    {
        Add(FrameLayer::Kind::Other, nullptr, theColor, theDrawMode).mName = "line_smooth";
    }
    void FillSpans(const Vorn::Span*, int, const Vorn::Color& theColor, int theDrawMode) override
    {
        Add(FrameLayer::Kind::Other, nullptr, theColor, theDrawMode).mName = "spans";
    }
    void FillSpansWithCoverage(const Vorn::Span*, int, const Vorn::Color& theColor, int theDrawMode,
                               const uint8_t*, int, int, int, int) override
    {
        Add(FrameLayer::Kind::Other, nullptr, theColor, theDrawMode).mName = "spans_coverage";
    }

private:
    // The returned reference points into mLayers and is invalidated by the next push_back, so each
    // override fills it before anything else is recorded.
    FrameLayer& Add(FrameLayer::Kind theKind, Vorn::Image* theImage, const Vorn::Color& theColor, int theDrawMode)
    {
        FrameLayer aLayer;
        aLayer.mKind = theKind;
        aLayer.mImage = theImage;
        aLayer.mColor = theColor;
        aLayer.mDrawMode = theDrawMode;
        mLayers.push_back(aLayer);
        return mLayers.back();
    }
};

} // namespace VornBench
