#pragma once
// The drawing context. A Graphics holds a destination image, a translation,
// a scale about an origin (used by the plain image draws only), a clip
// rectangle, a colour, a font, a draw mode and four behaviour flags, plus a
// stack of saved states. It draws nothing itself: every operation adjusts
// its arguments by the state and calls one virtual operation of the
// destination image, so software images, surface images and the 3-D screen
// all draw through the same calls.
//
// A Graphics owns neither its image nor its font.
#include <string>
#include <vector>

#include "framework/core/Color.h"
#include "framework/core/Matrix.h"
#include "framework/core/Rect.h"
#include "framework/core/TriVertex.h"
#include "framework/graphics/Image.h"

namespace Vorn
{

class Font;

// The empty image of contexts made without a destination: 0 x 0, draws
// nothing. Such a context clips everything away and serves for measuring.
extern Image gNullImage;

// Whether an image is the screen image of a 3-D display. The display layer
// sits above this library, so it registers the test here when it starts;
// until then (and in programs without a display) no image is on a 3-D screen.
using ImageOn3DScreenTest = bool (*)(Image* theImage);
void SetImageOn3DScreenTest(ImageOn3DScreenTest theTest);
bool IsImageOn3DScreenHooked(Image* theImage);

// Justification values of the text operations.
enum
{
    JUSTIFY_CENTER = 0,
    JUSTIFY_RIGHT = 1,
    JUSTIFY_LEFT = -1
};

class GraphicsState
{
public:
    Image* mDestImage = &gNullImage;
    float mTransX = 0;
    float mTransY = 0;
    float mScaleX = 1;
    float mScaleY = 1;
    float mScaleOrigX = 0;
    float mScaleOrigY = 0;
    Rect mClipRect;
    Color mColor;
    Font* mFont = nullptr;
    int mDrawMode = DRAWMODE_NORMAL;
    bool mColorizeImages = false;
    bool mFastStretch = false;
    bool mWriteColoredString = true;
    bool mLinearBlend = false;
};

class Graphics : public GraphicsState
{
public:
    explicit Graphics(Image* theDestImage = nullptr);
    Graphics(const Graphics& theGraphics);
    Graphics& operator=(const Graphics&) = delete;
    virtual ~Graphics();

    Graphics* Clone();

    void PushState();
    void PopState();
    size_t GetStateDepth() const { return mStateStack.size(); }

    void SetFont(Font* theFont) { mFont = theFont; }
    Font* GetFont() { return mFont; }
    void SetColor(const Color& theColor) { mColor = theColor; }
    const Color& GetColor() { return mColor; }
    void SetDrawMode(int theDrawMode) { mDrawMode = theDrawMode; }
    int GetDrawMode() { return mDrawMode; }
    void SetColorizeImages(bool colorizeImages) { mColorizeImages = colorizeImages; }
    bool GetColorizeImages() { return mColorizeImages; }
    void SetFastStretch(bool fastStretch) { mFastStretch = fastStretch; }
    void SetLinearBlend(bool linear) { mLinearBlend = linear; }

    // Translation and clip.
    void Translate(int theTransX, int theTransY);
    void ClearClipRect();
    void SetClipRectXYWH(int theX, int theY, int theWidth, int theHeight);
    void SetClipRect(const Rect& theRect);
    void IntersectClipRect(int theX, int theY, int theWidth, int theHeight);

    // Shapes.
    void FillRect(int theX, int theY, int theWidth, int theHeight);
    void FillRect(const Rect& theRect) { FillRect(theRect.mX, theRect.mY, theRect.mWidth, theRect.mHeight); }
    void DrawRect(int theX, int theY, int theWidth, int theHeight);
    void DrawRect(const Rect& theRect) { DrawRect(theRect.mX, theRect.mY, theRect.mWidth, theRect.mHeight); }
    void DrawLine(int theStartX, int theStartY, int theEndX, int theEndY);
    // Clips a translated line to the clip rectangle; false when nothing is
    // left. The first end point of a clipped line is the upper one.
    bool ClipLine(double& theStartX, double& theStartY, double& theEndX, double& theEndY);

    // Images.
    void DrawImage(Image* theImage, int theX, int theY);
    void DrawImageSection(Image* theImage, int theX, int theY, const Rect& theSrcRect);
    void DrawImageMirrored(Image* theImage, int theX, int theY, const Rect& theSrcRect);
    void DrawImageStretched(Image* theImage, int theX, int theY, int theWidth, int theHeight);
    void DrawImageSectionStretched(Image* theImage, const Rect& theDestRect, const Rect& theSrcRect);
    void DrawImageSectionStretchedMirrored(Image* theImage, const Rect& theDestRect, const Rect& theSrcRect,
                                           bool mirror);
    void DrawImageFloat(Image* theImage, float theX, float theY, const Rect& theSrcRect);
    void DrawImageRotated(Image* theImage, int theX, int theY, double theRot, int theRotCenterX, int theRotCenterY,
                          const Rect* theSrcRect = nullptr);
    void DrawImageRotatedFloat(Image* theImage, float theX, float theY, double theRot, float theRotCenterX,
                               float theRotCenterY, const Rect* theSrcRect = nullptr);
    void DrawImageMatrix(Image* theImage, const Matrix3x3& theMatrix, const Rect& theSrcRect, float theX,
                         float theY);
    void DrawImageTransform(Image* theImage, AffineTransform& theTransform, float theX, float theY);
    void DrawImageTransformFloat(Image* theImage, AffineTransform& theTransform, float theX, float theY);
    void DrawImageSectionTransform(Image* theImage, AffineTransform& theTransform, const Rect& theSrcRect,
                                   float theX, float theY);
    void DrawImageSectionTransformFloat(Image* theImage, AffineTransform& theTransform, const Rect& theSrcRect,
                                        float theX, float theY);
    void DrawTriangleTextured(Image* theTexture, const TriVertex& v1, const TriVertex& v2, const TriVertex& v3);
    void DrawTrianglesTextured(Image* theTexture, const TriVertex theVertices[][3], int theNumTriangles);
    void DrawNinePatch(Image* theImage, const Rect& theDestRect);
    void DrawNinePatchSection(Image* theImage, const Rect& theDestRect, const Rect& theSrcRect);

    // Text. y is the baseline.
    void DrawString(const std::wstring& theString, int theX, int theY);
    int DrawFormattedString(const std::wstring& theString, int theX, int theY, int theWidth, int theJustification,
                            bool drawString = true, int theOffset = 0, int theLength = -1, int theOldColor = -1);
    int DrawWrappedLine(const std::wstring& theString, int theX, int theY, int theWidth, int theJustification,
                        int theOffset, int theLength, int theOldColor);
    int DrawWrappedTextInRect(const std::wstring& theString, const Rect& theRect, int theLineSpacing = -1,
                              int theJustification = JUSTIFY_LEFT, int* theMaxWidth = nullptr);
    int DrawWrappedText(const std::wstring& theString, int theX, int theY, int theWidth, int theLineSpacing = -1,
                        int theJustification = JUSTIFY_LEFT, int* theMaxWidth = nullptr);
    static int GetWrappedTextHeight(Graphics* theGraphics, int theWidth, const std::wstring& theString,
                                    int theLineSpacing = -1);

protected:
    // The colour handed to image operations: the current colour when
    // colourising, else opaque white.
    const Color& ImageColor() const { return mColorizeImages ? mColor : gColorWhite; }
    // The section's destination rectangle cut by the clip; false when empty.
    bool ClipSection(int theDestX, int theDestY, const Rect& theSrcRect, Rect& theClipped) const;
    void DrawImageWithTransform(Image* theImage, AffineTransform& theTransform, const Rect& theSrcRect, float theX,
                                float theY, bool useFloat);
    // Reads one 8-character colour code at theIndex (the caret) and sets
    // the current colour from it.
    void SetColorFromCode(const std::wstring& theString, size_t theIndex, const Color& theBaseColor);

    std::vector<GraphicsState> mStateStack;
};

} // namespace Vorn
