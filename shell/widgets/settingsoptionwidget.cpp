// The settings option widget.
#include "shell/widgets/settingsoptionwidget.h"

#include "shell/widgets/widgetkit.h"

CSettingsOptionWidget::CSettingsOptionWidget(const QString &sName, QWidget *pParent)
    : QFrame(pParent), m_sName(sName)
{
    m_pLeftButton = new CTransparentButton;
    m_pLeftButton->setProperty("type", "SettingsOptionButtonLeft");
    m_pLeftButton->setFocusPolicy(Qt::NoFocus);
    m_pLeftButton->hide();
    m_pLabel = new QLabel;
    m_pLabel->setProperty("type", "SettingsOptionButtonLabel");
    m_pRightButton = new CTransparentButton;
    m_pRightButton->setProperty("type", "SettingsOptionButtonRight");
    m_pRightButton->setFocusPolicy(Qt::NoFocus);
    m_pRightButton->hide();
    connect(m_pLeftButton, &QAbstractButton::clicked, this, &CSettingsOptionWidget::OnDirectionLeft);
    connect(m_pRightButton, &QAbstractButton::clicked, this, &CSettingsOptionWidget::OnDirectionRight);

    auto *pLayout = new CMarginlessHBoxLayout(this);
    pLayout->addWidget(m_pLeftButton);
    pLayout->addWidget(m_pLabel);
    pLayout->addWidget(m_pRightButton);
}

QString CSettingsOptionWidget::CurrentText() const
{
    return m_pLabel->text();
}

void CSettingsOptionWidget::AddOption(const QString &sValue, const QString &sText)
{
    m_vecOptions.append({sValue, sText});
    RefreshLabel();
    if (m_vecOptions.size() > 1) {
        m_pLeftButton->show();
        m_pRightButton->show();
    }
}

void CSettingsOptionWidget::SetValue(const QString &sValue)
{
    m_sValue = sValue;
    RefreshLabel();
}

void CSettingsOptionWidget::SetOptionText(const QString &sValue, const QString &sText)
{
    for (int i = 0; i < int(m_vecOptions.size()); ++i) {
        if (m_vecOptions[i].first != sValue)
            continue;
        m_vecOptions[i].second = sText;
        if (i == m_nCurrent)
            m_pLabel->setText(sText);
    }
}

void CSettingsOptionWidget::RefreshLabel()
{
    for (int i = 0; i < int(m_vecOptions.size()); ++i) {
        if (m_vecOptions[i].first == m_sValue) {
            m_nCurrent = i;
            m_pLabel->setText(m_vecOptions[i].second);
            return;
        }
    }
    m_pLabel->clear();
}

void CSettingsOptionWidget::Move(int nStep)
{
    int nCount = int(m_vecOptions.size());
    if (!isEnabled() || nCount == 0)
        return;
    m_nCurrent = ((m_nCurrent + nStep) % nCount + nCount) % nCount;
    m_pLabel->setText(m_vecOptions[m_nCurrent].second);
    emit valueChanged(m_sName, m_vecOptions[m_nCurrent].first);
}

void CSettingsOptionWidget::OnDirectionLeft()
{
    Move(-1);
}

void CSettingsOptionWidget::OnDirectionRight()
{
    Move(1);
}
