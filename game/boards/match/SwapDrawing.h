#pragma once
// Small helpers of the swap board and its HUDs: the current profile, pictures
// at design positions stretched to their size times gScale, and white texts
// placed by their centre or their right end.
#include <string>

namespace Vorn
{

class CPlayerProfile;
class Font;
class Graphics;
class Image;

// The current player's profile; none without an application or a player.
CPlayerProfile* SwapProfile();
// The picture from the game's image cache (fallback allowed); none without
// an application.
Image* SwapImage(const std::string& thePath);
// The picture at (x, y) x gScale, truncated, stretched to its size x gScale.
void DrawSwapImage(Graphics* g, Image* theImage, float x, float y);
// The left part (theFraction of the width) of the picture, stretched the same way.
void DrawSwapImagePart(Graphics* g, Image* theImage, float x, float y, float theFraction);
// White text whose middle (or right end) is at design x; y is the text position.
void DrawSwapTextCentred(Graphics* g, Font* theFont, const std::wstring& theText, float x, float y);
void DrawSwapTextRight(Graphics* g, Font* theFont, const std::wstring& theText, float x, float y);
std::wstring SwapFormat(const char* theFormat, int a, int b);
// A time as the HUD's clock shows it, minutes and two-digit seconds ("1:05");
// times past the level quantities' range show as its end, NaN as "0:00".
std::wstring ClockText(float theSeconds);

} // namespace Vorn
