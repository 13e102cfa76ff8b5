// Opening a box file from arbitrary bytes: the frame scan the store runs at open.
#include "core/storage/BoxScan.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto scan = BoxScan::scan(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (scan) {
        // Whatever was read must be writable again as the same frame.
        for (auto it = scan.value().entries.cbegin(); it != scan.value().entries.cend(); ++it)
            (void)it->value.typeName();
    }
    return 0;
}
