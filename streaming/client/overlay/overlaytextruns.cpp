// Text in more than one font: runs of one font, measured with SDL_ttf, broken into lines as its
// wrapping renderer breaks them, and drawn run by run on a common baseline.
#include "streaming/client/overlay/overlaytextruns.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "tstdlib/strtools.h"

namespace {

constexpr int32 k_chByteOrderMark = 0xFEFF, k_chSwappedByteOrderMark = 0xFFFE;

// One character at pszText: its code point and its bytes (at least 1).
int DecodeAt(const char *pszText, int32 *pch)
{
    bool bInvalid = false;
    return std::max(1, V_UTF8CharToUTF32(pszText, pch, &bInvalid));
}

// Characters that draw no glyph of their own to choose a font by.
bool BKeepsItsRun(int32 ch)
{
    return ch < 0x20 || ch == ' ' || ch == 0xA0;
}

// Where SDL_ttf's wrapping renderer may end a line.
bool BIsWrapDelimiter(int32 ch)
{
    return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n';
}

bool BIsByteOrderMark(int32 ch)
{
    return ch == k_chByteOrderMark || ch == k_chSwappedByteOrderMark;
}

// The characters of bytes [iStart, iEnd) as SDL_ttf's line breaking counts them (byte order
// marks left out).
int CountCharacters(const char *pszText, int iStart, int iEnd)
{
    int nCount = 0;
    for (int i = iStart; i < iEnd;) {
        int32 ch = 0;
        i += DecodeAt(pszText + i, &ch);
        nCount += BIsByteOrderMark(ch) ? 0 : 1;
    }
    return nCount;
}

// The text's bytes and a measuring of them in one font.
struct Measured_t {
    std::string m_sText;
    int m_nWidth = 0, m_nHeight = 0;
};

bool BMeasure(TTF_Font *pFont, const char *pszText, int iStart, int iEnd, Measured_t *pOut)
{
    pOut->m_sText.assign(pszText + iStart, (size_t)(iEnd - iStart));
    return TTF_SizeUTF8(pFont, pOut->m_sText.c_str(), &pOut->m_nWidth, &pOut->m_nHeight) == 0;
}

// The first row with ink in columns [0, nColumns) of a picture SDL_ttf made (ARGB8888); -1 when
// there is none.
int TopInkRow(const SDL_Surface *pSurface, int nColumns)
{
    nColumns = std::min(nColumns, pSurface->w);
    for (int y = 0; y < pSurface->h; ++y) {
        const Uint32 *pRow = (const Uint32 *)((const uint8 *)pSurface->pixels + (size_t)y * pSurface->pitch);
        for (int x = 0; x < nColumns; ++x)
            if (pRow[x] >> 24)
                return y;
    }
    return -1;
}

// Rows by which SDL_ttf moved the baseline down in its picture of the run. It makes a picture
// taller than the font's height at the top when a glyph rises above the ascent (a Thai tone mark
// over an upper vowel at a small size), lowering everything by as much, and at the bottom when
// one reaches below the descent. Which of the two happened is read off a hyphen (a glyph inside
// both) drawn in front of the run: its ink starts as many rows lower as the baseline moved. When
// the font has no hyphen, or it does not draw inside the font's height, the extra rows are taken
// to be at the top, where Thai marks put them. Never fails.
int BaselineDrop(TTF_Font *pFont, const std::string &sRun, int nRunHeight)
{
    const int nExtra = nRunHeight - TTF_FontHeight(pFont);
    if (nExtra <= 0)
        return 0;
    const SDL_Color white = {255, 255, 255, 255};
    int nDrop = nExtra;
    SDL_Surface *pAlone = TTF_GlyphIsProvided32(pFont, '-') ? TTF_RenderUTF8_Blended(pFont, "-", white) : nullptr;
    const int nAloneTop = pAlone && pAlone->h == TTF_FontHeight(pFont) ? TopInkRow(pAlone, pAlone->w) : -1;
    if (nAloneTop >= 0) {
        SDL_Surface *pFront = TTF_RenderUTF8_Blended(pFont, ("- " + sRun).c_str(), white);
        const int nFrontTop = pFront ? TopInkRow(pFront, pAlone->w) : -1;
        if (nFrontTop >= 0)
            nDrop = std::clamp(nFrontTop - nAloneTop, 0, nExtra);
        SDL_FreeSurface(pFront);
    }
    SDL_FreeSurface(pAlone);
    return nDrop;
}

// The text's lines as byte ranges, broken as TTF_RenderUTF8_Blended_Wrapped breaks them: as many
// characters as fit the width (at least one), cut back to just after the last space or tab among
// them when the text goes on, and ended at every line break (which belongs to no line).
class CLineBreaker {
public:
    CLineBreaker(TTF_Font *const *ppFonts, const char *pszText, const std::vector<OverlayTextRun_t> &vecRuns,
                 int nWrapWidth)
        : m_ppFonts(ppFonts), m_pszText(pszText), m_nLength((int)strlen(pszText)), m_vecRuns(vecRuns),
          m_nWrapWidth(nWrapWidth)
    {
    }

    // False (SDL's error set) when a run cannot be measured.
    bool BBreak(std::vector<std::pair<int, int>> *pLines)
    {
        int iPos = 0;
        while (iPos < m_nLength) {
            int nFit = 0;
            if (!BFittingCharacters(iPos, &nFit))
                return false;
            pLines->push_back(NextLine(&iPos, std::max(nFit, 1)));
        }
        return true;
    }

private:
    // The characters from iStart on that fit the wrap width, measured run by run: a whole run
    // fits while it is narrower than the width left; in the first that is not, SDL_ttf counts
    // what fits.
    bool BFittingCharacters(int iStart, int *pnFit)
    {
        int nLeft = m_nWrapWidth;
        *pnFit = 0;
        for (const OverlayTextRun_t &run : m_vecRuns) {
            if (run.m_iEnd <= iStart)
                continue;
            const int iFrom = std::max(iStart, run.m_iStart);
            Measured_t piece;
            if (!BMeasure(m_ppFonts[run.m_iFont], m_pszText, iFrom, run.m_iEnd, &piece))
                return false;
            if (piece.m_nWidth < nLeft) {
                *pnFit += CountCharacters(m_pszText, iFrom, run.m_iEnd);
                nLeft -= piece.m_nWidth;
                continue;
            }
            int nExtent = 0, nCount = 0;
            if (nLeft > 0 && TTF_MeasureUTF8(m_ppFonts[run.m_iFont], piece.m_sText.c_str(), nLeft, &nExtent, &nCount) != 0)
                return false;
            *pnFit += nLeft > 0 ? nCount : 0;
            break;
        }
        return true;
    }

    // The line starting at *piPos with at most nFit characters; *piPos moves to the next line.
    std::pair<int, int> NextLine(int *piPos, int nFit)
    {
        const int iStart = *piPos;
        int iPos = iStart, iAfterDelimiter = -1, iLineBreak = -1, nCount = 0;
        while (iPos < m_nLength) {
            int32 ch = 0;
            iPos = std::min(iPos + DecodeAt(m_pszText + iPos, &ch), m_nLength);
            if (BIsByteOrderMark(ch))
                continue;
            ++nCount;
            if (BIsWrapDelimiter(ch)) {
                iAfterDelimiter = iPos;
                if (ch == '\n' || ch == '\r') {
                    iLineBreak = iPos - 1;
                    break;
                }
            }
            if (nCount == nFit)
                break;
        }
        if (iAfterDelimiter >= 0 && iPos < m_nLength)
            iPos = iAfterDelimiter;
        *piPos = iPos;
        return {iStart, iLineBreak >= 0 ? iLineBreak : iPos};
    }

    TTF_Font *const *m_ppFonts;
    const char *m_pszText;
    const int m_nLength;
    const std::vector<OverlayTextRun_t> &m_vecRuns;
    const int m_nWrapWidth;
};

// The pieces of bytes [iStart, iEnd) (one per run they cross), measured, placed from x = 0 on a
// baseline at 0 (m_y holds how far above it each picture's top lies, negated). False (SDL's
// error set) when one cannot be measured.
bool BMeasurePieces(TTF_Font *const *ppFonts, const char *pszText, const std::vector<OverlayTextRun_t> &vecRuns,
                    int iStart, int iEnd, std::vector<OverlayTextPiece_t> *pPieces, int *pnWidth)
{
    *pnWidth = 0;
    for (const OverlayTextRun_t &run : vecRuns) {
        const int iFrom = std::max(iStart, run.m_iStart), iTo = std::min(iEnd, run.m_iEnd);
        if (iFrom >= iTo)
            continue;
        TTF_Font *pFont = ppFonts[run.m_iFont];
        Measured_t piece;
        if (!BMeasure(pFont, pszText, iFrom, iTo, &piece))
            return false;
        const int nAbove = TTF_FontAscent(pFont) + BaselineDrop(pFont, piece.m_sText, piece.m_nHeight);
        pPieces->push_back({iFrom, iTo, run.m_iFont, *pnWidth, -nAbove, piece.m_nWidth, piece.m_nHeight, 0});
        *pnWidth += piece.m_nWidth;
    }
    return true;
}

// The whole text's width, run by run, as SDL_ttf's renderers measure the text before breaking
// it. False (SDL's error set) when a run cannot be measured.
bool BWholeWidth(TTF_Font *const *ppFonts, const char *pszText, const std::vector<OverlayTextRun_t> &vecRuns,
                 int *pnWidth)
{
    *pnWidth = 0;
    for (const OverlayTextRun_t &run : vecRuns) {
        Measured_t whole;
        if (!BMeasure(ppFonts[run.m_iFont], pszText, run.m_iStart, run.m_iEnd, &whole))
            return false;
        *pnWidth += whole.m_nWidth;
    }
    return true;
}

} // namespace

bool BTextHasMissingGlyphs(TTF_Font *pFont, const char *pszText)
{
    for (const char *p = pszText; p && *p;) {
        int32 ch = 0;
        p += DecodeAt(p, &ch);
        if (ch >= 0x20 && !TTF_GlyphIsProvided32(pFont, (Uint32)ch))
            return true;
    }
    return false;
}

std::vector<OverlayTextRun_t> SplitTextIntoFontRuns(TTF_Font *const *ppFonts, int nFonts, const char *pszText)
{
    nFonts = std::clamp(nFonts, 1, k_nMaxTextFonts);
    std::vector<OverlayTextRun_t> vecRuns;
    for (int i = 0; pszText && pszText[i];) {
        int32 ch = 0;
        const int nBytes = DecodeAt(pszText + i, &ch);
        int iFont = 0;
        if (!vecRuns.empty() && BKeepsItsRun(ch)) {
            iFont = vecRuns.back().m_iFont;
        } else {
            for (int f = 0; f < nFonts; ++f) {
                if (TTF_GlyphIsProvided32(ppFonts[f], (Uint32)ch)) {
                    iFont = f;
                    break;
                }
            }
        }
        if (!vecRuns.empty() && vecRuns.back().m_iFont == iFont)
            vecRuns.back().m_iEnd = i + nBytes;
        else
            vecRuns.push_back({i, i + nBytes, iFont});
        i += nBytes;
    }
    return vecRuns;
}

bool BLayOutTextInFontRuns(TTF_Font *const *ppFonts, int nFonts, const char *pszText, int nWrapWidth,
                           OverlayTextLayout_t *pLayout)
{
    *pLayout = OverlayTextLayout_t();
    nFonts = std::clamp(nFonts, 1, k_nMaxTextFonts);
    const std::vector<OverlayTextRun_t> vecRuns = SplitTextIntoFontRuns(ppFonts, nFonts, pszText);
    int nWholeWidth = 0;
    if (!BWholeWidth(ppFonts, pszText, vecRuns, &nWholeWidth))
        return false;
    if (nWholeWidth <= 0) {
        SDL_SetError("Text has zero width");
        return false;
    }
    std::vector<std::pair<int, int>> vecLines;
    if (nWrapWidth <= 0)
        vecLines.push_back({0, (int)strlen(pszText)});
    else if (!CLineBreaker(ppFonts, pszText, vecRuns, nWrapWidth).BBreak(&vecLines))
        return false;

    // Every line's pieces from x = 0 on a baseline at 0, then the text's ascent and descent.
    std::vector<std::vector<OverlayTextPiece_t>> vecLinePieces(vecLines.size());
    std::vector<int> vecLineWidths(vecLines.size());
    for (size_t i = 0; i < vecLines.size(); ++i)
        if (!BMeasurePieces(ppFonts, pszText, vecRuns, vecLines[i].first, vecLines[i].second, &vecLinePieces[i],
                            &vecLineWidths[i]))
            return false;
    int nAbove = 0, nBelow = 0, nLineSkip = 0;
    bool rgbUsed[k_nMaxTextFonts] = {};
    for (const OverlayTextRun_t &run : vecRuns)
        rgbUsed[run.m_iFont] = true;
    for (int f = 0; f < nFonts; ++f) {
        if (!rgbUsed[f])
            continue;
        nAbove = std::max(nAbove, TTF_FontAscent(ppFonts[f]));
        nBelow = std::max(nBelow, TTF_FontHeight(ppFonts[f]) - TTF_FontAscent(ppFonts[f]));
        nLineSkip = std::max(nLineSkip, TTF_FontLineSkip(ppFonts[f]));
    }
    for (const std::vector<OverlayTextPiece_t> &vecPieces : vecLinePieces) {
        for (const OverlayTextPiece_t &piece : vecPieces) {
            nAbove = std::max(nAbove, -piece.m_y);
            nBelow = std::max(nBelow, piece.m_nHeight + piece.m_y);
        }
    }

    // The picture's size and alignment as SDL_ttf's renderers make them.
    const int nLines = (int)vecLines.size();
    if (nWrapWidth <= 0) {
        pLayout->m_nWidth = nWholeWidth;
        pLayout->m_nHeight = nAbove + nBelow;
    } else {
        const int nAlign = TTF_GetFontWrappedAlign(ppFonts[0]);
        pLayout->m_nWidth = nLines <= 1 && nAlign == TTF_WRAPPED_ALIGN_LEFT ? std::min(nWrapWidth, nWholeWidth) : nWrapWidth;
        pLayout->m_nHeight = std::max(nAbove + nBelow, nLineSkip) + nLineSkip * (nLines - 1);
    }
    const int nAlign = nWrapWidth > 0 ? TTF_GetFontWrappedAlign(ppFonts[0]) : TTF_WRAPPED_ALIGN_LEFT;
    for (int i = 0; i < nLines; ++i) {
        int xOffset = 0;
        if (nAlign == TTF_WRAPPED_ALIGN_RIGHT)
            xOffset = pLayout->m_nWidth - vecLineWidths[i];
        else if (nAlign == TTF_WRAPPED_ALIGN_CENTER)
            xOffset = (pLayout->m_nWidth - vecLineWidths[i] + 1) / 2; // SDL_ttf rounds half a pixel up
        xOffset = std::max(0, xOffset);
        const int yBaseline = nAbove + i * nLineSkip;
        for (OverlayTextPiece_t piece : vecLinePieces[i]) {
            piece.m_x += xOffset;
            piece.m_y += yBaseline;
            piece.m_iLine = i;
            pLayout->m_vecPieces.push_back(piece);
        }
    }
    pLayout->m_nLines = nLines;
    pLayout->m_nBaseline = nAbove;
    pLayout->m_nLineSkip = nLineSkip;
    return true;
}

SDL_Surface *RenderTextLayout(TTF_Font *const *ppFonts, const char *pszText, const OverlayTextLayout_t &layout)
{
    SDL_Surface *pOut = SDL_CreateRGBSurfaceWithFormat(0, layout.m_nWidth, layout.m_nHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!pOut)
        return nullptr;
    // Transparent white, as SDL_ttf's blended renderer leaves the background.
    SDL_FillRect(pOut, nullptr, 0x00FFFFFF);
    const SDL_Color white = {255, 255, 255, 255};
    for (const OverlayTextPiece_t &piece : layout.m_vecPieces) {
        if (piece.m_nWidth <= 0)
            continue;
        const std::string sPiece(pszText + piece.m_iStart, (size_t)(piece.m_iEnd - piece.m_iStart));
        SDL_Surface *pRendered = TTF_RenderUTF8_Blended(ppFonts[piece.m_iFont], sPiece.c_str(), white);
        SDL_Surface *pPiece = pRendered ? SDL_ConvertSurfaceFormat(pRendered, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
        SDL_FreeSurface(pRendered);
        if (!pPiece) {
            SDL_FreeSurface(pOut);
            return nullptr;
        }
        // Where pieces overlap (a glyph reaching past its run) the stronger coverage wins.
        for (int y = std::max(0, -piece.m_y); y < pPiece->h && piece.m_y + y < pOut->h; ++y) {
            const Uint32 *pSrc = (const Uint32 *)((const uint8 *)pPiece->pixels + (size_t)y * pPiece->pitch);
            Uint32 *pDst = (Uint32 *)((uint8 *)pOut->pixels + (size_t)(piece.m_y + y) * pOut->pitch);
            for (int x = std::max(0, -piece.m_x); x < pPiece->w && piece.m_x + x < pOut->w; ++x) {
                const Uint32 nAlpha = std::max(pSrc[x] >> 24, pDst[piece.m_x + x] >> 24);
                pDst[piece.m_x + x] = (nAlpha << 24) | 0x00FFFFFF;
            }
        }
        SDL_FreeSurface(pPiece);
    }
    return pOut;
}
