#pragma once

#include <functional>
#include <thread>

// Reads the system's font configuration on a thread of its own while the
// main thread builds the window, which would otherwise wait for it at its
// first text (fontconfig parses a few dozen XML files: about a tenth of the
// start). Should Qt ask first, fontconfig reads it there as it would have,
// and the copy read here is dropped. Then runs `then` on that thread (Qt's
// font database locks itself: fonts can be registered there). Linux only;
// elsewhere `then` runs at once.
class FontWarmup final
{
public:
    explicit FontWarmup(std::function<void()> then = {});

private:
    std::jthread _thread; // joined when this goes
};
