// The ordered start-up of the process-wide objects.
#include "streaming/client/player/processstartup.h"

#include <malloc.h>

#include <vector>

#include <SDL.h>

#include "common/crypto/crypto.h"
#include "common/hid/hiddevicelocal.h"
#include "common/hid/hiddevicesdlmanager.h"
#include "kbase/commandline.h"
#include "kbase/dbg.h"
#include "kbase/randomstream.h"
#include "kbase/threadtools.h"
#include "streaming/client/player/terminalrepeats.h"
#include "tstdlib/langs.h"

namespace {
// SDL's own output function (standard error), which the terminal output passes lines on to.
SDL_LogOutputFunction s_pfnSDLOutput = nullptr;
void *s_pSDLOutputUserData = nullptr;

CTerminalRepeats &TerminalRepeats()
{
    static CTerminalRepeats s_Repeats;
    return s_Repeats;
}

void ShowTerminalLines(int nCategory, const std::vector<TerminalLine_t> &vecShow)
{
    for (const TerminalLine_t &line : vecShow)
        s_pfnSDLOutput(s_pSDLOutputUserData, nCategory, (SDL_LogPriority)line.m_nPriority, line.m_sText.c_str());
}

// The program's terminal: every log line but those of detail (a library's own messages, the
// steps of a probe), which only the stream client's log file keeps; a line that comes again
// while it is among the last few shown is counted instead (CTerminalRepeats).
void OnTerminalLogOutput(void *, int nCategory, SDL_LogPriority ePriority, const char *pszMessage)
{
    if (nCategory == k_nLogCategoryDetail || !s_pfnSDLOutput)
        return;
    std::vector<TerminalLine_t> vecShow;
    TerminalRepeats().Line(ePriority, pszMessage, &vecShow);
    ShowTerminalLines(nCategory, vecShow);
}
} // namespace

void FlushTerminalRepeats()
{
    if (!s_pfnSDLOutput)
        return;
    std::vector<TerminalLine_t> vecShow;
    TerminalRepeats().Flush(&vecShow);
    ShowTerminalLines(SDL_LOG_CATEGORY_APPLICATION, vecShow);
}

void RunProcessStartup(int argc, char **argv)
{
    static bool s_bStarted = false;
    if (s_bStarted)
        return;
    s_bStarted = true;

    SDL_LogGetOutputFunction(&s_pfnSDLOutput, &s_pSDLOutputUserData);
    SDL_LogSetOutputFunction(OnTerminalLogOutput, nullptr);

    // Large blocks (pictures, canvases, font and image buffers) always get their own mappings,
    // which go back to the system when freed. By default the allocator raises this threshold to
    // the size of each large block freed, after which blocks of a few megabytes are carved from
    // the heaps instead and their pages stay resident long after the start-up screen freed them.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);

    // OpenSSL takes the crypto layer's wiping memory hooks only before its first allocation, so
    // the crypto set-up comes before every other step.
    CCrypto::Init();

    // The UI font state: the internal family and the regular and bold font data.
    GetInternalFontFamily();
    GetInternalFontData(false);
    GetInternalFontData(true);

    // kbase: the process-wide random stream (seeded from the process id and the time), the main
    // thread's id, and the current-thread and self-suspend slots.
    InstallUniformRandomStream(nullptr);
    ThreadSetMainThread();
    KelvoThreadTools::GetCurrentThread();
    ThreadGetSuspendCount();

    // The arguments, from which the kbase command line fills itself on first use.
    SaveCommandLine(argc, argv);
    GetCommandLineObject();

    // Display options of the maker's devices (registered, consulted by nothing).
    static CCommandLineOption s_optMarlinDisplay("-kelvomarlindisplay", "");
    static CCommandLineOption s_optKestrelDisplay("-kelvokestreldisplay", "");

    // The HID back ends: the local (hidapi) devices' function table, then the SDL gamepads', each
    // with "-nojoy" (one option in the list).
    InitHIDDeviceLocalBackend();
    InitSDLGamepadBackend();
}
