// Picture sizes read from image file headers, before anything is decoded.
#pragma once

#include <cstddef>
#include <cstdint>

// Width and height named by the header of a PNG, JPEG, GIF, BMP or WebP file in memory; for a
// GIF, the largest width and the largest height of its screen and of its frames; for a WebP
// with an extended header, its canvas. False when the data is none of these, or its header is
// cut short.
bool BReadImageDimensions(const void *pData, size_t cubData, uint32_t *punWidth, uint32_t *punHeight);

// The largest width or height a downloaded or stored picture may claim.
constexpr uint32_t k_unMaxImageSide = 8192;
// The largest area (16 megapixels, 64 MB as RGBA): avatars and artwork are far smaller, and a
// picture within the side limit can still claim 67 megapixels, which a decoder fills before it
// finds the data missing.
constexpr uint64_t k_unMaxImageArea = 16ull * 1024 * 1024;

// False when the header names a picture wider or taller than unMaxSide, of more than unMaxArea
// pixels, or of no width or height: a few bytes of compressed data can claim gigapixels, and
// decoding them would take that memory. Data whose size cannot be read from its header is left
// to the decoder (true).
bool BImageDimensionsWithin(const void *pData, size_t cubData, uint32_t unMaxSide = k_unMaxImageSide,
                            uint64_t unMaxArea = k_unMaxImageArea);
