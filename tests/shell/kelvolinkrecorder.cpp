// kelvolink's shell loop with a recording stand-in for the stream client, for the end-to-end
// tests of the loop. KL_RECORDER_LOG names a file that gets one line "shell" per main panel
// shown and one line "stream ARG|ARG|..." per stream-client run. KL_RECORDER_MODE says what the
// main panel does: "handover" (a stream while fewer than KL_RECORDER_STREAMS ran, else Back),
// "droplist" (leaves a list not headed streaming_client and quits), "back" (Back at once).
// KL_RECORDER_STREAM_EXIT is the exit code each stream returns (0 when unset); with
// KL_RECORDER_GONE_DISPLAY set, the display is that one from the first stream on (the window
// system went away while it ran).
#include <cstdlib>
#include <fstream>
#include <string>

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>

#include "common/crypto/crypto.h"
#include "shell/shellapplication.h"
#include "shell/shellmain.h"

namespace {

int g_nStreams = 0;

std::string Env(const char *psz, const char *pszDefault = "")
{
    const char *p = getenv(psz);
    return p ? p : pszDefault;
}

void Log(const std::string &sLine) { std::ofstream(Env("KL_RECORDER_LOG"), std::ios::app) << sLine << "\n"; }

int RecordingStreamingClient(int argc, char **argv)
{
    std::string sLine = "stream";
    for (int i = 0; i < argc; ++i)
        sLine += std::string(i ? "|" : " ") + argv[i];
    Log(sLine);
    ++g_nStreams;
    if (!Env("KL_RECORDER_GONE_DISPLAY").empty()) {
        unsetenv("QT_QPA_PLATFORM");
        setenv("DISPLAY", Env("KL_RECORDER_GONE_DISPLAY").c_str(), 1);
    }
    return atoi(Env("KL_RECORDER_STREAM_EXIT", "0").c_str());
}

QWidget *RecorderPanels(CShellApplication &app, int nPanel)
{
    if (nPanel != 3) {
        // Every other panel moves on at once.
        QWidget *p = new QWidget();
        QTimer::singleShot(0, p, [&app] { app.AdvancePanel(); });
        return p;
    }
    Log("shell");
    QWidget *p = new QWidget();
    std::string sMode = Env("KL_RECORDER_MODE", "back");
    QTimer::singleShot(0, p, [&app, sMode] {
        if (sMode == "handover" && g_nStreams < atoi(Env("KL_RECORDER_STREAMS", "3").c_str()))
            app.StartStreaming(1, 76561197960265729ull, "127.0.0.1:27031", "", "", "00ff");
        else if (sMode == "droplist") {
            g_PendingStreamingArgs = QStringList{"not_streaming_client", "--server", "127.0.0.1"};
            QCoreApplication::quit();
        } else
            app.Back();
    });
    return p;
}

} // namespace

int main(int argc, char **argv)
{
    CCrypto::Init();
    SetShellPanelFactory(&RecorderPanels);
    return ShellMain(argc, argv, &RecordingStreamingClient);
}
