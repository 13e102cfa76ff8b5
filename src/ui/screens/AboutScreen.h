#pragma once

#include <QUrl>
#include <QWidget>

#include <qcoro/qcorotask.h>

class UrlOpener;
class LinkLabel;

// The about page: the program's facts, how it works, and its maker's links.
class AboutScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AboutScreen)

public:
    static const QUrl ContactUrl;
    static const QUrl WebsiteUrl;
    static const QUrl DonationUrl;

    explicit AboutScreen(UrlOpener &opener, QWidget *parent = nullptr);

    QList<LinkLabel *> links() const { return _links; }

private:
    QCoro::Task<> _openUrl(QUrl url);

    UrlOpener &_opener;
    QList<LinkLabel *> _links;
};
