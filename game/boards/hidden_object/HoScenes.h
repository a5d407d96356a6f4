#pragma once
// The eight hidden-object scenes whose scripts, starting items and hint
// rules are written into the program, recognised by their level paths.
#include <string>

namespace Vorn
{

enum class HoScene
{
    Other,
    S1_1,
    S1_2,
    S2_1,
    S2_2,
    S3_1,
    S3_2,
    S4_1,
    S4_2,
};

// The scene of a level path ("/" and "\" alike); Other for any other path.
HoScene HoSceneOf(const std::string& theLevelPath);
// The level path of a scene; empty for Other.
const char* HoScenePath(HoScene theScene);

} // namespace Vorn
