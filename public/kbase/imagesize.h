// Picture sizes read from image file headers, before anything is decoded.
#pragma once

#include <cstddef>
#include <cstdint>

// Width and height named by the header of a PNG, JPEG, GIF or BMP file in memory; for a GIF, the
// largest width and the largest height of its screen and of its frames. False when the data is
// none of these, or its header is cut short.
bool BReadImageDimensions(const void *pData, size_t cubData, uint32_t *punWidth, uint32_t *punHeight);

// The largest width or height a downloaded or stored picture may claim.
constexpr uint32_t k_unMaxImageSide = 8192;

// False when the header names a picture wider or taller than unMaxSide (or of no width or height):
// a few bytes of compressed data can claim gigapixels, and decoding them would take that memory.
// Data whose size cannot be read from its header is left to the decoder (true).
bool BImageDimensionsWithin(const void *pData, size_t cubData, uint32_t unMaxSide = k_unMaxImageSide);
