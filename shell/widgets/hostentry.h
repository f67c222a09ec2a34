// CHostEntry: an on-screen keyboard for typing a host address (an IP address or a host name)
// with a controller, a TV remote or a mouse: a text field above a grid of character keys with
// "Done" and "Cancel". Only digits, ASCII letters, '.' and '-' can be typed. GUI thread only.
#pragma once

#include "shell/widgets/keypadbase.h"

// One character key, showing its character; '<' is backspace (no text, the style sheet gives it
// its icon). The "key" property holds the character for the style sheet.
class CKeyButton : public CKeypadKey
{
    Q_OBJECT
public:
    explicit CKeyButton(char cKey, QWidget *pParent = nullptr) : CKeypadKey(cKey, "key", true, pParent) {}
};

class CHostEntry : public CKeypadBase
{
    Q_OBJECT
public:
    // Rows and columns of the key table.
    static constexpr int k_nKeyRows = 4;
    static constexpr int k_nKeyColumns = 12;
    // Minimum width of the empty column between the digits and the letters.
    static constexpr int k_nGapColumnWidth = 10;

    explicit CHostEntry(QWidget *pParent = nullptr);
    // The key showing cKey (the first when it stands twice), or null.
    QWidget *KeyFor(char cKey) const;
};
