// Runs the input through every CRC-32C path the CPU has, whole and in two pieces, from a
// register taken from its first bytes: each must equal the portable tables.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "kutil/checksum_crc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 6 || size > 70000)
        return 0;
    CRC32_t start;
    memcpy(&start, data, 4);
    uint16_t cut16;
    memcpy(&cut16, data + 4, 2);
    const uint8 *p = data + 6;
    const int32 n = static_cast<int32>(size - 6);
    const int32 cut = n ? cut16 % (n + 1) : 0;

    CRC32_t ref = start;
    Crc32UpdateSliced(&ref, p, n, k_pCrc32cTableSet);
    struct {
        bool bHas;
        void (*pfn)(CRC32_t *, const void *, int32);
    } paths[] = {
        { true, Crc32cUpdate },
        { BCrc32cHasHardwarePath(), Crc32cUpdateHardware },
        { BCrc32cHasJoinedLanesPath(), Crc32cUpdateJoinedLanes },
        { BCrc32cHasWideFoldingPath(), Crc32cUpdateWideFolding },
        { BCrc32cHasFolding256Path(), Crc32cUpdateFolding256 },
    };
    for (const auto &path : paths) {
        if (!path.bHas)
            continue;
        CRC32_t whole = start, pieces = start;
        path.pfn(&whole, p, n);
        path.pfn(&pieces, p, cut);
        path.pfn(&pieces, p + cut, n - cut);
        if (whole != ref || pieces != ref)
            abort();
    }
    if (start == 0xFFFFFFFFu && Crc32cOfBuffer(p, n) != ~ref)
        abort();
    return 0;
}
