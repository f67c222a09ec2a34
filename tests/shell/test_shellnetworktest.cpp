// The connect panel's network test end to end on the offscreen platform: the real server
// manager finds the demo host by its known-server record (unicast on a loopback address of this
// run's own, broadcasts off), pairs by the PIN the panel shows, gets the stream granted with the
// network-test flag and runs the test against the host's network-test server, straight or
// through the impairment relay (tools/netimpair). Each case checks the results dialog's text,
// answers it as a user would, and checks that streaming_stats.bin was written and where the
// panel went.
//
// The relay case: the host's discovery and the relay share address A, the host's stream sits on
// address B at the same port; the grant names only the port, so the client streams to A, that is
// through the relay.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>

#include "shell/panels/panelconnect.h"
#include "shell/panels/panelfactory.h"
#include "shell/widgets/paneldialog.h"
#include "shell/widgets/pinentry.h"
#include "streaming/client/servers/discoverysocket.h"
#include "tests/common/childprocess.h"
#include "tests/shell/shelltestenv.h"
#include "tests/shell/shelltestutil.h"

namespace {

constexpr uint64 k_ulHost = 0x4b4c000000000e53ull, k_ulHostKelvo = 0x0110000100000054ull;
// Generous: the sanitizers, three processes per frame and a busy machine.
constexpr int k_nBoundMs = 180000;

enum EAnswer { k_EAnswerOK, k_EAnswerCancel };

struct NetworkTestCase_t {
    const char *m_pszName;
    int m_nPanel;         // 10: the network test alone (mode 1); 6: the set-up's (mode 2)
    int m_nBitrateKbps;   // desired_bitrate_kbps: a fixed test, or -1 for a search
    bool m_bImpaired;     // through netimpair: 5 % loss, 60 ms and up to 40 ms more each way
    EAnswer m_eAnswer;
    int m_nPanelAfter;    // -1: back to where the test was opened from
};

const NetworkTestCase_t k_rgCases[] = {
    {"FixedRateAloneCompletesAndGoesBack", 10, 20000, false, k_EAnswerOK, -1},
    {"FixedRateThroughLossDelayAndJitterIsFairOrPoor", 6, 20000, true, k_EAnswerOK, 3},
    {"SearchOfferCancelledKeepsTheSettingsAndSavesTheStats", 10, -1, false, k_EAnswerCancel, -1},
};

void PrintTo(const NetworkTestCase_t &c, std::ostream *pOut) { *pOut << c.m_pszName; }

const char k_szExcellent[] = "Your network looks like it will work well with Kelvo Link.";
const char k_szFair[] = "Your network may have some quality issues but looks like it will work streaming casual games.";
const char k_szPoorPrefix[] = "Your network may not work well with Kelvo Link";

class ShellDemoHostTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        SetShellPanelFactory(&CreateShellPanel);
        const unsigned nPid = (unsigned)getpid();
        const std::string sTail = std::to_string(1 + nPid / 250 % 250) + "." + std::to_string(1 + nPid % 250);
        m_sAddressA = "127.74." + sTail;
        m_sAddressB = "127.75." + sTail;
    }
    void TearDown() override
    {
        m_pShell.reset();
        SetDiscoveryBroadcastsEnabled(true);
        m_pRelay.reset();
        m_pHost.reset();
        ShellTest::TearDown();
    }

    // The host answering discovery on A, streaming on B (impaired) or A, and the relay A -> B.
    void StartHost(bool bImpaired, const std::vector<std::string> &vecExtra = {})
    {
        const std::string sPortFile = m_sDir + "/host.port";
        const std::string sStreamAddress = bImpaired ? m_sAddressB : m_sAddressA;
        std::vector<std::string> vecArgs = {std::string(KL_BINARY_DIR) + "/tools/demohost/demohost", "--address", sStreamAddress,
            "--port-file", sPortFile, "--message-log", m_sDir + "/stream.log", "--discovery", "--discovery-bind", m_sAddressA,
            "--discovery-ip", m_sAddressA, "--discovery-id", std::to_string(k_ulHost), "--discovery-kelvoid",
            std::to_string(k_ulHostKelvo), "--discovery-name", "testhost", "--discovery-log", m_sDir + "/host.log", "--pairing",
            "--pairing-store", m_sDir + "/hostkeys", "--pairing-pin-file", m_sDir + "/pin"};
        vecArgs.insert(vecArgs.end(), vecExtra.begin(), vecExtra.end());
        m_pHost = std::make_unique<CChildProcess>(vecArgs, m_sDir + "/host.out");
        ASSERT_TRUE(m_pHost->BStarted());
        int nPort = 0;
        ASSERT_TRUE(WaitUntil(
            [&] {
                std::ifstream f(sPortFile);
                return ((bool)(f >> nPort) && m_pHost->Output().find("answering discovery") != std::string::npos) ||
                       m_pHost->BExited();
            },
            k_nBoundMs))
            << m_pHost->Output();
        ASSERT_GT(nPort, 0) << m_pHost->Output();
        if (!bImpaired)
            return;
        m_pRelay = std::make_unique<CChildProcess>(
            std::vector<std::string>{std::string(KL_BINARY_DIR) + "/tools/netimpair/netimpair", "--listen-address", m_sAddressA,
                                     "--listen", std::to_string(nPort), "--target", m_sAddressB + ":" + std::to_string(nPort),
                                     "--loss", "0.05", "--delay", "60", "--jitter", "40", "--seed", "7", "--duration", "600"},
            m_sDir + "/relay.out");
        ASSERT_TRUE(m_pRelay->BStarted());
        ASSERT_TRUE(WaitUntil([&] { return m_pRelay->Output().find("listening on port") != std::string::npos || m_pRelay->BExited(); },
                              k_nBoundMs));
        ASSERT_NE(m_pRelay->Output().find("listening on port"), std::string::npos) << m_pRelay->Output();
    }

    // The host's known-server record naming A, the host active, the streaming settings' bit rate.
    void StartShell(int nBitrateKbps)
    {
        const std::string sRecord = m_sPrefs + KnownServerIDToHex(k_ulHost) + "/";
        std::filesystem::create_directories(sRecord);
        std::ofstream(sRecord + "network_addresses.txt") << m_sAddressA << "\n";
        SetSetting("welcomeShown", true);
        SetSetting("activeHostSet", true);
        SetSetting("activeHostClientID", (qulonglong)k_ulHost);
        SetSetting("activeHostName", "testhost");
        SetDiscoveryBroadcastsEnabled(false);
        ASSERT_TRUE(Init());
        m_pShell->SetPanel(15, true); // the logo and its timer gone
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CStreamingClientConfig config;
        m_pShell->LoadStreamingSettings(config);
        config.set_desired_bitrate_kbps(nBitrateKbps);
        config.set_quality(k_EStreamQualityBalanced);
        m_pShell->SaveStreamingSettings(config);
        CServerManager &manager = *m_pShell->GetServerManager();
        manager.SetRemoteClientServiceEnabled(false);
        manager.AddKnownServer(k_ulHost); // as the main panel does for the active host
        ASSERT_TRUE(manager.BStart());
        ASSERT_TRUE(WaitUntil([&] { return manager.GetServerInfo(k_ulHost).m_ulClientID != 0; }, k_nBoundMs))
            << ReadFileText(m_sDir + "/host.log");
    }

    // Types the LAN pairing PIN the panel shows into the host whenever the manager pairs, until
    // the panel went or shows a dialog in state wanted; answers that dialog's texts.
    QStringList WaitForDialog(QPointer<CPanelConnect> pPanel, int eState)
    {
        CServerManager &manager = *m_pShell->GetServerManager();
        bool bPINTyped = false;
        QStringList texts;
        const bool bDone = WaitUntil(
            [&] {
                if (!pPanel)
                    return true;
                if (!bPINTyped && manager.BIsAuthorizing() && !manager.GetPairingPIN().empty()) {
                    std::ofstream(m_sDir + "/pin") << manager.GetPairingPIN() << "\n";
                    bPINTyped = true;
                }
                if (pPanel->State() != eState || !pPanel->Dialog())
                    return false;
                texts.clear();
                for (QLabel *p : pPanel->Dialog()->findChildren<QLabel *>())
                    texts << p->text();
                return true;
            },
            k_nBoundMs);
        EXPECT_TRUE(bDone) << "no dialog; host log:\n" << ReadFileText(m_sDir + "/host.log") << "\nstream log tail:\n"
                           << Tail(ReadFileText(m_sDir + "/stream.log"));
        EXPECT_TRUE(pPanel) << "the panel went before its dialog";
        return texts;
    }
    static std::string Tail(const std::string &s) { return s.size() > 4000 ? s.substr(s.size() - 4000) : s; }

    std::string m_sAddressA, m_sAddressB;
    std::unique_ptr<CChildProcess> m_pHost, m_pRelay;
};

class ShellNetworkTest : public ShellDemoHostTest, public ::testing::WithParamInterface<NetworkTestCase_t>
{
};
using ShellConnectToTheDemoHost = ShellDemoHostTest;

} // namespace

TEST_P(ShellNetworkTest, AgainstTheDemoHost)
{
    const NetworkTestCase_t &c = GetParam();
    StartHost(c.m_bImpaired);
    ASSERT_FALSE(HasFatalFailure());
    StartShell(c.m_nBitrateKbps);
    ASSERT_FALSE(HasFatalFailure());
    const int nPanelBefore = m_pShell->GetCurrentPanelID();
    m_pShell->PushPanel(c.m_nPanel);
    QPointer<CPanelConnect> pPanel = qobject_cast<CPanelConnect *>(m_pShell->GetCurrentPanel());
    ASSERT_NE(pPanel, nullptr);
    const QStringList texts = WaitForDialog(pPanel, CPanelConnect::k_EConnectStateIdle);
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(texts.contains("Network Test Complete")) << texts.join(" | ").toStdString();
    EXPECT_EQ(pPanel->NetworkTestKind(), c.m_nBitrateKbps == -1 ? k_ENetworkTestKindSearch : k_ENetworkTestKindFixed);
    const std::string sStream = ReadFileText(m_sDir + "/stream.log");
    EXPECT_NE(sStream.find("\tevent\thandshake network-test"), std::string::npos) << Tail(sStream);

    if (c.m_nBitrateKbps > 0) {
        // A fixed test is rated. Through the relay never the excellent text (its jitter alone
        // gives a deviation near 11.5 ms, above the fair line of 8), and then the loss and
        // variance line follows. Loss and a steady delay alone would not do: frames found missing
        // count as accounted for, the data channel's resends repair most of them, and a steady
        // 60 ms deviates by under 2 ms, so such a path rates excellent.
        const bool bExcellent = texts.contains(k_szExcellent);
        const bool bFair = texts.contains(k_szFair);
        const bool bPoor = !texts.filter(k_szPoorPrefix).isEmpty();
        EXPECT_EQ(int(bExcellent) + int(bFair) + int(bPoor), 1) << texts.join(" | ").toStdString();
        if (c.m_bImpaired) {
            CStreamQualityStats &stats = pPanel->NetworkTest().GetStats();
            m_pRelay->End();
            printf("rated: %s (mean %.1f ms, deviation %.2f ms)\n", texts.join(" | ").toUtf8().constData(), stats.GetMean(),
                   stats.GetStdDev());
            EXPECT_FALSE(bExcellent) << texts.join(" | ").toStdString() << "\nmean " << stats.GetMean() << " ms, deviation "
                                     << stats.GetStdDev() << " ms, frames " << stats.GetFramesCounted() << ", window loss "
                                     << stats.GetLoss() << "\n" << m_pRelay->Output() << "\n"
                                     << Tail(ReadFileText(m_sDir + "/stream.log"));
            EXPECT_EQ(texts.filter(QRegularExpression("^\\(\\d+% frame loss, \\d+\\.\\d\\dms network variance\\)$")).size(), 1)
                << texts.join(" | ").toStdString();
        }
    } else {
        EXPECT_NE(pPanel->Offer(), k_ENetworkTestOfferNone) << "a balanced search always offers a change";
    }

    CStreamingClientConfig before;
    m_pShell->LoadStreamingSettings(before);
    QPushButton *pButton = nullptr;
    for (QPushButton *p : pPanel->Dialog()->findChildren<QPushButton *>())
        if (p->text() == (c.m_eAnswer == k_EAnswerOK ? "OK" : "Cancel"))
            pButton = p;
    ASSERT_NE(pButton, nullptr) << texts.join(" | ").toStdString();
    pButton->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    NetworkTestResult_t result;
    ASSERT_TRUE(m_pShell->BLoadNetworkTestStats(&result)) << "streaming_stats.bin written and readable";
    CStreamingClientConfig after;
    m_pShell->LoadStreamingSettings(after);
    EXPECT_EQ(after.SerializeAsString(), before.SerializeAsString()) << "the settings change only on an accepted offer";
    EXPECT_EQ(m_pShell->GetCurrentPanelID(), c.m_nPanelAfter == -1 ? nPanelBefore : c.m_nPanelAfter);
}

INSTANTIATE_TEST_SUITE_P(Modes, ShellNetworkTest, ::testing::ValuesIn(k_rgCases),
                         [](const ::testing::TestParamInfo<NetworkTestCase_t> &info) { return std::string(info.param.m_pszName); });

// The host wants a streaming PIN: the request fails with "PIN required", the PIN dialog opens, the
// PIN typed there goes with the next request, the host grants, and the panel hands the stream over
// (the network-test statistics exist, so no test runs first).
TEST_F(ShellConnectToTheDemoHost, StreamingPINDialogThenGrantHandsOver)
{
    std::ofstream(m_sDir + "/streampin") << "4321";
    StartHost(false, {"--pairing-streaming-pin-file", m_sDir + "/streampin"});
    ASSERT_FALSE(HasFatalFailure());
    StartShell(20000);
    ASSERT_FALSE(HasFatalFailure());
    NetworkTestResult_t stats;
    stats.m_flMeanMS = 2.0f;
    m_pShell->SaveNetworkTestStats(stats);
    m_pShell->PushPanel(4);
    QPointer<CPanelConnect> pPanel = qobject_cast<CPanelConnect *>(m_pShell->GetCurrentPanel());
    ASSERT_NE(pPanel, nullptr);
    ASSERT_EQ(pPanel->Mode(), CPanelConnect::k_EConnectModeConnect);
    const QStringList texts = WaitForDialog(pPanel, CPanelConnect::k_EConnectStatePINEntry);
    ASSERT_FALSE(HasFailure());
    EXPECT_TRUE(texts.contains("Enter a numeric PIN to connect to the remote computer")) << texts.join(" | ").toStdString();
    EXPECT_NE(ReadFileText(m_sDir + "/host.log").find("PIN required"), std::string::npos);
    auto *pEntry = pPanel->Dialog()->findChild<CPINEntry *>();
    ASSERT_NE(pEntry, nullptr);
    pEntry->Edit()->setText("4321");
    pEntry->DoneButton()->click();
    ASSERT_TRUE(WaitUntil([&] { return g_bStreamingRequested; }, k_nBoundMs)) << ReadFileText(m_sDir + "/host.log");
    EXPECT_NE(ReadFileText(m_sDir + "/host.log").find("granted"), std::string::npos) << ReadFileText(m_sDir + "/host.log");
    const int iServer = g_PendingStreamingArgs.indexOf("--server");
    ASSERT_GE(iServer, 0) << g_PendingStreamingArgs.join(" ").toStdString();
    EXPECT_TRUE(g_PendingStreamingArgs.value(iServer + 1).startsWith(QString::fromStdString(m_sAddressA + ":")))
        << g_PendingStreamingArgs.join(" ").toStdString();
}
