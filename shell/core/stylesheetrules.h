// The shell's style-sheet rules without Qt: the UI scale, the preprocessor's directives and
// conditions, the two variables, and the conversion of px, %w and %h into device pixels. The
// shell application gives the device facts through StyleSheetContext_t; everything here is a
// pure function of its arguments.
#pragma once

#include <functional>
#include <string>

// Window height below which the small layout is used.
constexpr int k_nSmallLayoutHeight = 720;

// The UI scale: height / 720, times 0.7 unless the window is wider than 4:3 and small. Never
// fails: 1 for a height that is not positive.
float ComputeUIScale(int nWindowWidth, int nWindowHeight, bool bSmallLayout);

// The main-panel background rows: the value put for "$PanelMainBackground" and the reference size.
struct StyleSheetBackground_t
{
    const char *m_pszValue;
    int m_nWidth;
    int m_nHeight;
};
constexpr int k_cStyleSheetBackgrounds = 5;
extern const StyleSheetBackground_t k_rgStyleSheetBackgrounds[k_cStyleSheetBackgrounds];
// The row whose aspect is closest to the window's (squared difference, later rows win ties);
// never fails: a height that is not positive counts as aspect 0, which picks the 4:3 row.
int SelectMainBackgroundRow(int nWindowWidth, int nWindowHeight);

// What "$FontFamily" becomes for a UI font family: the family itself for the two built-in
// families, otherwise "Rareze Sans, <family>".
std::string StyleSheetFontFamily(const std::string &sFamily);

struct StyleSheetContext_t
{
    int m_nWindowWidth = 0;
    int m_nWindowHeight = 0;
    float m_flScale = 1.0f;
    std::string m_sFontFamily; // the UI font's family (StyleSheetFontFamily is applied here)
    // The value of a condition variable; false for a name it does not know.
    std::function<bool(const std::string &sVariable, std::string *psValue)> m_fnVariable;
    // One warning line (the shell logs it as a Qt warning); may be empty.
    std::function<void(const std::string &sWarning)> m_fnWarning;
};

// A "#if"/"#elif" line: "<directive> <variable> <==|!=> <value>" split at single blanks.
// False, with a warning, when the form is wrong or the variable unknown.
bool BEvaluateStyleSheetCondition(const std::string &sLine, int nLine, const StyleSheetContext_t &ctx);

// Lengths into device pixels, on the UTF-8 bytes: every "<digits>px" becomes floor(n * scale)px,
// "<digits>%w" and "<digits>%h" floor(window size * n / 100)px. A unit without a digit before it
// stops the conversion: the rest is copied unchanged (sheets written for this rule rely on it).
// Never fails otherwise: a result too large for a length becomes 0px, and text that ends in a
// digit after its last unit gets one warning ("Unexpected coordinate token: ").
std::string ScaleStyleSheetUnits(const std::string &sText, const StyleSheetContext_t &ctx);

// The whole preprocessor on the sheet's bytes (Latin-1): directives and "//" lines removed,
// blocks kept or dropped by their conditions, blank lines dropped, the two variables filled in,
// lengths scaled. Returns UTF-8 text. Malformed directives give warnings and are dropped; a
// condition that cannot be evaluated counts as false (its block is dropped, an "#elif" or
// "#else" after it may still be taken). Never fails otherwise.
std::string PreprocessStyleSheetText(const std::string &sLatin1, const StyleSheetContext_t &ctx);
