// The controller mapping wizard's rules (see controllermapping.h).
#include "shell/panels/controllermapping.h"

#include "shell/controller/sdlgamepadcompat.h"
#include "shell/core/translatable.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

const int k_rgBindingOrder[k_nBindingSteps] = {0,  1,  2,  3,  26, 27, 28, 29, 7, 30, 31, 32, 33, 8, 9,
                                               34, 10, 35, 11, 14, 12, 13, 4,  6, 5,  15, 16, 17, 18, 19};

namespace {

struct ElementPrompt_t {
    const char *m_pszPrompt;
    const char *m_pszPlayStation; // null: the same as m_pszPrompt
};

const ElementPrompt_t k_rgPrompts[k_nControllerElements] = {
    {KL_TR_NOOP("CPanelControllers", "A"), KL_TR_NOOP("CPanelControllers", "Cross")},
    {KL_TR_NOOP("CPanelControllers", "B"), KL_TR_NOOP("CPanelControllers", "Circle")},
    {KL_TR_NOOP("CPanelControllers", "X"), KL_TR_NOOP("CPanelControllers", "Square")},
    {KL_TR_NOOP("CPanelControllers", "Y"), KL_TR_NOOP("CPanelControllers", "Triangle")},
    {KL_TR_NOOP("CPanelControllers", "Back or Menu Button"), nullptr},
    {KL_TR_NOOP("CPanelControllers", "Guide Button"), nullptr},
    {KL_TR_NOOP("CPanelControllers", "Start Button"), nullptr},
    {KL_TR_NOOP("CPanelControllers", "Left Thumbstick Button"), nullptr},
    {KL_TR_NOOP("CPanelControllers", "Right Thumbstick Button"), nullptr},
    {KL_TR_NOOP("CPanelControllers", "Left Shoulder Button"), nullptr},
    {KL_TR_NOOP("CPanelControllers", "Right Shoulder Button"), nullptr},
    {KL_TR_NOOP("CPanelControllers", "D-Pad (Up)"), nullptr},
    {KL_TR_NOOP("CPanelControllers", "D-Pad (Down)"), nullptr},
    {KL_TR_NOOP("CPanelControllers", "D-Pad (Left)"), nullptr},
    {KL_TR_NOOP("CPanelControllers", "D-Pad (Right)"), nullptr},
    {KL_TR_NOOP("CPanelControllers", "Extra Button"), nullptr},
    {KL_TR_NOOP("CPanelControllers", "Primary Right Paddle"), nullptr},
    {KL_TR_NOOP("CPanelControllers", "Primary Left Paddle"), nullptr},
    {KL_TR_NOOP("CPanelControllers", "Secondary Right Paddle"), nullptr},
    {KL_TR_NOOP("CPanelControllers", "Secondary Left Paddle"), nullptr},
    {"UNKNOWN", nullptr},
    {"UNKNOWN", nullptr},
    {"UNKNOWN", nullptr},
    {"UNKNOWN", nullptr},
    {"UNKNOWN", nullptr},
    {"UNKNOWN", nullptr},
    {KL_TR_NOOP("CPanelControllers", "Left Thumbstick (Left)"), nullptr},
    {KL_TR_NOOP("CPanelControllers", "Left Thumbstick (Right)"), nullptr},
    {KL_TR_NOOP("CPanelControllers", "Left Thumbstick (Up)"), nullptr},
    {KL_TR_NOOP("CPanelControllers", "Left Thumbstick (Down)"), nullptr},
    {KL_TR_NOOP("CPanelControllers", "Right Thumbstick (Left)"), nullptr},
    {KL_TR_NOOP("CPanelControllers", "Right Thumbstick (Right)"), nullptr},
    {KL_TR_NOOP("CPanelControllers", "Right Thumbstick (Up)"), nullptr},
    {KL_TR_NOOP("CPanelControllers", "Right Thumbstick (Down)"), nullptr},
    {KL_TR_NOOP("CPanelControllers", "Left Trigger"), nullptr},
    {KL_TR_NOOP("CPanelControllers", "Right Trigger"), nullptr},
};

// Highlight table at scale 1 (picture units).
struct HighlightRow_t {
    const char *m_pszImage;
    int m_nX, m_nY, m_nWidth;
};
const HighlightRow_t k_rgHighlights[k_nControllerElements] = {
    {"controller_button", 314, 118, 0},    {"controller_button", 341, 92, 0},
    {"controller_button", 288, 92, 0},     {"controller_button", 314, 65, 0},
    {"controller_button", 156, 77, 0},     {"controller_button", 197, 74, 58},
    {"controller_button", 245, 77, 0},     {"controller_button", 80, 84, 58},
    {"controller_button", 247, 137, 58},   {"controller_button", 60, 20, 0},
    {"controller_button", 338, 20, 0},     {"controller_button", 147, 115, 0},
    {"controller_button", 147, 164, 0},    {"controller_button", 122, 140, 0},
    {"controller_button", 171, 140, 0},    {"controller_button", 202, 115, 0},
    {"controller_button", 116, 117, 0},    {"controller_button", 282, 117, 0},
    {"controller_button", 116, 152, 0},    {"controller_button", 282, 152, 0},
    {nullptr, 0, 0, 0},                    {nullptr, 0, 0, 0},
    {nullptr, 0, 0, 0},                    {nullptr, 0, 0, 0},
    {nullptr, 0, 0, 0},                    {nullptr, 0, 0, 0},
    {"controller_axis_left", 80, 83, 60},  {"controller_axis_right", 80, 83, 60},
    {"controller_axis_up", 80, 83, 60},    {"controller_axis_down", 80, 83, 60},
    {"controller_axis_left", 247, 136, 60}, {"controller_axis_right", 247, 136, 60},
    {"controller_axis_up", 247, 136, 60},  {"controller_axis_down", 247, 136, 60},
    {"controller_axis_down", 81, 12, 0},   {"controller_axis_down", 317, 12, 0},
};

bool BIsAxisElement(int nElement) { return nElement >= k_nFirstAxisElement && nElement < k_nControllerElements; }

// The SDL axis of a stick-direction or trigger element.
int AxisOfElement(int nElement)
{
    if (nElement >= k_nLeftTriggerElement)
        return SDL_CONTROLLER_AXIS_TRIGGERLEFT + (nElement - k_nLeftTriggerElement);
    return (nElement - k_nFirstAxisElement) / 2;
}

std::string ElementName(int nElement, bool bWholeAxis)
{
    const char *psz = nullptr;
    std::string sPrefix;
    if (nElement < k_nControllerButtonElements) {
        psz = KlGetGamepadStringForButton(nElement);
    } else {
        psz = KlGetGamepadStringForAxis(AxisOfElement(nElement));
        if (nElement < k_nLeftTriggerElement && !bWholeAxis)
            sPrefix = (nElement - k_nFirstAxisElement) % 2 == 0 ? "-" : "+";
    }
    return psz ? sPrefix + psz : std::string();
}

// Joins the two halves of a stick axis (k and k + 1) into one whole-axis binding when both are
// on the same joystick axis with the same rest value.
bool BMergeAxisHalves(ControllerBinding_t *pBindings, int k)
{
    ControllerBinding_t &neg = pBindings[k];
    ControllerBinding_t &pos = pBindings[k + 1];
    if (neg.m_eType != k_EControllerBindingAxis || pos.m_eType != k_EControllerBindingAxis ||
        neg.m_nIndex != pos.m_nIndex || neg.m_nValue != pos.m_nValue)
        return false;
    neg.m_nValue = neg.m_nValueEnd;
    neg.m_nValueEnd = pos.m_nValueEnd;
    pos = ControllerBinding_t();
    return true;
}

bool BIsUTF8Continuation(unsigned char ch) { return (ch & 0xC0) == 0x80; }

} // namespace

const char *GetElementPrompt(int nElement, bool bPlayStationLabels)
{
    if (nElement < 0 || nElement >= k_nControllerElements)
        return "UNKNOWN";
    const ElementPrompt_t &row = k_rgPrompts[nElement];
    return bPlayStationLabels && row.m_pszPlayStation ? row.m_pszPlayStation : row.m_pszPrompt;
}

const char *GetFaceButtonLabelPrompt(int eLabel)
{
    // The labels run A, B, X, Y, then Cross, Circle, Square, Triangle: the prompts of the four
    // face elements, without and with PlayStation labels.
    if (eLabel < k_EKlGamepadButtonLabelA || eLabel > k_EKlGamepadButtonLabelTriangle)
        return nullptr;
    const int nFace = (eLabel - k_EKlGamepadButtonLabelA) % 4;
    return GetElementPrompt(nFace, eLabel >= k_EKlGamepadButtonLabelCross);
}

int GetWizardHighlightElement(int nElement, bool bNintendoLayout)
{
    if (bNintendoLayout && nElement >= 0 && nElement <= 3)
        return nElement ^ 1;
    return nElement;
}

int QuantizeAxisValue(int nValue)
{
    if (nValue > 16383)
        return 32767;
    if (nValue < -16384)
        return -32768;
    return 0;
}

ControllerBinding_t MakeButtonBinding(int nButton)
{
    ControllerBinding_t b;
    b.m_eType = k_EControllerBindingButton;
    b.m_nIndex = nButton;
    b.m_bCommitted = true;
    return b;
}

ControllerBinding_t MakeHatBinding(int nHat, int nValue)
{
    ControllerBinding_t b;
    b.m_eType = k_EControllerBindingHat;
    b.m_nIndex = nHat;
    b.m_nValue = nValue;
    b.m_bCommitted = true;
    return b;
}

bool BBindingMatches(const ControllerBinding_t &stored, const ControllerBinding_t &b)
{
    if (stored.m_eType != b.m_eType)
        return false;
    if (b.m_eType != k_EControllerBindingAxis)
        return stored.m_nIndex == b.m_nIndex && stored.m_nValue == b.m_nValue && stored.m_nValueEnd == b.m_nValueEnd &&
               stored.m_bCommitted == b.m_bCommitted;
    if (stored.m_nIndex != b.m_nIndex || !stored.m_bCommitted)
        return false;
    int nStoredMin = std::min(stored.m_nValue, stored.m_nValueEnd), nStoredMax = std::max(stored.m_nValue, stored.m_nValueEnd);
    int nMin = std::min(b.m_nValue, b.m_nValueEnd), nMax = std::max(b.m_nValue, b.m_nValueEnd);
    return nStoredMin <= nMin && nStoredMax >= nMax;
}

bool BIsAxisJitter(const AxisMotion_t &t, int nValue) { return t.m_bHasRest && std::abs(nValue - t.m_nPrevValue) < k_nAxisJitter; }

bool BTrackAxisMotion(AxisMotion_t &t, int nAxis, int nValue, bool bHasInitial, int nInitial, ControllerBinding_t *pBinding)
{
    if (t.m_bHasRest) {
        if (BIsAxisJitter(t, nValue))
            return false;
        t.m_nPrevValue = nValue;
    } else {
        t.m_bHasRest = bHasInitial;
        t.m_nPrevValue = nValue;
        t.m_nRestValue = t.m_nPeakValue = nInitial;
    }
    int nCurrent = std::abs(nValue - t.m_nRestValue);
    int nFarthest = std::abs(t.m_nPeakValue - t.m_nRestValue);
    if (nFarthest < nCurrent) {
        t.m_nPeakValue = nValue;
        nFarthest = nCurrent;
    }
    if (nFarthest < k_nAxisBindDistance)
        return false;
    pBinding->m_eType = k_EControllerBindingAxis;
    pBinding->m_nIndex = nAxis;
    pBinding->m_nValue = QuantizeAxisValue(t.m_nRestValue);
    pBinding->m_nValueEnd = QuantizeAxisValue(t.m_nPeakValue);
    pBinding->m_bCommitted = nCurrent <= k_nAxisCommitDistance;
    return true;
}

void CMappingWizard::Start(int nAxes, bool bNintendoLayout, bool bReverseDiamondLayout)
{
    m_vecAxes.assign(nAxes > 0 ? size_t(nAxes) : 0, AxisMotion_t());
    m_bNintendoLayout = bNintendoLayout;
    m_bReverseDiamondLayout = bReverseDiamondLayout;
    ClearBindings();
    m_iStep = 0;
    m_bCommitted = false;
}

void CMappingWizard::ClearBindings()
{
    for (ControllerBinding_t &b : m_rgBindings)
        b = ControllerBinding_t();
}

void CMappingWizard::GoToStep(int iStep)
{
    if (iStep < 0 || iStep >= k_nBindingSteps)
        return;
    m_iStep = iStep;
    m_rgBindings[CurrentElement()] = ControllerBinding_t();
    for (AxisMotion_t &t : m_vecAxes)
        t.m_nPeakValue = t.m_nRestValue;
    m_bCommitted = false;
}

bool CMappingWizard::BAxisHasRest(int nAxis) const
{
    return nAxis >= 0 && nAxis < AxisCount() && m_vecAxes[size_t(nAxis)].m_bHasRest;
}

EWizardOffer CMappingWizard::OnAxisMotion(int nAxis, int nValue, bool bHasInitial, int nInitial, AxisEventSeen_t *pSeen)
{
    if (nAxis < 0 || nAxis >= AxisCount())
        return k_EWizardOfferIgnored;
    AxisMotion_t &t = m_vecAxes[size_t(nAxis)];
    AxisEventSeen_t seen;
    seen.m_bPassed = !BIsAxisJitter(t, nValue);
    const bool bBinds = BTrackAxisMotion(t, nAxis, nValue, bHasInitial, nInitial, &seen.m_offered);
    if (pSeen)
        *pSeen = seen;
    return bBinds ? OfferBinding(seen.m_offered) : k_EWizardOfferIgnored;
}

EWizardOffer CMappingWizard::OfferBinding(const ControllerBinding_t &b)
{
    // Input already bound to an element steers the wizard through the face buttons.
    for (int k = 0; k < k_nControllerElements; ++k) {
        if (!BBindingMatches(m_rgBindings[k], b))
            continue;
        if (m_bNintendoLayout == m_bReverseDiamondLayout) {
            if (k == 0)
                return k_EWizardOfferNext;
            if (k == 1)
                return k_EWizardOfferPrev;
            if (k == 3)
                return k_EWizardOfferRestart;
        } else {
            if (k == 0)
                return k_EWizardOfferPrev;
            if (k == 1)
                return k_EWizardOfferNext;
            if (k == 2)
                return k_EWizardOfferRestart;
        }
        return k_EWizardOfferIgnored;
    }

    int e = CurrentElement();
    const ControllerBinding_t &s = m_rgBindings[e];
    if (s.m_eType != k_EControllerBindingNone) {
        bool bDPad = e >= k_nFirstDPadElement && e <= k_nLastDPadElement;
        if (bDPad && s.m_eType == k_EControllerBindingHat)
            return k_EWizardOfferKept;
        bool bSuits = BIsAxisElement(e) ? s.m_eType == k_EControllerBindingAxis : s.m_eType != k_EControllerBindingAxis;
        if (bSuits && !(b.m_eType == k_EControllerBindingAxis && b.m_nIndex <= s.m_nIndex))
            return k_EWizardOfferKept;
    }
    m_rgBindings[e] = b;
    if (!b.m_bCommitted) {
        m_bCommitted = false;
        return k_EWizardOfferStored;
    }
    if (m_bCommitted)
        return k_EWizardOfferStored;
    m_bCommitted = true;
    return k_EWizardOfferStoredAdvance;
}

std::string SanitizeMappingName(const std::string &sName)
{
    std::string s;
    for (unsigned char ch : sName)
        if (ch != ',' && ch >= 0x20 && ch != 0x7F)
            s += char(ch);
    size_t iFirst = s.find_first_not_of(" \t");
    if (iFirst == std::string::npos)
        return std::string();
    size_t iLast = s.find_last_not_of(" \t");
    return s.substr(iFirst, iLast - iFirst + 1);
}

std::string GetBindingText(const ControllerBinding_t &b)
{
    char sz[32];
    switch (b.m_eType) {
    case k_EControllerBindingButton:
        snprintf(sz, sizeof(sz), "b%d", b.m_nIndex);
        return sz;
    case k_EControllerBindingHat:
        snprintf(sz, sizeof(sz), "h%d.%d", b.m_nIndex, b.m_nValue);
        return sz;
    case k_EControllerBindingAxis:
        if (b.m_nValue == 0 && b.m_nValueEnd == -32768)
            snprintf(sz, sizeof(sz), "-a%d", b.m_nIndex);
        else if (b.m_nValue == 0 && b.m_nValueEnd == 32767)
            snprintf(sz, sizeof(sz), "+a%d", b.m_nIndex);
        else
            snprintf(sz, sizeof(sz), "a%d%s", b.m_nIndex, b.m_nValue > b.m_nValueEnd ? "~" : "");
        return sz;
    default:
        return std::string();
    }
}

std::string ZeroGUIDCRC(const std::string &sGUID)
{
    std::string s = sGUID;
    for (size_t i = 4; i < 8 && i < s.size(); ++i)
        s[i] = '0';
    return s;
}

std::string ComposeMappingLine(const MappingLineInput_t &input)
{
    constexpr size_t k_cchMax = k_cchMappingLineBuffer - 1;
    std::string sTail;
    char szCRC[16] = "";
    if (input.m_unCRC != 0)
        snprintf(szCRC, sizeof(szCRC), "crc:%.4x,", input.m_unCRC & 0xFFFF);
    std::string sPlatform = "platform:" + input.m_sPlatform + ",";

    // The header: GUID, name, platform, CRC. A name too long to leave room is cut whole characters.
    std::string sName = SanitizeMappingName(input.m_sName);
    size_t cchFixed = input.m_sGUID.size() + 1 + 1 + sPlatform.size() + strlen(szCRC) + 1;
    if (cchFixed + sName.size() > k_cchMax) {
        size_t cch = cchFixed < k_cchMax ? k_cchMax - cchFixed : 0;
        while (cch > 0 && cch < sName.size() && BIsUTF8Continuation((unsigned char)sName[cch]))
            --cch;
        sName.resize(std::min(cch, sName.size()));
    }
    std::string sLine = input.m_sGUID + "," + sName + "," + sPlatform + szCRC;

    ControllerBinding_t rgBindings[k_nControllerElements];
    for (int k = 0; k < k_nControllerElements; ++k)
        rgBindings[k] = input.m_pBindings ? input.m_pBindings[k] : ControllerBinding_t();
    bool rgWhole[k_nControllerElements] = {};
    for (int k = k_nFirstAxisElement; k < k_nLeftTriggerElement; k += 2)
        rgWhole[k] = BMergeAxisHalves(rgBindings, k);

    std::vector<std::string> vecEntries;
    for (int k = 0; k < k_nControllerElements; ++k) {
        if (rgBindings[k].m_eType == k_EControllerBindingNone)
            continue;
        std::string sElement = ElementName(k, rgWhole[k]);
        if (!sElement.empty())
            vecEntries.push_back(sElement + ":" + GetBindingText(rgBindings[k]) + ",");
    }
    if (input.m_bNintendoLayout)
        vecEntries.push_back("hint:SDL_GAMECONTROLLER_USE_BUTTON_LABELS:=1,");
    // Entries that do not fit are left out whole: a cut entry would be a binding SDL misreads.
    for (const std::string &sEntry : vecEntries) {
        if (sLine.size() + sEntry.size() + 1 > k_cchMax)
            break;
        sLine += sEntry;
    }
    sLine += "\n";
    return sLine;
}

bool BSaveMappingLine(const std::string &sPath, const std::string &sLine, std::string *psError)
{
    std::string sTemp = sPath + ".new";
    std::ofstream out(sTemp, std::ios::binary | std::ios::trunc);
    if (!out) {
        *psError = "Couldn't write to " + sTemp;
        return false;
    }
    // A failure after the temporary file was made removes it; the mapping file is untouched.
    auto Abandon = [&](const std::string &sWhy) {
        *psError = sWhy;
        out.close();
        std::remove(sTemp.c_str());
        return false;
    };
    std::string sPrefix = sLine.substr(0, sLine.find(',') + 1);
    std::string sNewLine = sLine.size() && sLine.back() == '\n' ? sLine : sLine + "\n";
    bool bReplaced = false;
    // Only a file that is not there gets the new line alone: one that is there but cannot be
    // read (or fails while being read) must not be replaced, or every other mapping is lost.
    errno = 0;
    std::ifstream in(sPath, std::ios::binary);
    if (!in.is_open() && errno != ENOENT)
        return Abandon("Couldn't read " + sPath);
    std::string sExisting;
    // Lines of any length are copied whole.
    while (in && std::getline(in, sExisting)) {
        if (sExisting.compare(0, sPrefix.size(), sPrefix) == 0) {
            out << sNewLine;
            bReplaced = true;
        } else {
            out << sExisting << "\n";
        }
    }
    if (in.bad())
        return Abandon("Couldn't read " + sPath);
    if (!bReplaced)
        out << sNewLine;
    out.close();
    if (!out)
        return Abandon("Couldn't write to " + sTemp);
    // rename replaces the mapping file in one step: readers see the old file or the new one.
    if (std::rename(sTemp.c_str(), sPath.c_str()) != 0) {
        *psError = "Couldn't rename " + sTemp + " to " + sPath;
        return false;
    }
    return true;
}

DiagramHighlight_t GetDiagramHighlight(int nElement, float flScale)
{
    DiagramHighlight_t h = {nullptr, 0, 0, 0, false};
    if (nElement < 0 || nElement >= k_nControllerElements)
        return h;
    const HighlightRow_t &row = k_rgHighlights[nElement];
    h.m_pszImage = row.m_pszImage;
    h.m_nX = (int)std::floor((float)row.m_nX * flScale);
    h.m_nY = (int)std::floor((float)row.m_nY * flScale);
    h.m_nWidth = (int)std::floor((float)row.m_nWidth * flScale);
    h.m_bBackPicture = nElement >= k_nFirstPaddleElement && nElement <= k_nLastPaddleElement;
    return h;
}

const char *GetDiagramFrontPicture(bool bPlayStationLabels, bool bNintendoLayout)
{
    if (bPlayStationLabels)
        return "panelcontroller_map_ps";
    return bNintendoLayout ? "panelcontroller_map_a_east" : "panelcontroller_map_a_south";
}
