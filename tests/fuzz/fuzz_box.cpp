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
        // Entries are decoded only when read: whatever the scan accepted
        // must decode, and be writable again.
        BoxIndex &entries = scan.value().entries;
        entries.forEach([&entries](QByteArrayView key, BoxIndex::Entry &entry) {
            if (!BoxCodec::decodeValue(entry.valueBytes()) ||
                !BoxCodec::encodePut(BoxCodec::decodeKey(key), entries.valueOf(entry)))
                std::abort();
        });
    }
    return 0;
}
