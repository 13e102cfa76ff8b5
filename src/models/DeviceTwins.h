#pragma once

#include "models/AudioDevice.h"

#include <QHash>
#include <QList>
#include <QString>

// Twins: devices of one kind that would show the same name (case ignored),
// such as two identical USB adapters. Wherever devices are listed by name
// (the cards, the tray, the command line), each twin carries a short detail
// that tells it apart: the first of its port, its bus and card, or its node
// name that differs among all of its twins, else its place among them.
namespace DeviceTwins {

// The detail of each device in `devices` that has a twin there, by id.
QHash<QString, QString> details(const QList<AudioDevice> &devices);
// The name shown, followed by the detail in brackets for a twin:
// "USB Audio Device (card 2)".
QString label(const AudioDevice &device, const QHash<QString, QString> &details);
// `name` with `detail` in brackets, or `name` alone when the detail is empty.
QString label(const QString &name, const QString &detail);

} // namespace DeviceTwins
