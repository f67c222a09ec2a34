// kelvolink itself under Xvfb, driven by xdotool as a keyboard and mouse user drives it, read back
// from screenshots: the failure dialog of "Other Computer" with the pairing service unreachable
// goes away after Return on OK or a click on it, Escape leaves it (and the panel behind it)
// alone, and afterwards the keys act on the panel again. Screenshots go to
// build/test-artifacts/shell-seen/.
#include <stdlib.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QThread>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "tests/common/selfrerun.h"
#include "tests/common/testneeds.h"
#include "tests/common/xvfbdisplay.h"
#include "tests/shell/shellseenpixels.h"

namespace {

QString RunTool(const QString &sProgram, const QStringList &args)
{
    QProcess process;
    // One thread each: tesseract's own thread pool crawls on a machine whose processors are all
    // taken (a CI run), and a read then outlasted its bound.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
    process.setProcessEnvironment(env);
    process.start(sProgram, args);
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// The centre of the pixels of the selected-button colour inside the middle of the window (the
// dialog's OK); (-1, -1) when there are none.
QPoint SelectedButtonCentre(const QImage &image)
{
    qint64 nX = 0, nY = 0, n = 0;
    for (int y = image.height() / 4; y < image.height() * 3 / 4; ++y)
        for (int x = image.width() / 4; x < image.width() * 3 / 4; ++x)
            if (qAbs(qRed(image.pixel(x, y)) - 0x00) < 12 && qAbs(qGreen(image.pixel(x, y)) - 0x99) < 12 &&
                qAbs(qBlue(image.pixel(x, y)) - 0xE6) < 12) {
                nX += x;
                nY += y;
                ++n;
            }
    return n ? QPoint(int(nX / n), int(nY / n)) : QPoint(-1, -1);
}

class ShellSeenXvfb : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The pairing service's directory is a closed loopback port: "Other Computer" fails at once.
        StartKelvolink("welcomeShown=true\nactiveHostSet=true\n");
    }
    // Xvfb, then kelvolink on it with the web hosts at a closed loopback port and sExtraSettings
    // (lines of its settings store) added; with null settings, in a fresh home of its own
    // (HOME, nothing in it) instead. vecOptions go after the window options.
    void StartKelvolink(const char *pszExtraSettings, const QStringList &vecOptions = {})
    {
        m_pDisplay = std::make_unique<CXvfbDisplay>("1920x1080x24");
        ASSERT_TRUE(m_pDisplay->BValid());
        QProcessEnvironment env = FreshHomeEnvironment();
        if (pszExtraSettings) {
            QDir().mkpath(m_dir.path() + "/config/Tarvo Corporation");
            QDir().mkpath(m_dir.path() + "/data");
            QFile config(m_dir.path() + "/config/Tarvo Corporation/KelvoLink.conf");
            ASSERT_TRUE(config.open(QIODevice::WriteOnly));
            config.write("[General]\nnetworkConfigURL=https://127.0.0.1:1/IKelvoApps/GetQRNConfig/v1\n"
                         "webAPIHost=127.0.0.1:1\n");
            config.write(pszExtraSettings);
            config.close();
            env.insert("XDG_CONFIG_HOME", m_dir.path() + "/config");
            env.insert("XDG_DATA_HOME", m_dir.path() + "/data");
        }
        env.insert("DISPLAY", QString::fromStdString(m_pDisplay->Display()));
        env.insert("SDL_AUDIODRIVER", "dummy");
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.remove("WAYLAND_DISPLAY");
        m_kelvolink.setProcessEnvironment(env);
        m_kelvolink.setProcessChannelMode(QProcess::MergedChannels);
        m_kelvolink.setStandardOutputFile(m_dir.path() + "/kelvolink.out");
        m_kelvolink.start(KL_KELVOLINK, QStringList{"--windowed", "--size", "1280x720"} + vecOptions);
        ASSERT_TRUE(m_kelvolink.waitForStarted(60000));
        qputenv("DISPLAY", m_pDisplay->Display().c_str());
        ASSERT_TRUE(WaitFor([&] {
            m_sWindow = RunTool("xdotool", {"search", "--pid", QString::number(m_kelvolink.processId())}).split('\n').last();
            return !m_sWindow.isEmpty();
        }));
    }
    void TearDown() override
    {
        if (m_kelvolink.state() != QProcess::NotRunning) {
            m_kelvolink.terminate();
            if (!m_kelvolink.waitForFinished(30000))
                m_kelvolink.kill();
            m_kelvolink.waitForFinished(30000);
        }
    }
    // A user's environment with a home of this test's own that holds nothing yet: no XDG
    // folders named, so the programs use ~/.config and ~/.local/share.
    QProcessEnvironment FreshHomeEnvironment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        QDir().mkpath(m_dir.path() + "/home");
        env.insert("HOME", m_dir.path() + "/home");
        env.remove("XDG_CONFIG_HOME");
        env.remove("XDG_DATA_HOME");
        env.insert("LSAN_OPTIONS", "detect_leaks=0");
        return env;
    }
    static bool WaitFor(const std::function<bool()> &fn, int nMs = 90000)
    {
        QElapsedTimer timer;
        timer.start();
        while (!fn()) {
            if (timer.elapsed() > nMs)
                return false;
            QThread::msleep(200);
        }
        return true;
    }
    void Key(const char *pszKey)
    {
        RunTool("xdotool", {"windowfocus", "--sync", m_sWindow});
        RunTool("xdotool", {"key", pszKey});
        QThread::msleep(300);
    }
    // The screen as the test reads it is always its own file: the named copy in the shared
    // artifact folder is only written, so two runs of one test never read each other's shot.
    QImage Shot(const QString &sName = QString())
    {
        const QString sPath = m_dir.path() + "/shot.png";
        RunTool("import", {"-window", "root", "-crop", "1280x720+0+0", "+repage", sPath});
        const QImage shot = QImage(sPath).convertToFormat(QImage::Format_RGB32);
        if (!sName.isEmpty())
            shot.save(ShellSeenArtifactDir() + "/" + sName + ".png");
        return shot;
    }
    // nPSM: tesseract's page layout; 6 a block of text, 11 sparse text (a large number alone).
    // sLanguage: tesseract's language data (eng, jpn, tha).
    QString Read(const QImage &image, int nPSM = 6, const QString &sLanguage = QStringLiteral("eng"))
    {
        QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
        gray.invertPixels();
        const QString sPath = m_dir.path() + "/ocr.png";
        gray.save(sPath);
        return RunTool("tesseract", {sPath, "-", "-l", sLanguage, "--psm", QString::number(nPSM)}).simplified();
    }
    // Japanese as tesseract reads it has blanks between the characters: the text without any.
    QString ReadJapanese(const QImage &image) { return Read(image, 6, QStringLiteral("jpn")).remove(' '); }
    bool WaitForText(const char *pszText, const QString &sShot)
    {
        bool bSeen = WaitFor([&] { return Read(Shot()).contains(pszText); });
        Shot(sShot);
        return bSeen;
    }
    // The host's verdicts on the PINs typed into it so far, in order ("0" right, "1" wrong), as
    // the client confirms each key exchange.
    QStringList HostPINVerdicts() const
    {
        QStringList vecVerdicts;
        const QString sPrefix = QStringLiteral("pairing\tconfirmed\t");
        for (const QString &sLine : WorkFile("host.log").split('\n'))
            if (sLine.startsWith(sPrefix))
                vecVerdicts << sLine.mid(sPrefix.size());
        return vecVerdicts;
    }
    // A file of the test's folder as text; empty when it is not there (yet).
    QString WorkFile(const char *pszName) const
    {
        QFile file(m_dir.path() + "/" + pszName);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // The PIN the connect panel shows, read off the screen (saved as sShot) and typed on the
    // host (its PIN file), as a user does: when the host finds it wrong, it is read again and
    // typed again. Tesseract reads these 120-pixel digits wrong now and then (a 7 as a 1, a 5
    // as a 9) and reads them right at a third of their size, which is the first reading; the
    // Japanese reader and the full size are the further ones. Each PIN is typed once.
    void TypeThePINShownIntoTheHost(const QString &sShot)
    {
        const auto Third = [](const QImage &shot) {
            return shot.scaled(shot.size() / 3, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        };
        const std::function<QString(const QImage &)> rgfnRead[] = {
            [&](const QImage &shot) { return Read(Third(shot), 11); },
            [&](const QImage &shot) { return Read(Third(shot), 11, QStringLiteral("jpn")).remove(' '); },
            [&](const QImage &shot) { return Read(shot, 11); },
        };
        const QRegularExpression rePIN(QStringLiteral("(?<!\\d)(\\d{4})(?!\\d)"));
        QStringList vecTyped;
        for (;;) {
            QString sPIN;
            const bool bRead = WaitFor([&] {
                const QImage shot = Shot(sShot);
                for (const auto &fnRead : rgfnRead) {
                    const QRegularExpressionMatch match = rePIN.match(fnRead(shot));
                    if (match.hasMatch() && !vecTyped.contains(match.captured(1))) {
                        sPIN = match.captured(1);
                        return true;
                    }
                }
                return false;
            });
            ASSERT_TRUE(bRead) << "no further PIN on the screen; typed: " << vecTyped.join(' ').toStdString();
            const int nVerdicts = HostPINVerdicts().size();
            QSaveFile pin(m_dir.path() + "/pin");
            ASSERT_TRUE(pin.open(QIODevice::WriteOnly));
            pin.write(sPIN.toUtf8() + "\n");
            ASSERT_TRUE(pin.commit());
            vecTyped << sPIN;
            QStringList vecVerdicts;
            // No verdict: the caller's next step says what happened instead.
            if (!WaitFor([&] { return (vecVerdicts = HostPINVerdicts()).size() > nVerdicts; }) || vecVerdicts.last() == "0")
                return;
        }
    }
    // From the main panel to the failure dialog of "Other Computer", by keys.
    void OpenFailureDialog(const QString &sPrefix)
    {
        ASSERT_TRUE(WaitForText("Stream games from your computer", sPrefix + "-0-main"));
        Key("Return"); // no host yet: Start Playing opens the computers list
        ASSERT_TRUE(WaitForText("No computers running Kelvo", sPrefix + "-1-list"));
        m_nListBox = DialogBoxPixels(Shot());
        Key("Right");
        Key("Return");
        ASSERT_TRUE(WaitFor([&] { return DialogBoxPixels(Shot()) > m_nListBox + 20000; }, 30000));
        const QString sText = Read(Shot(sPrefix + "-2-dialog"));
        EXPECT_TRUE(sText.contains("Can't pair with Kelvo")) << sText.toStdString();
        // Escape is B: an OK-only dialog ignores it, and the list behind it must not act on it.
        Key("Escape");
        EXPECT_GT(DialogBoxPixels(Shot(sPrefix + "-3-after-escape")), m_nListBox + 20000) << "Escape closed the dialog";
    }
    // The dialog is gone from the screen, the list is back with "Other Computer" still selected,
    // and the keys act on the list (Left to "Rescan", whose Return starts a scan): the keys reach
    // the panel again.
    void ExpectClosedAndPanelFocused(const QString &sPrefix)
    {
        ASSERT_TRUE(WaitFor([&] { return DialogBoxPixels(Shot()) <= m_nListBox + 100; }, 30000)) << "the dialog stays";
        ASSERT_TRUE(WaitForText("No computers running Kelvo", sPrefix + "-4-closed"));
        Key("Left");
        Key("Return");
        EXPECT_TRUE(WaitForText("Scanning", sPrefix + "-5-keys-reach-the-panel"));
    }

    std::unique_ptr<CXvfbDisplay> m_pDisplay;
    QTemporaryDir m_dir;
    QProcess m_kelvolink;
    QString m_sWindow;
    int m_nListBox = 0;
};

} // namespace

TEST_F(ShellSeenXvfb, FailureDialogGoesAfterReturnOnOK)
{
    OpenFailureDialog("xvfb-return");
    Key("Return");
    ExpectClosedAndPanelFocused("xvfb-return");
}

TEST_F(ShellSeenXvfb, FailureDialogGoesAfterAClickOnOK)
{
    OpenFailureDialog("xvfb-click");
    const QPoint ok = SelectedButtonCentre(Shot());
    ASSERT_GE(ok.x(), 0) << "no selected OK button on the screen";
    RunTool("xdotool", {"mousemove", QString::number(ok.x()), QString::number(ok.y())});
    RunTool("xdotool", {"click", "1"});
    ExpectClosedAndPanelFocused("xvfb-click");
}

namespace {

const char k_szInnerRunVariable[] = "KL_SHELLSEEN_ROAD_INNER";
const char k_szHostAddress[] = "127.0.0.73";
const uint64_t k_ulHost = 0x4b4c000000000e61ull;

bool BInnerRun() { return qgetenv(k_szInnerRunVariable) == "1"; }

// The known-server folder name of a client id: its 8 bytes least significant first, as hex.
QString KnownServerFolder(uint64_t ulID)
{
    QString s;
    for (int i = 0; i < 8; ++i)
        s += QStringLiteral("%1").arg(unsigned(ulID >> (8 * i)) & 0xFF, 2, 16, QChar('0'));
    return s;
}

// Pixels of the green ready mark (the host row's check mark) in the main panel's status area,
// the upper half of the window (the row is wider in some languages).
int ReadyMarkPixels(const QImage &image)
{
    int n = 0;
    for (int y = 0; y < image.height() / 2; ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb rgb = image.pixel(x, y);
            n += qGreen(rgb) > 130 && qRed(rgb) < 140 && qBlue(rgb) < 90;
        }
    return n;
}

// Plain kelvolink in a network namespace with only loopback up (no broadcast route), the demo
// host on a loopback address of its own that the client's known-server record names.
class ShellSeenLoopbackRoad : public ShellSeenXvfb
{
protected:
    void SetUp() override
    {
        if (!BInnerRun()) {
            KL_SKIP_UNLESS_MACHINE_HAS("netns", testneeds::BMachineMakesNetworkNamespaces(),
                                       "the road runs in a network namespace with only loopback");
            return;
        }
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_EQ(system("ip link set lo up"), 0);
        ASSERT_EQ(RunTool("ip", {"-4", "route", "show", "table", "main"}), "") << "a route besides loopback";
        m_host.setProcessChannelMode(QProcess::MergedChannels);
        m_host.setStandardOutputFile(m_dir.path() + "/host.out");
        m_host.start(KL_BINARY_DIR "/tools/demohost/demohost",
                     {"--address", k_szHostAddress, "--duration", "15", "--discovery", "--discovery-id", QString::number(k_ulHost),
                      "--discovery-name", "demohost", "--discovery-ip", k_szHostAddress, "--discovery-bind", k_szHostAddress,
                      "--discovery-log", m_dir.path() + "/host.log", "--message-log", m_dir.path() + "/stream.log",
                      "--pairing", "--pairing-store", m_dir.path() + "/hostkeys", "--pairing-pin-file", m_dir.path() + "/pin",
                      "--pairing-grant-key-file", m_dir.path() + "/granted"});
        ASSERT_TRUE(m_host.waitForStarted(60000));
        ASSERT_TRUE(WaitFor([&] { return HostOutput().contains("answering discovery"); })) << HostOutput().toStdString();
        const QString sRecord = m_dir.path() + "/data/Tarvo Corporation/KelvoLink/" + KnownServerFolder(k_ulHost);
        QDir().mkpath(sRecord);
        QFile addresses(sRecord + "/network_addresses.txt");
        ASSERT_TRUE(addresses.open(QIODevice::WriteOnly));
        addresses.write(QByteArray(k_szHostAddress) + "\n");
        addresses.close();
        const std::string sSettings = "welcomeShown=true\nactiveHostSet=true\nactiveHostName=demohost\nactiveHostClientID=" +
                                      std::to_string(k_ulHost) + "\n";
        StartKelvolink(sSettings.c_str());
    }
    void TearDown() override
    {
        ShellSeenXvfb::TearDown();
        if (m_host.state() != QProcess::NotRunning) {
            m_host.terminate();
            if (!m_host.waitForFinished(30000))
                m_host.kill();
            m_host.waitForFinished(30000);
        }
    }
    // The main panel shows the demo host ready: its name, its check mark, no "Unavailable" or
    // "Offline" (English); *psText is what was read.
    bool BHostShownReady(QString *psText)
    {
        const QImage shot = Shot();
        *psText = Read(shot);
        return psText->contains("demohost") && !psText->contains("Unavailable") && !psText->contains("Offline") &&
               ReadyMarkPixels(shot) > 200;
    }
    QString HostOutput() const { return WorkFile("host.out"); }
    QProcess m_host;
};

} // namespace

// Where broadcasts cannot be sent, plain kelvolink still finds its known host: the main panel
// shows it ready (its check mark, no "Unavailable" or "Offline"), and the host heard the client.
TEST_F(ShellSeenLoopbackRoad, PlainKelvolinkFindsTheKnownHostWithoutABroadcastRoute)
{
    if (!BInnerRun()) {
        bool bPassed = false;
        const std::string sOutput =
            RunSelfInNewNamespace("--net", std::string(k_szInnerRunVariable) + "=1",
                                  "ShellSeenLoopbackRoad.PlainKelvolinkFindsTheKnownHostWithoutABroadcastRoute", 1, &bPassed);
        EXPECT_TRUE(bPassed) << sOutput;
        return;
    }
    ASSERT_TRUE(WaitForText("Stream games from your computer", "road-loopback-0-main"));
    QString sText;
    const bool bReady = WaitFor([&] { return BHostShownReady(&sText); });
    Shot("road-loopback-1-host-found");
    EXPECT_TRUE(bReady) << sText.toStdString();
    QFile log(m_dir.path() + "/host.log");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("discovery\t127.")) << "the host never heard a request";
    ASSERT_TRUE(bReady);

    // On to a stream: Start Playing, the PIN read off the screen and typed on the host, the
    // network test's result answered, the stream, and the main panel again afterwards.
    Key("Return");
    TypeThePINShownIntoTheHost("road-loopback-2-pin");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(WaitForText("Network Test Complete", "road-loopback-3-network-test"));
    Key("Return");
    ASSERT_TRUE(WaitFor([&] { return QFile::exists(m_dir.path() + "/granted"); })) << "no stream granted";
    ASSERT_TRUE(WaitFor([&] {
        const QImage shot = Shot();
        return Read(shot).contains("Stream games from your computer") && ReadyMarkPixels(shot) > 200;
    })) << "no main panel with the host ready after the stream";
    Shot("road-loopback-4-main-after-stream");
}

namespace {

const char k_szReadmeInnerVariable[] = "KL_SHELLSEEN_README_INNER";
// The README's example address of the demo host.
const char k_szReadmeHostAddress[] = "127.73.1.1";

bool BReadmeInnerRun() { return qgetenv(k_szReadmeInnerVariable) == "1"; }

// The README's known-host road in a network namespace with only loopback up (no broadcast
// route; the player's font download and the web services fail inside it) and a fresh home: the
// demo host as the README starts it, `klhosts add ADDRESS`, then kelvolink.
class ShellSeenReadmeRegressions : public ShellSeenLoopbackRoad
{
protected:
    // The loopback road's host and kelvolink are started by the test's own steps instead.
    void SetUp() override
    {
        if (!BReadmeInnerRun())
            KL_SKIP_UNLESS_MACHINE_HAS("netns", testneeds::BMachineMakesNetworkNamespaces(),
                                       "the README's road runs in a network namespace with only loopback");
    }
    // The outer run (what ctest starts): the same test in a new network namespace.
    bool BRunInNamespace()
    {
        if (BReadmeInnerRun())
            return false;
        bool bPassed = false;
        const std::string sName = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        const std::string sOutput = RunSelfInNewNamespace("--net", std::string(k_szReadmeInnerVariable) + "=1",
                                                          "ShellSeenReadmeRegressions." + sName, 1, &bPassed);
        EXPECT_TRUE(bPassed) << sOutput;
        return true;
    }
    // The README's steps up to kelvolink's start (its options after the window's).
    void FollowTheReadme(const QStringList &vecKelvolinkOptions)
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_EQ(system("ip link set lo up"), 0);
        ASSERT_EQ(RunTool("ip", {"-4", "route", "show", "table", "main"}), "") << "a route besides loopback";
        {
            QFile key(m_dir.path() + "/KEY");
            ASSERT_TRUE(key.open(QIODevice::WriteOnly));
            key.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
            key.write(RunTool("openssl", {"rand", "-hex", "32"}).toUtf8() + "\n");
        }
        m_host.setWorkingDirectory(m_dir.path());
        m_host.setProcessChannelMode(QProcess::MergedChannels);
        m_host.setStandardOutputFile(m_dir.path() + "/host.out");
        m_host.start(KL_BINARY_DIR "/tools/demohost/demohost",
                     {"--key-file", "KEY", "--address", k_szReadmeHostAddress, "--discovery", "--discovery-bind",
                      k_szReadmeHostAddress, "--discovery-ip", k_szReadmeHostAddress, "--pairing", "--pairing-store",
                      "hostkeys", "--pairing-pin-file", "pin", "--discovery-name", "demohost", "--duration", "15",
                      "--discovery-log", m_dir.path() + "/host.log", "--pairing-grant-key-file", m_dir.path() + "/granted"});
        ASSERT_TRUE(m_host.waitForStarted(60000));
        ASSERT_TRUE(WaitFor([&] { return HostOutput().contains("answering discovery"); })) << HostOutput().toStdString();

        QProcess klhosts;
        klhosts.setProcessEnvironment(FreshHomeEnvironment());
        klhosts.setProcessChannelMode(QProcess::MergedChannels);
        klhosts.start(KL_BINARY_DIR "/tools/klhosts/klhosts", {"add", k_szReadmeHostAddress});
        ASSERT_TRUE(klhosts.waitForFinished(120000));
        const QString sAdded = QString::fromUtf8(klhosts.readAll());
        ASSERT_EQ(klhosts.exitCode(), 0) << sAdded.toStdString();
        EXPECT_TRUE(sAdded.contains(QStringLiteral("added\tdemohost\t"))) << sAdded.toStdString();
        StartKelvolink(nullptr, vecKelvolinkOptions);
    }
    // The ends of the host's and kelvolink's outputs, for a failure message.
    std::string Tails() const
    {
        return "--- host:\n" + HostOutput().right(3000).toStdString() + "\n--- host's datagrams and pairing:\n" +
               WorkFile("host.log").right(3000).toStdString() + "\n--- kelvolink:\n" +
               WorkFile("kelvolink.out").right(3000).toStdString();
    }
};

} // namespace

// The README told a user to add a known host by writing its record, and in a fresh home the
// record alone found nothing ("No computers running Kelvo were found", no unicast request: only
// the active host is asked directly). Its road now is `klhosts add ADDRESS`: after it, plain
// kelvolink in a fresh home shows the host ready on the main panel, and the host heard it.
TEST_F(ShellSeenReadmeRegressions, KlhostsAddMakesTheHostKnownInAFreshHome)
{
    if (BRunInNamespace())
        return;
    FollowTheReadme({});
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(WaitForText("Welcome", "readme-0-welcome"));
    Key("Return"); // Get Started
    QString sText;
    const bool bReady = WaitFor([&] { return BHostShownReady(&sText); });
    Shot("readme-1-main-host-ready");
    EXPECT_TRUE(bReady) << sText.toStdString();
    EXPECT_FALSE(sText.contains("No computers running Kelvo")) << sText.toStdString();
    QFile log(m_dir.path() + "/host.log");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("discovery\t127.")) << "the host never heard a request";
}

// The player switches the process to English while it fetches a language's overlay font and
// kept English when the fetch failed: every shell after the first stream was English. In
// Japanese: the first shell, a stream of the demo host, and the shell after it read off the
// screen, still Japanese.
TEST_F(ShellSeenReadmeRegressions, JapaneseShellStaysJapaneseAfterAStream)
{
    if (BRunInNamespace())
        return;
    FollowTheReadme({"--locale", "ja_JP"});
    ASSERT_FALSE(HasFatalFailure());
    // Texts on the dark background, which tesseract reads (not those on the blue buttons): the
    // welcome's title, and the description both panels show.
    const QString sWelcomeTitle = QString::fromUtf8("ようこそ");
    const QString sDescription = QString::fromUtf8("ストリーミング");
    const QString sEnglishDescription = QStringLiteral("Stream games from your computer");
    QString sWelcome;
    ASSERT_TRUE(WaitFor([&] { return (sWelcome = ReadJapanese(Shot())).contains(sWelcomeTitle); })) << sWelcome.toStdString();
    Shot("ja-0-welcome");
    Key("Return"); // Get Started, in Japanese
    // The main panel: the description, the host's ready mark, no welcome.
    auto BMainPanelInJapanese = [&](QString *psText) {
        const QImage shot = Shot();
        *psText = ReadJapanese(shot);
        return psText->contains(sDescription) && !psText->contains(sWelcomeTitle) && ReadyMarkPixels(shot) > 200;
    };
    QString sMain;
    ASSERT_TRUE(WaitFor([&] { return BMainPanelInJapanese(&sMain); })) << sMain.toStdString();
    Shot("ja-1-main");
    Key("Return"); // Start Playing
    TypeThePINShownIntoTheHost("ja-2-pin");
    ASSERT_FALSE(HasFatalFailure());
    // A first stream tests the network first: its result comes up in a dialog, which Return
    // answers; then the stream.
    const int nNoDialog = DialogBoxPixels(Shot());
    ASSERT_TRUE(WaitFor([&] { return DialogBoxPixels(Shot()) > nNoDialog + 20000; })) << "no network test result\n" << Tails();
    Shot("ja-3-network-test");
    Key("Return");
    ASSERT_TRUE(WaitFor([&] { return QFile::exists(m_dir.path() + "/granted"); })) << "no stream granted\n" << Tails();
    QString sAfter;
    const bool bJapanese = WaitFor([&] { return BMainPanelInJapanese(&sAfter); }, 180000);
    const QImage after = Shot("ja-4-main-after-stream");
    EXPECT_TRUE(bJapanese) << "the shell after the stream: " << sAfter.toStdString();
    const QString sEnglish = Read(after);
    EXPECT_FALSE(sEnglish.contains(sEnglishDescription)) << sEnglish.toStdString();
    EXPECT_FALSE(sEnglish.contains("Start Playing")) << sEnglish.toStdString();
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
