// Opening a box file from arbitrary bytes: the frame scan the store runs at open.
#include "core/storage/BoxCodec.h"
#include "core/storage/BoxScan.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    auto scan = BoxScan::scan(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (scan) {
        // Whatever the scan accepted must be writable again.
        for (const auto &[key, entry] : scan.value().entries)
            if (!BoxCodec::encodePut(key, entry.value))
                std::abort();
    }
    return 0;
}
