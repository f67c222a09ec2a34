// kelvolink as a whole process against the demo host under a private X server:
// - peak resident memory while streaming 1080p60, beside the bare session-client demo
//   (demostreamclient) on the same stream;
// - presentation pacing of 1080p60 through netimpair adding 0..5 ms of jitter: the standard
//   deviation of the intervals between presented frames (their Complete times) beside that of
//   the times their data was complete at the client (Recv), from the per-frame statistics the
//   detailed performance overlay has the client send to the host, and that of the wait from a
//   frame being due (decoded, DecodeEnd) to the player taking it (UploadBegin);
// - both of these with SDL's opengl renderer (argument 0) and its software renderer (argument
//   1), which takes the GL driver's threads and memory out of the figure;
// - the audio jitter buffer's counters and the audio latency (host stamp to the sound leaving the
//   device's buffer, median and 99th percentile over the playback callbacks, and the same for each
//   stage on the way; all from kelvolink's log) after 60 s of the host's tone through netimpair
//   adding 0..20 ms of jitter, beside the same run without it;
// - the same figures for a minute of a clean stream of the host at 720p and 1080p (60 frames a
//   second), with the jitter buffer's level, the gaps heard after the start, the device's pace and
//   the machine's load average at the start and the end. The played sound goes to SDL's disk
//   driver, which writes each buffer at the callback and then sleeps the buffer's time: it keeps
//   no buffer (the device stage counts the buffer a real device would hold ahead of its output)
//   and it runs slower than the stream by what its sleep oversleeps, which the jitter buffer's
//   skips take back ("pace" in frames a second against the stream's 48000).
// Figures come from the build the benchmark is in: an ASan build inflates memory several times.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <google/protobuf/text_format.h>

#include <algorithm>
#include <cmath>

#include "kelvomessages_farcast.pb.h"
#include "streaming/common/framestats.h"
#include "tests/common/xvfbdisplay.h"

namespace {

const char k_szKeyHex[] = "5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a";

std::string ReadAll(const std::string &sPath)
{
    std::ifstream f(sPath, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// The run's work folder (clips, logs, preferences), made on first use and removed with
// everything in it when the program ends, also when a signal ends it (an interrupted or timed-out
// run). Without one the runs cannot keep their files.
char g_szWorkDir[64];

// Runs in a signal handler: only fork, execve and waitpid, then the signal's own action.
void RemoveWorkDirOnSignal(int nSignal)
{
    if (g_szWorkDir[0]) {
        pid_t pid = fork();
        if (pid == 0) {
            char szRm[] = "/bin/rm", szArg[] = "-rf";
            char *argv[] = {szRm, szArg, g_szWorkDir, nullptr};
            char *envp[] = {nullptr};
            execve(szRm, argv, envp);
            _exit(127);
        }
        if (pid > 0)
            waitpid(pid, nullptr, 0);
    }
    signal(nSignal, SIG_DFL);
    raise(nSignal);
}

struct WorkDir_t
{
    std::string m_sDir;
    ~WorkDir_t()
    {
        std::error_code ec;
        if (!m_sDir.empty())
            std::filesystem::remove_all(m_sDir, ec);
        g_szWorkDir[0] = 0;
    }
};

std::string WorkDir()
{
    static WorkDir_t s_Dir;
    if (s_Dir.m_sDir.empty()) {
        char szTemplate[] = "/tmp/kl_bench_XXXXXX";
        if (mkdtemp(szTemplate)) {
            s_Dir.m_sDir = szTemplate;
            snprintf(g_szWorkDir, sizeof(g_szWorkDir), "%s", szTemplate);
            for (int nSignal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE})
                signal(nSignal, RemoveWorkDirOnSignal);
        }
    }
    return s_Dir.m_sDir.empty() ? std::string("/nonexistent-kl-bench-dir") : s_Dir.m_sDir;
}

// Removes a file of the work folder when the scope ends (the 25 MB pacing clip does not wait for
// the end of the program).
struct RemoveAtScopeEnd_t
{
    std::string m_sPath;
    ~RemoveAtScopeEnd_t()
    {
        std::error_code ec;
        std::filesystem::remove(m_sPath, ec);
    }
};

// A child with its output in sOut; the environment is ours plus vecEnv.
pid_t Spawn(std::vector<std::string> vecArgs, const std::vector<std::string> &vecEnv, const std::string &sOut)
{
    std::vector<std::string> vecAllEnv = vecEnv;
    for (char **pp = environ; *pp; ++pp)
        vecAllEnv.push_back(*pp);
    std::vector<char *> argv, envp;
    for (std::string &s : vecArgs)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    for (std::string &s : vecAllEnv)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, sOut.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Waits (bounded) for the child and returns its peak resident set in MB (-1 when it had to be
// killed).
double WaitPeakRSS(pid_t pid, int nSeconds)
{
    struct rusage usage{};
    int nStatus = 0;
    for (int i = 0; i < nSeconds * 10; ++i) {
        if (wait4(pid, &nStatus, WNOHANG, &usage) == pid)
            return (double)usage.ru_maxrss / 1024.0;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    kill(pid, SIGKILL);
    wait4(pid, &nStatus, 0, &usage);
    return -1;
}

struct Host_t
{
    pid_t m_pid = -1;
    int m_nPort = 0;
    ~Host_t()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            WaitPeakRSS(m_pid, 20);
        }
    }
};

bool StartHost(Host_t *pHost, const std::vector<std::string> &vecOptions, const std::string &sTag)
{
    std::string sPortFile = WorkDir() + "/" + sTag + ".port";
    unlink(sPortFile.c_str());
    std::vector<std::string> vecArgs = {std::string(KL_BINARY_DIR) + "/tools/demohost/demohost", "--key", k_szKeyHex,
                                        "--port-file", sPortFile, "--message-log", WorkDir() + "/" + sTag + ".hostlog"};
    vecArgs.insert(vecArgs.end(), vecOptions.begin(), vecOptions.end());
    pHost->m_pid = Spawn(vecArgs, {}, WorkDir() + "/" + sTag + ".hostout");
    for (int i = 0; i < 1000 && pHost->m_pid > 0; ++i) {
        std::ifstream f(sPortFile);
        if (f >> pHost->m_nPort)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

std::string Hex(const std::string &s)
{
    static const char rgch[] = "0123456789abcdef";
    std::string sOut;
    for (unsigned char c : s) {
        sOut += rgch[c >> 4];
        sOut += rgch[c & 15];
    }
    return sOut;
}

// The renderer of each benchmark argument: 0 SDL's opengl renderer, 1 its software renderer.
const char *RendererOf(int nArg) { return nArg == 1 ? "software" : "opengl"; }

// The audio driver the player plays to: SDL's disk driver (into /dev/null), or the one
// KL_BENCH_AUDIO_DRIVER names (e.g. "pulseaudio" with a null sink, whose clock paces playback as
// a sound card's does; the disk driver sleeps a whole buffer after each write and so runs 1-2 %
// slow, which keeps the jitter buffer at the top of its band).
std::string BenchAudioDriver()
{
    const char *psz = getenv("KL_BENCH_AUDIO_DRIVER");
    return psz && *psz ? psz : "disk";
}

pid_t StartKelvolink(const CXvfbDisplay &xvfb, int nPort, const std::string &sTag,
                     const CStreamingClientConfig &settings = CStreamingClientConfig(), const char *pszRenderer = "opengl")
{
    std::string sPrefs = WorkDir() + "/" + sTag + "_prefs";
    mkdir(sPrefs.c_str(), 0700);
    // "streaming_client" first: kelvolink runs the stream client with the rest of the list
    // directly, as the shell's hand-over does; any other command line opens the shell.
    return Spawn({std::string(KL_BINARY_DIR) + "/shell/kelvolink", "streaming_client", "--settingsdata",
                  Hex(settings.SerializeAsString()),
                  "--windowed", "--transport", "k_EStreamTransportUDP", "--server", "127.0.0.1:" + std::to_string(nPort),
                  k_szKeyHex},
                 {"DISPLAY=" + xvfb.Display(), "XDG_DATA_HOME=" + sPrefs, "SDL_AUDIODRIVER=" + BenchAudioDriver(),
                  "SDL_DISKAUDIOFILE=/dev/null", "LSAN_OPTIONS=detect_leaks=0",
                  std::string("SDL_RENDER_DRIVER=") + pszRenderer},
                 WorkDir() + "/" + sTag + ".out");
}

std::string KelvolinkLog(const std::string &sTag)
{
    return ReadAll(WorkDir() + "/" + sTag + "_prefs/Tarvo Corporation/KelvoLink/streaming_client.log");
}

// The name=value pairs of the last log line that starts with pszPrefix, each name led by
// pszNamePrefix.
std::map<std::string, double> LogCounters(const std::string &sLog, const char *pszPrefix, const char *pszNamePrefix = "")
{
    std::map<std::string, double> map;
    const size_t nPrefix = strlen(pszPrefix);
    size_t n = sLog.rfind(pszPrefix);
    if (n == std::string::npos)
        return map;
    std::string sLine = sLog.substr(n + nPrefix, sLog.find('\n', n) - n - nPrefix);
    std::stringstream ss(sLine);
    std::string sPair;
    while (std::getline(ss, sPair, ',')) {
        size_t e = sPair.find('=');
        if (e == std::string::npos)
            continue;
        std::string sName = sPair.substr(0, e);
        sName.erase(0, sName.find_first_not_of(' '));
        map[pszNamePrefix + sName] = atof(sPair.c_str() + e + 1);
    }
    return map;
}

// The player's audio figures from its log, empty when it logged no latency: the jitter buffer's
// counters (with the gaps heard after the start), the latency whole (latency_ms_median, _p99) and
// by stage (host, network, decode, buffer, device), the buffer's level and the device's pace.
std::map<std::string, double> AudioCounters(const std::string &sLog)
{
    std::map<std::string, double> map = LogCounters(sLog, "Audio jitter buffer: ");
    std::map<std::string, double> latency = LogCounters(sLog, "Audio latency: ", "latency_ms_");
    if (map.empty() || latency.empty())
        return {};
    map.insert(latency.begin(), latency.end());
    for (const auto &kv : LogCounters(sLog, "Audio latency by stage (ms): ", "stage_ms_"))
        map.insert(kv);
    for (const auto &kv : LogCounters(sLog, "Audio jitter buffer level (ms, after the first second): ", "level_ms_"))
        map.insert(kv);
    for (const auto &kv : LogCounters(sLog, "Audio device: ", "device_"))
        map.insert(kv);
    map["gap_frames"] = map["underrun"] - map["start-wait"];
    return map;
}

void BM_KelvolinkPeakRSS_1080p60(benchmark::State &state)
{
    CXvfbDisplay xvfb;
    if (!xvfb.BValid()) {
        state.SkipWithError("Xvfb did not start");
        return;
    }
    const int nSeconds = 20;
    std::vector<std::string> vecStream = {"--width", "1920", "--height", "1080", "--framerate", "60", "--bitrate", "20000",
                                          "--duration", std::to_string(nSeconds)};
    for (auto _ : state) {
        double flPlayer = -1, flBare = -1;
        {
            Host_t host;
            std::string sTag = std::string("rss_player_") + RendererOf((int)state.range(0));
            if (StartHost(&host, vecStream, sTag))
                flPlayer = WaitPeakRSS(StartKelvolink(xvfb, host.m_nPort, sTag, CStreamingClientConfig(),
                                                      RendererOf((int)state.range(0))),
                                       nSeconds + 120);
        }
        {
            Host_t host;
            if (StartHost(&host, vecStream, "rss_bare"))
                flBare = WaitPeakRSS(Spawn({std::string(KL_BINARY_DIR) + "/tools/demohost/demostreamclient", "--port",
                                            std::to_string(host.m_nPort), "--key", k_szKeyHex, "--seconds",
                                            std::to_string(nSeconds)},
                                           {}, WorkDir() + "/rss_bare.out"),
                                     nSeconds + 120);
        }
        state.counters["kelvolink_peak_rss_MB"] = flPlayer;
        state.counters["demostreamclient_peak_rss_MB"] = flBare;
        state.SetLabel(RendererOf((int)state.range(0)));
    }
}
BENCHMARK(BM_KelvolinkPeakRSS_1080p60)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// Relays the host's port through netimpair with the jitter given; returns the port to use.
int StartImpair(int nHostPort, int nJitter, const std::string &sTag, pid_t *pPid)
{
    int nPort = 20000 + (int)(getpid() % 20000);
    *pPid = Spawn({std::string(KL_BINARY_DIR) + "/tools/netimpair/netimpair", "--listen", std::to_string(nPort), "--target",
                   "127.0.0.1:" + std::to_string(nHostPort), "--jitter", std::to_string(nJitter), "--seed", "1"},
                  {}, WorkDir() + "/" + sTag + ".impair");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    return nPort;
}

double StdDevMS(const std::vector<uint32> &vecTimes)
{
    if (vecTimes.size() < 3)
        return -1;
    std::vector<double> vecIntervals;
    for (size_t i = 1; i < vecTimes.size(); ++i)
        vecIntervals.push_back((double)(int32)(vecTimes[i] - vecTimes[i - 1]) * 1000.0 / 65536.0);
    double flMean = 0, flVar = 0;
    for (double d : vecIntervals)
        flMean += d;
    flMean /= (double)vecIntervals.size();
    for (double d : vecIntervals)
        flVar += (d - flMean) * (d - flMean);
    return sqrt(flVar / (double)(vecIntervals.size() - 1));
}

void BM_KelvolinkPresentPacing_1080p60_Jitter5ms(benchmark::State &state)
{
    CXvfbDisplay xvfb;
    if (!xvfb.BValid()) {
        state.SkipWithError("Xvfb did not start");
        return;
    }
    const int nSeconds = 60;
    const char *pszRenderer = RendererOf((int)state.range(0));
    std::string sTag = std::string("pacing_") + pszRenderer;
    // The host streams a clip encoded beforehand: encoding 1080p60 live in software takes several
    // cores, and a host that falls behind would measure its own encoder instead of our pacing.
    std::string sClip = WorkDir() + "/pacing1080p60.h264";
    RemoveAtScopeEnd_t removeClip{sClip};
    std::string sMake = "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=size=1920x1080:rate=60 -t 10 "
                        "-c:v libx264 -preset ultrafast -tune zerolatency -bf 0 -g 600 -b:v 20M -pix_fmt yuv420p '" +
                        sClip + "'";
    if (system(sMake.c_str()) != 0) {
        state.SkipWithError("ffmpeg could not make the 1080p60 clip");
        return;
    }
    for (auto _ : state) {
        Host_t host;
        if (!StartHost(&host, {"--video-file", sClip, "--width", "1920", "--height", "1080", "--framerate", "60", "--duration",
                               std::to_string(nSeconds)},
                       sTag)) {
            state.SkipWithError("demo host did not start");
            return;
        }
        pid_t pidImpair = -1;
        int nPort = StartImpair(host.m_nPort, 5, sTag, &pidImpair);
        // The detailed overlay has the client report every frame's events to the host: stored
        // on, then F6 twice (simple, detailed again), which hands the client the flag.
        CStreamingClientConfig settings;
        settings.set_enable_performance_overlay(true);
        pid_t pid = StartKelvolink(xvfb, nPort, sTag, settings, pszRenderer);
        std::string sX = "DISPLAY=" + xvfb.Display() + " ";
        for (int i = 0; i < 600; ++i) {
            FILE *p = popen((sX + "xdotool search --onlyvisible --name 'Streaming' 2>/dev/null").c_str(), "r");
            char szID[64] = {0};
            bool bFound = p && fgets(szID, sizeof(szID), p) != nullptr;
            if (p)
                pclose(p);
            if (bFound) {
                std::string sID(szID);
                sID.erase(sID.find_last_not_of("\n") + 1);
                std::this_thread::sleep_for(std::chrono::seconds(2));
                int nIgnored = system((sX + "xdotool windowfocus --sync " + sID + " key F6 sleep 0.3 key F6 >/dev/null 2>&1").c_str());
                (void)nIgnored;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        WaitPeakRSS(pid, nSeconds + 180);
        kill(pidImpair, SIGTERM);
        WaitPeakRSS(pidImpair, 20);
        // Host log lines: ms, "stats", type, name, the message as text.
        std::map<uint32, std::pair<uint32, uint32>> mapFrames;  // unwrapped id -> (Complete, Recv)
        std::vector<double> vecTakenLateMS;                      // UploadBegin - DecodeEnd
        std::stringstream ss(ReadAll(WorkDir() + "/" + sTag + ".hostlog"));
        std::string sLine;
        uint32 unLastID = 0, unEpoch = 0;
        bool bAny = false;
        while (std::getline(ss, sLine)) {
            std::vector<std::string> vecFields;
            std::stringstream ls(sLine);
            std::string sField;
            while (std::getline(ls, sField, '\t'))
                vecFields.push_back(sField);
            if (vecFields.size() < 5 || vecFields[1] != "stats" || vecFields[2] != std::to_string(k_EStreamStatsFrameEvents))
                continue;
            CFrameStatsListMsg msg;
            if (!google::protobuf::TextFormat::ParseFromString(vecFields[4], &msg))
                continue;
            for (const CFrameStats &stats : msg.stats()) {
                CFrameEventTimes t;
                t.SetFromFrameStatsMsg(stats);
                if (t.m_eResult != k_EStreamFrameResultDisplayed)
                    continue;
                uint32 unID = stats.frame_id() & 0xffff;
                if (bAny && unID < (unLastID & 0xffff) && (unLastID & 0xffff) - unID > 0x8000)
                    unEpoch += 0x10000;
                unLastID = unEpoch + unID;
                bAny = true;
                mapFrames[unLastID] = {t.GetEventTime(k_EStreamFrameEventComplete), t.GetEventTime(k_EStreamFrameEventRecv)};
                uint32 unDue = t.GetEventTime(k_EStreamFrameEventDecodeEnd), unTaken = t.GetEventTime(k_EStreamFrameEventUploadBegin);
                if (unDue && unTaken)
                    vecTakenLateMS.push_back((double)(int32)(unTaken - unDue) * 1000.0 / 65536.0);
            }
        }
        std::vector<uint32> vecPresent, vecRecv;
        for (const auto &kv : mapFrames) {
            if (kv.second.first && kv.second.second) {
                vecPresent.push_back(kv.second.first);
                vecRecv.push_back(kv.second.second);
            }
        }
        if (vecPresent.size() < 3) {
            state.SkipWithError("no per-frame statistics reached the host");
            return;
        }
        state.counters["frames"] = (double)vecPresent.size();
        state.counters["present_interval_stddev_ms"] = StdDevMS(vecPresent);
        state.counters["complete_interval_stddev_ms"] = StdDevMS(vecRecv);
        double flMean = 0, flVar = 0;
        for (double d : vecTakenLateMS)
            flMean += d;
        flMean /= vecTakenLateMS.empty() ? 1.0 : (double)vecTakenLateMS.size();
        for (double d : vecTakenLateMS)
            flVar += (d - flMean) * (d - flMean);
        state.counters["taken_vs_due_mean_ms"] = vecTakenLateMS.empty() ? -1 : flMean;
        state.counters["taken_vs_due_stddev_ms"] =
            vecTakenLateMS.size() < 2 ? -1 : sqrt(flVar / (double)(vecTakenLateMS.size() - 1));
        state.SetLabel(pszRenderer);
    }
}
BENCHMARK(BM_KelvolinkPresentPacing_1080p60_Jitter5ms)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// 60 s of the host's tone; with a jitter argument the stream passes netimpair adding a uniform
// 0..N ms delay (seeded) in both directions.
void BM_KelvolinkAudioThroughJitter(benchmark::State &state)
{
    CXvfbDisplay xvfb;
    if (!xvfb.BValid()) {
        state.SkipWithError("Xvfb did not start");
        return;
    }
    const int nJitter = (int)state.range(0), nSeconds = 60;
    std::string sTag = "audio_jitter" + std::to_string(nJitter);
    for (auto _ : state) {
        Host_t host;
        if (!StartHost(&host, {"--duration", std::to_string(nSeconds), "--audio-codecs", "opus"}, sTag)) {
            state.SkipWithError("demo host did not start");
            return;
        }
        int nPort = host.m_nPort;
        pid_t pidImpair = -1;
        if (nJitter > 0)
            nPort = StartImpair(host.m_nPort, nJitter, sTag, &pidImpair);
        WaitPeakRSS(StartKelvolink(xvfb, nPort, sTag), nSeconds + 180);
        if (pidImpair > 0) {
            kill(pidImpair, SIGTERM);
            WaitPeakRSS(pidImpair, 20);
        }
        std::map<std::string, double> map = AudioCounters(KelvolinkLog(sTag));
        if (map.empty()) {
            state.SkipWithError("no jitter-buffer counters or latency in kelvolink's log");
            return;
        }
        for (const auto &kv : map)
            state.counters[kv.first] = kv.second;
    }
}
BENCHMARK(BM_KelvolinkAudioThroughJitter)->Arg(0)->Arg(20)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The machine's load average over the last minute.
double LoadAverage()
{
    double fl = -1;
    std::ifstream("/proc/loadavg") >> fl;
    return fl;
}

// A minute of a clean stream on loopback at the argument's height (720 or 1080, 16:9, 60 frames
// a second) with the host's tone.
void BM_KelvolinkAudioLatencyCleanStream(benchmark::State &state)
{
    CXvfbDisplay xvfb;
    if (!xvfb.BValid()) {
        state.SkipWithError("Xvfb did not start");
        return;
    }
    const int nHeight = (int)state.range(0), nSeconds = 60;
    std::string sTag = "audio_clean" + std::to_string(nHeight);
    for (auto _ : state) {
        double flLoadBefore = LoadAverage();
        Host_t host;
        if (!StartHost(&host,
                       {"--duration", std::to_string(nSeconds), "--audio-codecs", "opus", "--width",
                        std::to_string(nHeight * 16 / 9), "--height", std::to_string(nHeight), "--framerate", "60",
                        "--bitrate", nHeight >= 1080 ? "12000" : "6000"},
                       sTag)) {
            state.SkipWithError("demo host did not start");
            return;
        }
        WaitPeakRSS(StartKelvolink(xvfb, host.m_nPort, sTag), nSeconds + 180);
        std::map<std::string, double> map = AudioCounters(KelvolinkLog(sTag));
        if (map.empty()) {
            state.SkipWithError("no jitter-buffer counters or latency in kelvolink's log");
            return;
        }
        for (const auto &kv : map)
            state.counters[kv.first] = kv.second;
        state.counters["load_before"] = flLoadBefore;
        state.counters["load_after"] = LoadAverage();
    }
}
BENCHMARK(BM_KelvolinkAudioLatencyCleanStream)->Arg(720)->Arg(1080)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
