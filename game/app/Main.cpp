// Entry point of the game.
#include <cstdio>

int main(int, char**)
{
    std::printf("Vorn: nothing to show yet.\n");
    return 0;
}
