// Picture sizes from image headers: the formats read, cut-short headers, and the limit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kbase/imagesize.h"

namespace {

std::vector<uint8_t> Bytes(std::initializer_list<int> l)
{
    std::vector<uint8_t> v;
    for (int n : l)
        v.push_back(uint8_t(n));
    return v;
}

std::vector<uint8_t> PNGHeader(uint32_t w, uint32_t h)
{
    std::vector<uint8_t> v = Bytes({0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'});
    for (uint32_t n : {w, h})
        for (int s = 24; s >= 0; s -= 8)
            v.push_back(uint8_t(n >> s));
    return v;
}

} // namespace

TEST(ImageSize, HeadersOfEachFormat)
{
    struct Case_t
    {
        const char *m_pszName;
        std::vector<uint8_t> m_vec;
        bool m_bRead;
        uint32_t m_unWidth, m_unHeight;
    } rgCases[] = {
        {"png", PNGHeader(460, 215), true, 460, 215},
        {"png cut short", [] {
             std::vector<uint8_t> v = PNGHeader(460, 215);
             v.pop_back();
             return v;
         }(),
         false, 0, 0},
        // SOI, an APP0 segment of 4 bytes, then SOF0 with height 215 and width 460.
        {"jpeg", Bytes({0xFF, 0xD8, 0xFF, 0xE0, 0, 4, 'J', 'F', 0xFF, 0xFF, 0xC0, 0, 11, 8, 0, 215, 1, 204, 3}), true, 460, 215},
        // DHT (C4) is not a frame header; the SOF2 after it is.
        {"jpeg progressive", Bytes({0xFF, 0xD8, 0xFF, 0xC4, 0, 2, 0xFF, 0xC2, 0, 11, 8, 0, 10, 0, 20, 3}), true, 20, 10},
        {"jpeg scan before any frame", Bytes({0xFF, 0xD8, 0xFF, 0xDA, 0, 2, 0, 0}), false, 0, 0},
        {"jpeg segment length 0", Bytes({0xFF, 0xD8, 0xFF, 0xE0, 0, 0, 0, 0}), false, 0, 0},
        {"jpeg segment past the end", Bytes({0xFF, 0xD8, 0xFF, 0xE0, 0xFF, 0xF0, 0, 0}), false, 0, 0},
        {"gif", Bytes({'G', 'I', 'F', '8', '9', 'a', 0x40, 0x01, 0xF0, 0x00}), true, 320, 240},
        // A 16x16 screen whose one frame is 20000 x 300: the decoder makes a surface of the
        // frame's size, so the frame's size counts. Before it: a global colour table of two
        // entries, a comment extension and a stray byte, which the decoder steps over.
        {"gif frame larger than its screen",
         Bytes({'G', 'I', 'F', '8', '9', 'a', 16, 0, 16, 0, 0x80, 0, 0, 0, 0, 0, 255, 255, 255,
                '!', 0xFE, 2, 'h', 'i', 0, 'x',
                ',', 0, 0, 0, 0, 0x20, 0x4E, 0x2C, 0x01, 0, 2, 2, 0x4C, 0x01, 0, ';'}),
         true, 20000, 300},
        // Only the screen is counted when the frame is cut short.
        {"gif frame cut short", Bytes({'G', 'I', 'F', '8', '7', 'a', 16, 0, 8, 0, 0, 0, 0, ',', 0, 0, 0, 0, 0x20}),
         true, 16, 8},
        // Negative height: rows stored top-down.
        {"bmp", [] {
             std::vector<uint8_t> v(26, 0);
             v[0] = 'B', v[1] = 'M', v[18] = 16, v[22] = 0xF8, v[23] = 0xFF, v[24] = 0xFF, v[25] = 0xFF;
             return v;
         }(),
         true, 16, 8},
        // WebP: the extended header's canvas (sizes less one, 24 bits), a lossy frame's 14-bit
        // sizes after its start code, a lossless frame's 14-bit sizes less one after 0x2F.
        {"webp extended", Bytes({'R', 'I', 'F', 'F', 22, 0, 0, 0, 'W', 'E', 'B', 'P', 'V', 'P', '8', 'X', 10, 0, 0, 0,
                                 0x10, 0, 0, 0, 0x87, 0x13, 0, 0x0F, 0, 0}),
         true, 5000, 16},
        {"webp lossy", Bytes({'R', 'I', 'F', 'F', 22, 0, 0, 0, 'W', 'E', 'B', 'P', 'V', 'P', '8', ' ', 10, 0, 0, 0,
                              0x50, 0x02, 0, 0x9D, 0x01, 0x2A, 0xCC, 0x41, 0xD7, 0x00}),
         true, 460, 215},
        {"webp lossless", Bytes({'R', 'I', 'F', 'F', 22, 0, 0, 0, 'W', 'E', 'B', 'P', 'V', 'P', '8', 'L', 10, 0, 0, 0,
                                 0x2F, 0xCB, 0x81, 0x35, 0x00}),
         true, 460, 215},
        {"webp lossy without its start code", Bytes({'R', 'I', 'F', 'F', 22, 0, 0, 0, 'W', 'E', 'B', 'P', 'V', 'P', '8',
                                                     ' ', 10, 0, 0, 0, 0x50, 0x02, 0, 0x9D, 0x01, 0x2B, 0xCC, 0x01,
                                                     0xD7, 0x00}),
         false, 0, 0},
        {"webp cut short", Bytes({'R', 'I', 'F', 'F', 22, 0, 0, 0, 'W', 'E', 'B', 'P', 'V', 'P', '8', 'X', 10, 0}),
         false, 0, 0},
        {"text", Bytes({'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'}), false, 0, 0},
    };
    for (const Case_t &c : rgCases) {
        SCOPED_TRACE(c.m_pszName);
        uint32_t w = 0, h = 0;
        ASSERT_EQ(BReadImageDimensions(c.m_vec.data(), c.m_vec.size(), &w, &h), c.m_bRead);
        if (c.m_bRead) {
            EXPECT_EQ(w, c.m_unWidth);
            EXPECT_EQ(h, c.m_unHeight);
        }
    }
}

TEST(ImageSize, LimitOnEitherSideAndOnTheArea)
{
    const struct
    {
        uint32_t m_unWidth, m_unHeight;
        bool m_bWithin;
    } rgCases[] = {
        {1, 1, true}, {8192, 2048, true}, {8193, 1, false}, {1, 8193, false}, {0, 10, false}, {0xFFFFFFFF, 1, false},
        // The area: 16 megapixels at most, whatever the sides.
        {4096, 4096, true}, {4096, 4097, false}, {8192, 2049, false}, {8192, 8192, false}, {5904, 5911, false},
    };
    for (const auto &c : rgCases) {
        SCOPED_TRACE(std::to_string(c.m_unWidth) + "x" + std::to_string(c.m_unHeight));
        std::vector<uint8_t> v = PNGHeader(c.m_unWidth, c.m_unHeight);
        EXPECT_EQ(BImageDimensionsWithin(v.data(), v.size()), c.m_bWithin);
    }
    // What the header does not size is left to the decoder.
    EXPECT_TRUE(BImageDimensionsWithin("not an image", 12));
}
