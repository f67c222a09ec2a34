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

#include <vector>

#include "shell/panels/panelconnect.h"
#include "shell/panels/panelfactory.h"
#include "shell/widgets/paneldialog.h"
#include "shell/widgets/pinentry.h"
#include "tests/shell/shellseentest.h"

namespace {

constexpr uint64 k_ulHost = 0x2222000000000001ull;

// Digits reached with the arrows and pressed with Return, as a pad user types them.
struct PINCase_t {
    const char *m_pszName;
    bool m_bClickConnect; // Connect clicked with the mouse; otherwise moved to and pressed with Return
};

const PINCase_t k_rgCases[] = {
    {"ReturnOnConnect", false},
    {"ClickOnConnect", true},
};

class ShellSeenPINBase : public ShellSeenTest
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
    // The connect panel after the host answered the first request with "PIN required": its
    // keypad, "1" selected; the panel in *ppPanel.
    CPINEntry *OpenKeypad(CPanelConnect **ppPanel)
    {
        EXPECT_TRUE(Init());
        CServerManager &manager = *m_pShell->GetServerManager();
        manager.SetLANDiscoveryEnabled(false);
        manager.SetRemoteClientServiceEnabled(false);
        manager.BStart();
        manager.UpdateServer(k_ulHost, StreamingHostInfo(k_ulHost, "gamer-pc", 0x0110000100000001ull));
        m_pShell->SetPanel(k_EShellPanelMain, true);
        m_pShell->PushPanel(k_EShellPanelConnect);
        Settle();
        auto *pPanel = qobject_cast<CPanelConnect *>(m_pShell->GetCurrentPanel());
        *ppPanel = pPanel;
        if (!pPanel)
            return nullptr;
        pPanel->OnRequestFailed(k_EServerRequestResultPINRequired);
        Settle();
        EXPECT_EQ(pPanel->State(), CPanelConnect::k_EConnectStatePINEntry);
        return pPanel->Dialog() ? pPanel->Dialog()->findChild<CPINEntry *>() : nullptr;
    }
    // Moves to Connect by the arrows (down to the bottom row, then right) and presses Return.
    void PressConnect(CPINEntry *pEntry)
    {
        CPushButton *pConnect = pEntry->DoneButton();
        for (int i = 0; i < 3 && pEntry->Selection() != pConnect && pEntry->Selection() != DigitKey(pEntry, '<'); ++i)
            Key(Qt::Key_Down);
        ASSERT_TRUE(BMoveTo(pEntry, Qt::Key_Right, pConnect)) << "Connect not reached by the arrows";
        Key(Qt::Key_Return);
    }
};

class ShellSeenPIN : public ShellSeenPINBase, public ::testing::WithParamInterface<PINCase_t>
{
};

// The glyphs drawn in a masked field (its part of a picture of the window): separate blobs of
// bright pixels, one per mask glyph shown.
int MaskGlyphs(const QImage &window, const QRect &field)
{
    const QImage image = window.copy(field).convertToFormat(QImage::Format_RGB32);
    std::vector<char> vecSeen(size_t(image.width()) * image.height(), 0);
    auto Bright = [&](int x, int y) {
        const QColor c = image.pixelColor(x, y);
        return c.red() > 200 && c.green() > 200 && c.blue() > 200;
    };
    int nBlobs = 0;
    for (int y0 = 0; y0 < image.height(); ++y0)
        for (int x0 = 0; x0 < image.width(); ++x0) {
            if (vecSeen[size_t(y0) * image.width() + x0] || !Bright(x0, y0))
                continue;
            int nPixels = 0;
            std::vector<QPoint> vecTodo{QPoint(x0, y0)};
            vecSeen[size_t(y0) * image.width() + x0] = 1;
            while (!vecTodo.empty()) {
                const QPoint p = vecTodo.back();
                vecTodo.pop_back();
                ++nPixels;
                for (const QPoint &d : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
                    const QPoint q = p + d;
                    if (q.x() < 0 || q.y() < 0 || q.x() >= image.width() || q.y() >= image.height())
                        continue;
                    char &seen = vecSeen[size_t(q.y()) * image.width() + q.x()];
                    if (!seen && Bright(q.x(), q.y())) {
                        seen = 1;
                        vecTodo.push_back(q);
                    }
                }
            }
            nBlobs += nPixels >= 20; // a glyph, not a stray bright pixel of the frame
        }
    return nBlobs;
}

} // namespace

TEST_P(ShellSeenPIN, TypedPINGoesWithTheNextRequestAndTheDialogLeaves)
{
    const PINCase_t &c = GetParam();
    CPanelConnect *pPanel = nullptr;
    CPINEntry *pEntry = OpenKeypad(&pPanel);
    ASSERT_NE(pEntry, nullptr);
    CServerManager &manager = *m_pShell->GetServerManager();
    ASSERT_EQ(pEntry->Selection(), DigitKey(pEntry, '1'));

    // 1 2 / 5 6 on the pad: Return, Right Return, Down Return, Right Return.
    for (Qt::Key eKey : {Qt::Key_Return, Qt::Key_Right, Qt::Key_Return, Qt::Key_Down, Qt::Key_Return, Qt::Key_Right,
                         Qt::Key_Return})
        Key(eKey);
    EXPECT_EQ(pEntry->Edit()->text(), "1256");
    EXPECT_TRUE(pEntry->isAncestorOf(QApplication::focusWidget())) << "the arrows moved the focus out of the keypad";
    Save(QStringLiteral("pin-%1-typed").arg(c.m_pszName));

    if (c.m_bClickConnect) {
        QTest::mouseClick(pEntry->DoneButton(), Qt::LeftButton);
        Settle();
    } else {
        PressConnect(pEntry);
        ASSERT_FALSE(HasFatalFailure());
    }
    Save(QStringLiteral("pin-%1-connect").arg(c.m_pszName));
    EXPECT_EQ(pPanel->State(), CPanelConnect::k_EConnectStateRequesting) << "Connect sent no request";
    EXPECT_EQ(pPanel->StreamingPIN(), "1256");
    EXPECT_EQ(manager.GetState(), k_EStateStartingStreaming);
    EXPECT_FALSE(pPanel->Dialog() && pPanel->Dialog()->isVisible()) << "the keypad stays";
}

INSTANTIATE_TEST_SUITE_P(Cases, ShellSeenPIN, ::testing::ValuesIn(k_rgCases),
                         [](const ::testing::TestParamInfo<PINCase_t> &info) { return std::string(info.param.m_pszName); });

using ShellSeenPINRegressions = ShellSeenPINBase;

// The keypad took no digit keys: a keyboard user could not type the PIN the host shows. The digit
// keys of the main row and of the number pad type into the field and Backspace erases, wherever
// the selection is; the field shows one mask glyph per digit, and the PIN goes with the request.
TEST_F(ShellSeenPINRegressions, DigitKeysTypeThePIN)
{
    CPanelConnect *pPanel = nullptr;
    CPINEntry *pEntry = OpenKeypad(&pPanel);
    ASSERT_NE(pEntry, nullptr);
    // The field inside its frame, in the window's picture.
    const QRect field = QRect(pEntry->Edit()->mapTo(Root(), QPoint(0, 0)), pEntry->Edit()->size()).adjusted(4, 4, -4, -4);
    EXPECT_EQ(MaskGlyphs(SaveGrab(Root(), "pin-digits-0-empty"), field), 0);
    Key(Qt::Key_4);
    Key(Qt::Key_7);
    QTest::keyClick(Root()->windowHandle(), Qt::Key_1, Qt::KeypadModifier);
    Settle();
    Key(Qt::Key_9);
    Key(Qt::Key_Backspace);
    Key(Qt::Key_2);
    EXPECT_EQ(pEntry->Edit()->text(), "4712");
    EXPECT_EQ(pEntry->Selection(), DigitKey(pEntry, '1')) << "typing moved the selection";
    EXPECT_EQ(MaskGlyphs(SaveGrab(Root(), "pin-digits-1-typed"), field), 4) << "not four digits drawn";
    PressConnect(pEntry);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(pPanel->State(), CPanelConnect::k_EConnectStateRequesting) << "Connect sent no request";
    EXPECT_EQ(pPanel->StreamingPIN(), "4712");
}
