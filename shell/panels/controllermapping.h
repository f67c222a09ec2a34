// The rules of the controller mapping wizard, free of Qt: the 36 gamepad elements and the 30
// steps that ask for them, how raw joystick input becomes a binding (axis tracking with its
// jitter filter and thresholds, hats, button releases), which input steers the wizard instead
// of being stored, how bindings replace each other, the SDL gamepad mapping line built from
// them, the update of the mapping file, and where the controller diagram puts each highlight.
//
// Plain data and pure functions; the controllers panel owns one CMappingWizard per run and
// calls it on the GUI thread.
#pragma once

#include <string>
#include <vector>

// Elements: 0-25 are SDL3 gamepad buttons, 26-33 stick directions, 34 and 35 the triggers.
constexpr int k_nControllerElements = 36;
constexpr int k_nControllerButtonElements = 26;
constexpr int k_nFirstAxisElement = 26;
constexpr int k_nFirstPaddleElement = 16;
constexpr int k_nLastPaddleElement = 19;
constexpr int k_nFirstDPadElement = 11;
constexpr int k_nLastDPadElement = 14;
constexpr int k_nLeftTriggerElement = 34;
constexpr int k_nRightTriggerElement = 35;
// The steps the wizard asks for, in order.
constexpr int k_nBindingSteps = 30;
extern const int k_rgBindingOrder[k_nBindingSteps];

// Input thresholds (raw SDL axis units).
constexpr int k_nAxisJitter = 410;          // smaller changes of an axis are ignored
constexpr int k_nAxisBindDistance = 16000;  // distance from rest that makes a binding
constexpr int k_nAxisCommitDistance = 10000; // back within this of rest commits it
constexpr int k_nButtonGraceMs = 100;       // releases this soon after the start are ignored
// The mapping line lives in a buffer of this many bytes: at most one less in characters.
constexpr int k_cchMappingLineBuffer = 1024;

enum EControllerBindingType {
    k_EControllerBindingNone = 0,
    k_EControllerBindingButton = 1,
    k_EControllerBindingAxis = 2,
    k_EControllerBindingHat = 3,
};

struct ControllerBinding_t {
    EControllerBindingType m_eType = k_EControllerBindingNone;
    int m_nIndex = 0;
    int m_nValue = 0;    // hat: SDL hat mask; axis: quantized rest value
    int m_nValueEnd = 0; // axis: quantized farthest value
    bool m_bCommitted = false;
};

struct AxisMotion_t {
    bool m_bHasRest = false;
    int m_nPrevValue = 0;
    int m_nRestValue = 0;
    int m_nPeakValue = 0;
};

// The prompt of an element, untranslated ("Cross" and the like for PlayStation labels where the
// element has one); "UNKNOWN" for those never asked and for a number outside 0-35. Never null.
const char *GetElementPrompt(int nElement, bool bPlayStationLabels);
// The prompt text of a face-button label (EKlGamepadButtonLabel: "A" to "Y", "Cross" to
// "Triangle", untranslated, the words of the prompts above); null for an unknown label.
const char *GetFaceButtonLabelPrompt(int eLabel);
// The highlight that stands for an element in the wizard: on the Nintendo layout the face
// buttons swap (0 with 1, 2 with 3), since the button named A sits on the east side. Every other
// number, out-of-range ones included, is returned as it is; never fails.
int GetWizardHighlightElement(int nElement, bool bNintendoLayout);

// An axis value snapped to -32768 (below -16384), 32767 (above 16383) or 0; never fails.
int QuantizeAxisValue(int nValue);
// A committed binding of that button, or of that hat at that SDL hat mask; no number is checked
// (the caller passes SDL's own), so these cannot fail.
ControllerBinding_t MakeButtonBinding(int nButton);
ControllerBinding_t MakeHatBinding(int nHat, int nValue);
// Whether input b is the same as the stored binding (for axes: within the stored range).
bool BBindingMatches(const ControllerBinding_t &stored, const ControllerBinding_t &b);

// Whether an axis value is too close to the tracker's last one to count (the axis has its rest
// value and moved less than k_nAxisJitter); such events change nothing. Never fails.
bool BIsAxisJitter(const AxisMotion_t &motion, int nValue);
// One axis event through the tracker. bHasInitial/nInitial are SDL's initial state of the axis
// (read only while the tracker has no rest value). True with *pBinding filled when the axis is
// far enough from rest to bind; false when the event is jitter or too small.
bool BTrackAxisMotion(AxisMotion_t &motion, int nAxis, int nValue, bool bHasInitial, int nInitial,
                      ControllerBinding_t *pBinding);

// What the panel does after input was offered to the wizard.
enum EWizardOffer {
    k_EWizardOfferIgnored = 0,      // nothing changes
    k_EWizardOfferStored,           // stored; no advance pending (uncommitted, or already pending)
    k_EWizardOfferStoredAdvance,    // stored and committed: start the advance timer
    k_EWizardOfferNext,             // navigation: skip the step
    k_EWizardOfferPrev,             // navigation: back one step
    k_EWizardOfferRestart,          // navigation: start again
    k_EWizardOfferKept,             // the step's binding is kept (it suffices); nothing stored
};

// What one axis event did besides its offer, for the panel's log: whether it passed the jitter
// filter, and the binding it offered (type None when the axis was not far enough to bind).
struct AxisEventSeen_t {
    bool m_bPassed = false;
    ControllerBinding_t m_offered;
};

// The state of one wizard run: bindings, axis trackers and the step.
class CMappingWizard
{
public:
    void Start(int nAxes, bool bNintendoLayout, bool bReverseDiamondLayout);
    int CurrentStep() const { return m_iStep; }
    // The element the current step asks for; always valid (GoToStep keeps the step in range).
    int CurrentElement() const { return k_rgBindingOrder[m_iStep]; }
    // nElement must be 0-35: no check is made. An element not bound yet has type None.
    const ControllerBinding_t &Binding(int nElement) const { return m_rgBindings[nElement]; }
    const ControllerBinding_t *Bindings() const { return m_rgBindings; }
    bool BCommitted() const { return m_bCommitted; }
    // Moves to step i (0 <= i < k_nBindingSteps): clears that element's binding, resets every
    // axis peak to its rest value and the pending advance. A step outside that range changes
    // nothing.
    void GoToStep(int iStep);
    void ClearBindings();
    // Offers input for the current step (see EWizardOffer). Input already bound to an element
    // steers instead (next, back or restart for three of the face buttons, ignored for the
    // rest); k_EWizardOfferKept, nothing stored, when the step's binding is a hat on a d-pad
    // element or of the kind that suits the element and b is no axis of a lower or equal number.
    EWizardOffer OfferBinding(const ControllerBinding_t &b);
    // An axis event; as OfferBinding when it binds. k_EWizardOfferIgnored for an axis outside
    // the tracker, for jitter and for motion still too small to bind. *pSeen (when given) says
    // what the event did; for an axis outside the tracker it is left as constructed.
    EWizardOffer OnAxisMotion(int nAxis, int nValue, bool bHasInitial, int nInitial, AxisEventSeen_t *pSeen = nullptr);
    // Whether the axis has its rest value (so SDL's initial state need not be read).
    bool BAxisHasRest(int nAxis) const;
    int AxisCount() const { return int(m_vecAxes.size()); }
    // The tracker of an axis; null outside the tracker.
    const AxisMotion_t *Axis(int nAxis) const { return nAxis >= 0 && nAxis < AxisCount() ? &m_vecAxes[size_t(nAxis)] : nullptr; }

private:
    ControllerBinding_t m_rgBindings[k_nControllerElements];
    std::vector<AxisMotion_t> m_vecAxes;
    int m_iStep = 0;
    bool m_bCommitted = false;
    bool m_bNintendoLayout = false;
    bool m_bReverseDiamondLayout = false;
};

// What the mapping line is made of.
struct MappingLineInput_t {
    std::string m_sGUID;     // 32 hex digits, the CRC bytes already zeroed
    std::string m_sName;     // the device's name as SDL gives it
    std::string m_sPlatform; // SDL_GetPlatform()
    unsigned m_unCRC = 0;    // the GUID's CRC; 0 none
    bool m_bNintendoLayout = false;
    const ControllerBinding_t *m_pBindings = nullptr; // k_nControllerElements entries
};

// The name as it goes into a line: commas and control characters removed, white space trimmed;
// empty when nothing else is left. Never fails.
std::string SanitizeMappingName(const std::string &sName);
// The binding text of one binding ("b3", "h0.4", "-a1", "+a5", "a2", "a0~"); empty for none.
std::string GetBindingText(const ControllerBinding_t &b);
// The SDL gamepad mapping line, ending in ",\n". At most k_cchMappingLineBuffer - 1 characters:
// entries that do not fit are left out whole (never cut inside), and an over-long name is cut
// at a character boundary. Elements SDL2 has no name for (misc 2-6) are left out, and a null
// m_pBindings gives a line without entries; never fails.
std::string ComposeMappingLine(const MappingLineInput_t &input);
// The GUID text with its two CRC bytes (bytes 2 and 3, hex digits 4-7) set to zero; a text
// shorter than 8 characters has only the digits it holds from the fifth on zeroed (none when
// it has 4 or fewer). Never fails.
std::string ZeroGUIDCRC(const std::string &sGUID);

// Writes the line into the mapping file at sPath: lines beginning with the line's GUID and
// comma are replaced in place, the others kept in order, and the line appended when none
// matched; a file that is not there gets the line alone. The new content goes to sPath + ".new"
// and is renamed over the file in one step, so the mapping file is never missing. False with
// *psError set ("Couldn't write to", "Couldn't read" or "Couldn't rename" and the path; nothing
// logged here) and the mapping file untouched: the temporary file cannot be written, the mapping
// file is there but cannot be read whole, or the rename fails (the temporary file is then left
// holding the content; otherwise it is removed).
bool BSaveMappingLine(const std::string &sPath, const std::string &sLine, std::string *psError);

// Where the diagram draws an element's highlight, in logical pixels at UI scale flScale.
struct DiagramHighlight_t {
    const char *m_pszImage; // pixmap name; null for none
    int m_nX, m_nY;
    int m_nWidth;           // 0 keeps the image's own size
    bool m_bBackPicture;    // placed on the back picture (the paddles)
};
// An element without a highlight (20-25: the touchpad and misc 2-6) has a null image; a number
// outside 0-35 gives that too, with every field 0 or false.
DiagramHighlight_t GetDiagramHighlight(int nElement, float flScale);
// The front picture's name for the controller's labels (PlayStation first, then the Nintendo
// layout, else the A-south picture); never null.
const char *GetDiagramFrontPicture(bool bPlayStationLabels, bool bNintendoLayout);
