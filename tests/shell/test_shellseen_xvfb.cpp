// kelvolink itself under Xvfb, driven by xdotool as a keyboard and mouse user drives it, read back
// from screenshots: the failure dialog of "Other Computer" with the pairing service unreachable
// goes away after Return on OK or a click on it, Escape leaves it (and the panel behind it)
// alone, and afterwards the keys act on the panel again. Screenshots go to
// build/test-artifacts/shell-seen/.
#include <stdlib.h>
#include <unistd.h>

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

#include "tests/common/netnssweep.h"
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
        const QStringList vecArgs = QStringList{"--windowed", "--size", "1280x720"} + vecOptions;
        if (m_vecWrapper.isEmpty())
            m_kelvolink.start(KL_KELVOLINK, vecArgs);
        else
            m_kelvolink.start(m_vecWrapper.first(), m_vecWrapper.mid(1) + QStringList{KL_KELVOLINK} + vecArgs);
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
    // A program kelvolink is started through (it execs kelvolink, so the pid stays); none: none.
    QStringList m_vecWrapper;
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
        StartHostAndKelvolink({});
    }
    // The demo host on its loopback address (vecHostOptions after the road's own, so they may
    // override --duration), at 20 frames a second (as the other hosts here: what is drawn is read
    // from still pictures, and 60 frames' encoding, decoding and drawing were most of a test's
    // processor time under the sanitizers), its known-server record, fnPrepareHome (when given) on the fresh
    // folders, then kelvolink with the host active.
    void StartHostAndKelvolink(const QStringList &vecHostOptions, const std::function<void()> &fnPrepareHome = {})
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_EQ(system("ip link set lo up"), 0);
        ASSERT_EQ(RunTool("ip", {"-4", "route", "show", "table", "main"}), "") << "a route besides loopback";
        m_host.setProcessChannelMode(QProcess::MergedChannels);
        m_host.setStandardOutputFile(m_dir.path() + "/host.out");
        m_host.start(KL_BINARY_DIR "/tools/demohost/demohost",
                     QStringList{"--address", k_szHostAddress, "--duration", "15", "--framerate", "20", "--discovery", "--discovery-id",
                                 QString::number(k_ulHost), "--discovery-name", "demohost", "--discovery-ip", k_szHostAddress,
                                 "--discovery-bind", k_szHostAddress, "--discovery-log", m_dir.path() + "/host.log",
                                 "--message-log", m_dir.path() + "/stream.log", "--pairing", "--pairing-store",
                                 m_dir.path() + "/hostkeys", "--pairing-pin-file", m_dir.path() + "/pin",
                                 "--pairing-grant-key-file", m_dir.path() + "/granted"} +
                         vecHostOptions);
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
        if (fnPrepareHome)
            fnPrepareHome();
        StartKelvolink(sSettings.c_str());
    }
    // The outer run (what ctest starts): this test again in a new network namespace, where
    // pszInnerVariable=1 marks the inner run. True for the outer run, whose verdict is the inner
    // run's.
    bool BRunInNamespace(const char *pszInnerVariable)
    {
        if (qgetenv(pszInnerVariable) == "1")
            return false;
        bool bPassed = false;
        const ::testing::TestInfo *pInfo = ::testing::UnitTest::GetInstance()->current_test_info();
        const std::string sOutput = RunSelfInNewNamespace("--net", std::string(pszInnerVariable) + "=1",
                                                          std::string(pInfo->test_suite_name()) + "." + pInfo->name(), 1, &bPassed);
        EXPECT_TRUE(bPassed) << sOutput;
        return true;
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
    // The stream player's window as it is on the screen (saved as sShot when it is given); a null
    // picture while there is none. Called while no shell window is up: the player's is then the
    // program's only window (xdotool finds it by its class; by name it does not in every
    // environment).
    QImage PlayerWindowShot(const QString &sShot = QString())
    {
        const QString sWindow = RunTool("xdotool", {"search", "--onlyvisible", "--class", "kelvolink"}).split('\n').first();
        if (sWindow.isEmpty())
            return QImage();
        const QString sPath = m_dir.path() + "/player.png";
        QFile::remove(sPath);
        RunTool("import", {"-window", sWindow, sPath});
        const QImage window = QImage(sPath).convertToFormat(QImage::Format_RGB32);
        if (!window.isNull() && !sShot.isEmpty())
            window.save(ShellSeenArtifactDir() + "/" + sShot + ".png");
        return window;
    }
    // The ends of the host's and kelvolink's outputs, for a failure message.
    std::string Tails() const
    {
        return "--- host:\n" + HostOutput().right(3000).toStdString() + "\n--- host's datagrams and pairing:\n" +
               WorkFile("host.log").right(3000).toStdString() + "\n--- kelvolink:\n" +
               WorkFile("kelvolink.out").right(3000).toStdString();
    }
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
    bool BRunInNamespace() { return ShellSeenLoopbackRoad::BRunInNamespace(k_szReadmeInnerVariable); }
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
                      "hostkeys", "--pairing-pin-file", "pin", "--discovery-name", "demohost", "--duration", "15", "--framerate", "20",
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

namespace {

// The demo host in a network namespace of its own joined to this one by a veth pair (this
// namespace is the test's own, made by its outer run): the client finds it by broadcast, as on a
// LAN. Returns the namespace's name; empty (a failure added) when it cannot be made.
QString StartHostOnAPrivateLAN(QProcess &host, const QString &sDir)
{
    const QString sNamespace = QStringLiteral("kl-rocfg-%1").arg(QCoreApplication::applicationPid());
    RemoveNamespacesOfEndedProcesses("kl-rocfg");
    const std::string sIn = "ip netns exec " + sNamespace.toStdString() + " ";
    for (const std::string &sCommand :
         {std::string("ip link set lo up"), "ip netns add " + sNamespace.toStdString(), sIn + "ip link set lo up",
          std::string("ip link add krc type veth peer name krh"), "ip link set krh netns " + sNamespace.toStdString(),
          std::string("ip addr add 10.74.1.1/24 broadcast 10.74.1.255 dev krc"),
          sIn + "ip addr add 10.74.1.2/24 broadcast 10.74.1.255 dev krh", std::string("ip link set krc up"),
          sIn + "ip link set krh up"}) {
        if (system((sCommand + " >/dev/null 2>&1").c_str()) != 0) {
            ADD_FAILURE() << sCommand;
            return QString();
        }
    }
    host.setProcessChannelMode(QProcess::MergedChannels);
    host.setStandardOutputFile(sDir + "/host.out");
    host.start("/usr/sbin/ip", {"netns", "exec", sNamespace, KL_BINARY_DIR "/tools/demohost/demohost", "--address", "10.74.1.2",
                                "--duration", "15", "--framerate", "20", "--discovery", "--discovery-ip", "10.74.1.2", "--discovery-name", "demohost",
                                "--discovery-log", sDir + "/host.log", "--pairing", "--pairing-store", sDir + "/hostkeys",
                                "--pairing-pin-file", sDir + "/pin", "--pairing-grant-key-file", sDir + "/granted"});
    EXPECT_TRUE(host.waitForStarted(60000));
    return sNamespace;
}

} // namespace

// With a configuration folder that cannot be written, the computer chosen was never saved, and
// the connect panel read an empty name back: "Connecting to " with no name, for ever. In a fresh
// home whose ~/.config is read-only (kelvolink without the right to override it, even as root):
// the welcome's Get Started, the computers list with the demo host on a LAN, Return on it; the
// pairing panel names the host, the PIN typed on the host pairs, the stream goes ahead, and the
// terminal said once that the settings cannot be saved, naming the folder.
TEST_F(ShellSeenReadmeRegressions, AChosenComputerIsKeptWhenTheConfigurationFolderIsReadOnly)
{
    if (BRunInNamespace())
        return;
    ASSERT_TRUE(m_dir.isValid());
    const QString sNamespace = StartHostOnAPrivateLAN(m_host, m_dir.path());
    ASSERT_FALSE(sNamespace.isEmpty());
    struct RemoveNamespace_t
    {
        QString m_s;
        ~RemoveNamespace_t() { (void)system(("ip netns del " + m_s.toStdString() + " >/dev/null 2>&1").c_str()); }
    } removeNamespace{sNamespace};
    ASSERT_TRUE(WaitFor([&] { return HostOutput().contains("answering discovery"); })) << HostOutput().toStdString();
    const QString sConfig = m_dir.path() + "/home/.config";
    QDir().mkpath(sConfig);
    ASSERT_TRUE(QFile::setPermissions(sConfig, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup));
    if (geteuid() == 0)
        m_vecWrapper = {"/usr/bin/setpriv", "--inh-caps=-dac_override,-dac_read_search",
                        "--bounding-set=-dac_override,-dac_read_search"};
    StartKelvolink(nullptr);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(WaitForText("Welcome", "readonly-0-welcome"));
    Key("Return"); // Get Started
    // The list with the host's tile (its name in white on the selected blue, which tesseract does
    // not read): the title of a list that found something.
    QString sList;
    const bool bListed = WaitFor([&] {
        sList = Read(Shot());
        return sList.contains("Connect to Computer") && !sList.contains("No computers running");
    });
    Shot("readonly-1-computers");
    ASSERT_TRUE(bListed) << sList.toStdString() << Tails();
    Key("Return"); // the demo host, the only computer, is selected
    ASSERT_TRUE(WaitForText("running on demohost", "readonly-2-pairing-names-the-host")) << Tails();
    TypeThePINShownIntoTheHost("readonly-3-pin");
    ASSERT_FALSE(HasFatalFailure());
    const int nNoDialog = DialogBoxPixels(Shot());
    ASSERT_TRUE(WaitFor([&] { return DialogBoxPixels(Shot()) > nNoDialog + 20000; })) << "no network test result\n" << Tails();
    Shot("readonly-4-network-test");
    Key("Return");
    EXPECT_TRUE(WaitFor([&] { return QFile::exists(m_dir.path() + "/granted"); })) << "no stream granted\n" << Tails();
    const QString sOut = WorkFile("kelvolink.out");
    EXPECT_EQ(sOut.count(QStringLiteral("Couldn't save the shell's settings in ") + sConfig + "/Tarvo Corporation:"), 1)
        << sOut.toStdString();
    EXPECT_FALSE(QFile::exists(sConfig + "/Tarvo Corporation/KelvoLink.conf"));
}

// A KelvoLink.conf of random bytes was silently replaced. It is kept as KelvoLink.conf.bad with
// the line saying so, and the shell starts on its defaults (the welcome).
TEST_F(ShellSeenReadmeRegressions, RandomBytesInTheShellSettingsAreKeptAsBad)
{
    if (BRunInNamespace())
        return;
    ASSERT_TRUE(m_dir.isValid());
    const QString sConf = m_dir.path() + "/home/.config/Tarvo Corporation/KelvoLink.conf";
    QDir().mkpath(m_dir.path() + "/home/.config/Tarvo Corporation");
    QByteArray random;
    quint32 un = 94;
    for (int i = 0; i < 700; ++i) {
        un = un * 1664525u + 1013904223u;
        random.append(char(un >> 24));
    }
    {
        QFile conf(sConf);
        ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
        conf.write(random);
    }
    StartKelvolink(nullptr);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(WaitForText("Welcome", "random-conf-0-welcome"));
    QFile bad(sConf + ".bad");
    ASSERT_TRUE(bad.open(QIODevice::ReadOnly));
    EXPECT_EQ(bad.readAll(), random);
    const QString sOut = WorkFile("kelvolink.out");
    EXPECT_EQ(sOut.count("Couldn't read the shell settings in " + sConf + ": it is kept as " + sConf + ".bad"), 1)
        << sOut.toStdString();
}

// An unreadable device_id.txt gave the device a new id without a word, and every pairing was
// lost. The main panel says so in a dialog, and why; OK closes it.
TEST_F(ShellSeenReadmeRegressions, ANewDeviceIDIsShownAsPairingNeededAgain)
{
    if (BRunInNamespace())
        return;
    ASSERT_TRUE(m_dir.isValid());
    const QString sPrefs = m_dir.path() + "/home/.local/share/Tarvo Corporation/KelvoLink";
    QDir().mkpath(sPrefs);
    QDir().mkpath(m_dir.path() + "/home/.config/Tarvo Corporation");
    {
        QFile id(sPrefs + "/device_id.txt");
        ASSERT_TRUE(id.open(QIODevice::WriteOnly));
        id.write("\x01\x02 damaged\n");
        QFile conf(m_dir.path() + "/home/.config/Tarvo Corporation/KelvoLink.conf");
        ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
        conf.write("[General]\nwelcomeShown=true\nactiveHostSet=true\n");
    }
    StartKelvolink(nullptr);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(WaitForText("Pairing Needed Again", "device-id-0-dialog"));
    const QString sText = Read(Shot());
    EXPECT_TRUE(sText.contains("must be paired again")) << sText.toStdString();
    EXPECT_TRUE(QFile::exists(sPrefs + "/device_id.txt.bad"));
    const int nDialog = DialogBoxPixels(Shot());
    Key("Return");
    EXPECT_TRUE(WaitFor([&] { return DialogBoxPixels(Shot()) + 20000 < nDialog; }, 30000)) << "the dialog stays";
    EXPECT_TRUE(WaitForText("Stream games from your computer", "device-id-1-closed"));
}

namespace {

const char k_szStreamEndInnerVariable[] = "KL_SHELLSEEN_STREAMEND_INNER";

// streaming_stats.bin as a finished stream writes it: frame loss, then the mean and deviation of
// the network time, each a little-endian float after its field's tag.
QByteArray StreamStatsFile(float flLoss, float flMeanMs, float flStdDevMs)
{
    QByteArray bytes;
    for (const std::pair<char, float> &field : {std::pair<char, float>{0x0D, flLoss}, {0x15, flMeanMs}, {0x1D, flStdDevMs}}) {
        quint32 u;
        memcpy(&u, &field.second, sizeof(u));
        bytes.append(field.first);
        for (int i = 0; i < 4; ++i)
            bytes.append(char(u >> (8 * i)));
    }
    return bytes;
}

// Streams that end badly, on the loopback road in a network namespace of their own: the user is
// to learn why each ended, on the screen, although SDL cannot show its message boxes here (no
// helper program, no window manager). The home's last network test was good, so Start Playing
// streams without testing first, and the main panel reads "Good Connection" before.
class ShellSeenStreamEndRegressions : public ShellSeenLoopbackRoad
{
protected:
    void SetUp() override {}
    // The road's demo host with vecHostOptions, the good network test, fnPrepareHome (when
    // given), kelvolink, and the main panel with the host ready and its good connection.
    void StartRoad(const QStringList &vecHostOptions, const std::function<void()> &fnPrepareHome = {})
    {
        StartHostAndKelvolink(vecHostOptions, [&] {
            QDir().mkpath(PrefsFolder());
            QFile stats(PrefsFolder() + "streaming_stats.bin");
            ASSERT_TRUE(stats.open(QIODevice::WriteOnly));
            stats.write(StreamStatsFile(0.0f, 5.0f, 1.0f));
            stats.close();
            if (fnPrepareHome)
                fnPrepareHome();
        });
        ASSERT_FALSE(HasFatalFailure());
        QString sText;
        ASSERT_TRUE(WaitFor([&] { return BHostShownReady(&sText) && sText.contains("Good Connection"); }))
            << sText.toStdString();
    }
    // Start Playing by its key, the PIN read off the screen and typed on the host, and the host's
    // grant of the stream.
    void StartPlaying(const QString &sPrefix)
    {
        Shot(sPrefix + "-0-main");
        Key("Return");
        TypeThePINShownIntoTheHost(sPrefix + "-1-pin");
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(WaitFor([&] { return QFile::exists(m_dir.path() + "/granted"); })) << "no stream granted\n" << Tails();
    }
    // The text of the dialog box on the screen: the box alone is read (over the dimmed panel
    // tesseract takes the whole box for a picture); empty when no box is there.
    QString DialogText(const QImage &shot)
    {
        QRect box;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if ((shot.pixel(x, y) & 0xFFFFFF) == 0x1b2838)
                    box |= QRect(x, y, 1, 1);
        return box.width() > 200 && box.height() > 100 ? Read(shot.copy(box)) : QString();
    }
    // The dialog on the screen with the text (saved as sShot), within nMs; what was read goes to
    // *psText.
    bool BDialogSays(const char *pszText, const QString &sShot, QString *psText, int nMs = 180000)
    {
        const bool bSeen = WaitFor(
            [&] {
                const QImage shot = Shot();
                *psText = DialogText(shot);
                return DialogBoxPixels(shot) > 20000 && psText->contains(pszText);
            },
            nMs);
        Shot(sShot);
        return bSeen;
    }
    // Return on the dialog's OK: the dialog leaves the screen. The keys go to the window of the
    // shell after the stream (each stream's end builds a new one).
    void CloseDialogByKey(const QString &sShot)
    {
        m_sWindow = RunTool("xdotool", {"search", "--onlyvisible", "--pid", QString::number(m_kelvolink.processId())})
                        .split('\n')
                        .last();
        Key("Return");
        EXPECT_TRUE(WaitFor([&] { return DialogBoxPixels(Shot()) < 5000; }, 30000)) << "the dialog stays";
        Shot(sShot);
    }
    QString PrefsFolder() const { return m_dir.path() + "/data/Tarvo Corporation/KelvoLink/"; }
};

} // namespace

// A host that refuses the session key: the stream client's "Authentication failed." box could
// not be shown, and the user was back on the main panel without a word, the host's check mark
// green. The shell now shows the player's message in its own dialog, which Return closes.
TEST_F(ShellSeenStreamEndRegressions, RefusedKeyIsToldInTheShellsDialog)
{
    if (BRunInNamespace(k_szStreamEndInnerVariable))
        return;
    StartRoad({"--refuse-auth"});
    ASSERT_FALSE(HasFatalFailure());
    StartPlaying("refused");
    ASSERT_FALSE(HasFatalFailure());
    QString sText;
    ASSERT_TRUE(BDialogSays("Authentication failed.", "refused-2-dialog", &sText)) << sText.toStdString() << "\n" << Tails();
    EXPECT_TRUE(sText.contains("Streaming Error")) << sText.toStdString();
    EXPECT_TRUE(WorkFile("kelvolink.out").contains("Couldn't show the message box")) << "SDL showed its box after all";
    CloseDialogByKey("refused-3-closed");
    EXPECT_TRUE(WaitForText("Stream games from your computer", "refused-4-main"));
}

// The host killed mid-stream: 15 s of frozen picture, then the main panel without a word and
// "Good Connection". After the connection's inactivity limit the user is told the connection
// was lost, and the network row no longer calls the link good.
TEST_F(ShellSeenStreamEndRegressions, HostKilledMidStreamIsToldAndNotRatedGood)
{
    if (BRunInNamespace(k_szStreamEndInnerVariable))
        return;
    StartRoad({"--duration", "600"});
    ASSERT_FALSE(HasFatalFailure());
    StartPlaying("killed");
    ASSERT_FALSE(HasFatalFailure());
    // The picture is up (the start-up screen has closed) when the host goes.
    ASSERT_TRUE(WaitFor([&] { return WorkFile("kelvolink.out").contains("Start-up screen closed"); }, 180000))
        << "the stream did not start\n" << Tails();
    EXPECT_TRUE(WaitFor([&] { return !PlayerWindowShot("killed-2-streaming").isNull(); }))
        << "no player window among: "
        << RunTool("xwininfo", {"-root", "-tree"}).toStdString() << Tails();
    m_host.kill();
    ASSERT_TRUE(m_host.waitForFinished(30000));
    QString sText;
    ASSERT_TRUE(BDialogSays("The connection to the host was lost.", "killed-3-dialog", &sText))
        << sText.toStdString() << "\n" << Tails();
    EXPECT_TRUE(WorkFile("kelvolink.out").contains("Disconnecting due to inactivity (15 seconds)")) << Tails();
    CloseDialogByKey("killed-4-closed");
    ASSERT_TRUE(WaitFor([&] { return (sText = Read(Shot())).contains("Stream games from your computer"); }))
        << sText.toStdString();
    const QImage main = Shot("killed-5-main");
    sText = Read(main);
    EXPECT_FALSE(sText.contains("Good Connection")) << sText.toStdString();
    EXPECT_TRUE(sText.contains("Slow Connection")) << sText.toStdString();
}

// The session key file cannot be written (here a folder stands where it goes): Start Playing
// said "Can't connect to demohost / Unknown error" although the host had granted the stream;
// the cause was only on the terminal. The dialog names it.
TEST_F(ShellSeenStreamEndRegressions, KeyFileThatCannotBeWrittenIsNamedInTheDialog)
{
    if (BRunInNamespace(k_szStreamEndInnerVariable))
        return;
    StartRoad({}, [&] { ASSERT_TRUE(QDir().mkpath(PrefsFolder() + "session_key.txt")); });
    ASSERT_FALSE(HasFatalFailure());
    StartPlaying("keyfile");
    ASSERT_FALSE(HasFatalFailure());
    QString sText;
    ASSERT_TRUE(BDialogSays("session key file could not be written", "keyfile-2-dialog", &sText))
        << sText.toStdString() << "\n" << Tails();
    EXPECT_TRUE(sText.contains("Can't connect to demohost")) << sText.toStdString();
    EXPECT_FALSE(sText.contains("Unknown error")) << sText.toStdString();
    CloseDialogByKey("keyfile-3-closed");
}

namespace {

const char k_szTipInnerVariable[] = "KL_SHELLSEEN_TIP_INNER";

// The stream's start-up tip in a language whose font is a download, in a network namespace
// where the download cannot succeed (nothing leaves the machine): the stream client alone
// against the demo host offering only a codec the player does not take, so that the start-up
// screen and its tip stay.
class ShellSeenTipRegressions : public ShellSeenLoopbackRoad
{
protected:
    void SetUp() override {}
    // The tip strip along the bottom of the player's window, once it is drawn and settled
    // (saved as sShot); a null picture when it is not within the bound.
    QImage TipStrip(const QString &sShot)
    {
        QImage strip, previous;
        WaitFor([&] {
            const QImage window = PlayerWindowShot();
            if (window.height() < 240)
                return false;
            strip = window.copy(0, window.height() - 120, window.width(), 120);
            // The strip's panel is lit across the whole width; the screen above it is black.
            int nLit = 0;
            for (int x = 0; x < strip.width(); ++x)
                nLit += qGray(strip.pixel(x, 110)) > 12;
            // The panel's texts take their places over more than one frame (a shot caught the
            // heading and text lower): the same panel in two shots in a row is the settled one.
            // The start-up screen's waiting mark at the right end moves, so it is left out.
            const QImage panel = strip.copy(0, 0, std::min(strip.width(), 1100), strip.height());
            const bool bSettled = nLit >= strip.width() * 9 / 10 && panel == previous;
            previous = panel;
            if (!bSettled) {
                strip = QImage();
                return false;
            }
            window.save(ShellSeenArtifactDir() + "/" + sShot + ".png");
            return true;
        });
        return strip;
    }
};

} // namespace

// Japanese, Korean, Chinese and Thai tips were English: the player insisted on its own copy of
// the language's font from a host that never resolves, and fell back to English, although the
// machine has the fonts the shell draws those languages with. The download is still tried; when
// it fails the machine's font draws the tip in the user's language, and only a machine without
// one (fontconfig given no fonts) falls back to English. The machine's Thai face has no Latin
// letters: the product's and the mode's names in the Thai tip were rows of empty boxes; they are
// drawn in the default family and read as written.
TEST_F(ShellSeenTipRegressions, TipIsInTheUsersLanguageWhenTheFontDownloadFails)
{
    if (BRunInNamespace(k_szTipInnerVariable))
        return;
    ASSERT_TRUE(m_dir.isValid());
    ASSERT_EQ(system("ip link set lo up"), 0);
    QFile noFonts(m_dir.path() + "/nofonts.conf");
    ASSERT_TRUE(noFonts.open(QIODevice::WriteOnly));
    noFonts.write("<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n");
    noFonts.close();
    m_host.setProcessChannelMode(QProcess::MergedChannels);
    m_host.setStandardOutputFile(m_dir.path() + "/host.out");
    m_host.start(KL_BINARY_DIR "/tools/demohost/demohost",
                 {"--key", "5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a", "--address", k_szHostAddress,
                  "--port", "27031", "--duration", "600", "--video-codecs", "hevc", "--width", "320", "--height", "240"});
    ASSERT_TRUE(m_host.waitForStarted(60000));
    m_pDisplay = std::make_unique<CXvfbDisplay>("1920x1080x24");
    ASSERT_TRUE(m_pDisplay->BValid());
    qputenv("DISPLAY", m_pDisplay->Display().c_str());
    struct Row_t
    {
        const char *m_pszLocale;
        bool m_bMachineFonts;
        const char *m_pszOCR;     // tesseract's language for the heading
        QString m_sTip;           // the tip's heading as it must read
        QString m_sNot;           // what must not be read
        const char *m_pszTextOCR; // ... and for the tip's text, with its Latin words
    } rows[] = {
        {"ja_JP", true, "jpn", QString::fromUtf8("ヒント"), QStringLiteral("TIP"), "jpn+eng"},
        {"th_TH", true, "tha", QString::fromUtf8("เคล็ดลับ"), QStringLiteral("TIP"), "tha+eng"},
        {"ja_JP", false, "eng", QStringLiteral("TIP"), QString::fromUtf8("ヒント"), "eng"},
    };
    for (const Row_t &row : rows) {
        const QString sName = QString("tip-%1%2").arg(row.m_pszLocale, row.m_bMachineFonts ? "" : "-nofonts");
        SCOPED_TRACE(sName.toStdString());
        QProcessEnvironment env = FreshHomeEnvironment();
        env.insert("DISPLAY", QString::fromStdString(m_pDisplay->Display()));
        env.insert("SDL_AUDIODRIVER", "dummy");
        env.remove("WAYLAND_DISPLAY");
        if (!row.m_bMachineFonts)
            env.insert("FONTCONFIG_FILE", noFonts.fileName());
        m_kelvolink.setProcessEnvironment(env);
        m_kelvolink.setProcessChannelMode(QProcess::MergedChannels);
        m_kelvolink.setStandardOutputFile(m_dir.path() + "/kelvolink.out");
        m_kelvolink.start(KL_KELVOLINK, {"streaming_client", "--locale", row.m_pszLocale, "--windowed", "--size", "1280x720",
                                         "--transport", "k_EStreamTransportUDP", "--server", QString(k_szHostAddress) + ":27031",
                                         "5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a"});
        ASSERT_TRUE(m_kelvolink.waitForStarted(60000));
        const QImage strip = TipStrip(sName);
        ASSERT_FALSE(strip.isNull()) << "no tip strip\n" << WorkFile("kelvolink.out").right(5000).toStdString();
        EXPECT_TRUE(WorkFile("kelvolink.out").contains("Couldn't download font")) << "the download did not fail";
        // The heading alone, at twice its size: the panel's top line, right of the icon.
        const QImage heading = strip.copy(100, 18, 400, 36).scaled(800, 72, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const QString sRead = Read(heading, 7, QString::fromLatin1(row.m_pszOCR)).remove(' ');
        EXPECT_TRUE(sRead.contains(row.m_sTip)) << sRead.toStdString();
        EXPECT_FALSE(sRead.contains(row.m_sNot)) << sRead.toStdString();
        // The tip's text (the one tip that applies without a controller) names the product and
        // a mode in Latin letters, which the Thai face lacks: they were drawn as empty boxes.
        const QImage text = strip.copy(100, 46, 720, 64).scaled(1440, 128, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const QString sText = Read(text, 6, QString::fromLatin1(row.m_pszTextOCR));
        for (const char *pszWord : {"Kelvo Link", "Lounge", "View"})
            EXPECT_TRUE(sText.contains(QString::fromLatin1(pszWord))) << pszWord << " in: " << sText.toStdString();
        m_kelvolink.terminate();
        if (!m_kelvolink.waitForFinished(30000))
            m_kelvolink.kill();
        m_kelvolink.waitForFinished(30000);
    }
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
