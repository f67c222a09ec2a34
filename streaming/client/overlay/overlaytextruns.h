// Text in more than one font: each character is drawn with the first of the text's fonts that
// has a glyph for it (the language's font first, then the default family's), so that the Latin
// words of a Thai text are not drawn as empty boxes. The text is split into runs of one font;
// the runs are measured, placed on lines broken as SDL_ttf's wrapping renderer breaks them, and
// then drawn one by one at the places measured, on a common baseline.
#pragma once

#include <vector>

#include "kbase/ktypes.h"

struct SDL_Surface;
typedef struct _TTF_Font TTF_Font;

// The fonts one text may use: the language's and the default family's. The functions below take
// an array of 1 to k_nMaxTextFonts fonts (a count outside is brought inside), the first the
// language's, and run on the thread that uses the fonts.
constexpr int k_nMaxTextFonts = 2;

// Whether some character of the text other than a control character has no glyph in the font;
// false for a null text. Never fails.
bool BTextHasMissingGlyphs(TTF_Font *pFont, const char *pszText);

// Bytes [m_iStart, m_iEnd) of the text, all drawn with font m_iFont.
struct OverlayTextRun_t {
    int m_iStart, m_iEnd;
    int m_iFont;
};

// The runs of the text, in order, covering every byte: a character goes to the first font that
// has a glyph for it (font 0 when none has); spaces and control characters stay in the run
// they follow, so that "Kelvo Link" is one run. Empty for an empty text. Never fails.
std::vector<OverlayTextRun_t> SplitTextIntoFontRuns(TTF_Font *const *ppFonts, int nFonts, const char *pszText);

// One run (or the part of it on one line) as it is drawn: its bytes, its font, and the top left
// corner of the picture SDL_ttf makes of it (m_nWidth x m_nHeight) in the text's picture.
struct OverlayTextPiece_t {
    int m_iStart, m_iEnd;
    int m_iFont;
    int m_x, m_y;
    int m_nWidth, m_nHeight;
    int m_iLine;
};

struct OverlayTextLayout_t {
    std::vector<OverlayTextPiece_t> m_vecPieces;
    int m_nWidth = 0, m_nHeight = 0; // the text's picture
    int m_nLines = 0;
    int m_nBaseline = 0;             // the first line's baseline, in rows from the top
    int m_nLineSkip = 0;             // rows from one line's baseline to the next
};

// Measures the text in its fonts and places its pieces. nWrapWidth <= 0: one line, as
// TTF_RenderUTF8_Blended draws it. Above 0: lines broken at that width as
// TTF_RenderUTF8_Blended_Wrapped breaks them (at the last space or tab that fits, at every line
// break, inside a word longer than the line), aligned by the wrap alignment of font 0, the
// picture as wide as that renderer makes it. Every line's baseline lies nLineSkip rows below the
// one before; the runs of a line share it. In one font whose glyphs stay inside its ascent and
// descent the layout is SDL_ttf's own (SDL_ttf lowers a line whose glyphs rise higher on its own;
// here the whole text's baseline moves). False (SDL's error set, the layout unspecified) when a
// font cannot measure a run or the text has zero width.
bool BLayOutTextInFontRuns(TTF_Font *const *ppFonts, int nFonts, const char *pszText, int nWrapWidth,
                           OverlayTextLayout_t *pLayout);

// Draws the laid-out text in opaque white on a transparent picture of the layout's size, each
// piece rendered by TTF_RenderUTF8_Blended in its font at its place. A new ARGB8888 surface the
// caller frees; null (SDL's error set) when the surface or a piece cannot be made.
SDL_Surface *RenderTextLayout(TTF_Font *const *ppFonts, const char *pszText, const OverlayTextLayout_t &layout);
