// soundgen <program folder>: writes the game's effects and songs.
// soundgen --fixtures <folder>: writes the sound fixtures of the tests.
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/soundgen/SoundGen.h"

int main(int argc, char** argv)
{
    std::string anError;
    bool anOk = false;
    if (argc == 3 && std::strcmp(argv[1], "--fixtures") == 0)
        anOk = Vorn::SoundGen::GenerateFixtures(argv[2], anError);
    else if (argc == 2)
        anOk = Vorn::SoundGen::GenerateContent(argv[1], anError);
    else
    {
        std::fprintf(stderr, "usage: soundgen <program folder> | soundgen --fixtures <folder>\n");
        return 2;
    }
    if (!anOk)
    {
        std::fprintf(stderr, "soundgen: %s\n", anError.c_str());
        return 1;
    }
    return 0;
}
