#include "app/SonalynMain.h"

int main(int argc, char *argv[])
{
    return sonalynMain(argc, argv);
}
