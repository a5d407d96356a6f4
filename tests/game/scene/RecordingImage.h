#pragma once
// A destination image that keeps the textured-triangle draws it is given
// (texture, vertices, draw mode, translation, colour) instead of drawing.
#include <vector>

#include "framework/graphics/Image.h"

namespace VornTest
{

struct TriangleDraw
{
    Vorn::Image* mTexture;
    std::vector<Vorn::TriVertex> mVertices; // three per triangle
    Vorn::Color mColor;
    int mDrawMode;
    float mTransX, mTransY;
};

class RecordingImage : public Vorn::Image
{
public:
    RecordingImage(int theWidth, int theHeight)
    {
        mWidth = theWidth;
        mHeight = theHeight;
    }
    void DrawTexturedTriangles(Vorn::Image* theTexture, const Vorn::TriVertex theVertices[][3], int theNumTriangles,
                               const Vorn::Rect&, const Vorn::Color& theColor, int theDrawMode, float tx, float ty,
                               bool) override
    {
        TriangleDraw aDraw{theTexture, {}, theColor, theDrawMode, tx, ty};
        for (int i = 0; i < theNumTriangles; i++)
            for (int k = 0; k < 3; k++)
                aDraw.mVertices.push_back(theVertices[i][k]);
        mDraws.push_back(aDraw);
    }
    std::vector<TriangleDraw> mDraws;
};

} // namespace VornTest
