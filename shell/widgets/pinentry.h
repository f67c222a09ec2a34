// CPINEntry: a masked PIN field above an on-screen numeric keypad, operated with the d-pad and
// A/B, the keyboard's arrows and Enter/Escape (as controller events), or the mouse; a keyboard
// user also types the PIN with the digit keys (and Backspace), as the host shows it.
//
//   1 2 3
//   4 5 6
//   7 8 9 Cancel
//     0 < Done        ('<' is backspace)
//
// Only digits can be typed; there is no length limit (the owner decides when the PIN is whole).
// GUI thread only.
#pragma once

#include "shell/widgets/keypadbase.h"

// One key of the PIN keypad, with no text: the style sheet picks its icon by the "digit" property.
class CPINButton : public CKeypadKey
{
    Q_OBJECT
public:
    explicit CPINButton(char cKey, QWidget *pParent = nullptr) : CKeypadKey(cKey, "digit", false, pParent) {}
};

class CPINEntry : public CKeypadBase
{
    Q_OBJECT
public:
    explicit CPINEntry(QWidget *pParent = nullptr);

protected:
    // Digit keys (main row or keypad) type their digit and Backspace erases, as the keys of the
    // pad do; every other key goes on as before (arrows and Enter are controller events).
    void keyPressEvent(QKeyEvent *pEvent) override;
};
