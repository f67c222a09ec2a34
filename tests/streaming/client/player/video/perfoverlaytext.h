// The performance overlay's text as it should look in the 1280x256 overlay (its texture, or the
// DRM overlay surface), drawn here with the same 8x8 font and compared cell by cell.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "streaming/client/player/streamplayer.h"

namespace {

uint32 s_unColor = 0xffffff;

// What DrawOverlayText leaves, drawn the same way on a transparent strip: each cell cleared
// (9x9), then the shadow one pixel down and right in black, then the glyph.
std::vector<uint32> ExpectedText(const std::string &sText, int nCells)
{
    std::vector<uint32> vec((size_t)1280 * 9, 0);
    auto Put = [&](int x, int y, uint32 v) {
        if (x >= 0 && x < 1280 && y >= 0 && y < 9)
            vec[(size_t)y * 1280 + x] = v;
    };
    for (int j = 0; j < (int)sText.size() && j < 76; ++j) {
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 9; ++x)
                Put(4 + 8 * j + x, y, 0);
        const uint8 *pGlyph = CStreamPlayer::GetOverlayGlyph((uint8)sText[j]);
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c)
                if (pGlyph[r] & (0x80 >> c))
                    Put(4 + 8 * j + c + 1, r + 1, 0xff000000u);
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c)
                if (pGlyph[r] & (0x80 >> c))
                    Put(4 + 8 * j + c, r, 0xff000000u | s_unColor);
    }
    (void)nCells;
    return vec;
}
// The strip of 9 rows at y, x from 0 to 1280, as read back.
std::vector<uint32> Strip(const std::vector<uint32> &vecTexture, int y)
{
    std::vector<uint32> vec((size_t)1280 * 9, 0);
    for (int r = 0; r < 9 && y + r < 256; ++r)
        for (int x = 0; x < 1280; ++x)
            vec[(size_t)r * 1280 + x] = vecTexture[(size_t)(y + r) * 1280 + x];
    return vec;
}

// Cells of the text half that differ ("" when the strip shows exactly that text).
std::string Compare(const std::vector<uint32> &vecTexture, int y, const std::string &sText, uint32 unColor = 0xffffff)
{
    s_unColor = unColor;
    std::vector<uint32> vecExpected = ExpectedText(sText, 76), vecActual = Strip(vecTexture, y);
    if (y + 9 > 256) {
        // The bottom line's shadow row falls outside the texture.
        vecExpected.resize((size_t)(256 - y) * 1280);
        vecActual.resize((size_t)(256 - y) * 1280);
    }
    // The detailed form's graph scale ("%3d" labels at x 607 beside each 10 ms tick, "ms" at
    // 615,141) shares the text half's right edge: cells from 75 on are left to it on its rows.
    bool bScaleRows = false;
    for (int v = 10; v <= 110; v += 10) {
        int yLabel = v <= 100 ? 255 - v - 4 : 141;
        bScaleRows = bScaleRows || (y < yLabel + 9 && yLabel < y + 9);
    }
    const int xEnd = bScaleRows ? 4 + 75 * 8 : 640;
    std::set<int> setCells;
    for (size_t i = 0; i < vecExpected.size(); ++i) {
        int x = (int)(i % 1280);
        if (x < xEnd && vecExpected[i] != vecActual[i])
            setCells.insert((x - 4) / 8);
    }
    std::string sDiff;
    for (int nCell : setCells)
        sDiff += "cell " + std::to_string(nCell) + " (" +
                 (nCell >= 0 && nCell < (int)sText.size() ? sText.substr(nCell, 1) : std::string()) + ") ";
    return sDiff;
}

} // namespace
