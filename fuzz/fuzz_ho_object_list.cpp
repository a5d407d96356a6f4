// Object-list files of any content: the list is read and the scene is played
// with it (collecting, completing, winning) without harm.
#include "HoFuzzWorld.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* theData, size_t theSize)
{
    static HoFuzz::World sWorld;
    sWorld.Write("data/levels/ho_boards/f/scene.xml",
                 "<s level_type=\"ho\" background=\"bg.xml\" hiden_objects=\"list.xml\" max_oxygen=\"3\"/>");
    sWorld.Write("data/levels/ho_boards/f/list.xml", std::string(reinterpret_cast<const char*>(theData), theSize));
    Vorn::CHoBoard aBoard("data/levels/ho_boards/f/scene.xml");
    HoFuzz::Play(sWorld, aBoard);
    return 0;
}
