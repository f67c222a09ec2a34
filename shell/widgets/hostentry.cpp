// The host-address keyboard.
#include "shell/widgets/hostentry.h"

#include <QGridLayout>

namespace {
// The key table, row by row, 12 columns: '\0' an empty cell, 'A' "Done", 'B' "Cancel",
// '<' backspace. Column 3 is a gap.
const QList<QByteArray> k_vecHostRows = {
    QByteArray("123\0abcdefg<", 12),
    QByteArray("456\0hijklmn\0", 12),
    QByteArray("789\0opqrstuB", 12),
    QByteArray("\0" "0.\0vwxyz-.A", 12),
};
} // namespace

CHostEntry::CHostEntry(QWidget *pParent)
    : CKeypadBase(pParent, QStringLiteral("^[0-9a-zA-Z\\.-]*$"), QLineEdit::Normal)
{
    QGridLayout *pGrid = nullptr;
    QWidget *pFirst = AddKeyRows(
        k_vecHostRows,
        [](char cKey) -> CKeypadKey * { return new CKeyButton(cKey); },
        &pGrid);
    pGrid->setColumnMinimumWidth(3, k_nGapColumnWidth);
    SetSelection(pFirst);
}

QWidget *CHostEntry::KeyFor(char cKey) const
{
    for (CKeyButton *pKey : findChildren<CKeyButton *>())
        if (pKey->Key() == cKey)
            return pKey;
    return nullptr;
}
