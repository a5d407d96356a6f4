// Zones files of any content: the zones are read onto the scene, hovered,
// hit, flashed, switched off and on, and have items used on them without
// harm.
#include "HoFuzzWorld.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* theData, size_t theSize)
{
    static HoFuzz::World sWorld;
    sWorld.Write(
        "data/levels/ho_boards/f/scene.xml",
        "<s level_type=\"ho\" background=\"bg.xml\" hiden_objects=\"list.xml\" transfert_zones=\"zones.xml\"/>");
    sWorld.Write("data/levels/ho_boards/f/list.xml", "<l><e image_name=\"cup\"/></l>");
    sWorld.Write("data/levels/ho_boards/f/zones.xml", std::string(reinterpret_cast<const char*>(theData), theSize));
    Vorn::CHoBoard aBoard("data/levels/ho_boards/f/scene.xml");
    for (Vorn::CSceneZone* aZone : aBoard.GetZones())
    {
        aZone->SetDisabled(true);
        aZone->Update(true);
        aZone->SetDisabled(false);
    }
    HoFuzz::Play(sWorld, aBoard);
    return 0;
}
