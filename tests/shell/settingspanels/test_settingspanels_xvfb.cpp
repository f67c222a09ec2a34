// The settings panels as a user sees them: a shell pass in a real window under Xvfb, the
// mapping wizard and the controller test view driven by an SDL2 virtual joystick, and the
// streaming settings page. Each step's window is read back from the X server (imagemagick's
// import) into screenshots/ in the build tree, and the pictures are checked where the panel
// says it drew: a highlight appears on screen exactly where the diagram placed it.
#include "shell/panels/panelcontrollers.h"
#include "shell/panels/panelstreaming.h"
#include "shell/widgets/settingsoptionwidget.h"
#include "tests/common/xvfbdisplay.h"
#include "tests/shell/settingspanels/scriptedjoystick.h"
#include "tests/shell/settingspanels/settingspaneltest.h"
#include "tests/shell/shelltestutil.h"

#include <QDir>
#include <QImage>
#include <QWindow>

#include <set>

namespace {

std::string g_sDisplay;

class SettingsPanelsXvfb : public SettingsPanelTest
{
protected:
    void SetUp() override
    {
        SettingsPanelTest::SetUp();
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        setenv("DISPLAY", g_sDisplay.c_str(), 1);
        m_sShots = std::string(KL_BINARY_DIR) + "/tests/shell/settingspanels/screenshots";
        QDir().mkpath(QString::fromStdString(m_sShots));
        CStreamingClientConfig config;
        config.set_windowed(true);
        config.set_window_width(1280);
        config.set_window_height(720);
        ASSERT_TRUE(Init());
        m_pShell->SaveStreamingSettings(config);
        ASSERT_TRUE(Init());
        QWidget *pWindow = m_pShell->GetRootWindow();
        ASSERT_TRUE(pWindow);
        ASSERT_TRUE(WaitUntil([&] { return pWindow->isVisible() && pWindow->windowHandle() && pWindow->windowHandle()->isExposed(); }));
    }
    void TearDown() override
    {
        m_pJoystick.reset();
        SettingsPanelTest::TearDown();
    }
    // The root window as the X server has it, saved under screenshots/.
    QImage Shot(const char *pszName)
    {
        Spin(300);
        QWidget *pWindow = m_pShell->GetRootWindow();
        std::string sFile = m_sShots + "/" + pszName + ".png";
        std::string sCommand = "import -display " + g_sDisplay + " -window " + std::to_string(pWindow->winId()) + " " + sFile;
        EXPECT_EQ(system(sCommand.c_str()), 0) << sCommand;
        QImage image(QString::fromStdString(sFile));
        EXPECT_FALSE(image.isNull()) << sFile;
        return image.convertToFormat(QImage::Format_RGB32);
    }
    // The number of distinct colours in a rectangle of the picture (a blank area has one).
    static int Colours(const QImage &image, const QRect &rect)
    {
        std::set<QRgb> colours;
        QRect r = rect.intersected(image.rect());
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                colours.insert(image.pixel(x, y));
        return int(colours.size());
    }
    static int DifferingPixels(const QImage &a, const QImage &b, const QRect &rect)
    {
        int n = 0;
        QRect r = rect.intersected(a.rect()).intersected(b.rect());
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                n += a.pixel(x, y) != b.pixel(x, y);
        return n;
    }
    // A widget's rectangle in the root window's pixels.
    QRect InWindow(QWidget *pWidget) const
    {
        QWidget *pWindow = m_pShell->GetRootWindow();
        qreal flRatio = pWindow->devicePixelRatioF();
        QRect r(pWidget->mapTo(pWindow, QPoint(0, 0)), pWidget->size());
        return QRect(int(r.x() * flRatio), int(r.y() * flRatio), int(r.width() * flRatio), int(r.height() * flRatio));
    }

    std::string m_sShots;
    std::unique_ptr<CScriptedJoystick> m_pJoystick;
};

} // namespace

TEST_F(SettingsPanelsXvfb, WizardAndTestViewDrawTheDiagramWhereItSays)
{
    m_pJoystick = std::make_unique<CScriptedJoystick>();
    ASSERT_TRUE(m_pJoystick->BValid());
    ASSERT_TRUE(WaitUntil([&] { return Manager()->BHasUnconfiguredController(); }));
    m_pShell->PushPanel(k_EShellPanelControllers);
    auto *p = Panel<CPanelControllers>();
    ASSERT_TRUE(p);
    ASSERT_EQ(p->State(), k_EControllersPanelStateMapping);

    // The wizard asks for A: the south highlight is on the front picture.
    QImage wizard = Shot("wizard_a");
    QRect picture = InWindow(p->FrontImage());
    QRect highlight = InWindow(p->Highlight(0));
    EXPECT_GT(Colours(wizard, picture), 20) << "the controller picture is drawn";
    EXPECT_TRUE(picture.contains(highlight.center()));
    EXPECT_GT(Colours(wizard, InWindow(p->BindingLabel())), 2) << "the prompt is drawn";
    EXPECT_EQ(p->BindingLabel()->text(), "Currently binding: A");

    // Skip to the left stick: the arrow replaces the button highlight on screen.
    for (int i = 0; i < 4; ++i)
        p->OnNextBinding();
    EXPECT_EQ(p->BindingLabel()->text(), "Currently binding: Left Thumbstick (Left)");
    QImage stick = Shot("wizard_left_stick");
    EXPECT_GT(DifferingPixels(wizard, stick, highlight), highlight.width() * highlight.height() / 4)
        << "the south highlight went away";
    QRect arrow = InWindow(p->Highlight(26));
    EXPECT_GT(DifferingPixels(wizard, stick, arrow), arrow.width() * arrow.height() / 10) << "the arrow appeared";

    // A paddle step shows the back picture.
    while (p->Wizard().CurrentElement() != 16)
        p->OnNextBinding();
    QImage back = Shot("wizard_paddle");
    EXPECT_FALSE(p->BFrontView());
    EXPECT_GT(DifferingPixels(stick, back, picture), 1000) << "the back picture replaced the front one";
}

TEST_F(SettingsPanelsXvfb, ControllerTestViewLightsPressedInputs)
{
    std::string sGUID;
    {
        CScriptedJoystick first;
        sGUID = KlGetJoystickGUIDStringForID(first.ID());
    }
    std::string sMapping = sGUID + ",Scripted Pad,a:b0,b:b1,x:b2,y:b3,leftshoulder:b9,leftx:a0,lefty:a1,lefttrigger:+a4,platform:Linux,";
    ASSERT_GE(SDL_GameControllerAddMapping(sMapping.c_str()), 0);
    m_pJoystick = std::make_unique<CScriptedJoystick>();
    ASSERT_TRUE(WaitUntil([&] { return Manager()->GetControllerCount() == 1; }));
    m_pShell->PushPanel(k_EShellPanelControllers);
    auto *p = Panel<CPanelControllers>();
    ASSERT_EQ(p->State(), k_EControllersPanelStateList);
    QImage list = Shot("controller_list");
    EXPECT_GT(Colours(list, InWindow(p->ControllerList().first())), 2) << "the entry is drawn";
    p->StartTest(m_pJoystick->ID());
    ASSERT_EQ(p->State(), k_EControllersPanelStateTest);
    QImage idle = Shot("test_view_idle");

    m_pJoystick->SetButton(0, true);
    m_pJoystick->SetAxis(0, -32768);
    m_pJoystick->SetAxis(4, 32767);
    ASSERT_TRUE(WaitUntil([&] {
        return !p->Highlight(0)->isHidden() && !p->Highlight(26)->isHidden() && !p->Highlight(34)->isHidden();
    }));
    QImage pressed = Shot("test_view_pressed");
    for (int e : {0, 26, 34}) {
        QRect r = InWindow(p->Highlight(e));
        EXPECT_GT(DifferingPixels(idle, pressed, r), r.width() * r.height() / 10) << "element " << e;
    }
    // Away from the lit highlights nothing changed: the window is not redrawn at random.
    QRect quiet(InWindow(p->FrontImage()).right() + 50, InWindow(p->FrontImage()).top(), 200, 200);
    EXPECT_EQ(DifferingPixels(idle, pressed, quiet), 0);
    // Nothing of the list page is left on the screen.
    EXPECT_EQ(DifferingPixels(idle, pressed, QRect(0, idle.height() - 120, idle.width(), 100)), 0);
    EXPECT_LE(Colours(idle, QRect(0, idle.height() - 120, idle.width(), 100)), 64) << "only the background gradient";
    m_pJoystick->SetButton(0, false);
    m_pJoystick->SetAxis(0, 0);
    m_pJoystick->SetAxis(4, 0);
}

TEST_F(SettingsPanelsXvfb, StreamingSettingsPageIsDrawn)
{
    m_pShell->PushPanel(k_EShellPanelStreaming);
    auto *p = Panel<CPanelStreaming>();
    ASSERT_TRUE(p);
    QImage presets = Shot("streaming_presets");
    ASSERT_FALSE(p->PresetWidgets().isEmpty());
    EXPECT_GT(Colours(presets, InWindow(p->PresetWidgets().first())), 2);
    p->CustomizeButton()->click();
    QImage page = Shot("streaming_settings");
    for (const char *pszRow : {"Video", "Audio", "Bandwidth Limit"}) {
        CSettingsOptionWidget *pOption = p->Option(pszRow);
        ASSERT_TRUE(pOption) << pszRow;
        if (pOption->isVisible()) {
            EXPECT_GT(Colours(page, InWindow(pOption)), 2) << pszRow;
        }
    }
    // Moving the Video option redraws its text where the widget is.
    QRect video = InWindow(p->Option("Video"));
    p->Option("Video")->OnDirectionRight();
    QImage changed = Shot("streaming_settings_video_beautiful");
    EXPECT_GT(DifferingPixels(page, changed, video), 0);
    EXPECT_EQ(p->Option("Video")->CurrentText(), "Beautiful");
}

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--gtest_list_tests") {
            ::testing::InitGoogleTest(&argc, argv);
            return RUN_ALL_TESTS();
        }
    CXvfbDisplay display;
    if (!display.BValid()) {
        fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    g_sDisplay = display.Display();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
