#pragma once

#include <functional>
#include <semaphore>
#include <thread>

// Reads the system's font configuration on a thread of its own from the
// very start, while the main thread loads Qt, connects to the display and
// builds the window: Qt would otherwise read it at its first text
// (fontconfig parses a few dozen XML files: about a tenth of the start).
// Started any later, Qt asks while the read is under way, fontconfig reads
// it a second time on the main thread and drops one copy. Then runs what
// `then` hands it on that thread, once given (Qt's font database locks
// itself: fonts can be registered there). Linux only; elsewhere `then`
// runs its work at once.
class FontWarmup final
{
public:
    FontWarmup();
    ~FontWarmup();
    FontWarmup(const FontWarmup &) = delete;
    FontWarmup &operator=(const FontWarmup &) = delete;

    // At most once, after the application object exists.
    void then(std::function<void()> work);
    // Waits for the thread: before the application object goes, since the
    // work handed over may use it.
    void finish();

private:
    std::function<void()> _then;
    std::binary_semaphore _given{0};
    bool _handed = false;
    std::jthread _thread; // last: it starts once the rest exists, and is joined first
};
