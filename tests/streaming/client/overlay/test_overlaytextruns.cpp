// Text in more than one font: which font draws which character, the layout against SDL_ttf's
// own renderers in one font, the Latin words of a Thai text drawn by the default family, widths
// measured against widths drawn, and the common baseline of the runs.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <string>
#include <vector>

#include "streaming/client/overlay/overlaytextruns.h"
#include "streaming/client/overlay/uifont.h"

namespace {

constexpr const char *k_pszThaiFont = "/usr/share/fonts/truetype/noto/NotoSansThai-Regular.ttf";
// The start-up tip in Thai: Thai words with the product's and a mode's names in Latin letters.
constexpr const char *k_pszThaiTip = "คุณสามารถตั้งให้ Kelvo Link เปิดใน Lounge View หรือเดสก์ท็อปได้ในการตั้งค่าการสตรีมขั้นสูงก่อนเริ่มสตรีม";

// The Thai face (the downloaded family's file) and the default family's, at one size.
class OverlayTextRuns : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(TTF_Init(), 0); }
    void TearDown() override
    {
        for (TTF_Font *pFont : m_vecOpen)
            TTF_CloseFont(pFont);
        TTF_Quit();
    }
    TTF_Font *Thai(int nSize) { return Keep(TTF_OpenFont(k_pszThaiFont, nSize)); }
    TTF_Font *Default(int nSize, int nStyle = 0)
    {
        SDL_RWops *pStream = OpenFallbackFontStream(nStyle);
        return Keep(pStream ? TTF_OpenFontRW(pStream, 1, nSize) : nullptr);
    }
    TTF_Font *Keep(TTF_Font *pFont)
    {
        EXPECT_NE(pFont, nullptr) << SDL_GetError();
        if (pFont)
            m_vecOpen.push_back(pFont);
        return pFont;
    }

    // The layout and its picture; the picture is null when either fails.
    static SDL_Surface *Draw(TTF_Font *const *ppFonts, int nFonts, const char *pszText, int nWrapWidth,
                             OverlayTextLayout_t *pLayout)
    {
        if (!BLayOutTextInFontRuns(ppFonts, nFonts, pszText, nWrapWidth, pLayout))
            return nullptr;
        return RenderTextLayout(ppFonts, pszText, *pLayout);
    }
    static SDL_Surface *Blended(TTF_Font *pFont, const std::string &sText)
    {
        const SDL_Color white = {255, 255, 255, 255};
        return TTF_RenderUTF8_Blended(pFont, sText.c_str(), white);
    }
    static uint32 Pixel(const SDL_Surface *p, int x, int y)
    {
        return ((const uint32 *)((const uint8 *)p->pixels + (size_t)y * p->pitch))[x];
    }
    // Rows pixels of the two ARGB8888 pictures differ in (the first such row, or -1), comparing
    // b with its top left corner at (x, y) of a.
    static int FirstDifferentRow(const SDL_Surface *a, int x, int y, const SDL_Surface *b)
    {
        for (int j = 0; j < b->h; ++j)
            for (int i = 0; i < b->w; ++i) {
                const bool bInside = x + i >= 0 && x + i < a->w && y + j >= 0 && y + j < a->h;
                const uint32 uA = bInside ? Pixel(a, x + i, y + j) : 0x00FFFFFF;
                if (uA != Pixel(b, i, j))
                    return j;
            }
        return -1;
    }
    // The lowest row with ink in columns [x0, x1); -1 when there is none.
    static int BottomInkRow(const SDL_Surface *p, int x0, int x1)
    {
        for (int y = p->h - 1; y >= 0; --y)
            for (int x = std::max(0, x0); x < std::min(x1, p->w); ++x)
                if (Pixel(p, x, y) >> 24)
                    return y;
        return -1;
    }
    static std::string PieceText(const char *pszText, const OverlayTextPiece_t &piece)
    {
        return std::string(pszText + piece.m_iStart, (size_t)(piece.m_iEnd - piece.m_iStart));
    }

    std::vector<TTF_Font *> m_vecOpen;
};

TEST_F(OverlayTextRuns, EachCharacterGoesToTheFirstFontThatHasIt)
{
    TTF_Font *rgpFonts[] = {Thai(18), Default(18)};
    ASSERT_TRUE(rgpFonts[0] && rgpFonts[1]);
    ASSERT_FALSE(TTF_GlyphIsProvided32(rgpFonts[0], 'K')) << "the Thai face has Latin letters after all";
    const struct {
        const char *pszText;
        std::vector<std::pair<std::string, int>> runs;
    } cases[] = {
        // Spaces stay with the run they follow; digits and signs come from the default family.
        {"ให้ Kelvo Link เปิด 25%", {{"ให้ ", 0}, {"Kelvo Link ", 1}, {"เปิด ", 0}, {"25%", 1}}},
        {"Lounge View", {{"Lounge View", 1}}},
        {" (ไทย)", {{" ", 0}, {"(", 1}, {"ไทย", 0}, {")", 1}}},
        // A character neither has stays with the first font (its box as before).
        {"ไทย一", {{"ไทย一", 0}}},
        {"", {}},
    };
    for (const auto &c : cases) {
        std::vector<std::pair<std::string, int>> runs;
        for (const OverlayTextRun_t &run : SplitTextIntoFontRuns(rgpFonts, 2, c.pszText))
            runs.push_back({std::string(c.pszText + run.m_iStart, (size_t)(run.m_iEnd - run.m_iStart)), run.m_iFont});
        EXPECT_EQ(runs, c.runs) << c.pszText;
    }
    EXPECT_TRUE(BTextHasMissingGlyphs(rgpFonts[0], k_pszThaiTip));
    EXPECT_FALSE(BTextHasMissingGlyphs(rgpFonts[0], "เคล็ดลับ\n"));
    EXPECT_FALSE(BTextHasMissingGlyphs(rgpFonts[1], "Kelvo Link 25%"));
}

// In one font the layout must be SDL_ttf's: a text the language's font covers looks the same
// whichever way it is drawn, and the line breaking of mixed texts is SDL_ttf's.
TEST_F(OverlayTextRuns, OneFontIsDrawnAsSDLTTFDrawsIt)
{
    TTF_Font *pLatin = Default(18), *pThai = Thai(24);
    ASSERT_TRUE(pLatin && pThai);
    const struct {
        TTF_Font *pFont;
        const char *pszText;
        int nWrap, nAlign;
    } cases[] = {
        {pLatin, "Kelvo Link", 0, TTF_WRAPPED_ALIGN_LEFT},
        {pLatin, "You can set Kelvo Link to launch into Lounge View or Desktop.", 200, TTF_WRAPPED_ALIGN_LEFT},
        {pLatin, "You can set Kelvo Link to launch into Lounge View or Desktop.", 200, TTF_WRAPPED_ALIGN_CENTER},
        {pLatin, "You can set Kelvo Link to launch into Lounge View or Desktop.", 200, TTF_WRAPPED_ALIGN_RIGHT},
        {pLatin, "aaa   bbb ccc", 70, TTF_WRAPPED_ALIGN_CENTER},               // spaces at the break
        {pLatin, "Abcdeghijkmnopqrstuvwxyz", 70, TTF_WRAPPED_ALIGN_LEFT},     // a word longer than a line
        {pLatin, "one\ntwo\n\nthree", 300, TTF_WRAPPED_ALIGN_RIGHT},          // line breaks, an empty line
        {pLatin, "short", 300, TTF_WRAPPED_ALIGN_LEFT},                       // one line as wide as its text
        {pLatin, "short", 300, TTF_WRAPPED_ALIGN_CENTER},                     // ... or as the wrap width
        {pThai, "ภาษาไทย ภาษาไทย ภาษาไทย", 150, TTF_WRAPPED_ALIGN_CENTER},
    };
    const SDL_Color white = {255, 255, 255, 255};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.pszText) + " at " + std::to_string(c.nWrap) + " aligned " + std::to_string(c.nAlign));
        TTF_SetFontWrappedAlign(c.pFont, c.nAlign);
        SDL_Surface *pSDL = c.nWrap > 0 ? TTF_RenderUTF8_Blended_Wrapped(c.pFont, c.pszText, white, (Uint32)c.nWrap)
                                        : TTF_RenderUTF8_Blended(c.pFont, c.pszText, white);
        ASSERT_NE(pSDL, nullptr);
        OverlayTextLayout_t layout;
        TTF_Font *rgpFonts[] = {c.pFont};
        SDL_Surface *pRuns = Draw(rgpFonts, 1, c.pszText, c.nWrap, &layout);
        ASSERT_NE(pRuns, nullptr) << SDL_GetError();
        EXPECT_EQ(pRuns->w, pSDL->w);
        EXPECT_EQ(pRuns->h, pSDL->h);
        if (pRuns->w == pSDL->w && pRuns->h == pSDL->h) {
            EXPECT_EQ(FirstDifferentRow(pRuns, 0, 0, pSDL), -1);
        }
        SDL_FreeSurface(pSDL);
        SDL_FreeSurface(pRuns);
    }
}

// The layout's widths are the widths drawn: every piece's own picture is as wide and tall as
// measured, the pieces of a line follow each other without gap or overlap, every line stays
// inside the picture (and inside the wrap width), and the pieces hold every byte of the text
// once, in order.
TEST_F(OverlayTextRuns, MeasuredWidthsAreTheWidthsDrawn)
{
    TTF_Font *rgpFonts[] = {Thai(18), Default(18)};
    ASSERT_TRUE(rgpFonts[0] && rgpFonts[1]);
    for (int nWrap : {0, 400, 150}) {
        SCOPED_TRACE("wrap width " + std::to_string(nWrap));
        OverlayTextLayout_t layout;
        SDL_Surface *pText = Draw(rgpFonts, 2, k_pszThaiTip, nWrap, &layout);
        ASSERT_NE(pText, nullptr) << SDL_GetError();
        EXPECT_EQ(pText->w, layout.m_nWidth);
        EXPECT_EQ(pText->h, layout.m_nHeight);
        if (nWrap > 0) {
            EXPECT_GT(layout.m_nLines, 1);
            EXPECT_LE(layout.m_nWidth, nWrap);
        } else {
            EXPECT_EQ(layout.m_nLines, 1);
        }
        std::string sJoined;
        int nLineEnd = 0, iLine = -1;
        for (const OverlayTextPiece_t &piece : layout.m_vecPieces) {
            const std::string sPiece = PieceText(k_pszThaiTip, piece);
            sJoined += sPiece;
            SDL_Surface *pAlone = Blended(rgpFonts[piece.m_iFont], sPiece);
            ASSERT_NE(pAlone, nullptr);
            EXPECT_EQ(pAlone->w, piece.m_nWidth) << sPiece;
            EXPECT_EQ(pAlone->h, piece.m_nHeight) << sPiece;
            SDL_FreeSurface(pAlone);
            if (piece.m_iLine == iLine) {
                EXPECT_EQ(piece.m_x, nLineEnd) << sPiece;
            }
            iLine = piece.m_iLine;
            nLineEnd = piece.m_x + piece.m_nWidth;
            EXPECT_GE(piece.m_x, 0) << sPiece;
            EXPECT_LE(nLineEnd, layout.m_nWidth) << sPiece;
            EXPECT_GE(piece.m_y, 0) << sPiece;
            EXPECT_LE(piece.m_y + piece.m_nHeight, layout.m_nHeight) << sPiece;
        }
        EXPECT_EQ(sJoined, k_pszThaiTip);
        SDL_FreeSurface(pText);
    }
}

// The runs of a line sit on one baseline, also where SDL_ttf's own picture of a run is taller
// than its face: a Thai tone mark over an upper vowel rises above the ascent at small sizes (and
// SDL_ttf lowers the baseline), a vowel under a tailed consonant reaches below the descent (and
// the baseline stays). Each run's baseline is found from the ink of a glyph standing on it: the
// first consonant of the Thai run, and "xl".
TEST_F(OverlayTextRuns, RunsShareOneBaseline)
{
    const struct {
        int nSize;
        const char *pszThai; // starts with ป
    } cases[] = {{13, "ปี๊ป "}, {18, "ปฏู "}, {18, "ปป "}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.pszThai) + " at " + std::to_string(c.nSize));
        TTF_Font *rgpFonts[] = {Thai(c.nSize), Default(c.nSize)};
        ASSERT_TRUE(rgpFonts[0] && rgpFonts[1]);
        // Alone, the lowest ink row of each below its baseline.
        SDL_Surface *pThaiAlone = Blended(rgpFonts[0], "ป"), *pLatinAlone = Blended(rgpFonts[1], "xl");
        ASSERT_TRUE(pThaiAlone && pLatinAlone);
        ASSERT_EQ(pThaiAlone->h, TTF_FontHeight(rgpFonts[0]));
        ASSERT_EQ(pLatinAlone->h, TTF_FontHeight(rgpFonts[1]));
        const int nThaiWidth = pThaiAlone->w;
        const int nThaiBelow = BottomInkRow(pThaiAlone, 0, pThaiAlone->w) - TTF_FontAscent(rgpFonts[0]);
        const int nLatinBelow = BottomInkRow(pLatinAlone, 0, pLatinAlone->w) - TTF_FontAscent(rgpFonts[1]);
        SDL_FreeSurface(pThaiAlone);
        SDL_FreeSurface(pLatinAlone);

        const std::string sText = std::string(c.pszThai) + "xl";
        OverlayTextLayout_t layout;
        SDL_Surface *pText = Draw(rgpFonts, 2, sText.c_str(), 0, &layout);
        ASSERT_NE(pText, nullptr) << SDL_GetError();
        ASSERT_EQ(layout.m_vecPieces.size(), 2u);
        const OverlayTextPiece_t &thai = layout.m_vecPieces[0], &latin = layout.m_vecPieces[1];
        EXPECT_EQ(PieceText(sText.c_str(), thai), c.pszThai);
        const int nThaiBaseline = BottomInkRow(pText, thai.m_x, thai.m_x + nThaiWidth) - nThaiBelow;
        const int nLatinBaseline = BottomInkRow(pText, latin.m_x, latin.m_x + latin.m_nWidth) - nLatinBelow;
        EXPECT_EQ(nThaiBaseline, nLatinBaseline) << "the two runs' baselines";
        EXPECT_EQ(nLatinBaseline, layout.m_nBaseline);
        SDL_FreeSurface(pText);
    }
    // The cases are the ones meant: SDL_ttf's picture of the first is taller at the top, of
    // the second at the bottom.
    TTF_Font *pSmall = Thai(13), *pLarge = Thai(18);
    ASSERT_TRUE(pSmall && pLarge);
    int w = 0, h = 0;
    ASSERT_EQ(TTF_SizeUTF8(pSmall, cases[0].pszThai, &w, &h), 0);
    EXPECT_GT(h, TTF_FontHeight(pSmall));
    ASSERT_EQ(TTF_SizeUTF8(pLarge, cases[1].pszThai, &w, &h), 0);
    EXPECT_GT(h, TTF_FontHeight(pLarge));
}

class OverlayTextRunsRegressions : public OverlayTextRuns {};

// The start-up tip in Thai drew "Kelvo Link" and "Lounge View" as rows of empty boxes: the Thai
// face has no Latin letters. They are drawn by the default family, pixel for pixel as it draws
// them alone, on one line and wrapped, regular and bold.
TEST_F(OverlayTextRunsRegressions, LatinWordsOfAThaiTextAreDrawnByTheDefaultFamily)
{
    for (int nStyle : {0, 1}) {
        TTF_Font *rgpFonts[] = {Thai(18), Default(18, nStyle)};
        ASSERT_TRUE(rgpFonts[0] && rgpFonts[1]);
        for (int nWrap : {0, 400}) {
            SCOPED_TRACE("style " + std::to_string(nStyle) + ", wrap width " + std::to_string(nWrap));
            OverlayTextLayout_t layout;
            SDL_Surface *pText = Draw(rgpFonts, 2, k_pszThaiTip, nWrap, &layout);
            ASSERT_NE(pText, nullptr) << SDL_GetError();
            std::vector<std::string> vecLatin;
            for (const OverlayTextPiece_t &piece : layout.m_vecPieces) {
                if (piece.m_iFont != 1)
                    continue;
                const std::string sPiece = PieceText(k_pszThaiTip, piece);
                vecLatin.push_back(sPiece);
                SDL_Surface *pAlone = Blended(rgpFonts[1], sPiece);
                ASSERT_NE(pAlone, nullptr);
                EXPECT_EQ(FirstDifferentRow(pText, piece.m_x, piece.m_y, pAlone), -1) << sPiece;
                SDL_FreeSurface(pAlone);
            }
            EXPECT_EQ(vecLatin, (std::vector<std::string>{"Kelvo Link ", "Lounge View "}));
            SDL_FreeSurface(pText);
        }
    }
}

} // namespace
