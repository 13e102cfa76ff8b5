#include "app/CommandNames.h"

#ifdef __APPLE__
#include "app/SonalynMain.h"

void sonalynSupportSecureRestorableState();

int main(int argc, char *argv[])
{
    return sonalynMain(argc, argv, &sonalynSupportSecureRestorableState);
}
#else
#include <dlfcn.h>

#include <cstdio>
#include <cstring>

// The window's library and the commands' module lie in the program's own
// library folder, on this executable's run path. A command loads only the
// module, which needs Qt Core alone: a desktop shortcut that switches a
// device doesn't wait for the window's libraries.
int main(int argc, char *argv[])
{
    bool command = false;
    for (const char *name : CommandNames)
        command = command || (argc > 1 && std::strcmp(argv[1], name) == 0);
    const char *library = command ? "sonalyn-commands.so" : "libApp.so.1";
    void *handle = ::dlopen(library, RTLD_LAZY | RTLD_LOCAL);
    void *entry = handle ? ::dlsym(handle, command ? "sonalynCommand" : "sonalynMain") : nullptr;
    if (!entry) {
        std::fprintf(stderr, "Sonalyn could not start: %s\n", ::dlerror());
        return 1;
    }
    if (command)
        return reinterpret_cast<int (*)(int, char **)>(entry)(argc, argv);
    return reinterpret_cast<int (*)(int, char **, void (*)())>(entry)(argc, argv, nullptr);
}
#endif
