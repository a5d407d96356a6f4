// Hidden-object scene files of any content: the board reads the file, its
// background scene, object list, zones and hint messages, and is played for
// a while without harm.
#include "HoFuzzWorld.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* theData, size_t theSize)
{
    static HoFuzz::World sWorld;
    sWorld.Write("data/levels/ho_boards/f/list.xml",
                 "<l><e image_name=\"cup\"/><e image_name=\"vase\" image_name_1=\"money\"/></l>");
    sWorld.Write("data/levels/ho_boards/f/zones.xml", "<z><rect_zone name=\"use_key\" rect=\"790 590 870 650\" "
                                                      "item_name_to_use=\"key\" hilite_name=\"hole\"/></z>");
    sWorld.Write("data/levels/ho_boards/f/scene.xml", std::string(reinterpret_cast<const char*>(theData), theSize));
    Vorn::CHoBoard aBoard("data/levels/ho_boards/f/scene.xml");
    HoFuzz::Play(sWorld, aBoard);
    return 0;
}
