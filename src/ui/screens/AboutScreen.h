#pragma once

#include "platform/DeviceSource.h"

#include <QUrl>
#include <QWidget>

#include <qcoro/qcorotask.h>

class UrlOpener;
class LinkLabel;

// The about page: the program's facts, how it works on this computer, and
// its maker's links.
class AboutScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AboutScreen)

public:
    static const QUrl ContactUrl;
    static const QUrl WebsiteUrl;
    static const QUrl DonationUrl;

    // `devices` says where devices come from here and how one is recognised.
    AboutScreen(UrlOpener &opener, const DeviceSource::Facts &devices, QWidget *parent = nullptr);

    QList<LinkLabel *> links() const { return _links; }

private:
    QCoro::Task<> _openUrl(QUrl url);

    UrlOpener &_opener;
    QList<LinkLabel *> _links;
};
