// Placeholder panels: what the shell shows until the real panel classes are installed. The logo
// panel shows the logo and advances 3 s after it was first drawn; the others show their number and a button that
// advances (the welcome placeholder also marks the welcome as shown) or goes back.
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "shell/clicksound.h"
#include "shell/shellapplication.h"
#include "shell/shellsettingsstore.h"

namespace {

constexpr int k_nLogoPanelMs = 3000;

class CPlaceholderPanel : public QFrame
{
public:
    CPlaceholderPanel(CShellApplication &app, int nPanel) : m_app(app)
    {
        setProperty("type", "Panel");
        setObjectName(QStringLiteral("PlaceholderPanel%1").arg(nPanel));
        auto *pLayout = new QVBoxLayout(this);
        if (nPanel == k_EShellPanelLogo) {
            setProperty("type", "PanelLogo");
            auto *pImage = new QLabel(this);
            pImage->setProperty("type", "PanelLogoImage");
            pImage->setAlignment(Qt::AlignCenter);
            pLayout->addWidget(pImage, 1, Qt::AlignCenter);
            m_bLogo = true;
            return;
        }
        auto *pTitle = new QLabel(QCoreApplication::translate("CPanelPlaceholder", "Panel %1").arg(nPanel), this);
        pTitle->setProperty("type", "PanelTitle");
        pTitle->setAlignment(Qt::AlignCenter);
        pLayout->addStretch(1);
        pLayout->addWidget(pTitle, 0, Qt::AlignHCenter);
        bool bAdvance = nPanel == k_EShellPanelWelcome;
        auto *pButton = new QPushButton(bAdvance ? QCoreApplication::translate("CPanelPlaceholder", "Get Started") : QCoreApplication::translate("CPanelPlaceholder", "Back"), this);
        pButton->setObjectName(QStringLiteral("PlaceholderButton"));
        pButton->setProperty("type", bAdvance ? "PanelWelcomeButton" : "PanelBottomButton");
        connect(pButton, &QPushButton::clicked, this, [] { PlayClickSound(); });
        connect(pButton, &QPushButton::clicked, this, [this, bAdvance] {
            if (bAdvance) {
                (void)BSetShellSetting(k_EShellSettingWelcomeShown, true);
                m_app.AdvancePanel();
            } else {
                m_app.Back();
            }
        });
        pLayout->addWidget(pButton, 0, Qt::AlignHCenter);
        pLayout->addStretch(1);
        // Focus once the panel is in the window (a hidden widget does not take it).
        QTimer::singleShot(0, pButton, [pButton] { pButton->setFocus(); });
    }

protected:
    // The logo stays 3 s from the moment it is first drawn, however long the window took to come up.
    void paintEvent(QPaintEvent *pEvent) override
    {
        QFrame::paintEvent(pEvent);
        if (m_bLogo && !m_bTimerStarted) {
            m_bTimerStarted = true;
            QTimer::singleShot(k_nLogoPanelMs, this, [this] { m_app.AdvancePanel(); });
        }
    }

private:
    CShellApplication &m_app;
    bool m_bLogo = false;
    bool m_bTimerStarted = false;
};

} // namespace

QWidget *CreatePlaceholderPanel(CShellApplication &app, int nPanel) { return new CPlaceholderPanel(app, nPanel); }
