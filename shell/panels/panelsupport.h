// CPanelSupport (panel 14): the help page. Where the device opens web links it offers buttons
// for the support pages; elsewhere (a TV) it shows the support page's address as text and as a
// QR code made here with libqrencode. Both end with the feedback address and the version.
//
// The support sites, the store app id and the feedback address are settings (the shell's
// QSettings keys below); a link whose own site is not set goes to the support site, and without
// either there is no address (a link without one says so in a dialog). A link that no browser
// opens turns the panel into its address form (when the support site is set). GUI thread only.
#pragma once

#include "shell/widgets/panelbase.h"
#include "shell/widgets/paneldialog.h"

#include <QImage>
#include <QString>

class CShellApplication;

// Settings keys of the support addresses.
constexpr const char *k_pszSupportKnowledgeBaseHostKey = "supportKnowledgeBaseHost";
constexpr const char *k_pszSupportHelpHostKey = "supportHelpHost";
constexpr const char *k_pszSupportCommunityHostKey = "supportCommunityHost";
constexpr const char *k_pszSupportSiteHostKey = "supportSiteHost";
constexpr const char *k_pszSupportFeedbackEmailKey = "supportFeedbackEmail";
constexpr const char *k_pszSupportAppIDKey = "appID";

// The QR code of a text: dark modules on white with a four-module quiet zone, each module
// nModulePixels square. A null image when the text cannot be encoded (libqrencode refused it).
QImage MakeQRCodeImage(const QString &sText, int nModulePixels);

// Tests: the QR-code form on this device (which can open links); false restores the device's own.
void SetSupportPanelQRFormForTesting(bool bQRForm);

class CPanelSupport : public CPanelBase
{
    Q_OBJECT
public:
    explicit CPanelSupport(CShellApplication *pApp);

    // The addresses, from the settings; empty when their site is not set.
    static QString ImprovingWirelessURL();
    static QString TroubleshootingURL();
    static QString CommunityURL();
    static QString SupportPageURL();

public slots:
    void OnImprovingWireless();
    void OnTroubleshooting();
    void OnCommunity();
    void OnToggleBetaBuild();

private:
    void BuildLayout();
    void BuildLinkLayout();
    void BuildQRCodeLayout();
    // The version line, or an empty string when :/version.txt is missing.
    QString GetVersionText() const;
    QString AppendLanguage(const QString &sURL) const;
    CPushButton *MakeBuildSwitch();
    // Opens the address in the system browser; when that fails (or the address is empty) the
    // panel shows its address form instead, with a warning in the log; without a support site
    // set it logs the warning, and for an empty address also shows a dialog that names the
    // setting.
    void OpenOrShowAddress(const QString &sURL);
    void AddFooter(QVBoxLayout *pLayout, const QList<QWidget *> &vecButtons);

    CShellApplication *m_pShellApp;
};
