// The support panel (see panelsupport.h).
#include "shell/panels/panelsupport.h"

#include "shell/shellapplication.h"
#include "shell/shellsystem.h"
#include "shell/widgets/focusgrid.h"

#include <QDesktopServices>
#include <QFile>
#include <QPainter>
#include <QSettings>
#include <QUrl>
#include <QtDebug>

#include <qrencode.h>

namespace {

constexpr int k_nQRQuietZoneModules = 4;
constexpr int k_nQRCodeSize = 269; // logical pixels at UI scale 1
bool g_bQRFormForTesting = false;

QString Setting(const char *pszKey, const char *pszDefault)
{
    return QSettings().value(pszKey, QString::fromLatin1(pszDefault)).toString();
}

// The host of one kind of support address: its own setting, else the support site's (the one
// setting a deployment names first); empty when neither is set, so no address is made up.
QString SupportHost(const char *pszKindKey)
{
    const QString sHost = Setting(pszKindKey, "").trimmed();
    return sHost.isEmpty() ? Setting(k_pszSupportSiteHostKey, "").trimmed() : sHost;
}

// "scheme://host" and the rest, or an empty text when the host is empty.
QString Address(const char *pszScheme, const QString &sHost, const QString &sRest)
{
    return sHost.isEmpty() ? QString() : QString::fromLatin1(pszScheme) + "://" + sHost + sRest;
}

QString AppID() { return QString::number(QSettings().value(k_pszSupportAppIDKey, 0u).toUInt()); }

} // namespace

void SetSupportPanelQRFormForTesting(bool bQRForm) { g_bQRFormForTesting = bQRForm; }

QImage MakeQRCodeImage(const QString &sText, int nModulePixels)
{
    QByteArray utf8 = sText.toUtf8();
    QRcode *pCode = QRcode_encodeString(utf8.constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1);
    if (!pCode)
        return QImage();
    int nModules = pCode->width + 2 * k_nQRQuietZoneModules;
    QImage image(nModules * nModulePixels, nModules * nModulePixels, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int y = 0; y < pCode->width; ++y)
        for (int x = 0; x < pCode->width; ++x)
            if (pCode->data[y * pCode->width + x] & 1)
                painter.fillRect((x + k_nQRQuietZoneModules) * nModulePixels, (y + k_nQRQuietZoneModules) * nModulePixels,
                                 nModulePixels, nModulePixels, Qt::black);
    painter.end();
    QRcode_free(pCode);
    return image;
}

QString CPanelSupport::ImprovingWirelessURL()
{
    return Address("https", SupportHost(k_pszSupportKnowledgeBaseHostKey), "/kb_article.php?ref=4950-EBNM-7843");
}

QString CPanelSupport::TroubleshootingURL()
{
    return Address("https", SupportHost(k_pszSupportHelpHostKey), "/en/wizard/HelpWithGame/?appid=" + AppID());
}

QString CPanelSupport::CommunityURL()
{
    return Address("https", SupportHost(k_pszSupportCommunityHostKey), "/app/" + AppID() + "/discussions/10/");
}

QString CPanelSupport::SupportPageURL() { return Address("http", Setting(k_pszSupportSiteHostKey, "").trimmed(), "/kelvolink"); }

CPanelSupport::CPanelSupport(CShellApplication *pApp) : CPanelBase(pApp), m_pShellApp(pApp) { BuildLayout(); }

void CPanelSupport::BuildLayout()
{
    CShellSystem *pSystem = m_pShellApp ? m_pShellApp->GetShellSystem() : nullptr;
    if (!g_bQRFormForTesting && (!pSystem || pSystem->BCanOpenURLs()))
        BuildLinkLayout();
    else
        BuildQRCodeLayout();
}

CPushButton *CPanelSupport::MakeBuildSwitch()
{
    CShellSystem *pSystem = m_pShellApp ? m_pShellApp->GetShellSystem() : nullptr;
    if (!pSystem || !pSystem->BSupportsBetaBuilds())
        return nullptr;
    bool bPublic = pSystem->GetBranchName() == QLatin1String("public");
    auto *pSwitch = new CPushButton(bPublic ? tr("Switch to beta build") : tr("Switch to public build"));
    pSwitch->setProperty("type", "PanelSupportButton");
    pSwitch->setObjectName("ToggleBetaBuild");
    connect(pSwitch, &QAbstractButton::clicked, this, &CPanelSupport::OnToggleBetaBuild);
    return pSwitch;
}

// The buttons packed top-left, then the feedback and version lines at the bottom.
void CPanelSupport::AddFooter(QVBoxLayout *pLayout, const QList<QWidget *> &vecButtons)
{
    pLayout->addWidget(new CWidgetPackLeft(new CWidgetPackTop(vecButtons)));
    pLayout->addStretch();
    // The feedback address is a setting; without one the line is left out rather than showing
    // an address that reaches no one.
    const QString sFeedback = Setting(k_pszSupportFeedbackEmailKey, "");
    auto *pFeedback = new QLabel(tr("Send feedback to %1").arg(sFeedback));
    pFeedback->setObjectName("SupportFeedback");
    pFeedback->setVisible(!sFeedback.isEmpty());
    auto *pVersion = new QLabel(GetVersionText());
    pVersion->setObjectName("SupportVersion");
    pLayout->addWidget(pFeedback);
    pLayout->addWidget(pVersion);
}

void CPanelSupport::BuildLinkLayout()
{
    SetButtons(k_EPanelButtonBack);
    SetTitle(tr("Support"));
    auto *pRoot = new QWidget;
    auto *pLayout = new CMarginlessVBoxLayout(pRoot);
    auto *pGrid = new CFocusGrid;
    QList<QWidget *> vecButtons;
    struct Link_t {
        const char *m_pszName;
        QString m_sText;
        void (CPanelSupport::*m_pfnSlot)();
    } rgLinks[] = {
        {"ImprovingWireless", tr("Improving Wireless"), &CPanelSupport::OnImprovingWireless},
        {"Troubleshooting", tr("Troubleshooting"), &CPanelSupport::OnTroubleshooting},
        {"Community", tr("Community"), &CPanelSupport::OnCommunity},
    };
    for (const Link_t &link : rgLinks) {
        auto *pButton = new CPushButton(link.m_sText);
        pButton->setObjectName(link.m_pszName);
        pButton->setProperty("type", "PanelSupportButton");
        connect(pButton, &QAbstractButton::clicked, this, link.m_pfnSlot);
        vecButtons.append(pButton);
    }
    if (CPushButton *pSwitch = MakeBuildSwitch())
        vecButtons.append(pSwitch);
    for (QWidget *pButton : vecButtons)
        pGrid->AddRow(pButton);
    AddFooter(pLayout, vecButtons);
    SetContent(pRoot, pGrid);
    SetSelection(vecButtons.first());
}

void CPanelSupport::BuildQRCodeLayout()
{
    SetButtons(k_EPanelButtonBack);
    SetTitle(tr("Support"));
    auto *pRoot = new QWidget;
    auto *pLayout = new CMarginlessVBoxLayout(pRoot);
    auto *pGrid = new CFocusGrid;
    // Without a support site set there is no address to give: the form keeps only its footer.
    const QString sAddress = SupportPageURL();
    if (!sAddress.isEmpty()) {
        auto *pText = new QLabel(tr("Troubleshoot your device and connect with Kelvo Link users:\n%1\n").arg(sAddress));
        pText->setObjectName("SupportAddress");
        pLayout->addWidget(pText);
        pLayout->addWidget(new QLabel(tr("Or, simply scan this QR code below with your mobile device:")));
        // The code of the configured address, drawn here: a fixed picture could not follow the setting.
        auto *pCode = new CImageLabel;
        pCode->setObjectName("SupportQRCode");
        pCode->setProperty("type", "PanelSupportQRCode");
        pCode->setFocusPolicy(Qt::NoFocus);
        int nSize = int(k_nQRCodeSize * (m_pShellApp ? m_pShellApp->GetScale() : 1.0f));
        QImage image = MakeQRCodeImage(sAddress, 8);
        if (!image.isNull()) {
            pCode->setIcon(QIcon(QPixmap::fromImage(image.scaled(nSize, nSize, Qt::KeepAspectRatio, Qt::FastTransformation))));
            pCode->setIconSize(QSize(nSize, nSize));
        }
        pCode->setFixedSize(nSize, nSize);
        pLayout->addWidget(pCode);
    }
    QList<QWidget *> vecButtons;
    if (CPushButton *pSwitch = MakeBuildSwitch()) {
        vecButtons.append(pSwitch);
        pGrid->AddRow(pSwitch);
    }
    AddFooter(pLayout, vecButtons);
    SetContent(pRoot, pGrid);
    SetSelection(vecButtons.isEmpty() ? nullptr : vecButtons.first());
}

QString CPanelSupport::GetVersionText() const
{
    QFile file(":/version.txt");
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return tr("Kelvo Link version %1").arg(QString::fromUtf8(file.readAll()).trimmed());
}

QString CPanelSupport::AppendLanguage(const QString &sURL) const
{
    CShellSystem *pSystem = m_pShellApp ? m_pShellApp->GetShellSystem() : nullptr;
    return sURL + "&l=" + (pSystem ? pSystem->GetLanguageName() : QStringLiteral("english"));
}

void CPanelSupport::OnImprovingWireless()
{
    const QString sURL = ImprovingWirelessURL();
    OpenOrShowAddress(sURL.isEmpty() ? sURL : AppendLanguage(sURL));
}
void CPanelSupport::OnTroubleshooting() { OpenOrShowAddress(TroubleshootingURL()); }
void CPanelSupport::OnCommunity() { OpenOrShowAddress(CommunityURL()); }

void CPanelSupport::OpenOrShowAddress(const QString &sURL)
{
    if (!sURL.isEmpty() && QDesktopServices::openUrl(QUrl(sURL, QUrl::TolerantMode)))
        return;
    // No browser could be started: the user still gets the support page's address, to type or
    // scan on another device, as a device without links shows it. Without a support site set
    // there is no address to give, and the links stay as they are; a link that has no address
    // at all says so on the screen, with the setting that gives it one.
    if (SupportPageURL().isEmpty()) {
        qWarning().noquote() << QStringLiteral("Couldn't open %1 and no support site is set (setting %2)")
                                    .arg(sURL.isEmpty() ? QStringLiteral("a support page") : sURL,
                                         QLatin1String(k_pszSupportSiteHostKey));
        if (sURL.isEmpty())
            ShowDialog(new CPanelDialog(this, tr("No support site set"),
                                        tr("This link has no address yet. Name the support site as %1 in %2.")
                                            .arg(QLatin1String(k_pszSupportSiteHostKey), QSettings().fileName()),
                                        CPanelDialog::k_EButtonsOK));
        return;
    }
    qWarning().noquote() << "Couldn't open" << sURL << "in a browser; showing the support address";
    BuildQRCodeLayout();
}

void CPanelSupport::OnToggleBetaBuild()
{
    CShellSystem *pSystem = m_pShellApp ? m_pShellApp->GetShellSystem() : nullptr;
    if (!pSystem)
        return;
    pSystem->SetBranchName(pSystem->GetBranchName() != QLatin1String("public") ? QStringLiteral("public") : QStringLiteral("beta"));
    pSystem->LaunchCommand(QStringList{QStringLiteral("kelvolink")});
}
