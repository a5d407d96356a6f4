#pragma once
// Mesh distortions of a scene picture: MeshGrid lays an image over a grid of
// textured vertices; WaterEffect shifts every row of the grid by a sine wave
// travelling along it, so the picture ripples like a hanging blind (mode 1)
// or like water (mode 2).
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/core/TriVertex.h"

namespace Vorn
{

class Graphics;
class Image;

// The effects' own generator with the range 0..32767 of the C library's
// rand, so replays match on every machine: one process-wide sequence, seeded
// with SeedSceneRand (1 at start, as rand is).
void SeedSceneRand(uint32_t theSeed);
int SceneRand();
constexpr int kSceneRandMax = 32767;

class MeshGrid
{
public:
    MeshGrid(int theColumns, int theRows);
    void SetImage(Image* theImage);
    // Places the vertex at its rest position plus (dx, dy); ignored outside
    // the grid.
    void SetVertexOffset(int theColumn, int theRow, float dx, float dy);
    // Each vertex at ((its position + (x, y)) x theScale).
    void Draw(Graphics* g, float x, float y, float theScale = 1.0f);

    int GetColumns() const { return mColumns; }
    int GetRows() const { return mRows; }
    const TriVertex& GetVertex(int theColumn, int theRow) const { return mVertices[theRow * mColumns + theColumn]; }
    // The triangles of the last draw.
    const TriVertex (*GetTriangles() const)[3] { return mTriangles.get(); }
    int GetTriangleCount() const { return 2 * (mColumns - 1) * (mRows - 1); }

private:
    std::unique_ptr<TriVertex[][3]> mTriangles;
    std::vector<TriVertex> mVertices;
    Image* mImage = nullptr;
    int mImageWidth = 0, mImageHeight = 0;
    int mRows, mColumns;
    float mCellWidth = 0, mCellHeight = 0;
};

class MeshEffect
{
public:
    MeshEffect(int theRows, int theColumns);
    virtual ~MeshEffect();
    virtual void Update(float theSeconds) = 0;
    virtual void Draw(Graphics* g) = 0;
    MeshGrid* GetGrid() const { return mGrid.get(); }

protected:
    Image* mImage = nullptr;
    std::unique_ptr<MeshGrid> mGrid;
    int mColumns;
    int mRows;
};

class WaterEffect : public MeshEffect
{
public:
    enum
    {
        kModeBlind = 1,
        kModeWater = 2,
    };

    WaterEffect(int theRows, int theColumns, Image* theImage);
    void SetMode(int theMode) { mMode = theMode; }
    int GetMode() const { return mMode; }
    void SetPosition(float x, float y)
    {
        mX = x;
        mY = y;
    }
    float GetX() const { return mX; }
    float GetY() const { return mY; }
    float GetPhase(int theRow) const { return mPhases[static_cast<size_t>(theRow)]; }
    void Update(float theSeconds) override;
    void Draw(Graphics* g) override;

private:
    std::vector<float> mPhases;
    float mX = 0, mY = 0;
    int mMode = kModeBlind;
    float mTime = 0;
};

} // namespace Vorn
