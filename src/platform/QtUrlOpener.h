#pragma once

#include "platform/UrlOpener.h"

// UrlOpener through the desktop: the system's default-application lookup to
// answer can-open, and QDesktopServices to open.
class QtUrlOpener final : public UrlOpener
{
public:
    QCoro::Task<bool> canOpen(QUrl url) override;
    QCoro::Task<bool> open(QUrl url) override;
};
