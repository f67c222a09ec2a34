// CControllerManager: SDL's gamepads and joysticks inside the Qt shell.
//
// It pumps SDL on the GUI thread, opens every gamepad (and every joystick SDL cannot map, which
// then drives the shell with a few basic buttons), and turns their input, and the confirm, back
// and arrow keys, into QControllerEvents delivered to the focus widget and up its parent chain.
// Every raw SDL event also goes to registered listeners. It keeps the user's list of ignored
// joysticks (controller_ignore.txt in the preferences folder).
//
// One manager exists for the life of the shell application, created with the application object
// as parent; it installs itself as that object's event filter. Everything runs on the GUI thread
// except the handling of SDL's will-enter-background event (see OnDispatchEvent).
#pragma once

#include "shell/controller/controllerevent.h"
#include "shell/controller/sdlgamepadcompat.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <SDL.h>

#include <functional>
#include <memory>
#include <vector>

class CControllerManager : public QObject
{
    Q_OBJECT

public:
    // Input from a device within this time after it opened is dropped.
    static constexpr Uint32 k_unIgnoreInputWindowMS = 200;
    static constexpr int k_nPumpIntervalMS = 16;
    // Name of the gamepad that BHasKelvoController looks for.
    static constexpr const char *k_pszKelvoControllerName = "Kelvo Controller";

    // Sets SDL's joystick hints (every one it sets later too, so that those only change a value:
    // made before any SDL thread starts, as SDL's hint list is not safe to grow beside one),
    // starts the pump timer, filters the parent's key events, starts SDL's event and gamepad
    // subsystems and pumps once. When the gamepad subsystem cannot start
    // it warns and runs on without gamepads (keys and listeners still work).
    explicit CControllerManager(QObject *pParent);
    ~CControllerManager() override;

    // Tests drive the ignore window through this (milliseconds); null restores SDL_GetTicks.
    void SetTickSource(std::function<Uint64()> fnTicks);

    // Queries. The open gamepads only (0 when there are none; unmapped joysticks are not counted).
    int GetControllerCount() const;
    bool BHasControllers() const { return GetControllerCount() != 0; }
    // Whether the gamepad's type labels its south button with a cross (a PlayStation pad), has
    // the Nintendo layout, or has its diamond's buttons the other way round. False for an id no
    // open controller has and for the controller being configured; an unmapped joystick has no
    // label, so the first is false for it.
    bool BUsesPlayStationLabels(SDL_JoystickID nID) const;
    bool BHasNintendoLayout(SDL_JoystickID nID) const;
    bool BReverseDiamondButtonLayout(SDL_JoystickID nID) const;
    // SDL's name of the first open gamepad; empty when none is open (or SDL gives no name).
    QString GetFirstControllerName() const;
    // Whether an open gamepad carries exactly that name (unmapped joysticks are not looked at).
    bool BHasControllerNamed(const QString &sName) const;
    bool BHasKelvoController() const { return BHasControllerNamed(k_pszKelvoControllerName); } // As BHasControllerNamed
    // Whether SDL knows a joystick that it cannot map as a gamepad and that is not ignored.
    bool BHasUnconfiguredController() const;
    // Whether the shell leaves a joystick alone: true for wheels, flight sticks, guitars, drum
    // kits and throttles, and for one whose GUID starts a line of the ignore list. Works on any
    // joystick SDL knows, open or not; false for an id SDL does not know or an unreadable list.
    bool BIsJoystickIgnored(SDL_JoystickID nID) const;
    // The file named by SDL's game-controller-config-file hint when set, otherwise
    // controller_map.txt in the preferences folder; never fails (the file may not exist).
    QString GetControllerMappingPath() const;
    // Path of controller_ignore.txt in the preferences folder; never fails.
    QString GetIgnoreListPath() const;

    // While configuring, that controller's input reaches only the raw-event listeners; its
    // remembered state is cleared without events when the mark is set.
    void SetConfiguringController(SDL_JoystickID nID, bool bConfiguring);
    // Allows or forbids wireless pairing of the maker's own controllers (an SDL hint). Cannot
    // fail: always true, the hint set even where no such controller can pair.
    bool SetControllerPairingEnabled(bool bEnabled);
    // Adds a line "GUID name" to the ignore list unless the GUID is listed. Control characters
    // are left out of what is written. Failure (list cannot be opened): a warning, the list is
    // unchanged.
    void IgnoreController(const char *pszGUID, const char *pszName);
    // Drops the GUID's lines from the ignore list by writing the remaining lines to a new file
    // and renaming it over the list in one step. Failure: a warning; the list is unchanged.
    void UnignoreController(const char *pszGUID);
    // Closes every controller, has SDL read the mapping file again and restarts the gamepad
    // subsystem (SDL then reports the connected gamepads as added again). A mapping file that
    // cannot be read is warned about and the mappings SDL had stay. False: the subsystem did not
    // start; no gamepads until the next try.
    bool ResetGamepads();

    // A listener has an invokable OnControllerEvent(SDL_Event *pEvent), called on the thread
    // that handles the event, with a pointer valid only during the call. Not owned; listed once.
    void AddEventListener(QObject *pListener);
    void RemoveEventListener(QObject *pListener);

    // Delivers one controller event as the pump does (DeliverControllerEvent).
    void SendControllerEvent(QControllerEvent *pEvent);

signals:
    // One SDL event, its bytes copied whole.
    void dispatchEvent(const QByteArray &data);
    // A gamepad was opened or a controller removed.
    void controllerConfigurationChanged();

public slots:
    void OnDispatchEvent(const QByteArray &data);
    void OnApplicationStateChanged(Qt::ApplicationState eState);

protected:
    // The confirm, back and arrow keys become controller events. True (the key event stops here)
    // for confirm, back, up and down; false for left and right, which also reach their receiver
    // (a focused line edit moves its cursor), and Qt's default answer for every other event.
    bool eventFilter(QObject *pWatched, QEvent *pEvent) override;
    void timerEvent(QTimerEvent *pEvent) override;

private:
    struct ControllerState_t {
        SDL_Joystick *m_pJoystick = nullptr;     // unmapped joysticks only
        SDL_GameController *m_pGamepad = nullptr; // gamepads only
        int m_eType = 0;                          // SDL3 gamepad type (gamepads only)
        SDL_JoystickID m_nJoystickID = -1;
        bool m_bStickActive[2] = {};
        bool m_bTriggerActive[2] = {};
        int m_nAxes[k_nKlGamepadAxisCount] = {};
        bool m_bButtons[k_nKlGamepadButtonCount] = {};
        bool m_bNintendoLayout = false;
        bool m_bReverseDiamondLayout = false;
        Uint64 m_unOpenTime = 0; // 0 once the ignore window has passed
    };

    static int SDLCALL SDLEventWatch(void *pUserData, SDL_Event *pEvent);
    void DispatchSDLEvent(const SDL_Event &event);
    // Starts SDL's gamepad subsystem unless it is up. False: it did not start (warned); the
    // manager runs on without gamepads.
    bool BInitGamepadSubsystem();
    void CloseAllControllers();
    // Null for an id no open controller has and for the controller being configured.
    ControllerState_t *FindController(SDL_JoystickID nID) const;
    void AddGamepad(SDL_JoystickID nID);
    void AddJoystick(SDL_JoystickID nID);
    void RemoveController(SDL_JoystickID nID);
    // Whether the input must be dropped: true for a null controller and within
    // k_unIgnoreInputWindowMS of its opening (the window is closed for good once it passed).
    bool BIgnoreEarlyInput(ControllerState_t *pController);
    void OnKeyboardKey(SDL_Scancode eScancode, bool bDown);
    void OnJoystickAxis(ControllerState_t *pController, int nAxis, int nValue);
    void OnJoystickHat(ControllerState_t *pController, int nHat, int nValue);
    void OnJoystickButton(ControllerState_t *pController, int nButton, bool bPressed);
    void OnGamepadAxis(ControllerState_t *pController, int nAxis, int nValue);
    void OnGamepadButton(ControllerState_t *pController, int nButton, bool bPressed);
    void UpdateThumbstick(ControllerState_t *pController, int nStick);
    void UpdateTrigger(ControllerState_t *pController, int nTrigger);
    void SendDPadEvent(bool bUp, bool bDown, bool bLeft, bool bRight);
    void SendButtonEvent(QControllerEvent::EventType eType, bool bPressed);
    // Whether a line of the ignore list starts with the GUID; false when the list cannot be read.
    bool BIsGUIDListed(const QByteArray &guid) const;
    // The test's tick source, otherwise SDL_GetTicks64; cannot fail.
    Uint64 Ticks() const;

    std::function<Uint64()> m_fnTicks;
    bool m_bGamepadSubsystemInitialized = false;
    bool m_bEventsSubsystemInitialized = false;
    int m_nPumpTimerID = 0;
    // SDL2 numbers joysticks from 0 (SDL3 from 1), so "none" is -1 here.
    static constexpr SDL_JoystickID k_nNoController = -1;
    SDL_JoystickID m_nConfiguringControllerID = k_nNoController;
    std::vector<std::unique_ptr<ControllerState_t>> m_vecControllers;
    bool m_bKeyUp = false;
    bool m_bKeyDown = false;
    bool m_bKeyLeft = false;
    bool m_bKeyRight = false;
    QList<QPointer<QObject>> m_vecListeners;
};

// The direction of four held d-pad flags: up with down, or left with right, count as neither
// (Centered when nothing is left). Never fails.
QControllerEvent::Direction DPadDirectionFromFlags(bool bUp, bool bDown, bool bLeft, bool bRight);
