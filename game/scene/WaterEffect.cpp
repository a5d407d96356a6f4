// The mesh grid and the water effect, with the effects' 15-bit generator.
#include "game/scene/WaterEffect.h"

#include <cmath>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "game/app/GameGlobals.h"

namespace Vorn
{

namespace
{

// Starts at 1, so an unseeded sequence is the same on every run.
uint32_t gSceneRandState = 1;

} // namespace

void SeedSceneRand(uint32_t theSeed) { gSceneRandState = theSeed; }

int SceneRand()
{
    // A linear congruential step; the high bits give 0..32767.
    gSceneRandState = gSceneRandState * 1103515245u + 12345u;
    // The unsigned product wraps modulo 2^32. From state 1, the new state is 1103527590, which
    // gives 16838.
    return static_cast<int>((gSceneRandState >> 16) & 0x7FFF);
}

// ---------------------------------------------------------------------------
// MeshGrid

MeshGrid::MeshGrid(int theColumns, int theRows)
    : mRows(theRows < 2 ? 2 : theRows), mColumns(theColumns < 2 ? 2 : theColumns)
{
    // One vertex per grid point, stored row by row.
    mVertices.resize(static_cast<size_t>(mRows * mColumns));
    // Each cell gets two triangles of three vertices each.
    mTriangles.reset(new TriVertex[static_cast<size_t>(GetTriangleCount())][3]);
}

void MeshGrid::SetImage(Image* theImage)
{
    // A null image is ignored and the previous image is kept.
    if (theImage == nullptr)
        return;
    mImage = theImage;
    mImageWidth = theImage->mWidth;
    mImageHeight = theImage->mHeight;
    // The size is divided by columns minus 1, so the last column lands on the image's right edge.
    // For example, a width of 800 with 5 columns gives cells 200 wide.
    mCellWidth = static_cast<float>(mImageWidth) / static_cast<float>(mColumns - 1);
    mCellHeight = static_cast<float>(mImageHeight) / static_cast<float>(mRows - 1);
    for (int i = 0; i < mRows; i++)
        for (int j = 0; j < mColumns; j++)
        {
            TriVertex& v = mVertices[static_cast<size_t>(i * mColumns + j)];
            v.x = j * mCellWidth;
            v.y = i * mCellHeight;
            // Texture coordinates run from 0 to 1 across the image; a zero size gives 0.
            v.u = mImageWidth > 0 ? j * mCellWidth / mImageWidth : 0;
            v.v = mImageHeight > 0 ? i * mCellHeight / mImageHeight : 0;
        }
}

void MeshGrid::SetVertexOffset(int theColumn, int theRow, float dx, float dy)
{
    if (theColumn < 0 || theColumn >= mColumns || theRow < 0 || theRow >= mRows)
        return;
    TriVertex& v = mVertices[static_cast<size_t>(theRow * mColumns + theColumn)];
    // The offset is added to the rest position, so it replaces any earlier offset instead of
    // adding to it.
    v.x = theColumn * mCellWidth + dx;
    v.y = theRow * mCellHeight + dy;
}

void MeshGrid::Draw(Graphics* g, float x, float y, float theScale)
{
    if (mImage == nullptr)
        return;
    // The triangles are rebuilt on every draw from the current vertices, with the offset applied
    // before the scale.
    int t = 0;
    auto aPut = [&](int theSlot, int theColumn, int theRow) {
        const TriVertex& v = mVertices[static_cast<size_t>(theRow * mColumns + theColumn)];
        // White, fully opaque vertices leave the texture's colours unchanged.
        mTriangles[t][theSlot] = TriVertex((v.x + x) * theScale, (v.y + y) * theScale, v.u, v.v, 0xFFFFFFFF);
    };
    for (int i = 0; i < mRows - 1; i++)
        for (int j = 0; j < mColumns - 1; j++)
        {
            // The upper-left triangle of the cell, then the lower-right one; both share the cell's
            // top-right and bottom-left corners.
            aPut(0, j, i), aPut(1, j + 1, i), aPut(2, j, i + 1);
            t++;
            aPut(0, j, i + 1), aPut(1, j + 1, i), aPut(2, j + 1, i + 1);
            t++;
        }
    g->DrawTrianglesTextured(mImage, mTriangles.get(), t);
}

// ---------------------------------------------------------------------------
// MeshEffect and WaterEffect

MeshEffect::MeshEffect(int theRows, int theColumns)
    : mGrid(std::make_unique<MeshGrid>(theColumns, theRows)), mColumns(mGrid->GetColumns()), mRows(mGrid->GetRows())
{
}

MeshEffect::~MeshEffect() = default;

WaterEffect::WaterEffect(int theRows, int theColumns, Image* theImage) : MeshEffect(theRows, theColumns)
{
    // One phase per row, each a random value from 0 to 100 plus the row index, minus 50. For
    // example, row 3 with a draw of 16384 gets about 3.
    mPhases.resize(static_cast<size_t>(mRows));
    mImage = theImage;
    mGrid->SetImage(theImage);
    for (int i = 0; i < mRows; i++)
        mPhases[static_cast<size_t>(i)] =
            static_cast<float>(SceneRand()) / kSceneRandMax * 100.0f + static_cast<float>(i) - 50.0f;
    // The default position puts the picture 126 design pixels down.
    SetPosition(0, 126);
}

void WaterEffect::Update(float theSeconds)
{
    mTime += theSeconds;
    for (int i = 0; i < mRows; i++)
        for (int j = 0; j < mColumns; j++)
        {
            // The term j/(columns-1) - 0.5 runs from -0.5 to 0.5, and times 4π it gives two full
            // waves across the width. Subtracting the time makes the waves travel.
            float w = std::sin((static_cast<float>(j) / static_cast<float>(mColumns - 1) - 0.5f) * 3.1415927f * 4.0f +
                               mPhases[static_cast<size_t>(i)] - mTime);
            float aRow = static_cast<float>(i);
            // The amplitude grows with the row index, so row 0 never moves. In water mode, row 10
            // at w = 1 moves down by 5. Modes other than 1 and 2 leave the vertices where they
            // were.
            if (mMode == kModeBlind)
                mGrid->SetVertexOffset(j, i, aRow * w, aRow * 1.2f * w);
            else if (mMode == kModeWater)
                mGrid->SetVertexOffset(j, i, 0, aRow * 0.5f * w);
        }
}

// The position and the picture are design pixels, drawn at the window's
// scale like every other scene picture.
void WaterEffect::Draw(Graphics* g) { mGrid->Draw(g, mX, mY, gScale); }

} // namespace Vorn
