// Entry point of vxgame.
#include "game/app/Version.h"

int main(int argc, char** argv) { return game::RunGame(argc, argv); }
