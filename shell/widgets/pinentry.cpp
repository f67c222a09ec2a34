// The PIN keypad.
#include "shell/widgets/pinentry.h"

#include <QGridLayout>
#include <QKeyEvent>

namespace {
// Rows of the keypad: '\0' an empty cell, 'A' "Done", 'B' "Cancel", '<' backspace.
const QList<QByteArray> k_vecPINRows = {
    QByteArray("123", 3),
    QByteArray("456", 3),
    QByteArray("789B", 4),
    QByteArray("\0" "0<A", 4),
};
} // namespace

CPINEntry::CPINEntry(QWidget *pParent)
    : CKeypadBase(pParent, QStringLiteral("^[0-9]*$"), QLineEdit::Password)
{
    QWidget *pFirst = AddKeyRows(
        k_vecPINRows,
        [](char cKey) -> CKeypadKey * { return new CPINButton(cKey); },
        nullptr);
    SetSelection(pFirst);
}

void CPINEntry::keyPressEvent(QKeyEvent *pEvent)
{
    const int nKey = pEvent->key();
    const bool bPlain = !(pEvent->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (bPlain && nKey >= Qt::Key_0 && nKey <= Qt::Key_9) {
        OnKeyPressed(char('0' + (nKey - Qt::Key_0)));
        return;
    }
    if (bPlain && nKey == Qt::Key_Backspace) {
        OnKeyPressed('<');
        return;
    }
    CKeypadBase::keyPressEvent(pEvent);
}
