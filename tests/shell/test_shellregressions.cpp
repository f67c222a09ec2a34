// Shell passes as the shell loop makes them, one after another in one process (a fresh shell
// after each stream): what one pass leaves behind must not reach the next, and a pass must not
// grow SDL's hint list beside a thread of SDL's.
#include <QCoreApplication>
#include <QTimer>

#include <SDL.h>

#include "shell/controller/controllermanager.h"
#include "shell/shellsystem.h"
#include "tests/common/sdlhintwatch.h"
#include "tests/shell/shelltestenv.h"

namespace {

using ShellPassRegressions = ShellTest;

// Runs the pass's event loop once round, as a pass does before the user leaves it.
void RunLoopOnce(CShellApplication &shell)
{
    QTimer::singleShot(0, [] { QCoreApplication::quit(); });
    shell.Exec();
}

bool BSoundDeviceOpen()
{
    for (SDL_AudioDeviceID id = 1; id < 16; ++id)
        if (SDL_GetAudioDeviceStatus(id) != SDL_AUDIO_STOPPED)
            return true;
    return false;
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

// The sound device's thread reads SDL's hints as it starts (a race ThreadSanitizer caught on a
// busy machine). Every hint of a pass, those it sets later too (wireless pairing, the low-latency
// audio setting), enters the list before the sound device opens.
TEST_F(ShellPassRegressions, EveryHintEntersBeforeTheSoundDeviceOpens)
{
    // The stream client of the last pass quit SDL, which emptied the list.
    SDL_Quit();
    WatchSDLHints(&BSoundDeviceOpen);
    ASSERT_TRUE(Init());
    CControllerManager *pControllers = m_pShell->GetShellSystem()->m_pControllerManager;
    ASSERT_NE(pControllers, nullptr);
    ASSERT_TRUE(BSoundDeviceOpen());
    RunLoopOnce(*m_pShell);
    EXPECT_TRUE(pControllers->SetControllerPairingEnabled(true));
    EXPECT_TRUE(pControllers->SetControllerPairingEnabled(false));
    SDL_SetHint("SDL_ANDROID_LOW_LATENCY_AUDIO", "1");
    RunLoopOnce(*m_pShell);
    EXPECT_EQ(LateSDLHints(), "") << "entered while the sound device was open";
    WatchSDLHints(nullptr);
}

} // namespace
