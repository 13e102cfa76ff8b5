#pragma once

#include "platform/UrlOpener.h"

#include <QList>

// Records URLs instead of opening them; can answer that none can be opened.
class FakeUrlOpener final : public UrlOpener
{
public:
    bool canOpenAnswer = true;
    QList<QUrl> asked;
    QList<QUrl> opened;

    QCoro::Task<bool> canOpen(QUrl url) override
    {
        asked << url;
        co_return canOpenAnswer;
    }
    QCoro::Task<bool> open(QUrl url) override
    {
        opened << url;
        co_return true;
    }
};
