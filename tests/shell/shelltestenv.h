// A shell pass under test: a private preferences folder and settings store, the offscreen
// platform with a screen of a chosen size, SDL's dummy audio, recording placeholder panels, and
// the relay-configuration download and the web-API host (the remote-client service's directory)
// pointed at a closed loopback port unless a test says otherwise.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QThread>
#include <QWidget>

#include <gtest/gtest.h>

#include "common/web/webrequestmanager.h"
#include "kbase/files.h"
#include "shell/shellapplication.h"
#include "shell/shellsettingsstore.h"
#include "streaming/client/servers/servermanager.h"

// A host as discovery reports one that streams: client id ulClientID, name pszName, Kelvo id
// ulKelvoID (0: none).
inline ServerInfo_t StreamingHostInfo(uint64 ulClientID, const char *pszName, uint64 ulKelvoID = 0)
{
    ServerInfo_t info;
    info.m_ulClientID = ulClientID;
    info.m_ulKelvoID = ulKelvoID;
    info.m_strHostname = pszName;
    info.m_bSupportsStreaming = true;
    info.m_bStreamingEnabled = true;
    return info;
}

// Ids of the panels the factory made, in order.
inline std::vector<int> &MadePanels()
{
    static std::vector<int> s_vec;
    return s_vec;
}

inline QWidget *RecordingPanelFactory(CShellApplication &, int nPanel)
{
    MadePanels().push_back(nPanel);
    auto *p = new QWidget();
    p->setObjectName(QStringLiteral("panel%1").arg(nPanel));
    return p;
}

class ShellTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char sz[] = "/tmp/kl-shell-XXXXXX";
        m_sDir = mkdtemp(sz);
        m_sPrefs = m_sDir + "/prefs/";
        std::filesystem::create_directories(m_sPrefs);
        SetPrefPathOverrideForTesting(m_sPrefs.c_str());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(m_sDir + "/config"));
        ResetShellSettingsForTesting();
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        SetScreen(1920, 1080);
        MadePanels().clear();
        SetShellPanelFactory(&RecordingPanelFactory);
        SetNetworkConfigURL("https://127.0.0.1:1/IKelvoApps/GetQRNConfig/v1");
        SetWebAPIHost(k_EWebAPIHostPublic, "127.0.0.1:1");
        ResetNetworkConfigForTesting();
        g_PendingStreamingArgs.clear();
        g_bStreamingRequested = false;
    }
    void TearDown() override
    {
        m_pShell.reset();
        SetShellPanelFactory(nullptr);
        SetShellClockForTesting(nullptr);
        SetNetworkConfigURL(QString());
        SetWebAPIHost(k_EWebAPIHostPublic, "webapi.kelvo.invalid");
        SetPrefPathOverrideForTesting(nullptr);
        g_PendingStreamingArgs.clear();
        std::filesystem::remove_all(m_sDir);
    }

    // The offscreen platform's only screen, for the next BInit.
    void SetScreen(int nWidth, int nHeight)
    {
        std::string sConfig = m_sDir + "/screen.json";
        std::ofstream(sConfig) << "{\"screens\": [{\"name\": \"S\", \"x\": 0, \"y\": 0, \"width\": " << nWidth
                               << ", \"height\": " << nHeight << ", \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}";
        setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + sConfig).c_str(), 1);
    }

    // A settings store value before the shell exists (the store's names are the shell's).
    void SetSetting(const char *pszKey, const QVariant &value)
    {
        QSettings settings(QSettings::NativeFormat, QSettings::UserScope, "Tarvo Corporation", "KelvoLink");
        settings.setValue(pszKey, value);
    }

    bool Init(const std::vector<std::string> &vecArgs = {"kelvolink"})
    {
        m_pShell.reset();
        m_vecArgs = vecArgs;
        m_vecArgv.clear();
        for (std::string &s : m_vecArgs)
            m_vecArgv.push_back(s.data());
        m_vecArgv.push_back(nullptr);
        m_nArgc = (int)m_vecArgs.size();
        m_pShell = std::make_unique<CShellApplication>();
        return m_pShell->BInit(m_nArgc, m_vecArgv.data());
    }

    // Runs the event loop until fn holds (bounded; the machine may be busy).
    static bool WaitUntil(const std::function<bool()> &fn, int nMs = 20000)
    {
        QElapsedTimer timer;
        timer.start();
        while (!fn()) {
            if (timer.elapsed() > nMs)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(5);
        }
        return true;
    }

    std::string m_sDir, m_sPrefs;
    std::vector<std::string> m_vecArgs;
    std::vector<char *> m_vecArgv;
    int m_nArgc = 0;
    std::unique_ptr<CShellApplication> m_pShell;
};
