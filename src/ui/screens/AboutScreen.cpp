/*
 * Builds the whole page once, in the constructor, as a scrolling column: the heading block, a card
 * of facts, a card on how the program works and a card of links. Later changes of the device
 * source's facts don't reach it, as their texts are copied into labels here. Afterwards the page
 * acts on link presses alone: each goes to _openUrl, which asks the opener whether the address can
 * be handled before opening it. The opener is held by reference and must outlive the page.
 */
#include "ui/screens/AboutScreen.h"

#include "core/Version.h"
#include "core/theme/ThemeFamily.h"
#include "platform/UrlOpener.h"
#include "ui/widgets/IconView.h"
#include "ui/widgets/Keld.h"
#include "ui/widgets/LinkLabel.h"
#include "ui/widgets/PageParts.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <optional>

const QUrl AboutScreen::ContactUrl(QStringLiteral("mailto:support@nimbrel.com"));
const QUrl AboutScreen::WebsiteUrl(QStringLiteral("https://nimbrel.com"));
const QUrl AboutScreen::DonationUrl(QStringLiteral("https://nimbrel.com/donate"));

namespace {

// The label is made without a parent; the layout it is added to gives it one. Word wrap lets a
// longer translation take more lines instead of widening the page. Without a weight, the label
// keeps the one it has.
QLabel *text(const QString &content, int size, ColorRole color, std::optional<Keld::Weight> weight = std::nullopt)
{
    auto *label = new QLabel(content);
    label->setWordWrap(true);
    Keld::setTextSize(label, size);
    Keld::setColorRole(label, color);
    if (weight)
        Keld::setWeight(label, *weight);
    return label;
}

// A filled dot of 5 by 5 in the accent colour, level with a first text line.
class Dot final : public QWidget
{
public:
    Dot() { setFixedSize(5, 5); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // Looked up at each paint rather than stored, so a repaint after a theme change uses the
        // new accent.
        p.setBrush(ThemeRoles::color(ColorRole::accent));
        p.drawEllipse(rect());
    }
};

} // namespace

AboutScreen::AboutScreen(UrlOpener &opener, const DeviceSource::Facts &devices, QWidget *parent)
    : QWidget(parent)
    , _opener(opener)
{
    QVBoxLayout *layout = PageParts::scrollingColumn(this);
    layout->setSpacing(14);
    layout->addLayout(PageParts::header(Icon::info, tr("About")));

    auto *block = new QVBoxLayout;
    block->setSpacing(6);
    block->addWidget(new IconView(Icon::headset, 64, ColorRole::accent), 0, Qt::AlignHCenter);
    // The labels are made and added in the order written: name, version, tagline. Each wraps, so
    // it fills the column's width and its text is centred inside it.
    for (QLabel *line : {text(QStringLiteral("Sonalyn"), 24, ColorRole::text, Keld::Weight::bold),
                         text(QStringLiteral("v") + QLatin1StringView(SonalynVersion), 14, ColorRole::muted),
                         text(tr("Audio Device Management Utility"), 15, ColorRole::text)}) {
        line->setAlignment(Qt::AlignHCenter);
        block->addWidget(line);
    }
    auto *description = text(tr("Assign persistent custom names to your audio input and output devices. "
                                "No more confusion from generic names like \"Headphones (2)\"."),
                             13, ColorRole::muted);
    description->setAlignment(Qt::AlignHCenter);
    description->setMaximumWidth(460);
    description->setMinimumWidth(320);
    // Centred by stretches, not by alignment: an aligned item is given its
    // size hint's width, narrower than the width its height was laid out
    // for, and its last line was cut off.
    auto *centred = new QHBoxLayout;
    centred->addStretch();
    // Stretch 1 against the spacers' 0: the text takes the width first, up to its 460, and the
    // sides share the rest. A column 600 wide leaves about 70 on each side.
    centred->addWidget(description, 1);
    centred->addStretch();
    block->addLayout(centred);
    layout->addLayout(block);

    QVBoxLayout *facts;
    // card() sets `facts` to the layout inside the card it returns; before this call the pointer
    // has no value. The two cards below are made the same way.
    layout->addWidget(PageParts::card(facts));
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(8);
    grid->setColumnMinimumWidth(0, 120);
    // All spare width goes to the value column, so the names stay together at the left and long
    // values have room to wrap.
    grid->setColumnStretch(1, 1);
    const std::pair<QString, QString> rows[] = {
        {tr("Bundle ID"), QStringLiteral("com.nimbrel.sonalyn")},
        {tr("Framework"), QStringLiteral("Qt 6 (C++)")},
        {tr("Theme System"), tr("Keld Theme System (%1 families)").arg(QLocale().toString(int(themeFamilies.size())))},
        {tr("Storage"), tr("Box store: a local key-value store on this computer")},
        {tr("Platforms"), tr("macOS (Intel, %1 or later) and Linux").arg(QStringLiteral("10.15"))}};
    int row = 0;
    for (const auto &[name, value] : rows) {
        // As wide as its longest word needs, at least the column's 120: a
        // fixed width cut off a longer language's word, or a larger scale's.
        auto *label = text(name, 13, ColorRole::muted, Keld::Weight::semibold);
        grid->addWidget(label, row, 0, Qt::AlignTop);
        grid->addWidget(text(value, 13, ColorRole::text), row, 1, Qt::AlignTop);
        ++row;
    }
    facts->addLayout(grid);

    QVBoxLayout *how;
    layout->addWidget(PageParts::card(how));
    how->addWidget(text(tr("How It Works"), 14, ColorRole::text, Keld::Weight::semibold));
    // The first, third and fourth bullets are the device source's own words for this system; the
    // other two hold for every source. The order here is the order on the page.
    const QString bullets[] = {devices.origin,
                               tr("Custom names are stored locally in the Box store (%1) and persist across reboots")
                                   .arg(QStringLiteral("Documents/Sonalyn")),
                               devices.identity, devices.effects,
                               tr("Names never touch the system: they are laid over its list each time it loads")};
    for (const QString &bullet : bullets) {
        if (bullet.isEmpty())
            continue; // a source that changes nothing in the system
        auto *line = new QHBoxLayout;
        line->setSpacing(10);
        auto *dotBox = new QVBoxLayout;
        // The 7 above the dot put it at 7 to 12 from the top, its middle at 9.5, beside the first
        // line of the text.
        dotBox->setContentsMargins(0, 7, 0, 0);
        dotBox->addWidget(new Dot);
        // Takes the height a wrapped bullet adds, so the dot stays at the first line instead of
        // moving to the middle.
        dotBox->addStretch();
        line->addLayout(dotBox);
        line->addWidget(text(bullet, 13, ColorRole::muted), 1);
        how->addLayout(line);
    }

    QVBoxLayout *author;
    layout->addWidget(PageParts::card(author));
    author->addWidget(text(tr("Author"), 14, ColorRole::text, Keld::Weight::semibold));
    auto addLine = [author](Icon icon, QWidget *content) {
        auto *line = new QHBoxLayout;
        line->setSpacing(8);
        line->addWidget(new IconView(icon, 16, ColorRole::muted));
        line->addWidget(content);
        line->addStretch();
        author->addLayout(line);
    };
    addLine(Icon::person, text(QStringLiteral("Nimbrel"), 13, ColorRole::text));
    const std::tuple<Icon, QString, const QUrl *> links[] = {
        {Icon::email, QStringLiteral("support@nimbrel.com"), &ContactUrl},
        {Icon::language, QStringLiteral("nimbrel.com"), &WebsiteUrl},
        {Icon::favorite, tr("Support this project"), &DonationUrl}};
    for (const auto &[icon, label, url] : links) {
        auto *link = new LinkLabel(label);
        Keld::setTextSize(link, 13);
        // The address is copied into the handler, because `links` and its loop variables end with
        // the constructor while the link can be pressed at any time later.
        connect(link, &LinkLabel::activated, this, [this, target = *url] { _openUrl(target); });
        // Kept in the order shown, which is what links() returns: mail, website, donation.
        _links << link;
        addLine(icon, link);
    }
    layout->addStretch();
}

// `url` is taken by value: the coroutine goes on after the click handler that passed it has
// returned.
QCoro::Task<> AboutScreen::_openUrl(QUrl url)
{
    // A link no application handles does nothing, and nothing is shown.
    UrlOpener &opener = _opener;
    // From here on the coroutine uses its own copies, not members, so the page may be closed while
    // the opener is still answering.
    const bool handled = co_await opener.canOpen(url);
    if (handled)
        co_await opener.open(url);
}
