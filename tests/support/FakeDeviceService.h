#pragma once

#include "services/AudioDeviceService.h"

// An enumeration that answers with the list a test sets, at once.
class FakeDeviceService final : public AudioDeviceService
{
public:
    using AudioDeviceService::AudioDeviceService;
    QList<AudioDevice> devices;
    int calls = 0;

    QCoro::Task<QList<AudioDevice>> getDevices() override
    {
        ++calls;
        co_return devices;
    }
};
