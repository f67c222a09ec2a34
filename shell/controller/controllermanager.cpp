// The controller manager: SDL gamepads, joysticks and a few keys as controller events.
#include "shell/controller/controllermanager.h"

#include "kbase/files.h"
#include "kelvomessages_farcast.pb.h"
#include "kutil/utlbuffer.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <QTimerEvent>
#include <QWidget>
#include <QtDebug>

#include <cmath>
#include <cstdio>
#include <unistd.h>

namespace {
// Hints that SDL2 has no driver for; they are set for the SDL versions that do.
constexpr const char *k_pszHintGameInput = "SDL_JOYSTICK_GAMEINPUT";
constexpr const char *k_pszHintHIDAPIOwnXboxProtocol = "SDL_JOYSTICK_HIDAPI_STEAM_XBOX";
constexpr const char *k_pszHintOwnControllerPairing = "SDL_JOYSTICK_HIDAPI_STEAM_PAIRING";

constexpr const char *k_pszIgnoreListName = "controller_ignore.txt";
constexpr const char *k_pszMappingFileName = "controller_map.txt";
constexpr double k_dStickDeadZone = 0.5;
constexpr double k_dAxisScale = 32767.0;

// Device-supplied text without control characters, so one name stays one line.
QByteArray WithoutControlCharacters(const char *psz)
{
    QByteArray out;
    for (const char *p = psz ? psz : ""; *p; ++p) {
        unsigned char ch = static_cast<unsigned char>(*p);
        if (ch >= 0x20 && ch != 0x7F)
            out.append(char(ch));
    }
    return out;
}

QByteArray ReadWholeFile(const QString &sPath, bool *pbOpened)
{
    QFile file(sPath);
    *pbOpened = file.open(QIODevice::ReadOnly);
    return *pbOpened ? file.readAll() : QByteArray();
}
} // namespace

QControllerEvent::Direction DPadDirectionFromFlags(bool bUp, bool bDown, bool bLeft, bool bRight)
{
    bool bVerticalUp = bUp && !bDown;
    bool bVerticalDown = bDown && !bUp;
    bool bOnlyLeft = bLeft && !bRight;
    bool bOnlyRight = bRight && !bLeft;
    if (bVerticalUp)
        return bOnlyLeft ? QControllerEvent::UpLeft : bOnlyRight ? QControllerEvent::UpRight : QControllerEvent::Up;
    if (bVerticalDown)
        return bOnlyLeft ? QControllerEvent::DownLeft : bOnlyRight ? QControllerEvent::DownRight : QControllerEvent::Down;
    return bOnlyLeft ? QControllerEvent::Left : bOnlyRight ? QControllerEvent::Right : QControllerEvent::Centered;
}

CControllerManager::CControllerManager(QObject *pParent) : QObject(pParent)
{
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    SDL_SetHint(SDL_HINT_JOYSTICK_HIDAPI, "1");
    SDL_SetHint(k_pszHintGameInput, "0");
    SDL_SetHint(SDL_HINT_JOYSTICK_HIDAPI_STEAM, "1");
    SDL_SetHint(k_pszHintHIDAPIOwnXboxProtocol, "1");
    SDL_SetHint(SDL_HINT_TV_REMOTE_AS_JOYSTICK, "0");
    KlSetPositionalButtons();
    SDL_SetHint(SDL_HINT_GAMECONTROLLERCONFIG_FILE, GetControllerMappingPath().toUtf8().constData());
    SDL_SetHint(k_pszHintOwnControllerPairing, "0");

    m_bKeyUp = m_bKeyDown = m_bKeyLeft = m_bKeyRight = false;
    m_nPumpTimerID = startTimer(k_nPumpIntervalMS, Qt::CoarseTimer);

    if (pParent) {
        pParent->installEventFilter(this);
        if (auto *pApp = qobject_cast<QGuiApplication *>(pParent))
            connect(pApp, &QGuiApplication::applicationStateChanged, this, &CControllerManager::OnApplicationStateChanged);
    }
    connect(this, &CControllerManager::dispatchEvent, this, &CControllerManager::OnDispatchEvent);

    m_bEventsSubsystemInitialized = SDL_InitSubSystem(SDL_INIT_EVENTS) == 0;
    SDL_AddEventWatch(&CControllerManager::SDLEventWatch, this);
    BInitGamepadSubsystem();
    SDL_PumpEvents();
}

CControllerManager::~CControllerManager()
{
    SetControllerPairingEnabled(false);
    CloseAllControllers();
    SDL_DelEventWatch(&CControllerManager::SDLEventWatch, this);
    if (m_bEventsSubsystemInitialized)
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

void CControllerManager::SetTickSource(std::function<Uint64()> fnTicks)
{
    m_fnTicks = std::move(fnTicks);
}

Uint64 CControllerManager::Ticks() const
{
    return m_fnTicks ? m_fnTicks() : SDL_GetTicks64();
}

bool CControllerManager::BInitGamepadSubsystem()
{
    if (m_bGamepadSubsystemInitialized)
        return true;
    // SDL pushes device events while it holds its joystick lock, and our event watch, which SDL
    // runs under its watcher lock, asks SDL for a joystick's id and so takes the joystick lock
    // again. The gamepad subsystem's start reports the gamepads it knows without that lock, which
    // would take the two locks in the other order; so it starts with the joystick lock held (the
    // joystick subsystem, whose start makes the lock, is brought up first for the time of it).
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) {
        qWarning() << "Couldn't initialize SDL:" << SDL_GetError();
        return false;
    }
    SDL_LockJoysticks();
    const bool bStarted = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    SDL_UnlockJoysticks();
    if (!bStarted)
        qWarning() << "Couldn't initialize SDL:" << SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    if (!bStarted)
        return false;
    m_bGamepadSubsystemInitialized = true;
    return true;
}

void CControllerManager::CloseAllControllers()
{
    while (!m_vecControllers.empty())
        RemoveController(m_vecControllers.front()->m_nJoystickID);
    if (m_bGamepadSubsystemInitialized) {
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        m_bGamepadSubsystemInitialized = false;
    }
}

bool CControllerManager::ResetGamepads()
{
    CloseAllControllers();
    // SDL2 reads the mapping file when its joystick subsystem starts, not the gamepad one: while
    // something else keeps joysticks up the file is read here, before the gamepad subsystem
    // reports the gamepads it now knows.
    if (SDL_WasInit(SDL_INIT_JOYSTICK)) {
        QByteArray path = GetControllerMappingPath().toUtf8();
        if (SDL_GameControllerAddMappingsFromFile(path.constData()) < 0)
            qWarning() << "Couldn't read controller mappings from" << path << SDL_GetError();
    }
    return BInitGamepadSubsystem();
}

// ---------------------------------------------------------------------------------------------
// Queries

int CControllerManager::GetControllerCount() const
{
    int nCount = 0;
    for (const auto &pController : m_vecControllers)
        if (pController->m_pGamepad)
            ++nCount;
    return nCount;
}

bool CControllerManager::BUsesPlayStationLabels(SDL_JoystickID nID) const
{
    const ControllerState_t *pController = FindController(nID);
    return pController && pController->m_pGamepad &&
           KlGamepadButtonLabelForType(pController->m_eType, k_EKlGamepadButtonSouth) == k_EKlGamepadButtonLabelCross;
}

bool CControllerManager::BHasNintendoLayout(SDL_JoystickID nID) const
{
    const ControllerState_t *pController = FindController(nID);
    return pController && pController->m_bNintendoLayout;
}

bool CControllerManager::BReverseDiamondButtonLayout(SDL_JoystickID nID) const
{
    const ControllerState_t *pController = FindController(nID);
    return pController && pController->m_bReverseDiamondLayout;
}

QString CControllerManager::GetFirstControllerName() const
{
    for (const auto &pController : m_vecControllers)
        if (pController->m_pGamepad)
            return QString::fromUtf8(SDL_GameControllerName(pController->m_pGamepad));
    return QString();
}

bool CControllerManager::BHasControllerNamed(const QString &sName) const
{
    for (const auto &pController : m_vecControllers)
        if (pController->m_pGamepad && QString::fromUtf8(SDL_GameControllerName(pController->m_pGamepad)) == sName)
            return true;
    return false;
}

bool CControllerManager::BHasUnconfiguredController() const
{
    for (SDL_JoystickID nID : KlGetJoysticks())
        if (!KlIsGamepad(nID) && !BIsJoystickIgnored(nID))
            return true;
    return false;
}

bool CControllerManager::BIsJoystickIgnored(SDL_JoystickID nID) const
{
    switch (KlGetJoystickTypeForID(nID)) {
    case SDL_JOYSTICK_TYPE_WHEEL:
    case SDL_JOYSTICK_TYPE_FLIGHT_STICK:
    case SDL_JOYSTICK_TYPE_GUITAR:
    case SDL_JOYSTICK_TYPE_DRUM_KIT:
    case SDL_JOYSTICK_TYPE_THROTTLE:
        return true;
    default:
        break;
    }
    std::string sGUID = KlGetJoystickGUIDStringForID(nID);
    return !sGUID.empty() && BIsGUIDListed(QByteArray::fromStdString(sGUID));
}

QString CControllerManager::GetControllerMappingPath() const
{
    const char *pszHint = SDL_GetHint(SDL_HINT_GAMECONTROLLERCONFIG_FILE);
    if (pszHint && *pszHint)
        return QString::fromUtf8(pszHint);
    // Empty without a preferences folder: no file opens.
    return QString::fromStdString(PrefFilePath(k_pszMappingFileName));
}

QString CControllerManager::GetIgnoreListPath() const
{
    return QString::fromStdString(PrefFilePath(k_pszIgnoreListName));
}

// ---------------------------------------------------------------------------------------------
// Changes

void CControllerManager::SetConfiguringController(SDL_JoystickID nID, bool bConfiguring)
{
    if (!bConfiguring) {
        m_nConfiguringControllerID = k_nNoController;
        return;
    }
    if (ControllerState_t *pController = FindController(nID)) {
        std::fill(std::begin(pController->m_nAxes), std::end(pController->m_nAxes), 0);
        std::fill(std::begin(pController->m_bButtons), std::end(pController->m_bButtons), false);
        pController->m_bStickActive[0] = pController->m_bStickActive[1] = false;
        pController->m_bTriggerActive[0] = pController->m_bTriggerActive[1] = false;
    }
    m_nConfiguringControllerID = nID;
}

bool CControllerManager::SetControllerPairingEnabled(bool bEnabled)
{
    SDL_SetHint(k_pszHintOwnControllerPairing, bEnabled ? "1" : "0");
    return true;
}

bool CControllerManager::BIsGUIDListed(const QByteArray &guid) const
{
    bool bOpened = false;
    QByteArray contents = ReadWholeFile(GetIgnoreListPath(), &bOpened);
    for (const QByteArray &line : contents.split('\n'))
        if (line.startsWith(guid))
            return true;
    return false;
}

void CControllerManager::IgnoreController(const char *pszGUID, const char *pszName)
{
    QByteArray guid = WithoutControlCharacters(pszGUID);
    if (BIsGUIDListed(guid))
        return;
    QString sPath = GetIgnoreListPath();
    QFile file(sPath);
    if (!file.open(QIODevice::Append)) {
        qWarning() << "Couldn't open file" << sPath;
        return;
    }
    file.write(guid + ' ' + WithoutControlCharacters(pszName) + '\n');
}

void CControllerManager::UnignoreController(const char *pszGUID)
{
    QByteArray guid = WithoutControlCharacters(pszGUID);
    if (!BIsGUIDListed(guid))
        return;
    QString sPath = GetIgnoreListPath();
    QString sNewPath = sPath + ".new";
    QFile list(sPath);
    if (!list.open(QIODevice::ReadOnly)) {
        qWarning() << "Couldn't open file" << sPath;
        return;
    }
    QFile newList(sNewPath);
    if (!newList.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qWarning() << "Couldn't open file" << sNewPath;
        return;
    }
    while (!list.atEnd()) {
        QByteArray line = list.readLine();
        if (!line.startsWith(guid))
            newList.write(line);
    }
    list.close();
    // The new list reaches the disk before it replaces the old one, and rename() replaces it in
    // one step, so a crash leaves either list whole.
    bool bWritten = newList.flush() && fsync(newList.handle()) == 0;
    newList.close();
    if (!bWritten || std::rename(QFile::encodeName(sNewPath).constData(), QFile::encodeName(sPath).constData()) != 0) {
        qWarning() << "Couldn't rename" << sNewPath << "to" << sPath;
        QFile::remove(sNewPath);
    }
}

void CControllerManager::AddEventListener(QObject *pListener)
{
    for (const QPointer<QObject> &p : m_vecListeners)
        if (p == pListener)
            return;
    m_vecListeners.append(pListener);
}

void CControllerManager::RemoveEventListener(QObject *pListener)
{
    for (qsizetype i = 0; i < m_vecListeners.size(); ++i) {
        if (m_vecListeners[i] == pListener) {
            m_vecListeners.removeAt(i);
            return;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// SDL events

int SDLCALL CControllerManager::SDLEventWatch(void *pUserData, SDL_Event *pEvent)
{
    auto *pManager = static_cast<CControllerManager *>(pUserData);
    SDL_Event event = *pEvent;
    KlNormalizeSDLEvent(event);
    if (event.type == SDL_APP_WILLENTERBACKGROUND) {
        pManager->DispatchSDLEvent(event);
        return 1;
    }
    emit pManager->dispatchEvent(QByteArray(reinterpret_cast<const char *>(&event), sizeof(event)));
    return 1;
}

void CControllerManager::OnDispatchEvent(const QByteArray &data)
{
    SDL_Event event = {};
    if (data.size() != qsizetype(sizeof(event)))
        return;
    memcpy(&event, data.constData(), sizeof(event));
    DispatchSDLEvent(event);
}

void CControllerManager::timerEvent(QTimerEvent *pEvent)
{
    if (pEvent->timerId() == m_nPumpTimerID)
        SDL_PumpEvents();
    else
        QObject::timerEvent(pEvent);
}

void CControllerManager::OnApplicationStateChanged(Qt::ApplicationState eState)
{
    SDL_SetHint(SDL_HINT_JOYSTICK_HIDAPI_STEAM, eState == Qt::ApplicationActive ? "1" : "0");
    SDL_JoystickUpdate();
}

void CControllerManager::DispatchSDLEvent(const SDL_Event &event)
{
    switch (event.type) {
    case SDL_QUIT:
        QCoreApplication::quit();
        break;
    case SDL_APP_WILLENTERBACKGROUND:
        OnApplicationStateChanged(Qt::ApplicationInactive);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        OnKeyboardKey(event.key.keysym.scancode, event.type == SDL_KEYDOWN);
        break;
    case SDL_JOYAXISMOTION:
        OnJoystickAxis(FindController(event.jaxis.which), event.jaxis.axis, event.jaxis.value);
        break;
    case SDL_JOYHATMOTION:
        OnJoystickHat(FindController(event.jhat.which), event.jhat.hat, event.jhat.value);
        break;
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
        OnJoystickButton(FindController(event.jbutton.which), event.jbutton.button, event.type == SDL_JOYBUTTONDOWN);
        break;
    case SDL_JOYDEVICEADDED:
        AddJoystick(event.jdevice.which);
        break;
    case SDL_JOYDEVICEREMOVED:
        RemoveController(event.jdevice.which);
        break;
    case SDL_CONTROLLERAXISMOTION:
        OnGamepadAxis(FindController(event.caxis.which), event.caxis.axis, event.caxis.value);
        break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        OnGamepadButton(FindController(event.cbutton.which), event.cbutton.button, event.type == SDL_CONTROLLERBUTTONDOWN);
        break;
    case SDL_CONTROLLERDEVICEADDED:
        AddGamepad(event.cdevice.which);
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        RemoveController(event.cdevice.which);
        break;
    default:
        break;
    }

    // A copy, so a listener may remove itself; the event lives for the calls only.
    QList<QPointer<QObject>> vecListeners = m_vecListeners;
    SDL_Event copy = event;
    for (const QPointer<QObject> &pListener : vecListeners)
        if (pListener)
            QMetaObject::invokeMethod(pListener, "OnControllerEvent", Qt::DirectConnection, Q_ARG(SDL_Event *, &copy));
}

CControllerManager::ControllerState_t *CControllerManager::FindController(SDL_JoystickID nID) const
{
    if (nID == m_nConfiguringControllerID)
        return nullptr;
    for (const auto &pController : m_vecControllers)
        if (pController->m_nJoystickID == nID)
            return pController.get();
    return nullptr;
}

void CControllerManager::AddGamepad(SDL_JoystickID nID)
{
    if (FindController(nID))
        return;
    SDL_GameController *pGamepad = KlOpenGamepad(nID);
    if (!pGamepad)
        return;
    auto pController = std::make_unique<ControllerState_t>();
    pController->m_pGamepad = pGamepad;
    pController->m_eType = KlGetGamepadType(pGamepad);
    pController->m_unOpenTime = Ticks();
    pController->m_nJoystickID = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pGamepad));
    char *pszMapping = SDL_GameControllerMapping(pGamepad);
    pController->m_bNintendoLayout =
        KlGamepadButtonLabelForType(pController->m_eType, k_EKlGamepadButtonSouth) == k_EKlGamepadButtonLabelB;

    char szFileName[64];
    snprintf(szFileName, sizeof(szFileName), "controller_personalization_0x%.4x_0x%.4x.bin",
             unsigned(SDL_GameControllerGetVendor(pGamepad)), unsigned(SDL_GameControllerGetProduct(pGamepad)));
    CControllerPersonalizationUpdateMsg msg;
    bool bHaveMessage = false;
    CUtlBuffer buf;
    if (BReadFile(GetPrefPath(), szFileName, buf)) {
        if (msg.ParseFromArray(buf.Base(), buf.TellPut()))
            bHaveMessage = true;
        else
            qWarning() << "Couldn't parse settings from" << GetPrefPath() << szFileName;
    }
    pController->m_bReverseDiamondLayout = bHaveMessage && msg.has_reverse_diamond_button_layout()
                                               ? msg.reverse_diamond_button_layout()
                                               : pController->m_bNintendoLayout;

    m_vecControllers.push_back(std::move(pController));
    qWarning() << "Added controller with mapping" << (pszMapping ? pszMapping : "");
    SDL_free(pszMapping);
    emit controllerConfigurationChanged();
}

void CControllerManager::AddJoystick(SDL_JoystickID nID)
{
    if (KlIsGamepad(nID) || BIsJoystickIgnored(nID))
        return;
    int eTypeForID = KlGetGamepadTypeForID(nID);
    SDL_Joystick *pJoystick = KlOpenJoystick(nID);
    if (!pJoystick)
        return;
    auto pController = std::make_unique<ControllerState_t>();
    pController->m_pJoystick = pJoystick;
    pController->m_unOpenTime = Ticks();
    pController->m_nJoystickID = SDL_JoystickInstanceID(pJoystick);
    pController->m_bNintendoLayout =
        KlGamepadButtonLabelForType(eTypeForID, k_EKlGamepadButtonSouth) == k_EKlGamepadButtonLabelB;
    pController->m_bReverseDiamondLayout = pController->m_bNintendoLayout;
    m_vecControllers.push_back(std::move(pController));
}

void CControllerManager::RemoveController(SDL_JoystickID nID)
{
    auto it = std::find_if(m_vecControllers.begin(), m_vecControllers.end(),
                           [nID](const auto &p) { return p->m_nJoystickID == nID; });
    if (it == m_vecControllers.end())
        return;
    ControllerState_t *pController = it->get();
    // Release whatever is held before the controller is forgotten.
    for (int nAxis = 0; nAxis < k_nKlGamepadAxisCount; ++nAxis)
        OnGamepadAxis(pController, nAxis, 0);
    for (int nButton = 0; nButton < k_nKlGamepadButtonCount; ++nButton)
        OnGamepadButton(pController, nButton, false);
    // Delivery may have run widget code; find the entry again before erasing it.
    it = std::find_if(m_vecControllers.begin(), m_vecControllers.end(),
                      [pController](const auto &p) { return p.get() == pController; });
    if (it == m_vecControllers.end())
        return;
    std::unique_ptr<ControllerState_t> pOwned = std::move(*it);
    m_vecControllers.erase(it);
    if (pOwned->m_pJoystick)
        SDL_JoystickClose(pOwned->m_pJoystick);
    if (pOwned->m_pGamepad)
        SDL_GameControllerClose(pOwned->m_pGamepad);
    emit controllerConfigurationChanged();
}

bool CControllerManager::BIgnoreEarlyInput(ControllerState_t *pController)
{
    if (!pController)
        return true;
    if (pController->m_unOpenTime == 0)
        return false;
    if (Ticks() - pController->m_unOpenTime <= k_unIgnoreInputWindowMS)
        return true;
    pController->m_unOpenTime = 0;
    return false;
}

// ---------------------------------------------------------------------------------------------
// Input

void CControllerManager::OnKeyboardKey(SDL_Scancode eScancode, bool bDown)
{
    switch (eScancode) {
    case SDL_SCANCODE_RETURN:
        SendButtonEvent(QControllerEvent::ButtonA, bDown);
        break;
    case SDL_SCANCODE_ESCAPE:
        SendButtonEvent(QControllerEvent::ButtonB, bDown);
        break;
    case SDL_SCANCODE_UP:
    case SDL_SCANCODE_DOWN:
    case SDL_SCANCODE_LEFT:
    case SDL_SCANCODE_RIGHT:
        (eScancode == SDL_SCANCODE_UP ? m_bKeyUp : eScancode == SDL_SCANCODE_DOWN ? m_bKeyDown
                                               : eScancode == SDL_SCANCODE_LEFT ? m_bKeyLeft : m_bKeyRight) = bDown;
        SendDPadEvent(m_bKeyUp, m_bKeyDown, m_bKeyLeft, m_bKeyRight);
        break;
    default:
        break;
    }
}

void CControllerManager::OnJoystickButton(ControllerState_t *pController, int nButton, bool bPressed)
{
    if (!pController || pController->m_pGamepad)
        return;
    switch (nButton) {
    case 0: OnGamepadButton(pController, k_EKlGamepadButtonSouth, bPressed); break;
    case 1: OnGamepadButton(pController, k_EKlGamepadButtonEast, bPressed); break;
    case 4: OnGamepadButton(pController, k_EKlGamepadButtonBack, bPressed); break;
    default: break;
    }
}

void CControllerManager::OnJoystickAxis(ControllerState_t *pController, int nAxis, int nValue)
{
    if (!pController || pController->m_pGamepad)
        return;
    if (nAxis == 0)
        OnGamepadAxis(pController, SDL_CONTROLLER_AXIS_LEFTX, nValue);
    else if (nAxis == 1)
        OnGamepadAxis(pController, SDL_CONTROLLER_AXIS_LEFTY, nValue);
}

void CControllerManager::OnJoystickHat(ControllerState_t *pController, int /*nHat*/, int nValue)
{
    if (!pController || pController->m_pGamepad)
        return;
    bool *pButtons = pController->m_bButtons;
    pButtons[k_EKlGamepadButtonDPadUp] = (nValue & SDL_HAT_UP) != 0;
    pButtons[k_EKlGamepadButtonDPadDown] = (nValue & SDL_HAT_DOWN) != 0;
    pButtons[k_EKlGamepadButtonDPadLeft] = (nValue & SDL_HAT_LEFT) != 0;
    pButtons[k_EKlGamepadButtonDPadRight] = (nValue & SDL_HAT_RIGHT) != 0;
    SendDPadEvent(pButtons[k_EKlGamepadButtonDPadUp], pButtons[k_EKlGamepadButtonDPadDown],
                  pButtons[k_EKlGamepadButtonDPadLeft], pButtons[k_EKlGamepadButtonDPadRight]);
}

void CControllerManager::OnGamepadButton(ControllerState_t *pController, int nButton, bool bPressed)
{
    if (nButton < 0 || nButton >= k_nKlGamepadButtonCount || BIgnoreEarlyInput(pController))
        return;
    if (pController->m_bButtons[nButton] == bPressed)
        return;
    pController->m_bButtons[nButton] = bPressed;
    int r = pController->m_bReverseDiamondLayout ? 1 : 0;
    const bool *pButtons = pController->m_bButtons;
    switch (nButton) {
    case k_EKlGamepadButtonSouth: SendButtonEvent(QControllerEvent::EventType(1 + r), bPressed); break;
    case k_EKlGamepadButtonEast: SendButtonEvent(QControllerEvent::EventType(2 - r), bPressed); break;
    case k_EKlGamepadButtonWest: SendButtonEvent(QControllerEvent::EventType(3 + r), bPressed); break;
    case k_EKlGamepadButtonNorth: SendButtonEvent(QControllerEvent::EventType(4 - r), bPressed); break;
    case k_EKlGamepadButtonBack: SendButtonEvent(QControllerEvent::ButtonB, bPressed); break;
    case k_EKlGamepadButtonGuide: SendButtonEvent(QControllerEvent::ButtonGuide, bPressed); break;
    case k_EKlGamepadButtonStart: SendButtonEvent(QControllerEvent::ButtonStart, bPressed); break;
    case k_EKlGamepadButtonLeftStick: SendButtonEvent(QControllerEvent::ButtonLeftStick, bPressed); break;
    case k_EKlGamepadButtonRightStick: SendButtonEvent(QControllerEvent::ButtonRightStick, bPressed); break;
    case k_EKlGamepadButtonLeftShoulder: SendButtonEvent(QControllerEvent::ButtonLeftShoulder, bPressed); break;
    case k_EKlGamepadButtonRightShoulder: SendButtonEvent(QControllerEvent::ButtonRightShoulder, bPressed); break;
    case k_EKlGamepadButtonDPadUp:
    case k_EKlGamepadButtonDPadDown:
    case k_EKlGamepadButtonDPadLeft:
    case k_EKlGamepadButtonDPadRight:
        SendDPadEvent(pButtons[k_EKlGamepadButtonDPadUp], pButtons[k_EKlGamepadButtonDPadDown],
                      pButtons[k_EKlGamepadButtonDPadLeft], pButtons[k_EKlGamepadButtonDPadRight]);
        break;
    default:
        break; // remembered only
    }
}

void CControllerManager::OnGamepadAxis(ControllerState_t *pController, int nAxis, int nValue)
{
    if (nAxis < 0 || nAxis >= k_nKlGamepadAxisCount || BIgnoreEarlyInput(pController))
        return;
    if (pController->m_nAxes[nAxis] == nValue)
        return;
    pController->m_nAxes[nAxis] = nValue;
    switch (nAxis) {
    case SDL_CONTROLLER_AXIS_LEFTX:
    case SDL_CONTROLLER_AXIS_LEFTY: UpdateThumbstick(pController, 0); break;
    case SDL_CONTROLLER_AXIS_RIGHTX:
    case SDL_CONTROLLER_AXIS_RIGHTY: UpdateThumbstick(pController, 1); break;
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT: UpdateTrigger(pController, 0); break;
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: UpdateTrigger(pController, 1); break;
    default: break;
    }
}

void CControllerManager::UpdateThumbstick(ControllerState_t *pController, int nStick)
{
    float x = float(pController->m_nAxes[nStick * 2] / k_dAxisScale);
    float y = float(pController->m_nAxes[nStick * 2 + 1] / k_dAxisScale);
    auto eType = nStick == 0 ? QControllerEvent::LeftThumbstick : QControllerEvent::RightThumbstick;
    bool &bActive = pController->m_bStickActive[nStick];
    QControllerEvent event;
    if (x == 0.0f && y == 0.0f) {
        if (!bActive)
            return;
        bActive = false;
        event.setThumbstick(eType, 0.0, 0.0);
        SendControllerEvent(&event);
        return;
    }
    double dAngle = std::atan2(double(x), -double(y));
    if (dAngle < 0.0)
        dAngle += 2.0 * M_PI;
    double dLength = std::sqrt(double(x) * x + double(y) * y);
    if (dLength > k_dStickDeadZone) {
        bActive = true;
        event.setThumbstick(eType, dAngle, (dLength - k_dStickDeadZone) * 2.0);
    } else {
        if (!bActive)
            return;
        bActive = false;
        event.setThumbstick(eType, dAngle, 0.0);
    }
    SendControllerEvent(&event);
}

void CControllerManager::UpdateTrigger(ControllerState_t *pController, int nTrigger)
{
    double dValue = float(pController->m_nAxes[SDL_CONTROLLER_AXIS_TRIGGERLEFT + nTrigger] / k_dAxisScale);
    bool &bActive = pController->m_bTriggerActive[nTrigger];
    if (dValue <= 0.0 && !bActive)
        return;
    bActive = dValue > 0.0;
    QControllerEvent event;
    event.setTrigger(nTrigger == 0 ? QControllerEvent::LeftTrigger : QControllerEvent::RightTrigger, dValue);
    SendControllerEvent(&event);
}

void CControllerManager::SendDPadEvent(bool bUp, bool bDown, bool bLeft, bool bRight)
{
    QControllerEvent event;
    event.setDPad(DPadDirectionFromFlags(bUp, bDown, bLeft, bRight));
    SendControllerEvent(&event);
}

void CControllerManager::SendButtonEvent(QControllerEvent::EventType eType, bool bPressed)
{
    QControllerEvent event;
    event.setButton(eType, bPressed);
    SendControllerEvent(&event);
}

void CControllerManager::SendControllerEvent(QControllerEvent *pEvent)
{
    DeliverControllerEvent(pEvent);
}

// ---------------------------------------------------------------------------------------------
// Keys

bool CControllerManager::eventFilter(QObject *pWatched, QEvent *pEvent)
{
    if (pEvent->type() != QEvent::KeyPress && pEvent->type() != QEvent::KeyRelease)
        return QObject::eventFilter(pWatched, pEvent);
    auto *pKey = static_cast<QKeyEvent *>(pEvent);
    bool bDown = pEvent->type() == QEvent::KeyPress;
    switch (pKey->key()) {
    case Qt::Key_Enter:
    case Qt::Key_Return:
    case Qt::Key_Select:
        if (!pKey->isAutoRepeat())
            SendButtonEvent(QControllerEvent::ButtonA, bDown);
        return true;
    case Qt::Key_Escape:
    case Qt::Key_Menu:
        if (!pKey->isAutoRepeat())
            SendButtonEvent(QControllerEvent::ButtonB, bDown);
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        (pKey->key() == Qt::Key_Up ? m_bKeyUp : m_bKeyDown) = bDown;
        SendDPadEvent(m_bKeyUp, m_bKeyDown, m_bKeyLeft, m_bKeyRight);
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
        (pKey->key() == Qt::Key_Left ? m_bKeyLeft : m_bKeyRight) = bDown;
        SendDPadEvent(m_bKeyUp, m_bKeyDown, m_bKeyLeft, m_bKeyRight);
        return false;
    default:
        return false;
    }
}
