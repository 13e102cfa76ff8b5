#pragma once

#include "platform/UrlOpener.h"

#include <chrono>

// UrlOpener through the desktop: the system's default-application lookup to
// answer can-open, and QDesktopServices to open.
class QtUrlOpener final : public UrlOpener
{
public:
    // `lookupLimit` bounds the desktop's lookup of a scheme's handler.
    explicit QtUrlOpener(std::chrono::milliseconds lookupLimit = std::chrono::seconds(5));

    QCoro::Task<bool> canOpen(QUrl url) override;
    QCoro::Task<bool> open(QUrl url) override;

private:
    std::chrono::milliseconds _lookupLimit;
};
