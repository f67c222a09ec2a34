// The connect panel's network test: starting it, the live graph of network times, the sample
// hand-off from the test's worker, and the results and failure dialogs.
//
// Threads: NetworkTestSampleCallback and AddNetworkTestSample run on the test's worker and
// touch only m_vecSamples under m_mutexSamples. Everything else runs on the GUI thread, which
// reads the test's status and bit rates through its atomics and its statistics only after the
// status left Running.
#include "shell/panels/panelconnect.h"

#include <QDateTime>
#include <QGraphicsEllipseItem>
#include <QGraphicsLineItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QMutexLocker>
#include <QSettings>

#include "shell/panels/networktestgraph.h"
#include "shell/shellapplication.h"
#include "shell/shellsystem.h"
#include "shell/widgets/paneldialog.h"
#include "shell/core/streamingpresets.h"
#include "streaming/common/streamqualitystats.h"

void CPanelConnect::BeginNetworkTest()
{
    if (m_eState == k_EConnectStateNetworkTest)
        return;
    {
        QMutexLocker lock(&m_mutexSamples);
        m_vecSamples.clear();
    }
    m_NetworkTest.GetStats().SetSampleCallback(&CPanelConnect::NetworkTestSampleCallback, this);
    const std::vector<uint8> &vecKey = m_pServerManager->GetSessionKey();
    m_NetworkTest.SetSessionKey(vecKey.data(), (uint32)vecKey.size());

    CStreamingClientConfig config;
    m_pShellApp->LoadStreamingSettings(config);
    const NetworkTestPlan_t plan = PlanNetworkTest(config.desired_bitrate_kbps(), config.quality());
    m_eNetworkTestKind = plan.m_eKind;
    m_NetworkTest.SetTargetBitrate(plan.m_unTargetKbps);
    if (CShellSystem *pSystem = m_pShellApp->GetShellSystem())
        (void)pSystem->BPrepareNetworkForStreaming();

    ShowNetworkTestPage();
    const int nSceneWidth = m_eNetworkTestKind == k_ENetworkTestKindSearch ? k_nSearchSceneFrames : (int)m_NetworkTest.GetExpectedFrames();
    m_pGraph->Scene()->setSceneRect(0, 0, nSceneWidth, k_nSceneHeight);
    m_NetworkTest.Start(m_eNetworkTestKind, (int)m_pServerManager->GetStreamTransport(), m_pServerManager->GetStreamingKelvoID(),
                        m_pServerManager->GetStreamingServerAddress(), m_pServerManager->GetStreamingRelayServer().c_str(),
                        m_pServerManager->GetStreamingCert().c_str(), config.p2p_scope() != k_EStreamP2PScopeDisabled);
    m_eState = k_EConnectStateNetworkTest;
}

void CPanelConnect::ShowNetworkTestPage()
{
    if (m_ePage == k_EConnectPageNetworkTest)
        return;
    SetButtons(k_EPanelButtonBack);
    SetTitle(tr("Testing Network"));
    SetDescription(tr("Testing connection to %1 at %2 Mb/s").arg(m_strHostName).arg(m_NetworkTest.GetTargetBitrate() / 1000));

    // A page built again gets a fresh graph; the old scene goes with its view's page.
    auto pGraph = std::make_unique<CNetworkTestGraph>();
    m_pGraphView = new QGraphicsView(pGraph->Scene());
    m_pGraphView->setProperty("type", "NetworkTestGraph");
    m_pGraphView->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    m_pGraphView->setRenderHint(QPainter::Antialiasing);
    m_pGraphView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pGraphView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pGraphView->fitInView(QRectF(0, 0, m_NetworkTest.GetExpectedFrames(), k_nSceneHeight), Qt::IgnoreAspectRatio);
    const float flScale = m_pShellApp->GetScale();
    m_pGraphView->scale(flScale, flScale);

    auto *pDevice = new CImageLabel();
    pDevice->setProperty("type", "ConnectingDeviceIcon");
    auto *pComputer = new CImageLabel();
    pComputer->setProperty("type", "ConnectingComputerIcon");
    auto *pRow = new QWidget();
    auto *pRowLayout = new CMarginlessHBoxLayout(pRow);
    pRowLayout->addStretch(1);
    pRowLayout->addWidget(pDevice);
    pRowLayout->addWidget(m_pGraphView);
    pRowLayout->addWidget(pComputer);
    pRowLayout->addStretch(1);
    auto *pContent = new QWidget();
    auto *pLayout = new CMarginlessVBoxLayout(pContent);
    pLayout->addStretch(1);
    pLayout->addWidget(pRow);
    pLayout->addStretch(1);
    m_pProgressBar = nullptr;
    SetContent(pContent, nullptr);
    m_pGraph = std::move(pGraph);
    m_ePage = k_EConnectPageNetworkTest;
}

void CPanelConnect::NetworkTestSampleCallback(void *pContext, uint32 unFrame, bool bLost, float flNetworkTimeMS)
{
    (void)unFrame;
    static_cast<CPanelConnect *>(pContext)->AddNetworkTestSample(bLost ? CNetworkGraphBuilder::k_flLostSample : flNetworkTimeMS);
}

void CPanelConnect::AddNetworkTestSample(float flSample)
{
    QMutexLocker lock(&m_mutexSamples);
    m_vecSamples.append(flSample);
}

QGraphicsScene *CPanelConnect::GraphScene() const { return m_pGraph ? m_pGraph->Scene() : nullptr; }

size_t CPanelConnect::GraphItemCount() const { return m_pGraph ? m_pGraph->ItemCount() : 0; }

void CPanelConnect::DrawPendingSamples()
{
    QList<float> vecSamples;
    {
        QMutexLocker lock(&m_mutexSamples);
        vecSamples.swap(m_vecSamples);
    }
    if (m_pGraph)
        m_pGraph->Draw(vecSamples);
}

void CPanelConnect::UpdateNetworkTest()
{
    const ENetworkTestStatus eStatus = m_NetworkTest.GetStatus();
    if (eStatus == k_ENetworkTestStatusFailed) {
        ShowNetworkTestFailed();
        return;
    }
    if (eStatus == k_ENetworkTestStatusComplete) {
        DrawPendingSamples();
        ShowNetworkTestResults();
        return;
    }
    DrawPendingSamples();
    if (m_eNetworkTestKind == k_ENetworkTestKindSearch) {
        SetDescription(tr("Testing connection to %1 at %2 Mb/s").arg(m_strHostName).arg(m_NetworkTest.GetTargetBitrate() / 1000));
        const uint32 unExpected = m_NetworkTest.GetExpectedFrames();
        const uint32 unDrawn = m_pGraph ? m_pGraph->SamplesDrawn() : 0;
        if (unDrawn > unExpected && m_pGraphView)
            m_pGraphView->centerOn((qreal)(unDrawn - unExpected / 2), 100.0);
    }
}

void CPanelConnect::ShowNetworkTestFailed()
{
    auto *pDialog = new CPanelDialog(this, tr("Network Test Failed"),
                                     tr("Couldn't connect to %1 on port %2").arg(m_strHostName).arg(m_pServerManager->GetStreamingServerAddress().GetPort()),
                                     CPanelDialog::k_EButtonsOK);
    connect(pDialog, &CPanelDialog::finished, this, &CPanelConnect::OnActionCancel);
    ShowDialog(pDialog);
    m_eState = k_EConnectStateIdle;
}

void CPanelConnect::ShowNetworkTestResults()
{
    auto *pDialog = new CPanelDialog(this);
    pDialog->AddTitle(tr("Network Test Complete"), Qt::AlignLeft);
    auto *pContent = new QWidget();
    auto *pLayout = new CMarginlessVBoxLayout(pContent);
    m_eOffer = k_ENetworkTestOfferNone;
    auto addText = [pLayout](const QString &sText) {
        auto *pLabel = new CWrappingLabel(sText);
        pLabel->setObjectName(QStringLiteral("NetworkTestResultText"));
        pLayout->addWidget(pLabel);
    };
    if (m_eNetworkTestKind == k_ENetworkTestKindSearch) {
        CStreamingClientConfig config;
        m_pShellApp->LoadStreamingSettings(config);
        const uint32 unGood = m_NetworkTest.GetPreviousTargetBitrate();
        m_eOffer = GetSearchOffer(unGood, config.quality());
        if (m_eOffer == k_ENetworkTestOfferLowBandwidth)
            addText(tr("Your network may have trouble streaming. Would you like to optimize your streaming settings for low bandwidth?\n\nYou can customize your settings anytime."));
        else if (m_eOffer == k_ENetworkTestOfferHighQuality)
            addText(tr("Your network is great for streaming. Would you like to optimize your streaming settings for high quality?\n\nYou can customize your settings anytime."));
        else
            addText(tr("Streaming bandwidth test successful up to %1 Mb/s").arg(unGood / 1000));
    } else {
        CStreamQualityStats &stats = m_NetworkTest.GetStats();
        const float flLoss = m_NetworkTest.GetFrameLossPercent();
        const int eRating = CStreamQualityStats::RateQuality(stats.GetMean(), stats.GetStdDev(), flLoss);
        auto *pExclamation = new QLabel(tr(GetRatingExclamation(eRating, (int)(QDateTime::currentMSecsSinceEpoch() % 3))));
        pExclamation->setObjectName(QStringLiteral("NetworkTestExclamation"));
        pLayout->addWidget(pExclamation);
        CShellSystem *pSystem = m_pShellApp->GetShellSystem();
        if (eRating == k_EStreamQualityExcellent)
            addText(tr("Your network looks like it will work well with Kelvo Link."));
        else if (eRating == k_EStreamQualityFair)
            addText(tr("Your network may have some quality issues but looks like it will work streaming casual games."));
        else if (pSystem && pSystem->BSupportsWiredNetwork())
            addText(tr("Your network may not work well with Kelvo Link, please use a wired network for the best experience."));
        else
            addText(tr("Your network may not work well with Kelvo Link, please make sure you're using a 5 GHz network and are close to the wireless router."));
        if (eRating != k_EStreamQualityExcellent)
            addText(tr("(%1% frame loss, %2ms network variance)").arg(flLoss, 0, 'f', 0).arg(stats.GetStdDev(), 0, 'f', 2));
    }
    pDialog->AddWidget(pContent);
    if (m_eOffer != k_ENetworkTestOfferNone)
        pDialog->AddButtons(tr("OK"), tr("Cancel"));
    else
        pDialog->AddButtons(tr("OK"), QString());
    connect(pDialog, &CPanelDialog::finished, this, &CPanelConnect::OnNetworkTestComplete);
    ShowDialog(pDialog);
    m_eState = k_EConnectStateIdle;
}

void CPanelConnect::SaveTestStats()
{
    CStreamQualityStats &stats = m_NetworkTest.GetStats();
    NetworkTestResult_t result;
    result.m_flLossPercent = stats.GetLoss();
    result.m_flMeanMS = stats.GetMean();
    result.m_flStdDevMS = stats.GetStdDev();
    for (const CStreamQualityStats::RecordedSample_t &sample : stats.GetRecordedSamples())
        result.m_vecSamples.push_back({sample.m_nBitrateKbps, sample.m_nNetworkTime});
    m_pShellApp->SaveNetworkTestStats(result);
}

void CPanelConnect::OnNetworkTestComplete(int nResult)
{
    if (nResult == 1 && m_eOffer != k_ENetworkTestOfferNone) {
        CStreamingClientConfig config;
        m_pShellApp->LoadStreamingSettings(config);
        if (m_eOffer == k_ENetworkTestOfferLowBandwidth) {
            ApplyFastStreamingConfig(&config);
        } else {
            CShellSystem *pSystem = m_pShellApp->GetShellSystem();
            ApplyStreamingConfigPreset(pSystem && pSystem->BIs4KCapable() ? k_EStreamingConfigPreset4K : k_EStreamingConfigPreset1080p, &config);
        }
        m_pShellApp->SaveStreamingSettings(config);
    }
    HideDialog();
    SaveTestStats();
    switch (m_eMode) {
    case k_EConnectModeSetupNetworkTest:
        m_pShellApp->PopToPanel(k_EShellPanelMain);
        break;
    case k_EConnectModeNetworkTestThenConnect:
        m_bNetworkTestPending = false;
        // The test ran over the granted stream; the real request follows on this panel.
        m_eState = k_EConnectStateNone;
        BeginStreamingRequest();
        break;
    default:
        OnActionCancel();
        break;
    }
}
