// The shell as a user sees it: the real shell with its own style sheet and fonts, its panels
// drawn and read back as pixels. Keys are pressed (key events into the window, or an SDL2
// virtual gamepad), text is read by tesseract, icons by their pixels, a closed dialog by its
// absence from the picture. Every picture is saved under build/test-artifacts/shell-seen/.
#include <QAbstractButton>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QSettings>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "shell/panels/panelcomputers.h"
#include "shell/panels/panelcontrollers.h"
#include "shell/panels/panelfactory.h"
#include "shell/panels/panelmain.h"
#include "shell/panels/panelsettings.h"
#include "shell/panels/panelstreaming.h"
#include "shell/panels/panelsupport.h"
#include "shell/panels/virtualheredevices.h"
#include "shell/shellsystem.h"
#include "shell/controller/controllermanager.h"
#include "shell/core/shellfiles.h"
#include "shell/widgets/paneldialog.h"
#include "shell/widgets/pinentry.h"
#include "shell/widgets/settingsoptionwidget.h"
#include "tests/common/selfrerun.h"
#include "tests/shell/shellseentest.h"
#include "tests/shell/widgets/virtualgamepad.h"

namespace {

constexpr uint64 k_ulHost = 0x2222000000000001ull;

// What tesseract reads in an image (light text on a dark key is inverted first, as it reads dark
// on light best). nPSM: 10 one character, 7 one line, 6 a block.
QString ReadText(QImage image, int nPSM, const QString &sWhitelist = QString(), bool bScale = true)
{
    image = image.convertToFormat(QImage::Format_Grayscale8);
    image.invertPixels();
    if (bScale)
        image = image.scaled(image.size() * 2, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QString sPath = QDir::tempPath() + QStringLiteral("/kl-ocr-%1.png").arg(QCoreApplication::applicationPid());
    image.save(sPath);
    // popen (a spawn, not a fork of this threaded process: ThreadSanitizer refuses those).
    // One thread: tesseract's own thread pool crawls on a machine whose processors are all taken.
    std::string sCommand = "OMP_THREAD_LIMIT=1 tesseract '" + sPath.toStdString() + "' - --psm " + std::to_string(nPSM);
    if (!sWhitelist.isEmpty())
        sCommand += " -c tessedit_char_whitelist=" + sWhitelist.toStdString();
    const std::string sText = RunCommandOutput(sCommand + " 2>/dev/null");
    QFile::remove(sPath);
    return QString::fromStdString(sText).simplified();
}

// The one glyph a key shows, read by tesseract: the bright strokes cropped to their bounds, drawn
// dark on white at a height tesseract reads well, read as one word of digits.
QString ReadGlyph(const QImage &key)
{
    QImage image = key.convertToFormat(QImage::Format_RGB32);
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            QColor c = image.pixelColor(x, y);
            const bool bStroke = c.red() > 200 && c.green() > 200 && c.blue() > 200;
            image.setPixelColor(x, y, bStroke ? Qt::black : Qt::white);
            if (bStroke)
                bounds |= QRect(x, y, 1, 1);
        }
    if (bounds.isEmpty())
        return QString();
    QImage glyph = image.copy(bounds).scaledToHeight(100, Qt::SmoothTransformation);
    QImage page(glyph.width() + 80, glyph.height() + 80, QImage::Format_RGB32);
    page.fill(Qt::white);
    for (int y = 0; y < glyph.height(); ++y)
        for (int x = 0; x < glyph.width(); ++x)
            page.setPixel(x + 40, y + 40, glyph.pixel(x, y));
    page.invertPixels(); // ReadText inverts it back
    return ReadText(page, 8, "0123456789", false);
}

// Pixels in rect that are near one of the icon colours (light grey-blue, white, light blue).
int IconPixels(const QImage &image, const QRect &rect)
{
    int n = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) {
            QColor c = image.pixelColor(x, y);
            if (c.red() > 150 && c.green() > 170 && c.blue() > 190)
                ++n;
        }
    return n;
}

// The system browser as the support panel's links reach it: every address asked for.
class CBrowserStandIn : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> m_vecURLs;
public slots:
    void Open(const QUrl &url) { m_vecURLs.append(url); }
};

// What a stream state mark shows: the share of its pixels that are white strokes, red (the slash
// of a stream that is off) and green (the dot of a microphone that is on).
struct MarkLook_t {
    double m_flWhite = 0, m_flRed = 0, m_flGreen = 0;
};
MarkLook_t LookAtMark(const QImage &image)
{
    MarkLook_t look;
    const double flPixels = double(image.width()) * image.height();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            look.m_flWhite += (c.red() > 215 && c.green() > 215 && c.blue() > 215) / flPixels;
            look.m_flRed += (c.red() > 190 && c.green() < 110 && c.blue() < 110) / flPixels;
            look.m_flGreen += (c.green() > 130 && c.red() < 130 && c.blue() < 90) / flPixels;
        }
    return look;
}

// Where a line of text sits in a picture: the lowest block of white rows (a tile's label under
// its icon), its top and its baseline (the lowest row holding at least a fifth of the block's
// fullest row: the tails of g, p and y hold less). -1 when the picture has no white.
struct TextRows_t {
    int m_nTop = -1, m_nBaseline = -1;
};
TextRows_t LowestTextRows(const QImage &image)
{
    std::vector<int> vecWhite(size_t(image.height()), 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            vecWhite[size_t(y)] += c.red() > 200 && c.green() > 200 && c.blue() > 200;
        }
    TextRows_t rows;
    int y = image.height() - 1;
    while (y >= 0 && vecWhite[size_t(y)] == 0)
        --y;
    const int nBottom = y;
    // Up to the gap above the text (three rows without white).
    for (int nEmpty = 0; y >= 0 && nEmpty < 3; --y)
        nEmpty = vecWhite[size_t(y)] == 0 ? nEmpty + 1 : 0;
    if (nBottom < 0)
        return rows;
    rows.m_nTop = y + 4;
    const int nFullest = *std::max_element(vecWhite.begin() + rows.m_nTop, vecWhite.begin() + nBottom + 1);
    rows.m_nBaseline = nBottom;
    while (rows.m_nBaseline > rows.m_nTop && vecWhite[size_t(rows.m_nBaseline)] * 5 < nFullest)
        --rows.m_nBaseline;
    return rows;
}

// A VirtualHere client that runs and reports nothing: the settings menu gets its fourth tile.
class CAvailableVirtualHere : public IVirtualHereDevices
{
public:
    bool BIsAvailable() const override { return true; }
    void RefreshDevices() override {}
    void AddDeviceDelegate(IVirtualHereDeviceDelegate *) override {}
    const std::vector<VirtualHereDevice_t> &Devices() const override { return m_vecNone; }
    bool BIsDeviceShared(uint16, uint16) const override { return false; }
    void SetDeviceShared(uint16, uint16, bool) override {}

private:
    std::vector<VirtualHereDevice_t> m_vecNone;
};
std::unique_ptr<IVirtualHereDevices> MakeAvailableVirtualHere() { return std::make_unique<CAvailableVirtualHere>(); }

class ShellSeen : public ShellSeenTest
{
protected:
    // The shell with the real panels, offline (no discovery, no service), showing nPanel.
    QWidget *Start(int nPanel)
    {
        EXPECT_TRUE(Init());
        Manager().SetLANDiscoveryEnabled(false);
        Manager().SetRemoteClientServiceEnabled(false);
        Manager().BStart();
        m_pShell->SetPanel(nPanel, true);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Settle();
        return m_pShell->GetCurrentPanel();
    }
    CServerManager &Manager() { return *m_pShell->GetServerManager(); }
    // The computers list in settings mode, with no computer found.
    QPointer<CPanelComputers> OpenEmptyList()
    {
        QPointer<CPanelComputers> pPanel = qobject_cast<CPanelComputers *>(Start(k_EShellPanelComputersSettings));
        EXPECT_NE(pPanel, nullptr);
        EXPECT_TRUE(WaitUntil([&] { return pPanel && pPanel->State() == CPanelComputers::k_EStateList; }));
        Settle();
        return pPanel;
    }
    // Right to "Other Computer" and Return, as a keyboard user does: with the pairing service
    // unreachable its failure dialog comes up.
    void PressOtherComputer(CPanelComputers *pPanel)
    {
        ASSERT_NE(pPanel, nullptr);
        auto *pOther = pPanel->findChild<QAbstractButton *>("OtherComputerButton");
        ASSERT_NE(pOther, nullptr);
        for (int i = 0; i < 3 && pPanel->Selection() != pOther; ++i)
            Key(Qt::Key_Right);
        ASSERT_EQ(pPanel->Selection(), pOther);
        Key(Qt::Key_Return);
        ASSERT_EQ(ShownDialogs(pPanel), 1);
    }
    static bool BInside(QWidget *pWidget, QWidget *pAncestor)
    {
        for (; pWidget; pWidget = pWidget->parentWidget())
            if (pWidget == pAncestor)
                return true;
        return false;
    }
    static int ShownDialogs(QWidget *pPanel)
    {
        int n = 0;
        for (CPanelDialog *p : pPanel->findChildren<CPanelDialog *>())
            n += p->isVisible();
        return n;
    }
};

} // namespace

// Every key of the PIN keypad shows what it does: the ten digits read back by OCR, the erase key
// its glyph, Done its word; drawn by the product's style sheet.
TEST_F(ShellSeen, PINKeypadShowsItsDigitsAndGlyphs)
{
    auto *pPanel = qobject_cast<CPanelBase *>(Start(k_EShellPanelMain));
    ASSERT_NE(pPanel, nullptr);
    auto *pDialog = new CPanelDialog(pPanel, "Enter PIN", QString(), -1);
    auto *pPIN = new CPINEntry;
    pDialog->AddWidget(pPIN);
    pPanel->ShowDialog(pDialog);
    Settle();
    SaveGrab(Root(), "pin-keypad");
    QString sRead;
    for (CPINButton *pKey : pPIN->findChildren<CPINButton *>()) {
        const QString sKey = pKey->property("digit").toString();
        QImage key = SaveGrab(pKey, "pin-key-" + QString(sKey == "<" ? "erase" : sKey));
        ASSERT_FALSE(key.isNull());
        const QRect centre(key.width() / 4, key.height() / 4, key.width() / 2, key.height() / 2);
        EXPECT_GT(IconPixels(key, centre), 40) << "key " << sKey.toStdString() << " is blank";
        if (sKey == "<")
            continue;
        const QString sText = ReadGlyph(key);
        EXPECT_EQ(sText, sKey) << "key " << sKey.toStdString();
        sRead += sText;
    }
    EXPECT_EQ(sRead.size(), 10);
    EXPECT_EQ(ReadText(SaveGrab(pPIN->DoneButton(), "pin-key-done"), 7), "Done");
}

// The failure dialog after "Other Computer" with the pairing service unreachable: it holds the
// focus and the top of the stack, one failure (or a retry failing again) shows one dialog, B does
// nothing to it (an OK-only dialog) nor to the panel behind it, and it goes from the screen after
// Return, the pad's A or a click on OK, with the focus back on the panel.
TEST_F(ShellSeen, PairingFailureDialogClosesByKeyPadAndClick)
{
    setenv("SDL_JOYSTICK_HIDAPI", "0", 1);
    struct Case_t {
        const char *m_pszName;
        int m_nWay; // 0 Return, 1 the pad's A, 2 a click on OK
    } rgCases[] = {{"return", 0}, {"pad", 1}, {"click", 2}};
    for (const Case_t &c : rgCases) {
        SCOPED_TRACE(c.m_pszName);
        QPointer<CPanelComputers> pPanel = OpenEmptyList();
        ASSERT_NE(pPanel, nullptr);
        const int nBefore = DialogBoxPixels(SaveGrab(Root(), QString("failure-%1-0-list").arg(c.m_pszName)));
        PressOtherComputer(pPanel);
        ASSERT_FALSE(HasFatalFailure());
        // The service is still unreachable when the attempt is made again.
        Manager().StartRemotePairing();
        Settle();
        EXPECT_EQ(ShownDialogs(pPanel), 1) << "one failure, one dialog";
        CPanelDialog *pDialog = pPanel->Dialog();
        ASSERT_NE(pDialog, nullptr);
        EXPECT_TRUE(BInside(QApplication::focusWidget(), pDialog)) << "the dialog holds the focus";
        EXPECT_GT(DialogBoxPixels(SaveGrab(Root(), QString("failure-%1-1-dialog").arg(c.m_pszName))), nBefore + 10000);
        const QString sText = ReadText(Root()->grab().toImage(), 6);
        EXPECT_TRUE(sText.contains("Can't pair with Kelvo")) << sText.toStdString();

        Key(Qt::Key_Escape); // B: an OK-only dialog ignores it, and the panel never sees it
        EXPECT_EQ(ShownDialogs(pPanel), 1);
        EXPECT_EQ(pPanel->Dialog(), pDialog);

        std::unique_ptr<CShellVirtualPad> pPad;
        if (c.m_nWay == 0) {
            Key(Qt::Key_Return);
        } else if (c.m_nWay == 1) {
            pPad = std::make_unique<CShellVirtualPad>(0x045E, 0x028E);
            ASSERT_TRUE(pPad->BValid()) << SDL_GetError();
            ASSERT_TRUE(WaitUntil([&] { return m_pShell->GetShellSystem()->m_pControllerManager->GetControllerCount() == 1; }));
            QTest::qWait(int(CControllerManager::k_unIgnoreInputWindowMS) + 100);
            pPad->SetButton(SDL_CONTROLLER_BUTTON_A, true);
            SDL_PumpEvents();
            pPad->SetButton(SDL_CONTROLLER_BUTTON_A, false);
            SDL_PumpEvents();
        } else {
            QTest::mouseClick(pDialog->Button(0), Qt::LeftButton);
        }
        ASSERT_TRUE(WaitUntil([&] { return pPanel && ShownDialogs(pPanel) == 0; }, 10000));
        Settle();
        const QImage after = SaveGrab(Root(), QString("failure-%1-2-closed").arg(c.m_pszName));
        EXPECT_LE(DialogBoxPixels(after), nBefore + 100) << "no dialog left on the screen";
        EXPECT_EQ(pPanel->State(), CPanelComputers::k_EStateList);
        EXPECT_TRUE(BInside(QApplication::focusWidget(), pPanel)) << "the focus is back on the panel";
        pPad.reset();
        m_pShell.reset();
    }
}

// Settings tiles and the header's back button carry their icons (drawn pixels in the icon's part
// of the button) at the sizes of the tile table, scaled.
TEST_F(ShellSeen, SettingsTilesAndHeaderButtonsShowTheirIcons)
{
    auto *pPanel = qobject_cast<CPanelSettings *>(Start(k_EShellPanelSettings));
    ASSERT_NE(pPanel, nullptr);
    SaveGrab(Root(), "settings-menu");
    const float flScale = m_pShell->GetScale();
    struct Tile_t {
        const char *m_pszName;
        int m_nWidth, m_nHeight;
    } rgTiles[] = {{"ComputerSettings", 250, 140}, {"ControllerSettings", 201, 142}, {"StreamingSettings", 174, 135}};
    for (const Tile_t &t : rgTiles) {
        auto *pTile = pPanel->findChild<QAbstractButton *>(t.m_pszName);
        ASSERT_NE(pTile, nullptr) << t.m_pszName;
        EXPECT_EQ(pTile->iconSize(), QSize(int(t.m_nWidth * flScale), int(t.m_nHeight * flScale))) << t.m_pszName;
        QImage tile = SaveGrab(pTile, QString("settings-tile-") + t.m_pszName);
        const QRect iconPart(0, 0, tile.width(), tile.height() * 2 / 3);
        EXPECT_GT(IconPixels(tile, iconPart), 500) << t.m_pszName << " shows no icon";
    }
    QImage back = SaveGrab(pPanel->BackButton(), "header-back");
    EXPECT_GT(IconPixels(back, back.rect()), 200) << "the back button shows no icon";
}

// The streaming settings page: every option row with more than one choice shows its two arrows;
// the limits' edits hold no sentinel numbers while the value is automatic, and a value typed into
// one is stored. (One shell: Qt's process-wide flick scroller keeps a timer of the first page's
// scroll area past its application, so a second page in the same process reports it as leaked.)
TEST_F(ShellSeen, StreamingPageShowsArrowsAndNoSentinels)
{
    auto *pPanel = qobject_cast<CPanelStreaming *>(Start(k_EShellPanelStreaming));
    ASSERT_NE(pPanel, nullptr);
    QTest::mouseClick(pPanel->CustomizeButton(), Qt::LeftButton);
    Settle();
    ASSERT_EQ(pPanel->Page(), 1);
    SaveGrab(Root(), "streaming-settings");
    int nRows = 0;
    for (CSettingsOptionWidget *pOption : pPanel->findChildren<CSettingsOptionWidget *>()) {
        if (!pOption->isVisible())
            continue;
        auto buttons = pOption->findChildren<QAbstractButton *>();
        ASSERT_EQ(buttons.size(), 2);
        for (QAbstractButton *pArrow : buttons) {
            ASSERT_TRUE(pArrow->isVisible()) << pOption->objectName().toStdString();
            QImage arrow = pArrow->grab().toImage();
            EXPECT_GT(IconPixels(arrow, arrow.rect()), 100) << pOption->objectName().toStdString() << " has a blank arrow";
        }
        if (nRows++ == 0)
            SaveGrab(pOption, "option-row");
    }
    EXPECT_GE(nRows, 5);

    for (QLineEdit *pEdit : {pPanel->BitrateEdit(), pPanel->FramerateEdit(), pPanel->ResolutionXEdit(), pPanel->ResolutionYEdit()}) {
        EXPECT_EQ(pEdit->text(), "") << pEdit->objectName().toStdString();
        EXPECT_FALSE(pEdit->placeholderText().isEmpty());
    }
    // Click into the edit, type, and leave it with Tab (Return is the controller's A).
    QTest::mouseClick(pPanel->BitrateEdit(), Qt::LeftButton);
    for (char c : std::string("5000"))
        QTest::keyClick(Root()->windowHandle(), c);
    Key(Qt::Key_Tab);
    EXPECT_EQ(pPanel->Config().desired_bitrate_kbps(), 5000);
    EXPECT_EQ(pPanel->BitrateEdit()->text(), "5000");
    SaveGrab(Root(), "streaming-settings-typed");
}

// The bandwidth edit shows no sentinel for either choice that is not a number: leaving it empty
// keeps automatic, and unlimited (the last choice, one Left from automatic) shows an empty edit
// named by its placeholder, which leaving it empty keeps too.
TEST_F(ShellSeen, BitrateEditLeftEmptyKeepsAutomaticAndUnlimited)
{
    auto *pPanel = qobject_cast<CPanelStreaming *>(Start(k_EShellPanelStreaming));
    ASSERT_NE(pPanel, nullptr);
    QTest::mouseClick(pPanel->CustomizeButton(), Qt::LeftButton);
    Settle();
    ASSERT_EQ(pPanel->Page(), 1);
    ASSERT_EQ(pPanel->Config().desired_bitrate_kbps(), -1);
    QTest::mouseClick(pPanel->BitrateEdit(), Qt::LeftButton);
    Key(Qt::Key_Tab);
    EXPECT_EQ(pPanel->Config().desired_bitrate_kbps(), -1) << "an empty edit left alone changed the choice";

    auto *pOption = pPanel->findChild<CSettingsOptionWidget *>("OptionBandwidth Limit");
    ASSERT_NE(pOption, nullptr);
    auto buttons = pOption->findChildren<QAbstractButton *>();
    ASSERT_EQ(buttons.size(), 2);
    QAbstractButton *pLeft = buttons[0]->mapToGlobal(QPoint()).x() < buttons[1]->mapToGlobal(QPoint()).x() ? buttons[0] : buttons[1];
    QTest::mouseClick(pLeft, Qt::LeftButton);
    Settle();
    ASSERT_EQ(pPanel->Config().desired_bitrate_kbps(), 0);
    EXPECT_EQ(pPanel->BitrateEdit()->text(), "");
    EXPECT_EQ(pPanel->BitrateEdit()->placeholderText(), "Unlimited");
    QTest::mouseClick(pPanel->BitrateEdit(), Qt::LeftButton);
    Key(Qt::Key_Tab);
    EXPECT_EQ(pPanel->Config().desired_bitrate_kbps(), 0);
    SaveGrab(Root(), "streaming-settings-unlimited");
}

// The main panel's rows say what they mean with no host, and show the host once one is listed.
TEST_F(ShellSeen, MainPanelRowsWithoutAndWithAHost)
{
    auto *pMain = qobject_cast<CPanelMain *>(Start(k_EShellPanelMain));
    ASSERT_NE(pMain, nullptr);
    const QString sNoHost = ReadText(SaveGrab(Root(), "main-no-host"), 6);
    EXPECT_TRUE(sNoHost.contains("No computer selected")) << sNoHost.toStdString();
    EXPECT_TRUE(sNoHost.contains("Network test not run")) << sNoHost.toStdString();

    m_pShell.reset();
    SetSetting("activeHostClientID", (qulonglong)k_ulHost);
    SetSetting("activeHostName", "living-room");
    Start(k_EShellPanelComputersSettings);
    Manager().UpdateServer(k_ulHost, StreamingHostInfo(k_ulHost, "living-room"));
    m_pShell->SetPanel(k_EShellPanelMain, true);
    Settle();
    const QString sHost = ReadText(SaveGrab(Root(), "main-host-found"), 6);
    EXPECT_TRUE(sHost.contains("living-room")) << sHost.toStdString();
    EXPECT_FALSE(sHost.contains("No computer selected"));
}

// Addresses that reach no one are not shown: without settings the empty computers list names no
// site and the support panel no feedback address; with settings both are shown.
TEST_F(ShellSeen, SupportAddressesComeFromSettings)
{
    for (bool bSet : {false, true}) {
        SCOPED_TRACE(bSet ? "set" : "unset");
        if (bSet) {
            SetSetting(k_pszSupportSiteHostKey, "help.localhost");
            SetSetting(k_pszSupportFeedbackEmailKey, "feedback@localhost");
        }
        auto *pComputers = qobject_cast<CPanelComputers *>(Start(k_EShellPanelComputersSettings));
        ASSERT_NE(pComputers, nullptr);
        ASSERT_TRUE(WaitUntil([&] { return pComputers->State() == CPanelComputers::k_EStateList; }));
        Settle();
        const QString sList = ReadText(SaveGrab(Root(), QString("computers-empty-%1").arg(bSet ? "set" : "unset")), 6);
        EXPECT_FALSE(sList.contains("invalid")) << sList.toStdString();
        EXPECT_EQ(sList.contains("help.localhost"), bSet) << sList.toStdString();
        EXPECT_TRUE(sList.contains("Other Computer")) << sList.toStdString();

        m_pShell->PushPanel(k_EShellPanelSupport);
        Settle();
        auto *pFeedback = m_pShell->GetCurrentPanel()->findChild<QLabel *>("SupportFeedback");
        ASSERT_NE(pFeedback, nullptr);
        const QString sSupport = ReadText(SaveGrab(Root(), QString("support-%1").arg(bSet ? "set" : "unset")), 6);
        EXPECT_FALSE(sSupport.contains("invalid")) << sSupport.toStdString();
        EXPECT_EQ(pFeedback->isVisible(), bSet);
        EXPECT_EQ(sSupport.contains("feedback@localhost"), bSet) << sSupport.toStdString();
        m_pShell.reset();
    }
}

// The shell by gamepad alone (an SDL2 virtual pad): main panel, settings menu, controllers,
// streaming settings and its page of options, support, and back, each screen saved.
TEST_F(ShellSeen, GamepadAloneWalksTheSettings)
{
    setenv("SDL_JOYSTICK_HIDAPI", "0", 1);
    ASSERT_NE(Start(k_EShellPanelMain), nullptr);
    CShellVirtualPad pad(0x045E, 0x028E);
    ASSERT_TRUE(pad.BValid()) << SDL_GetError();
    ASSERT_TRUE(WaitUntil([&] { return m_pShell->GetShellSystem()->m_pControllerManager->GetControllerCount() == 1; }));
    QTest::qWait(int(CControllerManager::k_unIgnoreInputWindowMS) + 100);
    auto Press = [&](std::initializer_list<int> buttons) {
        for (int nButton : buttons) {
            pad.SetButton(nButton, true);
            SDL_PumpEvents();
            pad.SetButton(nButton, false);
            SDL_PumpEvents();
            QTest::qWait(40);
            Settle();
        }
    };
    constexpr int A = SDL_CONTROLLER_BUTTON_A, B = SDL_CONTROLLER_BUTTON_B, Up = SDL_CONTROLLER_BUTTON_DPAD_UP,
                  Left = SDL_CONTROLLER_BUTTON_DPAD_LEFT, Right = SDL_CONTROLLER_BUTTON_DPAD_RIGHT;
    SaveGrab(Root(), "pad-0-main");
    Press({Up, A});
    ASSERT_EQ(m_pShell->GetCurrentPanelID(), k_EShellPanelSettings);
    SaveGrab(Root(), "pad-1-settings");
    Press({Right, A});
    ASSERT_EQ(m_pShell->GetCurrentPanelID(), k_EShellPanelControllers);
    SaveGrab(Root(), "pad-2-controllers");
    Press({B});
    ASSERT_EQ(m_pShell->GetCurrentPanelID(), k_EShellPanelSettings);
    auto *pSettings = qobject_cast<CPanelBase *>(m_pShell->GetCurrentPanel());
    ASSERT_NE(pSettings, nullptr);
    EXPECT_EQ(pSettings->Selection()->objectName(), "ControllerSettings");
    Press({Right, A});
    ASSERT_EQ(m_pShell->GetCurrentPanelID(), k_EShellPanelStreaming);
    auto *pStreaming = qobject_cast<CPanelStreaming *>(m_pShell->GetCurrentPanel());
    ASSERT_NE(pStreaming, nullptr);
    SaveGrab(Root(), "pad-3-streaming-presets");
    EXPECT_EQ(pStreaming->Selection(), pStreaming->CustomizeButton());
    Press({A});
    ASSERT_EQ(pStreaming->Page(), 1);
    CSettingsOptionWidget *pVideo = pStreaming->Option("Video");
    ASSERT_NE(pVideo, nullptr);
    const QString sVideo = pVideo->CurrentText();
    Press({Right});
    EXPECT_NE(pVideo->CurrentText(), sVideo);
    SaveGrab(Root(), "pad-4-streaming-options");
    Press({Left});
    EXPECT_EQ(pVideo->CurrentText(), sVideo);
    Press({B, B, B});
    ASSERT_EQ(m_pShell->GetCurrentPanelID(), k_EShellPanelMain);
    Press({Up, Right, A});
    ASSERT_EQ(m_pShell->GetCurrentPanelID(), k_EShellPanelSupport);
    SaveGrab(Root(), "pad-5-support");
    Press({B});
    EXPECT_EQ(m_pShell->GetCurrentPanelID(), k_EShellPanelMain);
    SaveGrab(Root(), "pad-6-main-again");
}

using ShellSeenRegressions = ShellSeen;

// The stream state marks were bare red squares. They are pictures: a white camera, speaker or
// controller struck through in red for a stream that is off, a white microphone with a green dot
// for a microphone that is on, both beside the streaming options and on Start Playing; the other
// state of each pair draws nothing. Video is switched off by keys on the options page.
TEST_F(ShellSeenRegressions, StreamStateMarksShowTheirPictures)
{
    CStreamingClientConfig config;
    config.set_enable_audio_streaming(false);
    config.set_enable_input_streaming(false);
    config.set_enable_microphone_streaming(true);
    ASSERT_TRUE(SaveStreamingSettingsFile(config));
    ASSERT_NE(Start(k_EShellPanelMain), nullptr);
    auto ExpectMark = [&](QWidget *pParent, const char *pszType, const QString &sName) {
        QAbstractButton *pMark = nullptr;
        for (QAbstractButton *p : pParent->findChildren<QAbstractButton *>())
            if (p->property("type").toString() == pszType && p->isVisible())
                pMark = p;
        ASSERT_NE(pMark, nullptr) << pszType << " is not shown";
        const MarkLook_t look = LookAtMark(SaveGrab(pMark, sName + "-" + pszType));
        const bool bMicrophone = QString(pszType).contains("Microphone");
        EXPECT_GT(look.m_flWhite, 0.15) << pszType << ": no picture";
        EXPECT_LT(look.m_flRed, 0.35) << pszType << ": a red square";
        if (bMicrophone) {
            EXPECT_GT(look.m_flGreen, 0.02) << pszType;
            EXPECT_LT(look.m_flRed, 0.01) << pszType << ": the microphone is struck through";
        } else {
            EXPECT_GT(look.m_flRed, 0.04) << pszType << ": not struck through";
        }
    };

    // Settings, the streaming tile, Customize.
    for (Qt::Key eKey : {Qt::Key_Up, Qt::Key_Return, Qt::Key_Right, Qt::Key_Right, Qt::Key_Return, Qt::Key_Return})
        Key(eKey);
    auto *pStreaming = qobject_cast<CPanelStreaming *>(m_pShell->GetCurrentPanel());
    ASSERT_NE(pStreaming, nullptr);
    ASSERT_EQ(pStreaming->Page(), 1);
    CSettingsOptionWidget *pVideo = pStreaming->Option("Video");
    ASSERT_NE(pVideo, nullptr);
    for (int i = 0; i < 4 && pVideo->CurrentText() != "Disabled"; ++i)
        Key(Qt::Key_Left);
    ASSERT_EQ(pVideo->CurrentText(), "Disabled");
    SaveGrab(Root(), "marks-options");
    for (const char *pszType : {"MainPanelVideoDisabled", "MainPanelAudioDisabled", "MainPanelInputDisabled", "MainPanelMicrophoneEnabled"})
        ExpectMark(pStreaming, pszType, "marks-options");
    for (const char *pszType : {"MainPanelVideoEnabled", "MainPanelAudioEnabled", "MainPanelInputEnabled", "MainPanelMicrophoneDisabled"}) {
        for (QAbstractButton *p : pStreaming->findChildren<QAbstractButton *>()) {
            if (p->property("type").toString() == pszType && p->isVisible()) {
                EXPECT_LT(LookAtMark(p->grab().toImage()).m_flWhite, 0.01) << pszType << " draws something";
            }
        }
    }

    for (Qt::Key eKey : {Qt::Key_Escape, Qt::Key_Escape, Qt::Key_Escape})
        Key(eKey);
    ASSERT_EQ(m_pShell->GetCurrentPanelID(), k_EShellPanelMain);
    SaveGrab(Root(), "marks-main");
    for (const char *pszType : {"MainPanelVideoDisabled", "MainPanelAudioDisabled", "MainPanelInputDisabled", "MainPanelMicrophoneEnabled"})
        ExpectMark(m_pShell->GetCurrentPanel(), pszType, "marks-main");
}

// The support links used their own host settings only (whose defaults reach no one) and did
// nothing where no browser starts. A link whose own site is not set goes to the support site;
// where no browser opens it, the panel shows the support page's address, as text (read back) and
// as a QR code (decoded). Keys: the help button, then Return on the first link.
TEST_F(ShellSeenRegressions, SupportLinksUseTheSupportSiteAndShowItWithoutABrowser)
{
    SetSetting(k_pszSupportSiteHostKey, "help.localhost");
    for (bool bBrowser : {true, false}) {
        SCOPED_TRACE(bBrowser ? "browser" : "no browser");
        CBrowserStandIn browser;
        if (bBrowser)
            QDesktopServices::setUrlHandler("https", &browser, "Open");
        ASSERT_NE(Start(k_EShellPanelMain), nullptr);
        for (Qt::Key eKey : {Qt::Key_Up, Qt::Key_Right, Qt::Key_Return})
            Key(eKey);
        ASSERT_EQ(m_pShell->GetCurrentPanelID(), k_EShellPanelSupport);
        QWidget *pPanel = m_pShell->GetCurrentPanel();
        ASSERT_EQ(pPanel->findChild<QLabel *>("SupportAddress"), nullptr) << "the link form has no address";
        Key(Qt::Key_Return); // "Improving Wireless"
        const QString sShot = QString("support-link-%1").arg(bBrowser ? "browser" : "no-browser");
        const QString sText = ReadText(SaveGrab(Root(), sShot), 6);
        if (bBrowser) {
            ASSERT_EQ(browser.m_vecURLs.size(), 1);
            EXPECT_EQ(browser.m_vecURLs[0].toString(), "https://help.localhost/kb_article.php?ref=4950-EBNM-7843&l=english");
            EXPECT_FALSE(sText.contains("kelvolink")) << sText.toStdString();
            QDesktopServices::unsetUrlHandler("https");
        } else {
            EXPECT_TRUE(sText.contains("help.localhost/kelvolink")) << sText.toStdString();
            auto *pCode = pPanel->findChild<QAbstractButton *>("SupportQRCode");
            ASSERT_NE(pCode, nullptr) << "no QR code after the link failed";
            const QString sFile = ShellSeenArtifactDir() + "/" + sShot + "-qr.png";
            ASSERT_TRUE(SaveGrab(pCode, sShot + "-qr").save(sFile));
            EXPECT_EQ(RunCommandOutput("zbarimg --raw -q '" + sFile.toStdString() + "'"), "http://help.localhost/kelvolink\n");
        }
        m_pShell.reset();
    }
}

// Without any support site set there is no address to give: a link pressed where no browser
// starts leaves the links on the screen (and a warning in the log), not an empty page.
TEST_F(ShellSeenRegressions, SupportLinksStayWithoutASupportSite)
{
    ASSERT_NE(Start(k_EShellPanelMain), nullptr);
    for (Qt::Key eKey : {Qt::Key_Up, Qt::Key_Right, Qt::Key_Return, Qt::Key_Return})
        Key(eKey);
    ASSERT_EQ(m_pShell->GetCurrentPanelID(), k_EShellPanelSupport);
    QWidget *pPanel = m_pShell->GetCurrentPanel();
    SaveGrab(Root(), "support-link-no-site");
    EXPECT_EQ(pPanel->findChild<QAbstractButton *>("SupportQRCode"), nullptr);
    for (const char *pszLink : {"Improving Wireless", "Troubleshooting", "Community"}) {
        QAbstractButton *pButton = nullptr;
        for (QAbstractButton *p : pPanel->findChildren<QAbstractButton *>())
            if (p->isVisible() && p->text() == pszLink)
                pButton = p;
        ASSERT_NE(pButton, nullptr) << pszLink << " is gone";
        EXPECT_EQ(ReadText(SaveGrab(pButton, QString("support-link-no-site-") + pszLink), 7), pszLink);
    }
}

// The settings tiles' labels sat up to 9 px apart and the Streaming tile was 2 px taller (each
// icon has its own height, and the streaming one its own padding). With three tiles and with
// the fourth (VirtualHere), on a large and a small window, every label is read back on one
// baseline (within the pixel that each length's own rounding to whole pixels may give) and
// every tile is as tall as the others; the selection moved by a key changes neither.
TEST_F(ShellSeenRegressions, SettingsTilesShareOneLabelLineAndOneHeight)
{
    struct Case_t {
        const char *m_pszName;
        bool m_bVirtualHere;
        int m_nWidth, m_nHeight;
        QStringList m_vecLabels;
    } rgCases[] = {
        {"three", false, 1920, 1080, {"Computer", "Controller", "Streaming"}},
        {"three-small", false, 1280, 720, {"Computer", "Controller", "Streaming"}},
        {"four", true, 1920, 1080, {"Computer", "Controller", "VirtualHere", "Streaming"}},
        {"four-small", true, 1280, 720, {"Computer", "Controller", "VirtualHere", "Streaming"}},
    };
    for (const Case_t &c : rgCases) {
        SCOPED_TRACE(c.m_pszName);
        SetScreen(c.m_nWidth, c.m_nHeight);
        SetVirtualHereDevicesFactoryForTesting(c.m_bVirtualHere ? &MakeAvailableVirtualHere : nullptr);
        auto *pPanel = qobject_cast<CPanelSettings *>(Start(k_EShellPanelSettings));
        ASSERT_NE(pPanel, nullptr);
        for (int nMoved = 0; nMoved < 2; ++nMoved) {
            const QString sShot = QString("settings-tiles-%1-%2").arg(c.m_pszName).arg(nMoved);
            const QImage shot = SaveGrab(Root(), sShot);
            QStringList vecLabels;
            QList<int> vecBaselines, vecHeights;
            for (QAbstractButton *pTile : pPanel->findChildren<QAbstractButton *>()) {
                if (pTile->property("type").toString() != "PanelSettingsButton")
                    continue;
                const QRect rect(pTile->mapTo(Root(), QPoint()), pTile->size());
                const QImage tile = shot.copy(rect);
                const TextRows_t rows = LowestTextRows(tile);
                ASSERT_GE(rows.m_nTop, 0) << pTile->text().toStdString() << " shows no label";
                // The label with room around it, inside the tile's own colour (its right margin is the panel's).
                const QImage label = tile.copy(10, rows.m_nTop - 16, tile.width() * 3 / 4, rows.m_nBaseline - rows.m_nTop + 36);
                label.save(ShellSeenArtifactDir() + "/" + sShot + "-" + pTile->objectName() + "-label.png");
                vecLabels.append(ReadText(label, 7));
                vecBaselines.append(rect.top() + rows.m_nBaseline);
                vecHeights.append(rect.height());
            }
            const auto Spread = [](const QList<int> &vec) { return *std::max_element(vec.begin(), vec.end()) - *std::min_element(vec.begin(), vec.end()); };
            const auto Text = [](const QList<int> &vec) {
                QStringList vecText;
                for (int n : vec)
                    vecText.append(QString::number(n));
                return vecText.join(' ').toStdString();
            };
            ASSERT_EQ(vecLabels, c.m_vecLabels) << vecLabels.join(", ").toStdString();
            EXPECT_LE(Spread(vecBaselines), 1) << "label baselines " << Text(vecBaselines);
            EXPECT_EQ(Spread(vecHeights), 0) << "tile heights " << Text(vecHeights);
            printf("%s: baselines %s, heights %s\n", qPrintable(sShot), Text(vecBaselines).c_str(), Text(vecHeights).c_str());
            Key(Qt::Key_Right); // the next pass looks at the tiles with another one selected
        }
        m_pShell.reset();
    }
    SetVirtualHereDevicesFactoryForTesting(nullptr);
}

// The main panel's status box changed width while a row said "Checking..." and again when a
// ready mark came. Through the scans' end, a host coming and a controller coming, the box keeps
// one width, in its widget and on the screen (its darker background's right edge, read where
// its padding is).
TEST_F(ShellSeenRegressions, MainPanelStatusBoxKeepsItsWidthAsRowsChange)
{
    setenv("SDL_JOYSTICK_HIDAPI", "0", 1);
    SetSetting("activeHostClientID", (qulonglong)k_ulHost);
    SetSetting("activeHostName", "den");
    // Shown at the start: the controller scan ends after 8 s, the computer scan after 10 s.
    QPointer<CPanelMain> pMain = qobject_cast<CPanelMain *>(Start(k_EShellPanelMain));
    ASSERT_NE(pMain, nullptr);
    QWidget *pBox = nullptr;
    for (QWidget *p : pMain->findChildren<QWidget *>())
        if (p->property("type").toString() == "MainPanelStatusArea")
            pBox = p;
    ASSERT_NE(pBox, nullptr);
    // The right edge of the box on the screen: along a row of its top padding, the last pixel
    // darker than the panel's background at the window's right end of that row.
    auto ScreenRightEdge = [&](const QImage &shot) {
        const QPoint topLeft = pBox->mapTo(Root(), QPoint());
        const int y = topLeft.y() + 4;
        const QColor background = shot.pixelColor(shot.width() - 4, y);
        for (int x = shot.width() - 4; x > topLeft.x(); --x) {
            const QColor c = shot.pixelColor(x, y);
            if (c.red() + c.green() + c.blue() + 24 < background.red() + background.green() + background.blue())
                return x;
        }
        return -1;
    };
    std::unique_ptr<CShellVirtualPad> pPad;
    struct State_t {
        const char *m_pszName;
        std::function<void()> m_fnDo; // what brings the state, or null: time alone
        std::function<bool()> m_fnReached;
    } rgStates[] = {
        {"checking", nullptr,
         [&] { return pMain->HostStatusLabel()->text() == "Checking..." && pMain->ControllerStatusLabel()->text() == "Checking..."; }},
        {"no-controller", nullptr, [&] { return pMain->ControllerStatusLabel()->text() == "No Controller Detected"; }},
        {"host-unavailable", nullptr, [&] { return pMain->HostStatusLabel()->text() == "Unavailable"; }},
        {"host-ready", [&] { Manager().UpdateServer(k_ulHost, StreamingHostInfo(k_ulHost, "den")); },
         [&] { return pMain->BHostReady() && pMain->HostReadyIcon()->isVisible(); }},
        {"controller-ready",
         [&] { pPad = std::make_unique<CShellVirtualPad>(0x045E, 0x028E, SDL_JOYSTICK_TYPE_GAMECONTROLLER, "Pad"); },
         [&] { return pMain->BControllerReady(); }},
    };
    int nWidth = -1, nEdge = -1;
    for (const State_t &state : rgStates) {
        SCOPED_TRACE(state.m_pszName);
        if (state.m_fnDo)
            state.m_fnDo();
        ASSERT_TRUE(WaitUntil([&] { return pMain && state.m_fnReached(); }, 30000));
        Settle();
        const QImage shot = SaveGrab(Root(), QString("main-status-%1").arg(state.m_pszName));
        const int nEdgeNow = ScreenRightEdge(shot);
        printf("%s: box width %d, right edge on screen %d\n", state.m_pszName, pBox->width(), nEdgeNow);
        if (nWidth < 0) {
            nWidth = pBox->width();
            nEdge = nEdgeNow;
            EXPECT_GT(nEdge, 0) << "no box on the screen";
        }
        EXPECT_EQ(pBox->width(), nWidth);
        EXPECT_EQ(nEdgeNow, nEdge);
    }
    pPad.reset();
}

// The controller test view was left only by pressing B twice, and nothing on the screen said
// so. It names the way out by the label of the tested pad's own cancel button (B, Circle on a
// PlayStation pad, A where the layout is reversed); one press of that button keeps the view,
// the second leaves it for the list. The view is opened by keys.
TEST_F(ShellSeenRegressions, ControllerTestViewNamesItsWayOutAndLeavesByIt)
{
    setenv("SDL_JOYSTICK_HIDAPI", "0", 1);
    struct Case_t {
        const char *m_pszName;
        Uint16 m_unVendor, m_unProduct;
        bool m_bReversed; // the pad's personalization file reverses its face buttons
        const char *m_pszHint;
        int m_nButton;
    } rgCases[] = {
        {"xbox", 0x045E, 0x028E, false, "Press B twice to end the test", SDL_CONTROLLER_BUTTON_B},
        {"playstation", 0x054C, 0x05C4, false, "Press Circle twice to end the test", SDL_CONTROLLER_BUTTON_B},
        {"reversed", 0x045E, 0x028E, true, "Press A twice to end the test", SDL_CONTROLLER_BUTTON_A},
    };
    for (const Case_t &c : rgCases) {
        SCOPED_TRACE(c.m_pszName);
        const std::string sPersonalization =
            m_sPrefs + QString::asprintf("controller_personalization_0x%.4x_0x%.4x.bin", c.m_unVendor, c.m_unProduct).toStdString();
        std::filesystem::remove(sPersonalization);
        if (c.m_bReversed)
            std::ofstream(sPersonalization, std::ios::binary) << std::string("\x18\x01", 2);
        ASSERT_NE(Start(k_EShellPanelMain), nullptr);
        auto pPad = std::make_unique<CShellVirtualPad>(c.m_unVendor, c.m_unProduct);
        ASSERT_TRUE(pPad->BValid()) << SDL_GetError();
        ASSERT_TRUE(WaitUntil([&] { return m_pShell->GetShellSystem()->m_pControllerManager->GetControllerCount() == 1; }));
        QTest::qWait(int(CControllerManager::k_unIgnoreInputWindowMS) + 100);
        // Settings, along to Controller (the menu keeps the tile used last), then down to the
        // buttons and along to "Test Controller".
        Key(Qt::Key_Up);
        Key(Qt::Key_Return);
        auto *pSettings = qobject_cast<CPanelBase *>(m_pShell->GetCurrentPanel());
        ASSERT_NE(pSettings, nullptr);
        for (int i = 0; i < 3 && pSettings->Selection()->objectName() != "ControllerSettings"; ++i)
            Key(Qt::Key_Right);
        Key(Qt::Key_Return);
        auto *pPanel = qobject_cast<CPanelControllers *>(m_pShell->GetCurrentPanel());
        ASSERT_NE(pPanel, nullptr);
        ASSERT_EQ(pPanel->ControllerList().size(), 1);
        Key(Qt::Key_Down);
        for (int i = 0; i < 3 && pPanel->Selection() != pPanel->TestButton(); ++i)
            Key(Qt::Key_Right);
        ASSERT_EQ(pPanel->Selection(), pPanel->TestButton());
        Key(Qt::Key_Return);
        ASSERT_EQ(pPanel->State(), k_EControllersPanelStateTest);

        auto *pHint = pPanel->findChild<QLabel *>("TestExitHint");
        ASSERT_NE(pHint, nullptr);
        const QString sShot = QString("controller-test-%1").arg(c.m_pszName);
        const QImage shot = SaveGrab(Root(), sShot);
        const QImage hint = shot.copy(QRect(pHint->mapTo(Root(), QPoint()), pHint->size()).adjusted(-10, -10, 10, 10));
        hint.save(ShellSeenArtifactDir() + "/" + sShot + "-hint.png");
        EXPECT_EQ(ReadText(hint, 7).toStdString(), c.m_pszHint);

        auto Press = [&] {
            pPad->SetButton(c.m_nButton, true);
            SDL_PumpEvents();
            QTest::qWait(40);
            Settle();
            pPad->SetButton(c.m_nButton, false);
            SDL_PumpEvents();
            QTest::qWait(40);
            Settle();
        };
        Press();
        EXPECT_EQ(pPanel->State(), k_EControllersPanelStateTest) << "one press keeps the view";
        Press();
        ASSERT_TRUE(WaitUntil([&] { return pPanel->State() == k_EControllersPanelStateList; }, 10000)) << "the named press twice leaves it";
        Settle();
        const QString sList = ReadText(SaveGrab(Root(), sShot + "-left"), 6);
        EXPECT_FALSE(sList.contains("twice")) << sList.toStdString();
        EXPECT_TRUE(sList.contains("Test Controller")) << sList.toStdString();
        pPad.reset();
        m_pShell.reset();
        std::filesystem::remove(sPersonalization);
    }
}

// On a fresh home (no support site set) the three support links did nothing but write a line to
// the terminal. Each one, pressed by keys, now says on the screen why it has no page and which
// setting gives it one; Return closes the dialog and leaves the selection on the link.
TEST_F(ShellSeenRegressions, SupportLinksWithoutAnAddressSayWhyOnTheScreen)
{
    ASSERT_NE(Start(k_EShellPanelMain), nullptr);
    for (Qt::Key eKey : {Qt::Key_Up, Qt::Key_Right, Qt::Key_Return})
        Key(eKey);
    ASSERT_EQ(m_pShell->GetCurrentPanelID(), k_EShellPanelSupport);
    auto *pPanel = qobject_cast<CPanelBase *>(m_pShell->GetCurrentPanel());
    ASSERT_NE(pPanel, nullptr);
    const int nBefore = DialogBoxPixels(SaveGrab(Root(), "support-no-site-links"));
    for (const char *pszLink : {"ImprovingWireless", "Troubleshooting", "Community"}) {
        SCOPED_TRACE(pszLink);
        for (int i = 0; i < 3 && pPanel->Selection()->objectName() != pszLink; ++i)
            Key(Qt::Key_Down);
        ASSERT_EQ(pPanel->Selection()->objectName(), pszLink);
        Key(Qt::Key_Return);
        ASSERT_EQ(ShownDialogs(pPanel), 1) << "the link says nothing on the screen";
        const QImage shot = SaveGrab(Root(), QString("support-no-site-%1").arg(pszLink));
        EXPECT_GT(DialogBoxPixels(shot), nBefore + 10000);
        const QString sText = ReadText(shot, 6);
        EXPECT_TRUE(sText.contains("No support site set")) << sText.toStdString();
        EXPECT_TRUE(sText.contains("supportSiteHost")) << sText.toStdString();
        Key(Qt::Key_Return); // OK
        ASSERT_TRUE(WaitUntil([&] { return ShownDialogs(pPanel) == 0; }, 10000));
        Settle();
        EXPECT_LE(DialogBoxPixels(SaveGrab(Root(), QString("support-no-site-%1-closed").arg(pszLink))), nBefore + 100);
        EXPECT_EQ(pPanel->Selection()->objectName(), pszLink);
        EXPECT_TRUE(BInside(QApplication::focusWidget(), pPanel->Selection())) << "the focus is back on the link";
    }
}

// After the "Other Computer" failure dialog closed, the rebuilt list selected "Rescan": a user
// who pressed "Other Computer" lost their place. The selection stays on it (drawn in the selected
// colour), and Return there tries again.
TEST_F(ShellSeenRegressions, OtherComputerStaysSelectedAfterItsFailureDialog)
{
    QPointer<CPanelComputers> pPanel = OpenEmptyList();
    PressOtherComputer(pPanel);
    ASSERT_FALSE(HasFatalFailure());
    Key(Qt::Key_Return); // OK
    ASSERT_TRUE(WaitUntil([&] { return pPanel && ShownDialogs(pPanel) == 0; }, 10000));
    Settle();
    SaveGrab(Root(), "other-computer-after-failure");
    QWidget *pSelected = pPanel->Selection();
    ASSERT_NE(pSelected, nullptr);
    EXPECT_EQ(pSelected->objectName(), "OtherComputerButton");
    const QImage button = SaveGrab(pSelected, "other-computer-after-failure-button");
    int nSelectedColour = 0;
    for (int y = 0; y < button.height(); ++y)
        for (int x = 0; x < button.width(); ++x)
            nSelectedColour += (button.pixel(x, y) & 0xFFFFFF) == 0x0099E6;
    EXPECT_GT(nSelectedColour, button.width() * button.height() / 3) << "not drawn as selected";
    Key(Qt::Key_Return);
    EXPECT_EQ(ShownDialogs(pPanel), 1) << "Return on the kept selection tries again";
}

// Stream options given without the streaming_client command are said to go on to the stream client
// with the next stream (which is what the shell does with them), and the usage names the command.
TEST(ShellSeenCommandLine, UnknownArgumentsAreReportedAndHelpNamesTheStreamCommand)
{
    QProcess kelvolink;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("SDL_AUDIODRIVER", "dummy");
    env.insert("XDG_CONFIG_HOME", QDir::tempPath() + "/kl-shellseen-cfg");
    env.insert("XDG_DATA_HOME", QDir::tempPath() + "/kl-shellseen-data");
    kelvolink.setProcessEnvironment(env);
    kelvolink.start(KL_KELVOLINK, {"--transport", "1", "--server", "127.0.0.1:27031", "--help"});
    ASSERT_TRUE(kelvolink.waitForFinished(120000));
    EXPECT_EQ(kelvolink.exitCode(), 0);
    const QString sErr = QString::fromUtf8(kelvolink.readAllStandardError());
    EXPECT_TRUE(sErr.contains("for the stream client, with the next stream: --transport 1 --server 127.0.0.1:27031"))
        << sErr.toStdString();
    QDir(QDir::tempPath() + "/kl-shellseen-cfg").removeRecursively();
    QDir(QDir::tempPath() + "/kl-shellseen-data").removeRecursively();

    QProcess help;
    help.setProcessEnvironment(env);
    help.start(KL_KELVOLINK, {"--help"});
    ASSERT_TRUE(help.waitForFinished(120000));
    const QString sHelp = QString::fromUtf8(help.readAllStandardError() + help.readAllStandardOutput());
    EXPECT_TRUE(sHelp.contains("streaming_client")) << sHelp.toStdString();
    EXPECT_FALSE(sHelp.contains("unknown")) << sHelp.toStdString();
    QDir(QDir::tempPath() + "/kl-shellseen-cfg").removeRecursively();
    QDir(QDir::tempPath() + "/kl-shellseen-data").removeRecursively();
}

// Without the machine's CJK or Thai fonts the ja, ko, zh and th shells drew every character as an
// empty box and said nothing. Where no installed font covers the locale's script, the shell names
// the locale, the font and its Debian package, once; where one does, it says nothing.
TEST(ShellSeenCommandLineRegressions, MissingScriptFontIsNamedOnce)
{
    struct Case_t {
        const char *m_pszLocale;
        bool m_bSystemFonts; // the machine's own fonts, or DejaVu alone
        const char *m_pszLine;  // expected once; null: no such line
    } rgCases[] = {
        {"th_TH", false, "No font on this machine draws the th_TH texts: Noto Sans Thai is missing (Debian package fonts-noto-core)"},
        {"ja_JP", false, "No font on this machine draws the ja_JP texts: Noto Sans CJK JP is missing (Debian package fonts-noto-cjk)"},
        {"ja_JP", true, nullptr},
    };
    for (const Case_t &c : rgCases) {
        SCOPED_TRACE(std::string(c.m_pszLocale) + (c.m_bSystemFonts ? " with the machine's fonts" : " with DejaVu alone"));
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!c.m_bSystemFonts) {
            QFile config(dir.path() + "/fonts.conf");
            ASSERT_TRUE(config.open(QIODevice::WriteOnly));
            config.write("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
                         "  <dir>/usr/share/fonts/truetype/dejavu</dir>\n  <cachedir>" +
                         dir.path().toUtf8() + "/fontcache</cachedir>\n</fontconfig>\n");
            config.close();
            env.insert("FONTCONFIG_FILE", dir.path() + "/fonts.conf");
        }
        QDir().mkpath(dir.path() + "/config/Tarvo Corporation");
        QFile settings(dir.path() + "/config/Tarvo Corporation/KelvoLink.conf");
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write("[General]\nnetworkConfigURL=https://127.0.0.1:1/IKelvoApps/GetQRNConfig/v1\nwebAPIHost=127.0.0.1:1\n"
                       "welcomeShown=true\nactiveHostSet=true\n");
        settings.close();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("SDL_AUDIODRIVER", "dummy");
        env.insert("XDG_CONFIG_HOME", dir.path() + "/config");
        env.insert("XDG_DATA_HOME", dir.path() + "/data");
        env.insert("LSAN_OPTIONS", "detect_leaks=0");
        QProcess kelvolink;
        kelvolink.setProcessEnvironment(env);
        kelvolink.setProcessChannelMode(QProcess::MergedChannels);
        kelvolink.start(KL_KELVOLINK, {"--windowed", "--locale", c.m_pszLocale});
        ASSERT_TRUE(kelvolink.waitForStarted(60000));
        // The remote-client service's directory is asked once the main panel is up (after the
        // logo), well after the fonts were looked at; its closed port fails the request at once.
        QString sOutput;
        QElapsedTimer timer;
        timer.start();
        while (!sOutput.contains("GetCMListForConnect") && timer.elapsed() < 120000 && kelvolink.state() == QProcess::Running) {
            kelvolink.waitForReadyRead(500);
            sOutput += QString::fromUtf8(kelvolink.readAll());
        }
        kelvolink.terminate();
        kelvolink.waitForFinished(30000);
        sOutput += QString::fromUtf8(kelvolink.readAll());
        ASSERT_TRUE(sOutput.contains("GetCMListForConnect")) << sOutput.toStdString();
        if (c.m_pszLine)
            EXPECT_EQ(sOutput.count(QString::fromLatin1(c.m_pszLine)), 1) << sOutput.toStdString();
        else
            EXPECT_FALSE(sOutput.contains("No font on this machine")) << sOutput.toStdString();
    }
}

#include "test_shellseen.moc"
