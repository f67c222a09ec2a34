// The settings menu, the support panel and the VirtualHere panel in a shell pass on the
// offscreen platform; VirtualHere devices come from a test double of the manager's list.
#include "shell/panels/panelsettings.h"
#include "shell/panels/panelsupport.h"
#include "shell/panels/panelvirtualhere.h"
#include "shell/widgets/focusgrid.h"
#include "shell/widgets/settingsoptionwidget.h"
#include "tests/shell/settingspanels/settingspaneltest.h"
#include "tests/shell/shelltestutil.h"

#include <QDesktopServices>
#include <QFile>
#include <QUrl>

#include <map>

namespace {

// The VirtualHere manager's stand-in: a device list the test fills, sharing kept per pair.
struct FakeVirtualHere_t {
    bool m_bAvailable = false;
    std::vector<VirtualHereDevice_t> m_vecDevices;
    std::map<uint32, bool> m_mapShared;
    int m_nRefreshes = 0;
    IVirtualHereDeviceDelegate *m_pDelegate = nullptr;
    // Applied on the next refresh, as a client reporting a change would.
    std::vector<VirtualHereDevice_t> m_vecNext;
    bool m_bNextPending = false;
};
FakeVirtualHere_t g_fake;

class CFakeVirtualHereDevices : public IVirtualHereDevices
{
public:
    bool BIsAvailable() const override { return g_fake.m_bAvailable; }
    void RefreshDevices() override
    {
        ++g_fake.m_nRefreshes;
        if (g_fake.m_bNextPending && g_fake.m_pDelegate) {
            g_fake.m_bNextPending = false;
            g_fake.m_vecDevices = g_fake.m_vecNext;
            g_fake.m_pDelegate->OnVirtualHereDeviceAdded(g_fake.m_vecDevices.front());
        }
    }
    void AddDeviceDelegate(IVirtualHereDeviceDelegate *pDelegate) override { g_fake.m_pDelegate = pDelegate; }
    const std::vector<VirtualHereDevice_t> &Devices() const override { return g_fake.m_vecDevices; }
    bool BIsDeviceShared(uint16 unVendor, uint16 unProduct) const override
    {
        auto it = g_fake.m_mapShared.find((uint32(unVendor) << 16) | unProduct);
        return it != g_fake.m_mapShared.end() && it->second;
    }
    void SetDeviceShared(uint16 unVendor, uint16 unProduct, bool bShared) override
    {
        g_fake.m_mapShared[(uint32(unVendor) << 16) | unProduct] = bShared;
    }
    ~CFakeVirtualHereDevices() override { g_fake.m_pDelegate = nullptr; }
};

std::unique_ptr<IVirtualHereDevices> MakeFake() { return std::make_unique<CFakeVirtualHereDevices>(); }

VirtualHereDevice_t Device(const char *pszName, uint16 unVendor, uint16 unProduct)
{
    return VirtualHereDevice_t("id", pszName, "addr", unVendor, unProduct);
}

// Receives the addresses the panels open in "the system browser".
class CURLRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> m_vecURLs;
public slots:
    void Open(const QUrl &url) { m_vecURLs.append(url); }
};

class SettingsMenuTest : public SettingsPanelTest
{
protected:
    void SetUp() override
    {
        SettingsPanelTest::SetUp();
        g_fake = FakeVirtualHere_t();
        SetVirtualHereDevicesFactoryForTesting(&MakeFake);
        g_strLastSettingsPage.clear();
        ASSERT_TRUE(Init());
        m_pShell->PushPanel(k_EShellPanelMain);
    }
    void TearDown() override
    {
        QDesktopServices::unsetUrlHandler("https");
        SetSupportPanelQRFormForTesting(false);
        SetVirtualHereDevicesFactoryForTesting(nullptr);
        SettingsPanelTest::TearDown();
        g_fake = FakeVirtualHere_t();
    }
    QStringList TileNames(CPanelSettings *p) const
    {
        QStringList names;
        for (QWidget *pTile : p->FocusGrid()->Row(1))
            names << pTile->objectName() + "/" + pTile->property("buttons").toString();
        return names;
    }
};

} // namespace

TEST_F(SettingsMenuTest, TilesFollowVirtualHereAvailability)
{
    m_pShell->PushPanel(k_EShellPanelSettings);
    auto *p = Panel<CPanelSettings>();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->TitleLabel()->text(), "Settings");
    EXPECT_EQ(TileNames(p), QStringList({"ComputerSettings/3", "ControllerSettings/3", "StreamingSettings/3"}));
    EXPECT_EQ(p->Selection()->objectName(), "ComputerSettings");
    m_pShell->Back();

    g_fake.m_bAvailable = true;
    m_pShell->PushPanel(k_EShellPanelSettings);
    p = Panel<CPanelSettings>();
    EXPECT_EQ(TileNames(p),
              QStringList({"ComputerSettings/4", "ControllerSettings/4", "VirtualHereSettings/4", "StreamingSettings/4"}));
    // Right moves along the tiles; A opens the selected area.
    ASSERT_TRUE(WaitUntil([&] { return p->isVisible(); }));
    Spin(50);
    p->OnDirectionRight();
    p->OnDirectionRight();
    EXPECT_EQ(p->Selection()->objectName(), "VirtualHereSettings");
    p->OnButtonA();
    EXPECT_EQ(m_pShell->GetCurrentPanelID(), k_EShellPanelVirtualHere);
}

TEST_F(SettingsMenuTest, BackFromAnAreaSelectsItsTileAndAFreshVisitStartsOnComputer)
{
    m_pShell->PushPanel(k_EShellPanelSettings);
    auto *p = Panel<CPanelSettings>();
    Find<QAbstractButton>(p, "StreamingSettings")->click();
    EXPECT_EQ(m_pShell->GetCurrentPanelID(), k_EShellPanelStreaming);
    m_pShell->Back();
    p = Panel<CPanelSettings>();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->Selection()->objectName(), "StreamingSettings");
    p->OnActionCancel();
    EXPECT_EQ(m_pShell->GetCurrentPanelID(), k_EShellPanelMain);
    m_pShell->PushPanel(k_EShellPanelSettings);
    EXPECT_EQ(Panel<CPanelSettings>()->Selection()->objectName(), "ComputerSettings");
}

TEST_F(SettingsMenuTest, SupportLinksOpenTheirAddressesWithTheLanguage)
{
    SetSetting(k_pszSupportKnowledgeBaseHostKey, "kb.localhost");
    SetSetting(k_pszSupportHelpHostKey, "help.localhost");
    SetSetting(k_pszSupportCommunityHostKey, "community.localhost");
    SetSetting("appID", 7777);
    CURLRecorder recorder;
    QDesktopServices::setUrlHandler("https", &recorder, "Open");
    m_pShell->PushPanel(k_EShellPanelSupport);
    auto *p = Panel<CPanelSupport>();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->Selection()->objectName(), "ImprovingWireless");
    for (const char *pszName : {"ImprovingWireless", "Troubleshooting", "Community"})
        Find<QAbstractButton>(p, pszName)->click();
    ASSERT_EQ(recorder.m_vecURLs.size(), 3);
    EXPECT_EQ(recorder.m_vecURLs[0].toString(), "https://kb.localhost/kb_article.php?ref=4950-EBNM-7843&l=english");
    EXPECT_EQ(recorder.m_vecURLs[1].toString(), "https://help.localhost/en/wizard/HelpWithGame/?appid=7777");
    EXPECT_EQ(recorder.m_vecURLs[2].toString(), "https://community.localhost/app/7777/discussions/10/");
    // The version from the resource; no build switch on this device.
    QFile version(":/version.txt");
    ASSERT_TRUE(version.open(QIODevice::ReadOnly));
    EXPECT_EQ(Find<QLabel>(p, "SupportVersion")->text(),
              "Kelvo Link version " + QString::fromUtf8(version.readAll()).trimmed());
    EXPECT_FALSE(Find<QAbstractButton>(p, "ToggleBetaBuild"));
    EXPECT_TRUE(Find<QLabel>(p, "SupportFeedback")->text().startsWith("Send feedback to "));
}

TEST_F(SettingsMenuTest, SupportQRFormDecodesBackToTheAddressAndSelectsNothing)
{
    SetSetting(k_pszSupportSiteHostKey, "support.localhost");
    SetSupportPanelQRFormForTesting(true);
    m_pShell->PushPanel(k_EShellPanelSupport);
    auto *p = Panel<CPanelSupport>();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->Selection(), nullptr);
    EXPECT_EQ(p->FocusGrid()->RowCount(), 1) << "only the header's row";
    EXPECT_TRUE(Find<QLabel>(p, "SupportAddress")->text().contains("\nhttp://support.localhost/kelvolink\n"));
    auto *pCode = Find<QAbstractButton>(p, "SupportQRCode");
    ASSERT_TRUE(pCode);
    EXPECT_EQ(pCode->focusPolicy(), Qt::NoFocus);
    QPixmap code = pCode->icon().pixmap(pCode->iconSize());
    ASSERT_FALSE(code.isNull());
    std::string sFile = m_sDir + "/qr.png";
    ASSERT_TRUE(code.save(QString::fromStdString(sFile)));
    std::string sDecoded = RunCommandOutput("zbarimg --raw -q " + sFile);
    EXPECT_EQ(sDecoded, "http://support.localhost/kelvolink\n");
    // B still goes back.
    p->OnButtonB();
    EXPECT_EQ(m_pShell->GetCurrentPanelID(), k_EShellPanelMain);
}

namespace {
// The option widget of a row of the page shown (widgets of a rebuilt page go first).
CSettingsOptionWidget *Row(QWidget *pPanel, int iRow)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (CSettingsOptionWidget *pOption : pPanel->findChildren<CSettingsOptionWidget *>())
        if (pOption->Name() == QString::number(iRow))
            return pOption;
    return nullptr;
}
} // namespace

TEST_F(SettingsMenuTest, VirtualHereRowsMergeDuplicatesAndToggleSharing)
{
    g_fake.m_vecDevices = {Device("Wheel", 0x046d, 0xc24f), Device("Stick", 0x044f, 0xb10a),
                           Device("Wheel again", 0x046d, 0xc24f), Device("Pedals", 0x046d, 0xc262)};
    g_fake.m_mapShared[(0x044fu << 16) | 0xb10a] = true;
    m_pShell->PushPanel(k_EShellPanelVirtualHere);
    auto *p = Panel<CPanelVirtualHere>();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->TitleLabel()->text(), "VirtualHere Settings");
    EXPECT_EQ(p->DeviceKeys(), QList<int>({0x046dc24f, 0x044fb10a, 0x046dc262}));
    ASSERT_TRUE(Row(p, 0) && Row(p, 1) && Row(p, 2));
    EXPECT_FALSE(Row(p, 3));
    EXPECT_EQ(Row(p, 0)->CurrentText(), "Ignored");
    EXPECT_EQ(Row(p, 1)->CurrentText(), "Shared");
    EXPECT_EQ(p->Selection(), Row(p, 0));

    // A moves the option on and toggles sharing for the whole vendor/product pair.
    p->OnActionSelect();
    EXPECT_EQ(Row(p, 0)->CurrentText(), "Shared");
    EXPECT_TRUE(g_fake.m_mapShared[0x046dc24fu]);
    p->OnDirectionLeft();
    EXPECT_FALSE(g_fake.m_mapShared[0x046dc24fu]);
    EXPECT_EQ(g_fake.m_nRefreshes, 1);
}

TEST_F(SettingsMenuTest, VirtualHereRefreshKeepsTheSelectionByKey)
{
    g_fake.m_vecDevices = {Device("Wheel", 0x046d, 0xc24f), Device("Stick", 0x044f, 0xb10a), Device("Pedals", 0x046d, 0xc262)};
    m_pShell->PushPanel(k_EShellPanelVirtualHere);
    auto *p = Panel<CPanelVirtualHere>();
    ASSERT_TRUE(WaitUntil([&] { return p->isVisible(); }));
    Spin(50);
    p->SetSelection(Row(p, 2));
    ASSERT_TRUE(WaitUntil([&] { return p->Selection() == Row(p, 2); }));
    Spin(50); // the selection is noted once the base reports it updated
    // The rows above it vanish on the next one-second refresh.
    g_fake.m_vecNext = {Device("Pedals", 0x046d, 0xc262), Device("Shifter", 0x046d, 0xc294)};
    g_fake.m_bNextPending = true;
    ASSERT_TRUE(WaitUntil([&] { return p->DeviceKeys().size() == 2; }, 10000));
    EXPECT_GE(g_fake.m_nRefreshes, 2);
    EXPECT_EQ(p->Selection(), Row(p, 0));
    EXPECT_EQ(p->DeviceKeys().first(), 0x046dc262);
}

TEST_F(SettingsMenuTest, VirtualHereWithoutDevicesShowsTheEmptyTextAndBackReturns)
{
    m_pShell->PushPanel(k_EShellPanelVirtualHere);
    auto *p = Panel<CPanelVirtualHere>();
    ASSERT_TRUE(p);
    EXPECT_EQ(Find<QLabel>(p, "VirtualHereEmptyList")->text(), "There are no USB devices plugged in.");
    EXPECT_EQ(p->Selection(), nullptr);
    p->OnButtonB();
    EXPECT_EQ(m_pShell->GetCurrentPanelID(), k_EShellPanelMain);
}

#include "test_panelsettings.moc"
