#pragma once
// A small scene of its own that a dialog shows on itself (the trophy room's
// shelves, the end comic's picture): the objects of a scene file, placed in
// screen design pixels by moving them onto the dialog at every resize, by the
// change of position only, and stepped and drawn by the dialog.
#include <memory>
#include <string>

namespace Vorn
{

class CBaseBoard;
class Graphics;

class CDialogScene
{
public:
    explicit CDialogScene(const std::string& thePath);
    ~CDialogScene();

    CBaseBoard& GetBoard() const { return *mBoard; }
    // Moves the objects onto a dialog at (x, y) window pixels.
    void MoveTo(int x, int y);
    // The dialog's position in design pixels, as last moved to.
    float GetX() const { return mX; }
    float GetY() const { return mY; }
    // One step: each object's animation and hover fade (the hovered one is
    // the board's pick). The particles and the screen fader are stepped by
    // the current board alone.
    void Step();
    // Draws the objects with a Graphics translated to the dialog at (x, y).
    void Draw(Graphics* g, int x, int y);

private:
    std::unique_ptr<CBaseBoard> mBoard;
    float mX = 0;
    float mY = 0;
};

} // namespace Vorn
