// The shell's settings files, the start-up window defaults, the custom hosts and the relay
// network configuration download.
#include <mutex>

#include <QGuiApplication>
#include <QtDebug>

#include "common/web/webrequest.h"
#include "common/web/webrequestmanager.h"
#include "kbase/files.h"
#include "kelvonetworkingsockets/clientlib/api/ckelvonetworkingutilsqrn.h"
#include "kutil/utlbuffer.h"
#include "shell/shellapplication.h"
#include "shell/shellsettingsstore.h"
#include "shell/shellsystem.h"
#include "streaming/client/servers/servermanager.h"
#include "streaming/client/transport/streamtransport_knl.h"

namespace {

// The relay configuration: written by the download's completion on the web worker thread and
// read on the GUI thread, so the text, the flag and the cache file are written under one lock.
std::mutex g_NetworkConfigMutex;
QString g_sNetworkConfigText;
bool g_bNetworkConfigFetched = false;

struct ShellServiceSettings_t
{
    QString m_sNetworkConfigURL;
    uint32 m_unAppID = 0;
};
ShellServiceSettings_t &ServiceSettings()
{
    static ShellServiceSettings_t s_settings;
    return s_settings;
}

void OnNetworkConfigRequestComplete(IWebRequest *pRequest)
{
    if (pRequest->GetState() != k_EWebRequestDone)
        return;
    CUtlBuffer &body = pRequest->GetResponseBody();
    std::lock_guard<std::mutex> lock(g_NetworkConfigMutex);
    BWriteFile(GetPrefPath(), "qrn_config.txt", body);
    g_sNetworkConfigText = QString::fromUtf8((const char *)body.Base(), body.TellPut());
    g_bNetworkConfigFetched = true;
    // The first stream transport of this process applies it.
    SetStreamTransportNetworkConfigText(g_sNetworkConfigText.toUtf8().constData());
}

} // namespace

QString GetNetworkConfigText()
{
    std::lock_guard<std::mutex> lock(g_NetworkConfigMutex);
    return g_sNetworkConfigText;
}

bool BNetworkConfigFetched()
{
    std::lock_guard<std::mutex> lock(g_NetworkConfigMutex);
    return g_bNetworkConfigFetched;
}

void ResetNetworkConfigForTesting()
{
    std::lock_guard<std::mutex> lock(g_NetworkConfigMutex);
    g_sNetworkConfigText.clear();
    g_bNetworkConfigFetched = false;
    SetStreamTransportNetworkConfigText(nullptr);
}

void SetNetworkConfigURL(const QString &sURL) { ServiceSettings().m_sNetworkConfigURL = sURL; }
void SetShellApplicationID(uint32 unAppID) { ServiceSettings().m_unAppID = unAppID; }

QString GetNetworkConfigURL()
{
    if (!ServiceSettings().m_sNetworkConfigURL.isEmpty())
        return ServiceSettings().m_sNetworkConfigURL;
    // The networking library's own builder: one place knows the path, the universe's web host
    // and the realm suffix.
    char szURL[256];
    KelvoNetworkingSocketsLib::BuildNetworkConfigURL(ServiceSettings().m_unAppID, szURL, sizeof(szURL), false);
    return QString::fromUtf8(szURL);
}

void CShellApplication::StartNetworkConfigDownload()
{
    QByteArray url = GetNetworkConfigURL().toUtf8();
    CUtlBuffer buf;
    if (BReadFile(GetPrefPath(), "qrn_config.txt", buf)) {
        std::lock_guard<std::mutex> lock(g_NetworkConfigMutex);
        g_sNetworkConfigText = QString::fromUtf8((const char *)buf.Base(), buf.TellPut());
        SetStreamTransportNetworkConfigText(g_sNetworkConfigText.toUtf8().constData());
    }
    CCURLRequestManager::GlobalAddRef();
    m_bCurlReferenced = true;
    m_pNetworkConfigRequest = CreateWebRequest();
    // A bound well above any real configuration.
    m_pNetworkConfigRequest->SetMaxResponseBodySize(16 * 1024 * 1024);
    m_pNetworkConfigRequest->Start(url.constData(), nullptr, &OnNetworkConfigRequestComplete);
}

bool CShellApplication::BIsNetworkConfigRequestPending()
{
    return m_pNetworkConfigRequest && m_pNetworkConfigRequest->GetState() == k_EWebRequestRunning;
}

void CShellApplication::LoadStreamingSettings(CStreamingClientConfig &config) { (void)LoadStreamingSettingsFile(config); }

void CShellApplication::SaveStreamingSettings(const CStreamingClientConfig &config)
{
    if (!SaveStreamingSettingsFile(config))
        qWarning() << "Couldn't save settings to" << "streaming_settings.bin";
}

bool CShellApplication::BLoadNetworkTestStats(NetworkTestResult_t *pResult) { return BLoadNetworkTestStatsFile(pResult); }

void CShellApplication::SaveNetworkTestStats(const NetworkTestResult_t &result)
{
    if (!BSaveNetworkTestStatsFile(result))
        qWarning() << "Couldn't save stats to" << "streaming_stats.bin";
}

void CShellApplication::ClearNetworkTestStats()
{
    if (!BClearNetworkTestStatsFile())
        qWarning() << "Couldn't truncate" << "streaming_stats.bin";
}

bool CShellApplication::BApplyNativeDecoderLimit(CStreamingClientConfig &config, EStreamVideoCodec eCodec)
{
    int nWidth = 0, nHeight = 0;
    if (m_pShellSystem)
        (void)m_pShellSystem->BGetNativeResolution(nWidth, nHeight, eCodec);
    return ::BApplyNativeDecoderLimit(config, eCodec, nWidth, nHeight);
}

void CShellApplication::ApplyNativeDecoderLimits(CStreamingClientConfig &config)
{
    bool bH264 = BApplyNativeDecoderLimit(config, k_EStreamVideoCodecH264);
    bool bHEVC = BApplyNativeDecoderLimit(config, k_EStreamVideoCodecHEVC);
    if (bH264 || bHEVC)
        SaveStreamingSettings(config);
}

void CShellApplication::CompleteWindowDefaults()
{
    CStreamingClientConfig config;
    LoadStreamingSettings(config);
    double flRatio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    if (BApplyWindowDefaults(config, m_nScreenWidth, m_nScreenHeight, flRatio))
        SaveStreamingSettings(config);
}

void CShellApplication::AddCustomHost(const QString &sAddress)
{
    if (m_customHosts.contains(sAddress))
        return;
    m_customHosts.append(sAddress);
    (void)BSetShellSettingList(k_EShellSettingCustomHosts, "address", m_customHosts);
}

void CShellApplication::ResetStreamingSettings(CStreamingClientConfig &config)
{
    config.Clear();
    SaveStreamingSettings(config);
    if (m_pServerManager) {
        m_pServerManager->m_bEnableVideo = true;
        m_pServerManager->m_bEnableAudio = true;
        m_pServerManager->m_bEnableInput = true;
    }
}
