// Image header sizes, read without decoding.
#include "kbase/imagesize.h"

#include <algorithm>
#include <cstring>

namespace {

uint32_t BigEndian16(const uint8_t *p) { return (uint32_t(p[0]) << 8) | p[1]; }
uint32_t BigEndian32(const uint8_t *p) { return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]; }
uint32_t LittleEndian16(const uint8_t *p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8); }
int32_t LittleEndian32(const uint8_t *p)
{
    return int32_t(uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24));
}

// The first frame header (SOF0-SOF15, not DHT, JPG or DAC) before the scan starts.
bool BReadJPEGDimensions(const uint8_t *p, size_t cub, uint32_t *punWidth, uint32_t *punHeight)
{
    size_t i = 2;
    while (i + 4 <= cub) {
        if (p[i] != 0xFF)
            return false;
        const uint8_t ubMarker = p[i + 1];
        if (ubMarker == 0xFF) { // fill byte
            ++i;
            continue;
        }
        if (ubMarker == 0x01 || (ubMarker >= 0xD0 && ubMarker <= 0xD7)) { // no length
            i += 2;
            continue;
        }
        if (ubMarker == 0xD9 || ubMarker == 0xDA) // end of image, start of scan
            return false;
        const size_t cubSegment = BigEndian16(p + i + 2);
        if (cubSegment < 2)
            return false;
        if (ubMarker >= 0xC0 && ubMarker <= 0xCF && ubMarker != 0xC4 && ubMarker != 0xC8 && ubMarker != 0xCC) {
            if (i + 9 > cub)
                return false;
            *punHeight = BigEndian16(p + i + 5);
            *punWidth = BigEndian16(p + i + 7);
            return true;
        }
        i += 2 + cubSegment;
    }
    return false;
}

// Skips a run of GIF data sub-blocks (each a length byte and that many bytes; 0 ends the run).
size_t SkipGIFSubBlocks(const uint8_t *p, size_t cub, size_t i)
{
    while (i < cub) {
        const uint8_t ubLength = p[i++];
        if (ubLength == 0)
            break;
        i += ubLength;
    }
    return i;
}

// The logical screen, and every frame: each frame is decoded into a surface of its own size,
// which may be far larger than the screen. The blocks are walked as the decoder reads them: a
// byte that starts no block is skipped and the search for the next frame goes on.
void ReadGIFDimensions(const uint8_t *p, size_t cub, uint32_t *punWidth, uint32_t *punHeight)
{
    *punWidth = LittleEndian16(p + 6);
    *punHeight = LittleEndian16(p + 8);
    if (cub < 13)
        return;
    size_t i = 13;
    if (p[10] & 0x80)
        i += size_t(3) << ((p[10] & 7) + 1);
    while (i < cub) {
        const uint8_t ubBlock = p[i++];
        if (ubBlock == ';')
            break;
        if (ubBlock == '!') {
            i = SkipGIFSubBlocks(p, cub, i + 1);
            continue;
        }
        if (ubBlock != ',')
            continue;
        if (i + 9 > cub)
            break;
        *punWidth = std::max(*punWidth, LittleEndian16(p + i + 4));
        *punHeight = std::max(*punHeight, LittleEndian16(p + i + 6));
        const uint8_t ubFlags = p[i + 8];
        i += 9;
        if (ubFlags & 0x80)
            i += size_t(3) << ((ubFlags & 7) + 1);
        i = SkipGIFSubBlocks(p, cub, i + 1); // the LZW code size, then the image data
    }
}

// The canvas of an extended file (VP8X), or the frame of a simple lossy (VP8) or lossless (VP8L)
// one: what the decoder allocates before it reads any picture data.
bool BReadWebPDimensions(const uint8_t *p, size_t cub, uint32_t *punWidth, uint32_t *punHeight)
{
    auto LittleEndian24 = [](const uint8_t *q) { return uint32_t(q[0]) | (uint32_t(q[1]) << 8) | (uint32_t(q[2]) << 16); };
    if (memcmp(p + 12, "VP8X", 4) == 0 && cub >= 30) {
        *punWidth = LittleEndian24(p + 24) + 1;
        *punHeight = LittleEndian24(p + 27) + 1;
        return true;
    }
    // After the 3-byte frame tag, the start code 9D 01 2A and two 14-bit sizes (2 scale bits).
    if (memcmp(p + 12, "VP8 ", 4) == 0 && cub >= 30 && p[23] == 0x9D && p[24] == 0x01 && p[25] == 0x2A) {
        *punWidth = LittleEndian16(p + 26) & 0x3FFF;
        *punHeight = LittleEndian16(p + 28) & 0x3FFF;
        return true;
    }
    // The signature byte 2F, then width - 1 and height - 1 in 14 bits each.
    if (memcmp(p + 12, "VP8L", 4) == 0 && cub >= 25 && p[20] == 0x2F) {
        const uint32_t unBits = uint32_t(p[21]) | (uint32_t(p[22]) << 8) | (uint32_t(p[23]) << 16) | (uint32_t(p[24]) << 24);
        *punWidth = (unBits & 0x3FFF) + 1;
        *punHeight = ((unBits >> 14) & 0x3FFF) + 1;
        return true;
    }
    return false;
}

} // namespace

bool BReadImageDimensions(const void *pData, size_t cubData, uint32_t *punWidth, uint32_t *punHeight)
{
    const uint8_t *p = static_cast<const uint8_t *>(pData);
    if (!p)
        return false;
    static const uint8_t k_rgubPNG[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (cubData >= 24 && memcmp(p, k_rgubPNG, 8) == 0 && memcmp(p + 12, "IHDR", 4) == 0) {
        *punWidth = BigEndian32(p + 16);
        *punHeight = BigEndian32(p + 20);
        return true;
    }
    if (cubData >= 4 && p[0] == 0xFF && p[1] == 0xD8)
        return BReadJPEGDimensions(p, cubData, punWidth, punHeight);
    if (cubData >= 10 && (memcmp(p, "GIF87a", 6) == 0 || memcmp(p, "GIF89a", 6) == 0)) {
        ReadGIFDimensions(p, cubData, punWidth, punHeight);
        return true;
    }
    if (cubData >= 16 && memcmp(p, "RIFF", 4) == 0 && memcmp(p + 8, "WEBP", 4) == 0)
        return BReadWebPDimensions(p, cubData, punWidth, punHeight);
    if (cubData >= 26 && p[0] == 'B' && p[1] == 'M') {
        // Negative heights mean rows stored top-down.
        const int64_t nWidth = LittleEndian32(p + 18), nHeight = LittleEndian32(p + 22);
        if (nWidth < 0)
            return false;
        *punWidth = uint32_t(nWidth);
        *punHeight = uint32_t(nHeight < 0 ? -nHeight : nHeight);
        return true;
    }
    return false;
}

bool BImageDimensionsWithin(const void *pData, size_t cubData, uint32_t unMaxSide, uint64_t unMaxArea)
{
    uint32_t unWidth = 0, unHeight = 0;
    if (!BReadImageDimensions(pData, cubData, &unWidth, &unHeight))
        return true;
    return unWidth > 0 && unHeight > 0 && unWidth <= unMaxSide && unHeight <= unMaxSide &&
           uint64_t(unWidth) * unHeight <= unMaxArea;
}
