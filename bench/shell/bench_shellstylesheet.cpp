// The shell's style sheet rebuilt and set on the application at 1920x1080, as every resize that
// changes the scale does: preprocessing our shell.qss alone, and preprocessing plus
// QApplication::setStyleSheet with a placeholder panel shown (the offscreen platform).
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include <QApplication>
#include <QSettings>

#include <benchmark/benchmark.h>

#include "kbase/files.h"
#include "shell/shellapplication.h"

namespace {

struct ShellFixture
{
    ShellFixture()
    {
        char sz[] = "/tmp/kl-bench-shell-XXXXXX";
        m_sDir = mkdtemp(sz);
        std::string sPrefs = m_sDir + "/prefs/";
        std::filesystem::create_directories(sPrefs);
        SetPrefPathOverrideForTesting(sPrefs.c_str());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(m_sDir + "/config"));
        std::string sConfig = m_sDir + "/screen.json";
        FILE *p = fopen(sConfig.c_str(), "w");
        fputs("{\"screens\": [{\"name\": \"S\", \"x\": 0, \"y\": 0, \"width\": 1920, \"height\": 1080, "
              "\"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}",
              p);
        fclose(p);
        setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + sConfig).c_str(), 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        SetNetworkConfigURL("https://127.0.0.1:1/IKelvoApps/GetQRNConfig/v1");
        m_pShell = new CShellApplication();
        m_pShell->BInit(m_nArgc, m_rgArgv);
        m_pShell->AdvancePanel();
        QApplication::processEvents();
    }
    ~ShellFixture()
    {
        delete m_pShell;
        SetPrefPathOverrideForTesting(nullptr);
        std::filesystem::remove_all(m_sDir);
    }
    std::string m_sDir;
    char m_szName[16] = "kelvolink";
    char *m_rgArgv[2] = {m_szName, nullptr};
    int m_nArgc = 1;
    CShellApplication *m_pShell = nullptr;
};

ShellFixture &Fixture()
{
    static ShellFixture s_fixture;
    return s_fixture;
}

void BM_PreprocessStyleSheet1080p(benchmark::State &state)
{
    CShellApplication &shell = *Fixture().m_pShell;
    for (auto _ : state)
        benchmark::DoNotOptimize(PreprocessStyleSheet(shell, ":/resources/shell.qss"));
}
BENCHMARK(BM_PreprocessStyleSheet1080p)->Unit(benchmark::kMicrosecond);

void BM_RebuildAndSetStyleSheet1080p(benchmark::State &state)
{
    CShellApplication &shell = *Fixture().m_pShell;
    for (auto _ : state) {
        shell.ReloadStyleSheet();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_RebuildAndSetStyleSheet1080p)->Unit(benchmark::kMillisecond);

} // namespace
