// Draws two device cards as the devices page shows them on Linux, with the
// controls the sound server allows (an output that is the default, an input
// with its level meter on), for the README:
//   card_sample docs/screenshots/linux-device-controls.png
#include "app/ThemeApplier.h"
#include "core/theme/KeldTheme.h"
#include "ui/widgets/DeviceCard.h"

#include <QApplication>
#include <QVBoxLayout>

#include <cstdio>

// Nothing is read from the machine's sound system: both cards are built from fixed values, so the
// picture does not depend on the devices present. The exit code is 1 when the image can't be
// written.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // A fixed style keeps the desktop's own style out of the picture.
    QApplication::setStyle(QStringLiteral("Fusion"));
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("linux-device-controls.png");
    QWidget page;
    page.setAttribute(Qt::WA_StyledBackground);
    page.setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(&page);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(10);
    const DeviceSource::Capabilities all{true, true, true};
    const QString outputNode = QStringLiteral("alsa_output.usb-Generic_USB_Audio-00.analog-stereo");
    // The type is given twice, once for the id and once for the device, and the two must agree.
    auto *output = new DeviceCard(AudioDevice(AudioDevice::linuxIdFor(AudioDeviceType::output, outputNode),
                                              QStringLiteral("USB Audio Device"), QStringLiteral("Desk Speakers"),
                                              AudioDeviceType::output, true, QStringLiteral("pulseaudio")),
                                  all);
    const QString inputNode = QStringLiteral("alsa_input.usb-Generic_USB_Audio-00.mono-fallback");
    auto *input = new DeviceCard(AudioDevice(AudioDevice::linuxIdFor(AudioDeviceType::input, inputNode),
                                             QStringLiteral("USB Audio Device"), QStringLiteral("Podcast Mic"),
                                             AudioDeviceType::input, false, QStringLiteral("pulseaudio")),
                                 all);
    input->setLevelShown(true);
    // A fixed level gives the meter something to draw without any capture running.
    input->setLevel(0.62);
    layout->addWidget(output);
    layout->addWidget(input);
    // The theme goes on once both cards are in the layout and before sizeHint() is read, because
    // fonts and padding can change the height the page needs.
    ThemeApplier::apply(buildKeldTheme(draculaFamily(), ThemeVariant::dark, false), &page, 1.0);
    page.resize(720, page.sizeHint().height());
    // grab() renders the page without it ever being shown.
    if (!page.grab().save(out)) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(out));
        return 1;
    }
    return 0;
}
