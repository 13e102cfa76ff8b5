#pragma once

#include <QUrl>

#include <qcoro/qcorotask.h>

// Hands URLs to the system's default application for their scheme.
class UrlOpener
{
public:
    virtual ~UrlOpener() = default;

    // True when some application of the system handles the URL's scheme.
    virtual QCoro::Task<bool> canOpen(QUrl url) = 0;
    // Opens the URL in that application (the browser, the mail program...).
    virtual QCoro::Task<bool> open(QUrl url) = 0;
};
