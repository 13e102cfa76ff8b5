// Walking a system_profiler report from arbitrary bytes.
#include "platform/SystemProfilerSource.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto walk =
        SystemProfilerSource::walkReport(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    for (const AudioDevice &device : walk.devices)
        if (device.id().isEmpty())
            __builtin_trap(); // every record has an id
    return 0;
}
