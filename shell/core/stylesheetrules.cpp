// The style-sheet preprocessor and unit conversion (see stylesheetrules.h).
#include "shell/core/stylesheetrules.h"

#include <cmath>
#include <vector>

const StyleSheetBackground_t k_rgStyleSheetBackgrounds[k_cStyleSheetBackgrounds] = {
    {"border-image: url(:/resources/panelmain_960x640.png);", 960, 640},
    {"border-image: url(:/resources/panelmain_1136x640.png);", 1136, 640},
    {"border-image: url(:/resources/panelmain_1280x720.png);", 1280, 720},
    {"border-image: url(:/resources/panelmain_1920x1080.png);", 1920, 1080},
    {"border-image: url(:/resources/panelmain_2048x1536.png);", 2048, 1536},
};

namespace {

void Warn(const StyleSheetContext_t &ctx, const std::string &s)
{
    if (ctx.m_fnWarning)
        ctx.m_fnWarning(s);
}

bool BStartsWith(const std::string &s, const char *psz) { return s.rfind(psz, 0) == 0; }

void ReplaceAll(std::string &s, const std::string &sFind, const std::string &sReplace)
{
    for (size_t i = s.find(sFind); i != std::string::npos; i = s.find(sFind, i + sReplace.size()))
        s.replace(i, sFind.size(), sReplace);
}

bool BIsDigit(char ch) { return ch >= '0' && ch <= '9'; }

} // namespace

float ComputeUIScale(int nWindowWidth, int nWindowHeight, bool bSmallLayout)
{
    if (nWindowHeight <= 0)
        return 1.0f;
    float flScale = (float)nWindowHeight / 720.0f;
    float flAspect = (float)nWindowWidth / (float)nWindowHeight;
    if (!(flAspect > 4.0f / 3.0f && bSmallLayout))
        flScale *= 0.7f;
    return flScale;
}

int SelectMainBackgroundRow(int nWindowWidth, int nWindowHeight)
{
    float flAspect = nWindowHeight > 0 ? (float)nWindowWidth / (float)nWindowHeight : 0.0f;
    int iBest = k_cStyleSheetBackgrounds - 1;
    float flBest = 100.0f;
    for (int i = 0; i < k_cStyleSheetBackgrounds; ++i) {
        float flRow = (float)k_rgStyleSheetBackgrounds[i].m_nWidth / (float)k_rgStyleSheetBackgrounds[i].m_nHeight;
        float flDiff = (flRow - flAspect) * (flRow - flAspect);
        if (flDiff <= flBest) {
            flBest = flDiff;
            iBest = i;
        }
    }
    return iBest;
}

std::string StyleSheetFontFamily(const std::string &sFamily)
{
    if (sFamily == "Rareze Sans" || sFamily == "Roboto")
        return sFamily;
    return "Rareze Sans, " + sFamily;
}

bool BEvaluateStyleSheetCondition(const std::string &sLine, int nLine, const StyleSheetContext_t &ctx)
{
    std::vector<std::string> vecParts;
    size_t nStart = 0;
    for (;;) {
        size_t nBlank = sLine.find(' ', nStart);
        vecParts.push_back(sLine.substr(nStart, nBlank == std::string::npos ? std::string::npos : nBlank - nStart));
        if (nBlank == std::string::npos)
            break;
        nStart = nBlank + 1;
    }
    if (vecParts.size() != 4 || (vecParts[2] != "==" && vecParts[2] != "!=")) {
        Warn(ctx, "Invalid preprocessor expression on line " + std::to_string(nLine) + ": " + sLine);
        return false;
    }
    std::string sValue;
    if (!ctx.m_fnVariable || !ctx.m_fnVariable(vecParts[1], &sValue)) {
        Warn(ctx, "Invalid preprocessor variable on line " + std::to_string(nLine) + ": " + vecParts[1]);
        return false;
    }
    bool bEqual = sValue == vecParts[3];
    return vecParts[2] == "==" ? bEqual : !bEqual;
}

std::string ScaleStyleSheetUnits(const std::string &sText, const StyleSheetContext_t &ctx)
{
    std::string sOut;
    sOut.reserve(sText.size());
    size_t nCursor = 0;
    for (;;) {
        // The first unit from the cursor: "px", or "%" followed by "w" or "h".
        size_t nUnit = std::string::npos;
        for (size_t i = nCursor; i + 1 < sText.size(); ++i) {
            if ((sText[i] == 'p' && sText[i + 1] == 'x') || (sText[i] == '%' && (sText[i + 1] == 'w' || sText[i + 1] == 'h'))) {
                nUnit = i;
                break;
            }
        }
        if (nUnit == std::string::npos) {
            if (!sText.empty() && nCursor < sText.size() && BIsDigit(sText.back()))
                Warn(ctx, "Unexpected coordinate token: ");
            sOut.append(sText, nCursor, std::string::npos);
            return sOut;
        }
        if (nUnit == nCursor || !BIsDigit(sText[nUnit - 1])) {
            sOut.append(sText, nCursor, std::string::npos);
            return sOut;
        }
        size_t nDigits = nUnit;
        while (nDigits > nCursor && BIsDigit(sText[nDigits - 1]))
            --nDigits;
        // A long run saturates instead of overflowing; no real length comes near it.
        double dValue = 0;
        for (size_t i = nDigits; i < nUnit; ++i)
            dValue = dValue * 10 + (sText[i] - '0');
        float flValue = (float)dValue;
        sOut.append(sText, nCursor, nDigits - nCursor);
        float flResult;
        if (sText[nUnit] == 'p')
            flResult = std::floor(flValue * ctx.m_flScale);
        else if (sText[nUnit + 1] == 'w')
            flResult = std::floor((float)ctx.m_nWindowWidth * flValue / 100.0f);
        else
            flResult = std::floor((float)ctx.m_nWindowHeight * flValue / 100.0f);
        long long llResult = std::isfinite(flResult) && std::fabs(flResult) < 1e15f ? (long long)flResult : 0;
        sOut += std::to_string(llResult);
        sOut += "px";
        nCursor = nUnit + 2;
    }
}

std::string PreprocessStyleSheetText(const std::string &sLatin1, const StyleSheetContext_t &ctx)
{
    // Latin-1 to UTF-8.
    std::string sText;
    sText.reserve(sLatin1.size());
    for (unsigned char c : sLatin1) {
        if (c < 0x80) {
            sText += char(c);
        } else {
            sText += char(0xC0 | (c >> 6));
            sText += char(0x80 | (c & 0x3F));
        }
    }

    // Lines split at every run of CR/LF, so blank lines disappear.
    std::vector<std::string> vecLines;
    size_t i = 0;
    while (i < sText.size()) {
        while (i < sText.size() && (sText[i] == '\r' || sText[i] == '\n'))
            ++i;
        if (i >= sText.size())
            break;
        size_t nEnd = sText.find_first_of("\r\n", i);
        vecLines.push_back(sText.substr(i, nEnd == std::string::npos ? std::string::npos : nEnd - i));
        i = nEnd == std::string::npos ? sText.size() : nEnd;
    }

    std::string sOut;
    bool bInBlock = false, bActive = false, bTaken = false;
    bool bFirst = true;
    for (size_t n = 0; n < vecLines.size(); ++n) {
        const std::string &sLine = vecLines[n];
        int nLine = (int)n + 1;
        if (BStartsWith(sLine, "//"))
            continue;
        if (BStartsWith(sLine, "#")) {
            if (BStartsWith(sLine, "#if ")) {
                bInBlock = true;
                bActive = bTaken = BEvaluateStyleSheetCondition(sLine, nLine, ctx);
            } else if (!bInBlock) {
                Warn(ctx, "Invalid preprocessor statement on line " + std::to_string(nLine) + ": " + sLine);
            } else if (BStartsWith(sLine, "#elif ")) {
                if (bTaken)
                    bActive = false;
                else
                    bActive = bTaken = BEvaluateStyleSheetCondition(sLine, nLine, ctx);
            } else if (sLine == "#else") {
                bActive = !bTaken;
            } else if (BStartsWith(sLine, "#endif")) {
                bInBlock = false;
            } else {
                Warn(ctx, "Invalid preprocessor statement on line " + std::to_string(nLine) + ": " + sLine);
            }
            continue;
        }
        if (bInBlock && !bActive)
            continue;
        if (!bFirst)
            sOut += '\n';
        sOut += sLine;
        bFirst = false;
    }

    ReplaceAll(sOut, "$PanelMainBackground",
               k_rgStyleSheetBackgrounds[SelectMainBackgroundRow(ctx.m_nWindowWidth, ctx.m_nWindowHeight)].m_pszValue);
    ReplaceAll(sOut, "$FontFamily", StyleSheetFontFamily(ctx.m_sFontFamily));
    return ScaleStyleSheetUnits(sOut, ctx);
}
