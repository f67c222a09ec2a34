// The shared keypad: field, key grid, selection and controller navigation.
#include "shell/widgets/keypadbase.h"

#include "shell/controller/controllerhandler.h"
#include "shell/widgets/focusgrid.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QRegularExpressionValidator>
#include <QTimer>

namespace {
// "Done" and "Cancel" are translated in the context of the keypad's own class (metaObject's class
// name, below), which lupdate cannot see there; these marks file them under each keypad.
[[maybe_unused]] const char *const k_rgKeypadButtonTexts[] = {
    QT_TRANSLATE_NOOP("CPINEntry", "Done"),
    QT_TRANSLATE_NOOP("CPINEntry", "Cancel"),
    QT_TRANSLATE_NOOP("CHostEntry", "Done"),
    QT_TRANSLATE_NOOP("CHostEntry", "Cancel"),
};
} // namespace

CKeypadKey::CKeypadKey(char cKey, const char *pszStyleProperty, bool bShowsCharacter, QWidget *pParent)
    : CToolButton(pParent), m_cKey(cKey)
{
    const QString sKey(QChar::fromLatin1(cKey));
    setProperty(pszStyleProperty, sKey);
    if (bShowsCharacter && cKey != '<')
        setText(sKey);
    connect(this, &QAbstractButton::clicked, this, &CKeypadKey::OnClick);
}

void CKeypadKey::OnClick()
{
    emit keyPressed(m_cKey);
}

CKeypadBase::CKeypadBase(QWidget *pParent, const QString &sValidatorPattern, QLineEdit::EchoMode eEcho)
    : TControllerEventWidget<QWidget>(pParent)
{
    m_pControllerHandler = new CControllerHandler(this);
    m_pFocusGrid = new CFocusGrid;
    connect(m_pControllerHandler, &CControllerHandler::buttonA, this, &CKeypadBase::OnButtonA);
    connect(m_pControllerHandler, &CControllerHandler::buttonB, this, &CKeypadBase::OnButtonB);
    connect(m_pControllerHandler, &CControllerHandler::directionUp, this, &CKeypadBase::OnDirectionUp);
    connect(m_pControllerHandler, &CControllerHandler::directionDown, this, &CKeypadBase::OnDirectionDown);
    connect(m_pControllerHandler, &CControllerHandler::directionLeft, this, &CKeypadBase::OnDirectionLeft);
    connect(m_pControllerHandler, &CControllerHandler::directionRight, this, &CKeypadBase::OnDirectionRight);

    auto *pLayout = new CMarginlessVBoxLayout(this);
    m_pEdit = new CLineEdit;
    // No platform on-screen keyboard: these keys are the keyboard.
    m_pEdit->setAttribute(Qt::WA_InputMethodEnabled, false);
    m_pEdit->setEchoMode(eEcho);
    m_pEdit->setValidator(new QRegularExpressionValidator(QRegularExpression(sValidatorPattern), this));
    pLayout->addWidget(m_pEdit);

    QTimer::singleShot(0, this, &CKeypadBase::OnUpdateFocus);
}

CKeypadBase::~CKeypadBase()
{
    delete m_pFocusGrid;
}

QWidget *CKeypadBase::AddKeyRows(const QList<QByteArray> &vecRows, CKeypadKey *(*pfnMakeKey)(char cKey),
                                 QGridLayout **ppGrid)
{
    auto *pKeys = new QWidget;
    auto *pGrid = new QGridLayout(pKeys);
    pGrid->setContentsMargins(0, 0, 0, 0);
    QWidget *pFirst = nullptr;
    for (int nRow = 0; nRow < int(vecRows.size()); ++nRow) {
        QList<QWidget *> vecRow;
        const QByteArray &row = vecRows[nRow];
        for (int nColumn = 0; nColumn < int(row.size()); ++nColumn) {
            char cKey = row[nColumn];
            QWidget *pKey = nullptr;
            if (cKey == '\0') {
                continue;
            } else if (cKey == 'A') {
                m_pDoneButton = new CPushButton(QCoreApplication::translate(metaObject()->className(), "Done"));
                connect(m_pDoneButton, &QAbstractButton::released, this, &CKeypadBase::OnButtonDoneClicked);
                pKey = m_pDoneButton;
            } else if (cKey == 'B') {
                m_pCancelButton = new CPushButton(QCoreApplication::translate(metaObject()->className(), "Cancel"));
                connect(m_pCancelButton, &QAbstractButton::released, this, &CKeypadBase::OnButtonCancelClicked);
                pKey = m_pCancelButton;
            } else {
                CKeypadKey *pButton = pfnMakeKey(cKey);
                connect(pButton, &CKeypadKey::keyPressed, this, &CKeypadBase::OnKeyPressed);
                pKey = pButton;
            }
            pGrid->addWidget(pKey, nRow, nColumn);
            vecRow.append(pKey);
            if (!pFirst)
                pFirst = pKey;
        }
        m_pFocusGrid->AddRow(vecRow);
    }
    layout()->addWidget(pKeys);
    if (ppGrid)
        *ppGrid = pGrid;
    return pFirst;
}

void CKeypadBase::SetSelection(QWidget *pWidget)
{
    if (pWidget == m_pSelection)
        return;
    if (m_pSelection)
        SetStyleProperty(m_pSelection, "state", "normal");
    m_pSelection = pWidget;
    if (pWidget) {
        pWidget->setFocus(Qt::OtherFocusReason);
        SetStyleProperty(pWidget, "state", "selected");
    }
}

void CKeypadBase::controllerEvent(QControllerEvent *pEvent)
{
    m_pControllerHandler->HandleControllerEvent(pEvent);
}

void CKeypadBase::OnUpdateFocus()
{
    setFocus(Qt::OtherFocusReason);
}

void CKeypadBase::OnButtonA()
{
    if (auto *pButton = qobject_cast<QAbstractButton *>(m_pSelection.data()))
        pButton->click();
    else if (m_pDoneButton)
        m_pDoneButton->click();
}

void CKeypadBase::OnButtonB()
{
    if (m_pCancelButton)
        m_pCancelButton->click();
}

void CKeypadBase::OnKeyPressed(char cKey)
{
    if (!m_pEdit)
        return;
    if (cKey == '<')
        m_pEdit->backspace();
    else
        m_pEdit->insert(QString(QChar::fromLatin1(cKey)));
}

void CKeypadBase::OnButtonDoneClicked()
{
    emit done();
}

void CKeypadBase::OnButtonCancelClicked()
{
    emit cancel();
}

void CKeypadBase::OnDirectionUp() { SetSelection(m_pFocusGrid->Up(m_pSelection)); }
void CKeypadBase::OnDirectionDown() { SetSelection(m_pFocusGrid->Down(m_pSelection)); }
void CKeypadBase::OnDirectionLeft() { SetSelection(m_pFocusGrid->Left(m_pSelection)); }
void CKeypadBase::OnDirectionRight() { SetSelection(m_pFocusGrid->Right(m_pSelection)); }
