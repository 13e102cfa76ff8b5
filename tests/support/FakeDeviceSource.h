#pragma once

#include "platform/DeviceSource.h"

// A device source that answers with the list a test sets, at once.
class FakeDeviceSource final : public DeviceSource
{
public:
    QList<AudioDevice> devices;
    int calls = 0;
    // As a sound server that can't be reached says why.
    std::optional<QString> unreachableBecause;
    Capabilities can;

    Facts facts() const override
    {
        return {QStringLiteral("A test's list"), QStringLiteral("By id"), QStringLiteral("Changes nothing")};
    }
    std::optional<QString> unreachable() const override { return unreachableBecause; }
    Capabilities capabilities() const override { return can; }

    QCoro::Task<QList<AudioDevice>> listDevices(std::chrono::milliseconds) override
    {
        ++calls;
        // A copy: QCoro 0.8 moves from any lvalue handed to co_return, members included.
        co_return QList<AudioDevice>(devices);
    }
};
