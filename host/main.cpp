#include "app/SonalynMain.h"

#ifdef __APPLE__
void sonalynSupportSecureRestorableState();
#endif

int main(int argc, char *argv[])
{
#ifdef __APPLE__
    return sonalynMain(argc, argv, &sonalynSupportSecureRestorableState);
#else
    return sonalynMain(argc, argv);
#endif
}
