// The connect panel's streaming-PIN dialog as a user meets it: the host answers "PIN required",
// the keypad shows, the PIN is typed by key presses (the pad user's arrows and Return, or digit
// keys) and Connect is pressed with Return or clicked; the PIN must go with the next request and
// the dialog must leave. Pictures go to build/test-artifacts/shell-seen/.
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QSettings>
#include <QTest>
#include <QWindow>

#include "shell/panels/panelconnect.h"
#include "shell/panels/panelfactory.h"
#include "shell/widgets/paneldialog.h"
#include "shell/widgets/pinentry.h"
#include "tests/shell/shellseentest.h"

namespace {

constexpr uint64 k_ulHost = 0x2222000000000001ull;

// The keypad takes no digit keys (its keys are the keyboard): digits are reached with the arrows.
struct PINCase_t {
    const char *m_pszName;
    bool m_bClickConnect; // Connect clicked with the mouse; otherwise moved to and pressed with Return
};

const PINCase_t k_rgCases[] = {
    {"ReturnOnConnect", false},
    {"ClickOnConnect", true},
};

class ShellSeenPIN : public ShellSeenTest, public ::testing::WithParamInterface<PINCase_t>
{
protected:
    void SetUp() override
    {
        ShellSeenTest::SetUp();
        SetSetting("activeHostClientID", (qulonglong)k_ulHost);
    }
    void Save(const QString &sName) { SaveGrab(Root(), sName); }
    // Presses eKey until the keypad's selection is pTarget (at most nMax presses).
    bool BMoveTo(CPINEntry *pEntry, Qt::Key eKey, QWidget *pTarget, int nMax = 4)
    {
        for (int i = 0; i < nMax && pEntry->Selection() != pTarget; ++i)
            Key(eKey);
        return pEntry->Selection() == pTarget;
    }
    static CPINButton *DigitKey(CPINEntry *pEntry, char cDigit)
    {
        for (CPINButton *p : pEntry->findChildren<CPINButton *>())
            if (p->property("digit").toString() == QChar::fromLatin1(cDigit))
                return p;
        return nullptr;
    }
};

} // namespace

TEST_P(ShellSeenPIN, TypedPINGoesWithTheNextRequestAndTheDialogLeaves)
{
    const PINCase_t &c = GetParam();
    ASSERT_TRUE(Init());
    CServerManager &manager = *m_pShell->GetServerManager();
    manager.SetLANDiscoveryEnabled(false);
    manager.SetRemoteClientServiceEnabled(false);
    manager.BStart();
    manager.UpdateServer(k_ulHost, StreamingHostInfo(k_ulHost, "gamer-pc", 0x0110000100000001ull));
    m_pShell->SetPanel(k_EShellPanelMain, true);
    m_pShell->PushPanel(k_EShellPanelConnect);
    Settle();
    auto *pPanel = qobject_cast<CPanelConnect *>(m_pShell->GetCurrentPanel());
    ASSERT_NE(pPanel, nullptr);
    // The host's answer to the first request.
    pPanel->OnRequestFailed(k_EServerRequestResultPINRequired);
    Settle();
    ASSERT_EQ(pPanel->State(), CPanelConnect::k_EConnectStatePINEntry);
    ASSERT_NE(pPanel->Dialog(), nullptr);
    CPINEntry *pEntry = pPanel->Dialog()->findChild<CPINEntry *>();
    ASSERT_NE(pEntry, nullptr);
    ASSERT_EQ(pEntry->Selection(), DigitKey(pEntry, '1'));

    // 1 2 / 5 6 on the pad: Return, Right Return, Down Return, Right Return.
    for (Qt::Key eKey : {Qt::Key_Return, Qt::Key_Right, Qt::Key_Return, Qt::Key_Down, Qt::Key_Return, Qt::Key_Right,
                         Qt::Key_Return})
        Key(eKey);
    EXPECT_EQ(pEntry->Edit()->text(), "1256");
    EXPECT_TRUE(pEntry->isAncestorOf(QApplication::focusWidget())) << "the arrows moved the focus out of the keypad";
    Save(QStringLiteral("pin-%1-typed").arg(c.m_pszName));

    CPushButton *pConnect = pEntry->DoneButton();
    if (c.m_bClickConnect) {
        QTest::mouseClick(pConnect, Qt::LeftButton);
        Settle();
    } else {
        // Down to the bottom row, then right to Connect.
        for (int i = 0; i < 3 && pEntry->Selection() != pConnect && pEntry->Selection() != DigitKey(pEntry, '<'); ++i)
            Key(Qt::Key_Down);
        ASSERT_TRUE(BMoveTo(pEntry, Qt::Key_Right, pConnect)) << "Connect not reached by the arrows";
        Key(Qt::Key_Return);
    }
    Save(QStringLiteral("pin-%1-connect").arg(c.m_pszName));
    EXPECT_EQ(pPanel->State(), CPanelConnect::k_EConnectStateRequesting) << "Connect sent no request";
    EXPECT_EQ(pPanel->StreamingPIN(), "1256");
    EXPECT_EQ(manager.GetState(), k_EStateStartingStreaming);
    EXPECT_FALSE(pPanel->Dialog() && pPanel->Dialog()->isVisible()) << "the keypad stays";
}

INSTANTIATE_TEST_SUITE_P(Cases, ShellSeenPIN, ::testing::ValuesIn(k_rgCases),
                         [](const ::testing::TestParamInfo<PINCase_t> &info) { return std::string(info.param.m_pszName); });
