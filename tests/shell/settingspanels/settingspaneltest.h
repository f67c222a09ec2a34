// The shell pass of the settings-panel tests: the shell test environment with the real
// settings-area panels (the other ids get recording placeholders), SDL's joystick subsystem
// held by the test so virtual joysticks outlive a reset of the gamepad subsystem, and a clock.
#pragma once

#include "shell/controller/controllermanager.h"
#include "shell/panels/settingspanels.h"
#include "shell/shellsystem.h"
#include "tests/shell/shelltestenv.h"

#include <QAbstractButton>
#include <QLabel>

inline QWidget *SettingsTestPanelFactory(CShellApplication &app, int nPanel)
{
    MadePanels().push_back(nPanel);
    if (QWidget *pPanel = CreateSettingsAreaPanel(app, nPanel))
        return pPanel;
    return RecordingPanelFactory(app, nPanel);
}

class SettingsPanelTest : public ShellTest
{
protected:
    void SetUp() override
    {
        setenv("SDL_JOYSTICK_HIDAPI", "0", 1);
        // The mapping file of this test's preferences folder, not an earlier test's.
        SDL_ResetHint(SDL_HINT_GAMECONTROLLERCONFIG_FILE);
        ShellTest::SetUp();
        SetShellPanelFactory(&SettingsTestPanelFactory);
        SDL_InitSubSystem(SDL_INIT_JOYSTICK);
    }
    void TearDown() override
    {
        ShellTest::TearDown();
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    }

    CControllerManager *Manager() const { return m_pShell->GetShellSystem()->m_pControllerManager; }

    template <class T>
    T *Panel() const
    {
        return qobject_cast<T *>(m_pShell->GetCurrentPanel());
    }

    // Runs the event loop for about nMs.
    static void Spin(int nMs)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < nMs) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(2);
        }
    }

    template <class T>
    static T *Find(QWidget *pRoot, const char *pszName)
    {
        return pRoot->findChild<T *>(QString::fromLatin1(pszName));
    }
};
