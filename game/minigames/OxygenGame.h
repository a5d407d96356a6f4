#pragma once
// The oxygen-delivering game (id 15): a pipe puzzle on 37 hexagonal cells.
// A click turns a cell's piece one step (60 degrees clockwise); water runs
// from the middle cell through every pair of facing openings, and each of
// six aquariums around the board fills when the rim cell beside it carries
// water and opens toward it. Six filled aquariums win. This game draws no
// zoom: it shows its scene from the first frame to the last.
#include <set>
#include <string>
#include <vector>

#include "framework/core/Matrix.h"
#include "game/minigames/MiniGameDialog.h"

namespace Vorn
{

class CPipeCell
{
public:
    // Finds its piece on theScene: the first object named "cell_..." whose
    // centre lies within 10 design pixels of the cell's position.
    CPipeCell(int theColumn, int theRow, CBaseBoard& theScene);

    // The cell's position (design pixels relative to the dialog).
    static Vector2 Position(int theColumn, int theRow);
    // The direction (1 west, 2 north-west, 3 north-east, 4 east, 5 south-east,
    // 6 south-west) in which theOther lies next to this cell; 0 for none.
    int DirectionTo(const CPipeCell& theOther) const;

    void SetRotation(int theSteps);
    void RotateOnce() { SetRotation(mSteps + 1); }
    bool HasOpening(int theDirection) const;
    bool ConnectsTo(const CPipeCell& theOther) const;
    void Fill();
    // The piece shows its wet or dry picture.
    void RefreshImage();

    bool mIsSource = false;
    int mColumn;
    int mRow;
    float mX;
    float mY;
    CDrawableObject* mPiece = nullptr;
    bool mWatered = false;
    float mAngle = 0;
    int mSteps = 0;
    std::string mDryName;
    std::string mWetName;
    std::set<CPipeCell*> mNeighbours;
    std::vector<int> mOpenings;
};

class COxygenDeliveringGame : public CMiniGameDialog
{
public:
    explicit COxygenDeliveringGame(Image* theBackground);
    ~COxygenDeliveringGame() override;

    void Draw(Graphics* g) override;

    CPipeCell* FindCell(int theColumn, int theRow) const;
    const std::vector<CPipeCell*>& GetCells() const { return mCells; }
    const std::vector<CDrawableObject*>& GetAquariums() const { return mAquariums; }
    int GetFilledAquariums() const { return mFilledAquariums; }
    bool IsWon() const override { return mWon; }
    // Turns the cell whose cell back lies at the scene point (a click).
    CDrawableObject* FindNearestObject(float x, float y) const;
    CPipeCell* FindNearestCell(int x, int y) const;
    void Flood();
    void UpdateAquariums();

protected:
    void OnSceneClick(int x, int y) override;
    void StepGame() override;

private:
    std::vector<CPipeCell*> mCells;
    std::vector<CDrawableObject*> mAquariums;
    bool mWon = false;
    int mFilledAquariums = 0;
};

} // namespace Vorn
