// artgen <program folder>: paints the sample pictures and writes "main.pak"
// (and the one loose picture) into the program folder.
#include <cstdio>
#include <string>

#include "tools/artgen/ArtGen.h"

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        fprintf(stderr, "usage: artgen <program folder>\n");
        return 2;
    }
    std::string anError;
    if (!Vorn::ArtGen::GenerateArt(argv[1], &anError))
    {
        fprintf(stderr, "artgen: %s\n", anError.c_str());
        return 1;
    }
    return 0;
}
