// Drives the text reading of CUtlBuffer over arbitrary bytes. The first byte picks the buffer
// form and a sequence of reads; the rest is the data, held in a read-only buffer that has no
// terminator behind it, so any read past the data shows up under AddressSanitizer.
#include <cstdint>
#include <cstring>
#include <vector>

#include "kutil/utlbuffer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2 || size > 65536)
        return 0;
    const uint8_t control = data[0];
    const uint8_t seed = data[1];
    std::vector<uint8_t> body(data + 2, data + size); // exact-size heap copy
    const int n = int(body.size());

    int flags = BUFFER_READ_ONLY;
    if (!(control & 0x80))
        flags |= BUFFER_TEXT;
    if (control & 0x40)
        flags |= BUFFER_CONTAINS_CRLF;
    CUtlBuffer buf(body.data(), n, flags);

    char small[8], big[256];
    uint32 state = seed | (uint32(control) << 8);
    for (int step = 0; step < 64 && buf.GetBytesRemaining() > 0; ++step) {
        state = state * 1103515245u + 12345u;
        switch ((state >> 16) % 14) {
        case 0: buf.GetString(small, sizeof(small)); break;
        case 1: buf.GetLine(big, sizeof(big)); break;
        case 2: {
            int i = 0;
            unsigned u = 0;
            float f = 0;
            buf.Scanf("%d %s %u %x %f %c", &i, small, int(sizeof(small)), &u, &u, &f, small);
            break;
        }
        case 3: buf.ParseToken("{", "}", big, sizeof(big)); break;
        case 4: buf.GetDelimitedString(GetCStringConversion(), small, sizeof(small)); break;
        case 5: buf.GetDelimitedString(GetNoEscConversion(), big, sizeof(big)); break;
        case 6: buf.PeekDelimitedStringLength(GetCStringConversion(), (state & 1) != 0); break;
        case 7: buf.GetInt64(); buf.GetDouble(); break;
        case 8: buf.SkipLineComment(); buf.SkipWhiteSpace(); break;
        case 9: buf.SkipToToken("\r\n"); break;
        case 10: buf.GetStringFast(); break;
        case 11: buf.PeekStringLength(); buf.GetChar(); break;
        case 12: {
            CUtlBuffer out(0, 0, BUFFER_TEXT | ((flags & BUFFER_CONTAINS_CRLF) ? 0 : BUFFER_CONTAINS_CRLF));
            buf.ConvertCRLF(out);
            break;
        }
        default: buf.SeekGet(CUtlBuffer::SEEK_HEAD, int(state % uint32(n + 2))); break;
        }
        if (!buf.IsValid())
            buf.SeekGet(CUtlBuffer::SEEK_CURRENT, 0);
    }
    return 0;
}
