// Shell passes as the shell loop makes them, one after another in one process (a fresh shell
// after each stream): what one pass leaves behind must not reach the next, and a pass must not
// grow SDL's hint list beside a thread of SDL's.
#include <dlfcn.h>

#include <set>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QTimer>

#include <SDL.h>

#include "shell/controller/controllermanager.h"
#include "shell/shellsystem.h"
#include "tests/shell/shelltestenv.h"

namespace {

// Names of the hints in SDL's list, as far as the calls below saw them enter it.
std::set<std::string> &EnteredHints()
{
    static std::set<std::string> s_set;
    return s_set;
}

// Hints that entered the list while a sound device was open (its thread reads the list).
std::vector<std::string> &HintsEnteredBesideSound()
{
    static std::vector<std::string> s_vec;
    return s_vec;
}

bool BSoundDeviceOpen()
{
    for (SDL_AudioDeviceID id = 1; id < 16; ++id)
        if (SDL_GetAudioDeviceStatus(id) != SDL_AUDIO_STOPPED)
            return true;
    return false;
}

} // namespace

// The program's own definition is taken before the library's, so every SDL_SetHint the shell
// makes comes here first (on the GUI thread): it notes a hint first entered while a sound device
// is open, then sets it.
extern "C" SDL_bool SDL_SetHint(const char *pszName, const char *pszValue)
{
    using SetHint_t = SDL_bool (*)(const char *, const char *);
    static const SetHint_t s_pfnSetHint = (SetHint_t)dlsym(RTLD_NEXT, "SDL_SetHint");
    if (EnteredHints().insert(pszName).second && BSoundDeviceOpen())
        HintsEnteredBesideSound().push_back(pszName);
    return s_pfnSetHint(pszName, pszValue);
}

namespace {

using ShellPassRegressions = ShellTest;

// Runs the pass's event loop once round, as a pass does before the user leaves it.
void RunLoopOnce(CShellApplication &shell)
{
    QTimer::singleShot(0, [] { QCoreApplication::quit(); });
    shell.Exec();
}

// A full-screen pass moves the cursor as it starts and as it ends; on the offscreen platform each
// move is a queued mouse event. One still queued when a pass's application object went was
// delivered by the next pass's as it started, through the freed pointing device of the last.
TEST_F(ShellPassRegressions, FullScreenPassesOneAfterAnother)
{
    for (int nPass = 0; nPass < 4; ++nPass) {
        ASSERT_TRUE(Init()) << "pass " << nPass;
        RunLoopOnce(*m_pShell);
        m_pShell->Shutdown();
    }
}

// SDL2's hint list is not safe to grow while another thread reads it, and the sound device's
// thread reads it as it starts (a race ThreadSanitizer caught on a busy machine). Every hint of
// a pass, those it sets later too (wireless pairing, the low-latency audio setting), enters the
// list before the sound device opens.
TEST_F(ShellPassRegressions, EveryHintEntersBeforeTheSoundDeviceOpens)
{
    // The stream client of the last pass quit SDL, which emptied the list.
    SDL_Quit();
    EnteredHints().clear();
    HintsEnteredBesideSound().clear();
    ASSERT_TRUE(Init());
    CControllerManager *pControllers = m_pShell->GetShellSystem()->m_pControllerManager;
    ASSERT_NE(pControllers, nullptr);
    ASSERT_TRUE(BSoundDeviceOpen());
    RunLoopOnce(*m_pShell);
    EXPECT_TRUE(pControllers->SetControllerPairingEnabled(true));
    EXPECT_TRUE(pControllers->SetControllerPairingEnabled(false));
    SDL_SetHint("SDL_ANDROID_LOW_LATENCY_AUDIO", "1");
    RunLoopOnce(*m_pShell);
    std::string sLate;
    for (const std::string &sName : HintsEnteredBesideSound())
        sLate += sName + " ";
    EXPECT_EQ(sLate, "") << "entered while the sound device was open";
    EXPECT_FALSE(EnteredHints().empty());
}

} // namespace
