// End to end under Xvfb: a titled sample panel with a dialog, the PIN keypad and the host
// keyboard, driven only by an SDL2 virtual gamepad through the controller manager. Screenshots
// of each step are saved in the build tree (screenshots/).
#include "shell/controller/controllermanager.h"
#include "shell/widgets/focusgrid.h"
#include "shell/widgets/hostentry.h"
#include "shell/widgets/panelbase.h"
#include "shell/widgets/panelhost.h"
#include "shell/widgets/paneldialog.h"
#include "shell/widgets/pinentry.h"
#include "tests/common/xvfbdisplay.h"
#include "tests/shell/widgets/shelltest.h"
#include "tests/shell/widgets/virtualgamepad.h"

#include "kbase/files.h"
#include "shell/core/stylesheetrules.h"
#include "shell/shellapplication.h"
#include "tstdlib/langs.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QScreen>
#include <QTemporaryDir>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>

namespace {
// The product's own style sheet, preprocessed for the test's 1280 x 720 panel on a desktop, and
// the product's fonts: what the user would see of these widgets.
QString ProductStyleSheet()
{
    QFile file(":/resources/shell.qss");
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    StyleSheetContext_t ctx;
    ctx.m_nWindowWidth = 1280;
    ctx.m_nWindowHeight = 720;
    ctx.m_flScale = ComputeUIScale(1280, 720, false);
    CUIFont font;
    GetFontForLocale(font, "en_US");
    ctx.m_sFontFamily = font.GetFamilyName();
    ctx.m_fnVariable = [](const std::string &sName, std::string *psValue) {
        static const std::map<std::string, std::string> s_map = {{"PLATFORM", "DESKTOP"}, {"LOCALE", "en_US"},
                                                                 {"LAYOUT", "LARGE"},     {"CONTROLLER", "TRUE"},
                                                                 {"TVREMOTE", "FALSE"},   {"IPHONEX", "FALSE"}};
        auto it = s_map.find(sName);
        if (it == s_map.end())
            return false;
        *psValue = it->second;
        return true;
    };
    return QString::fromStdString(PreprocessStyleSheetText(file.readAll().toStdString(), ctx));
}

class CSampleHost : public IShellPanelHost
{
public:
    void Back() override { ++m_nBack; }
    int m_nBack = 0;
};

class CSamplePanel : public CPanelBase
{
    Q_OBJECT
public:
    explicit CSamplePanel(IShellPanelHost *pHost) : CPanelBase(pHost)
    {
        SetButtons(k_EPanelButtonBack);
        SetTitle("Sample Panel");
        SetDescription("Driven by a virtual gamepad only");
        m_pPair = new CPushButton("Pair with computer");
        auto *pGrid = new CFocusGrid;
        pGrid->AddRow(m_pPair);
        SetContent(new CWidgetPackTop(new CWidgetPackCenterHorizontally(m_pPair)), pGrid);
    }
    CPushButton *m_pPair;
};

class ShellWidgetsXvfb : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_sPrefPath = (m_dir.path() + "/").toStdString();
        SetPrefPathOverrideForTesting(m_sPrefPath.c_str());
        m_sShots = QString(KL_BINARY_DIR) + "/tests/shell/widgets/screenshots";
        QDir().mkpath(m_sShots);
        LoadApplicationFonts("en_US");
        const QString sSheet = ProductStyleSheet();
        ASSERT_FALSE(sSheet.isEmpty());
        qApp->setStyleSheet(sSheet);
        m_pManager = std::make_unique<CControllerManager>(qApp);
        m_pPanel = std::make_unique<CSamplePanel>(&m_host);
        m_pPanel->resize(1280, 720);
        ASSERT_TRUE(BShowActive(m_pPanel.get()));
        ProcessPendingEvents();
        m_pPad = std::make_unique<CShellVirtualPad>(0x045E, 0x028E);
        ASSERT_TRUE(m_pPad->BValid()) << SDL_GetError();
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_pManager->GetControllerCount() == 1; }, 10000));
        // Past the input window that follows the controller's arrival.
        QTest::qWait(int(CControllerManager::k_unIgnoreInputWindowMS) + 100);
    }
    void TearDown() override
    {
        m_pPad.reset();
        m_pPanel.reset();
        m_pManager.reset();
        qApp->setStyleSheet(QString());
        SetPrefPathOverrideForTesting(nullptr);
    }
    // Press and release with SDL pumped at once each time, so the repeat timer never fires.
    void Press(int nButton)
    {
        m_pPad->SetButton(nButton, true);
        SDL_PumpEvents();
        m_pPad->SetButton(nButton, false);
        SDL_PumpEvents();
        QTest::qWait(20);
    }
    void Presses(std::initializer_list<int> buttons)
    {
        for (int n : buttons)
            Press(n);
    }
    void Shot(const char *pszName)
    {
        ProcessPendingEvents();
        QTest::qWait(50);
        QPixmap pixmap = m_pPanel->screen()->grabWindow(m_pPanel->winId());
        EXPECT_FALSE(pixmap.isNull());
        EXPECT_TRUE(pixmap.save(m_sShots + "/" + pszName + ".png")) << pszName;
    }

    QTemporaryDir m_dir;
    std::string m_sPrefPath;
    QString m_sShots;
    CSampleHost m_host;
    std::unique_ptr<CControllerManager> m_pManager;
    std::unique_ptr<CSamplePanel> m_pPanel;
    std::unique_ptr<CShellVirtualPad> m_pPad;
};

constexpr int A = SDL_CONTROLLER_BUTTON_A;
constexpr int B = SDL_CONTROLLER_BUTTON_B;
constexpr int Up = SDL_CONTROLLER_BUTTON_DPAD_UP;
constexpr int Down = SDL_CONTROLLER_BUTTON_DPAD_DOWN;
constexpr int Left = SDL_CONTROLLER_BUTTON_DPAD_LEFT;
constexpr int Right = SDL_CONTROLLER_BUTTON_DPAD_RIGHT;
} // namespace

TEST_F(ShellWidgetsXvfb, PanelDialogPINAndHostKeyboardByGamepad)
{
    // The panel: down from nothing selects the header's back button, down again the pair
    // button; A on it opens the dialog.
    int nPairClicks = 0;
    QObject::connect(m_pPanel->m_pPair, &QAbstractButton::clicked, [&] { ++nPairClicks; });
    Press(Down);
    EXPECT_EQ(m_pPanel->Selection(), m_pPanel->BackButton());
    Press(Down);
    EXPECT_EQ(m_pPanel->Selection(), m_pPanel->m_pPair);
    Shot("1-panel");
    Press(A);
    EXPECT_EQ(nPairClicks, 1);

    // A confirmation dialog: OK is selected; left selects Cancel; right back; A accepts.
    QPointer<CPanelDialog> pConfirm = new CPanelDialog(m_pPanel.get(), "Pair with this computer?",
                                                       "Enter the PIN shown on the host.", CPanelDialog::k_EButtonsOKCancel);
    int nAccepted = 0;
    QObject::connect(pConfirm, &CPanelDialog::accepted, [&] { ++nAccepted; });
    m_pPanel->ShowDialog(pConfirm);
    Press(Left);
    EXPECT_EQ(pConfirm->SelectedButton(), 1);
    Press(Right);
    Shot("2-dialog");
    Press(A);
    EXPECT_EQ(nAccepted, 1);
    ProcessPendingEvents();
    EXPECT_FALSE(pConfirm);

    // The PIN pad in a dialog without buttons: 1, 3, 9, 7, then Done.
    QPointer<CPanelDialog> pPINDialog = new CPanelDialog(m_pPanel.get(), "Enter PIN", QString(), -1);
    auto *pPIN = new CPINEntry;
    pPINDialog->AddWidget(pPIN);
    int nDone = 0, nCancel = 0;
    QObject::connect(pPIN, &CKeypadBase::done, [&] { ++nDone; });
    QObject::connect(pPIN, &CKeypadBase::cancel, [&] { ++nCancel; });
    m_pPanel->ShowDialog(pPINDialog);
    ProcessPendingEvents();
    // The product's sheet gives every key its glyph (the digits and the erase mark).
    for (CPINButton *pKey : pPIN->findChildren<CPINButton *>())
        EXPECT_FALSE(pKey->icon().isNull()) << pKey->property("digit").toString().toStdString();
    Presses({A, Right, Right, A, Down, Down, A, Left, Left, A});
    EXPECT_EQ(pPIN->Edit()->text(), "1397");
    Presses({Down, Right, Right});
    EXPECT_EQ(pPIN->Selection(), pPIN->DoneButton());
    Shot("3-pin");
    Press(A);
    EXPECT_EQ(nDone, 1);
    EXPECT_EQ(nCancel, 0);
    m_pPanel->HideDialog();
    ProcessPendingEvents();

    // The host keyboard: "1", "a", then down to the last row and right to Done.
    QPointer<CPanelDialog> pHostDialog = new CPanelDialog(m_pPanel.get(), "Computer address", QString(), -1, "LargePanelDialog");
    auto *pHost = new CHostEntry;
    pHostDialog->AddWidget(pHost);
    int nHostDone = 0, nHostCancel = 0;
    QObject::connect(pHost, &CKeypadBase::done, [&] { ++nHostDone; });
    QObject::connect(pHost, &CKeypadBase::cancel, [&] { ++nHostCancel; });
    m_pPanel->ShowDialog(pHostDialog);
    ProcessPendingEvents();
    Presses({A, Right, Right, Right, A, Down, Down, Down, Right, Right, Right, Right, Right, Right, Right});
    EXPECT_EQ(pHost->Edit()->text(), "1a");
    EXPECT_EQ(pHost->Selection(), pHost->DoneButton());
    Shot("4-host");
    Press(B);
    EXPECT_EQ(nHostCancel, 1);
    Press(A);
    EXPECT_EQ(nHostDone, 1);
    m_pPanel->HideDialog();
    ProcessPendingEvents();

    // B on the panel goes back.
    Press(B);
    EXPECT_EQ(m_host.m_nBack, 1);
}

int main(int argc, char **argv)
{
    // Listing the tests needs no display.
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--gtest_list_tests") {
            qputenv("QT_QPA_PLATFORM", "offscreen");
            QApplication app(argc, argv);
            ::testing::InitGoogleTest(&argc, argv);
            return RUN_ALL_TESTS();
        }
    setenv("SDL_JOYSTICK_HIDAPI", "0", 1);
    CXvfbDisplay display;
    if (!display.BValid()) {
        fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    setenv("DISPLAY", display.Display().c_str(), 1);
    qputenv("QT_QPA_PLATFORM", "xcb");
    int nResult;
    {
        QApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        nResult = RUN_ALL_TESTS();
    }
    return nResult;
}

#include "test_shellwidgets_xvfb.moc"
