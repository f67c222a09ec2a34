// SDL gamepads as synthetic HID devices: event intake, snapshot queues, reads and writes.
#include "common/hid/hiddevicesdlgamepad.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "common/hid/controllerfamily.h"
#include "common/hid/sdlgamepadlayer.h"
#include "common/hid/sdlgamepadfunctions.h"
#include "kbase/dbg.h"
#include "streaming/sdl_compat.h"

namespace {

// Every open device, so that the pumping thread can commit them all after a pump.
std::mutex g_RegistryMutex;
std::set<CHIDDeviceSDLGamepad *> g_Registry;

uint16_t ReadU16(const uint8_t *p)
{
    return uint16_t(p[0] | p[1] << 8);
}
uint32_t ReadU32(const uint8_t *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// In single precision, as SDL delivers the values: the ends of the ranges then land exactly
// on -32768 and 32767.
int16_t ScaleUnit(float t)
{
    if (t < 0.0f)
        return -32768;
    return int16_t(std::min(t, 1.0f) * 65535.0f - 32768.0f);
}

// Event type numbers used by value: SDL2 has no events at these numbers.
constexpr Uint32 k_unEventExtraButtonDown = 0x65C;
constexpr Uint32 k_unEventExtraButtonUp = 0x65D;

} // namespace

int16_t ScaleGamepadGyro(float flRadiansPerSecond)
{
    return ScaleUnit((flRadiansPerSecond + 34.906586f) / 69.81317f);
}

int16_t ScaleGamepadAccel(float flMetresPerSecondSquared)
{
    return ScaleUnit((flMetresPerSecondSquared + 19.6133f) / 39.2266f);
}

int16_t ScaleGamepadTouch(float flPosition)
{
    return ScaleUnit(flPosition);
}

// ---------------------------------------------------------------------------------------------

CHIDDeviceSDLGamepad::CHIDDeviceSDLGamepad(SDL_GameController *pGamepad) : m_pGamepad(pGamepad)
{
    const SDLGamepadFunctions_t &sdl = GetSDLGamepadFunctions();
    SDL_Joystick *pJoystick = pGamepad ? sdl.GameControllerGetJoystick(pGamepad) : nullptr;
    AssertMsg(pJoystick, "pJoystick");
    if (pJoystick)
        m_nJoystickID = sdl.JoystickInstanceID(pJoystick);
    if (pGamepad) {
        const char *pszName = sdl.GameControllerName(pGamepad);
        m_sName = pszName ? pszName : "";
        m_nGamepadType = KlSdlGamepadTypeFromSdl2(sdl.GameControllerGetType(pGamepad));
        m_bExtraButtons =
            LookupControllerType(sdl.GameControllerGetVendor(pGamepad), sdl.GameControllerGetProduct(pGamepad)) == 49;
    }
    GamepadState_t *pFirst = NewBlock();
    m_ReadyQueue.PushItemTail(pFirst);
    {
        std::lock_guard<std::mutex> lock(g_RegistryMutex);
        g_Registry.insert(this);
    }
    if (pGamepad) {
        sdl.AddEventWatch(GamepadEventWatch, this);
        m_bWatchInstalled = true;
    }
}

CHIDDeviceSDLGamepad::~CHIDDeviceSDLGamepad()
{
    {
        std::lock_guard<std::mutex> lock(g_RegistryMutex);
        g_Registry.erase(this);
    }
    Close();
    std::lock_guard<std::mutex> lock(m_StateMutex);
    FreeStateQueues();
}

void CHIDDeviceSDLGamepad::Close()
{
    const SDLGamepadFunctions_t &sdl = GetSDLGamepadFunctions();
    SDL_GameController *pGamepad;
    {
        std::lock_guard<std::mutex> lock(m_StateMutex);
        pGamepad = m_pGamepad;
        m_pGamepad = nullptr;
    }
    if (!pGamepad)
        return;
    // The watch is removed before the gamepad goes: SDL waits for a watch that is running.
    if (m_bWatchInstalled) {
        sdl.DelEventWatch(GamepadEventWatch, this);
        m_bWatchInstalled = false;
    }
    sdl.GameControllerClose(pGamepad);
    std::lock_guard<std::mutex> lock(m_StateMutex);
    FreeStateQueues();
}

GamepadState_t *CHIDDeviceSDLGamepad::NewBlock()
{
    GamepadState_t *p = new GamepadState_t;
    memset(p, 0, sizeof(*p));
    return p;
}

void CHIDDeviceSDLGamepad::FreeStateQueues()
{
    GamepadState_t *p = nullptr;
    while (m_ReadyQueue.PopItemHead(&p))
        delete p;
    while (m_SpareQueue.PopItemHead(&p))
        delete p;
    delete m_pPending;
    m_pPending = nullptr;
}

int SDLCALL CHIDDeviceSDLGamepad::GamepadEventWatch(void *pUserData, SDL_Event *pEvent)
{
    static_cast<CHIDDeviceSDLGamepad *>(pUserData)->OnEvent(*pEvent);
    return 1;
}

void CHIDDeviceSDLGamepad::OnEvent(const SDL_Event &event)
{
    switch (event.type) {
    case SDL_CONTROLLERAXISMOTION:
        if (event.caxis.which == m_nJoystickID)
            OnAxisMotion(event.caxis);
        break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        if (event.cbutton.which == m_nJoystickID)
            OnButton(event.cbutton);
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        if (event.cdevice.which == m_nJoystickID)
            m_bGone = true;
        break;
    case SDL_CONTROLLERDEVICEREMAPPED:
        if (event.cdevice.which == m_nJoystickID)
            OnRemapped();
        break;
    case SDL_CONTROLLERTOUCHPADDOWN:
    case SDL_CONTROLLERTOUCHPADMOTION:
    case SDL_CONTROLLERTOUCHPADUP:
        if (event.ctouchpad.which == m_nJoystickID)
            OnTouchpad(event.ctouchpad);
        break;
    case SDL_CONTROLLERSENSORUPDATE:
        if (event.csensor.which == m_nJoystickID)
            OnSensorUpdate(event.csensor);
        break;
    case k_unEventExtraButtonDown:
    case k_unEventExtraButtonUp:
        if (m_bExtraButtons && event.cbutton.which == m_nJoystickID)
            OnExtraButton(event);
        break;
    default:
        break;
    }
}

void CHIDDeviceSDLGamepad::OnAxisMotion(const SDL_ControllerAxisEvent &event)
{
    if (event.axis >= 6)
        return;
    std::lock_guard<std::mutex> lock(m_StateMutex);
    GamepadState_t *p = BeginStateUpdate(KlSdlEventTimeMicroseconds(event.timestamp), 0, 0);
    p->axes[event.axis] = event.value;
}

void CHIDDeviceSDLGamepad::OnButton(const SDL_ControllerButtonEvent &event)
{
    if (event.button >= 32)
        return;
    const uint32_t unBit = 1u << event.button;
    const bool bPressed = event.state == SDL_PRESSED;
    std::lock_guard<std::mutex> lock(m_StateMutex);
    if (m_pPending && (m_unPendingButtonChanges & unBit) && ((m_pPending->buttons & unBit) != 0) != bPressed)
        CommitPendingStateLocked();
    GamepadState_t *p = BeginStateUpdate(KlSdlEventTimeMicroseconds(event.timestamp), 0, 0);
    if (((p->buttons & unBit) != 0) == bPressed)
        return;
    m_unPendingButtonChanges |= unBit;
    if (bPressed)
        p->buttons |= unBit;
    else
        p->buttons &= ~unBit;
}

void CHIDDeviceSDLGamepad::OnRemapped()
{
    const SDLGamepadFunctions_t &sdl = GetSDLGamepadFunctions();
    SDL_GameController *pGamepad;
    {
        std::lock_guard<std::mutex> lock(m_StateMutex);
        pGamepad = m_pGamepad;
    }
    if (!pGamepad)
        return;
    const char *pszName = sdl.GameControllerName(pGamepad);
    std::string sName = pszName ? pszName : "";
    int nType = KlSdlGamepadTypeFromSdl2(sdl.GameControllerGetType(pGamepad));
    if (sName != m_sName || nType != m_nGamepadType)
        m_bGone = true;
}

void CHIDDeviceSDLGamepad::OnTouchpad(const SDL_ControllerTouchpadEvent &event)
{
    if (event.touchpad != 0 || event.finger < 0 || event.finger > 1)
        return;
    std::lock_guard<std::mutex> lock(m_StateMutex);
    GamepadState_t *p = BeginStateUpdate(KlSdlEventTimeMicroseconds(event.timestamp), 0, 0);
    uint32_t unBit = event.finger == 0 ? k_unGamepadStateFinger0 : k_unGamepadStateFinger1;
    if (event.type == SDL_CONTROLLERTOUCHPADUP)
        p->flags &= ~unBit;
    else
        p->flags |= unBit;
    p->touch[event.finger * 2] = ScaleGamepadTouch(event.x);
    p->touch[event.finger * 2 + 1] = event.y > 1.0f ? int16_t(-32768) : ScaleGamepadTouch(1.0f - event.y);
}

void CHIDDeviceSDLGamepad::OnSensorUpdate(const SDL_ControllerSensorEvent &event)
{
    SDL_GameController *pGamepad;
    {
        std::lock_guard<std::mutex> lock(m_StateMutex);
        pGamepad = m_pGamepad;
    }
    if (!pGamepad)
        return;
    int nType = event.sensor;
    if (nType < SDL_SENSOR_ACCEL || nType > SDL_SENSOR_GYRO_R)
        return;
    if (nType == SDL_SENSOR_GYRO_R && GetSDLGamepadLayer().BGamepadHasSensor(pGamepad, SDL_SENSOR_GYRO))
        return;
    if (nType == SDL_SENSOR_ACCEL_R && GetSDLGamepadLayer().BGamepadHasSensor(pGamepad, SDL_SENSOR_ACCEL))
        return;
    uint32_t unSample = KlSdlSensorTime100ns(event.timestamp_us);
    uint32_t unEventTime = KlSdlEventTimeMicroseconds(event.timestamp);
    std::lock_guard<std::mutex> lock(m_StateMutex);
    switch (nType) {
    case SDL_SENSOR_GYRO:
    case SDL_SENSOR_GYRO_R: {
        GamepadState_t *p = BeginStateUpdate(unEventTime, unSample, 0);
        if (p->sensor_time == 0)
            p->sensor_time = unSample;
        for (int i = 0; i < 3; ++i)
            p->gyro[i] = ScaleGamepadGyro(event.data[i]);
        p->flags |= k_unGamepadStateNewGyro | k_unGamepadStateGyroValid;
        break;
    }
    case SDL_SENSOR_GYRO_L: {
        GamepadState_t *p = BeginStateUpdate(unEventTime, 0, unSample);
        if (p->left_sensor_time == 0)
            p->left_sensor_time = unSample;
        for (int i = 0; i < 3; ++i)
            p->left_gyro[i] = ScaleGamepadGyro(event.data[i]);
        p->flags |= k_unGamepadStateNewLeftGyro | k_unGamepadStateLeftGyroValid;
        break;
    }
    case SDL_SENSOR_ACCEL:
    case SDL_SENSOR_ACCEL_R: {
        GamepadState_t *p = BeginStateUpdate(unEventTime, 0, 0);
        if (p->sensor_time == 0)
            p->sensor_time = unSample;
        for (int i = 0; i < 3; ++i)
            p->accel[i] = ScaleGamepadAccel(event.data[i]);
        p->flags |= k_unGamepadStateAccelValid;
        break;
    }
    case SDL_SENSOR_ACCEL_L: {
        GamepadState_t *p = BeginStateUpdate(unEventTime, 0, 0);
        if (p->left_sensor_time == 0)
            p->left_sensor_time = unSample;
        for (int i = 0; i < 3; ++i)
            p->left_accel[i] = ScaleGamepadAccel(event.data[i]);
        p->flags |= k_unGamepadStateAccelValid;
        break;
    }
    default:
        break;
    }
}

void CHIDDeviceSDLGamepad::OnExtraButton(const SDL_Event &event)
{
    int nWhich = event.cbutton.button;
    if (nWhich != 0 && nWhich != 1)
        return;
    uint32_t unBit = 1u << (22 + nWhich);
    std::lock_guard<std::mutex> lock(m_StateMutex);
    GamepadState_t *p = BeginStateUpdate(KlSdlEventTimeMicroseconds(event.common.timestamp), 0, 0);
    if (event.type == k_unEventExtraButtonDown)
        p->buttons |= unBit;
    else
        p->buttons &= ~unBit;
}

// ---------------------------------------------------------------------------------------------

void CHIDDeviceSDLGamepad::PushReady(GamepadState_t *pState)
{
    m_ReadyQueue.PushItemTail(pState);
    while (m_ReadyQueue.Count() > k_nGamepadMaxReadyStates) {
        GamepadState_t *pOld = nullptr;
        m_ReadyQueue.PopItemHead(&pOld);
        m_SpareQueue.PushItemHead(pOld);
    }
}

GamepadState_t *CHIDDeviceSDLGamepad::BeginStateUpdate(uint32_t unEventTimeUS, uint32_t unSampleTime,
                                                       uint32_t unLeftSampleTime)
{
    GamepadState_t *pSource = nullptr;
    if (m_pPending) {
        bool bSplit = (unSampleTime != 0 && m_pPending->sensor_time != 0) ||
                      (unLeftSampleTime != 0 && m_pPending->left_sensor_time != 0);
        if (!bSplit)
            return m_pPending;
        pSource = m_pPending;
        PushReady(m_pPending);
        m_pPending = nullptr;
    } else if (!m_ReadyQueue.IsEmpty()) {
        pSource = m_ReadyQueue.Tail();
    }
    GamepadState_t *pNew = nullptr;
    if (!m_SpareQueue.PopItemTail(&pNew))
        pNew = NewBlock();
    if (pSource && pSource != pNew)
        memcpy(pNew, pSource, sizeof(*pNew));
    pNew->flags &= ~(k_unGamepadStateNewGyro | k_unGamepadStateNewLeftGyro);
    pNew->sensor_time = 0;
    pNew->left_sensor_time = 0;
    pNew->time = unEventTimeUS;
    m_pPending = pNew;
    m_unPendingButtonChanges = 0;
    return pNew;
}

void CHIDDeviceSDLGamepad::CommitPendingStateLocked()
{
    if (m_pPending) {
        PushReady(m_pPending);
        m_pPending = nullptr;
    }
}

void CHIDDeviceSDLGamepad::CommitPendingState()
{
    std::lock_guard<std::mutex> lock(m_StateMutex);
    CommitPendingStateLocked();
}

void CHIDDeviceSDLGamepad::CommitAllPendingStates()
{
    std::lock_guard<std::mutex> lock(g_RegistryMutex);
    for (CHIDDeviceSDLGamepad *p : g_Registry)
        p->CommitPendingState();
}

int CHIDDeviceSDLGamepad::GetReadyStateCount()
{
    std::lock_guard<std::mutex> lock(m_StateMutex);
    return m_ReadyQueue.Count();
}

GamepadState_t *CHIDDeviceSDLGamepad::GetLatestState()
{
    if (m_pPending)
        return m_pPending;
    if (!m_ReadyQueue.IsEmpty())
        return m_ReadyQueue.Tail();
    if (m_SpareQueue.IsEmpty())
        m_SpareQueue.PushItemTail(NewBlock());
    return m_SpareQueue.Tail();
}

int CHIDDeviceSDLGamepad::Read(uint8_t *pBuffer, size_t nLength, int /*nTimeoutMS*/)
{
    const SDLGamepadFunctions_t &sdl = GetSDLGamepadFunctions();
    {
        std::lock_guard<std::mutex> lock(m_StateMutex);
        if (!m_ReadyQueue.IsEmpty()) {
            GamepadState_t *pState = m_ReadyQueue.Head();
            if (pState->report_mode == 0 && (nLength < k_cubGamepadBasicReport || !pBuffer))
                return -1; // a basic report does not fit: nothing is taken or written
            m_ReadyQueue.PopItemHead(nullptr);
            m_SpareQueue.PushItemTail(pState);
            if (pState->report_mode != 0) {
                size_t cub = std::min(nLength, sizeof(GamepadState_t));
                if (cub)
                    memcpy(pBuffer, pState, cub);
                return int(cub);
            }
            for (int i = 0; i < 6; ++i) {
                pBuffer[i * 2] = uint8_t(uint16_t(pState->axes[i]) & 0xFF);
                pBuffer[i * 2 + 1] = uint8_t(uint16_t(pState->axes[i]) >> 8);
            }
            for (int b = 0; b < 15; ++b)
                pBuffer[12 + b] = (pState->buttons >> b) & 1;
            memset(pBuffer + k_cubGamepadBasicReport, 0, nLength - k_cubGamepadBasicReport);
            return int(k_cubGamepadBasicReport);
        }
    }
    if (m_bCheckConnection) {
        m_bCheckConnection = false;
        // Under SDL's joystick lock, so that a Close on another thread waits for the query.
        sdl.LockJoysticks();
        bool bAttached;
        {
            std::lock_guard<std::mutex> lock(m_StateMutex);
            bAttached = m_pGamepad && sdl.GameControllerGetAttached(m_pGamepad);
        }
        sdl.UnlockJoysticks();
        if (!bAttached)
            return -1;
    }
    bool bClosed;
    {
        std::lock_guard<std::mutex> lock(m_StateMutex);
        bClosed = m_pGamepad == nullptr;
    }
    if (m_bGone || bClosed)
        return -1;
    return 0;
}

int CHIDDeviceSDLGamepad::Write(const uint8_t *pData, size_t nLength)
{
    const SDLGamepadFunctions_t &sdl = GetSDLGamepadFunctions();
    if (!pData)
        return -1;
    if (nLength != 69 && nLength != 21)
        return -1;
    sdl.LockJoysticks();
    int nResult = 1;
    SDL_GameController *pGamepad;
    {
        std::lock_guard<std::mutex> lock(m_StateMutex);
        pGamepad = m_pGamepad;
    }
    if (nLength == 69) {
        if (pData[0] == 13) {
            uint32_t cubEffect = ReadU32(pData + 1);
            // The effect lives in the 64 bytes after offset 5; a larger size would read past it.
            if (cubEffect > 64) {
                nResult = -1;
            } else {
                if (pGamepad)
                    sdl.GameControllerSendEffect(pGamepad, pData + 5, int(cubEffect));
                nResult = 69;
            }
        }
    } else {
        nResult = 21;
        switch (pData[0]) {
        case 1:
            if (pGamepad)
                sdl.GameControllerRumble(pGamepad, ReadU16(pData + 1), ReadU16(pData + 3), ReadU32(pData + 5));
            break;
        case 5:
            if (pGamepad)
                sdl.GameControllerSetLED(pGamepad, pData[1], pData[2], pData[3]);
            break;
        case 6:
            if (pGamepad)
                sdl.GameControllerRumbleTriggers(pGamepad, ReadU16(pData + 1), ReadU16(pData + 3), ReadU32(pData + 5));
            break;
        case 8: {
            SDL_bool bOn = pData[1] ? SDL_TRUE : SDL_FALSE;
            if (pGamepad) {
                sdl.GameControllerSetSensorEnabled(pGamepad, SDL_SENSOR_GYRO, bOn);
                sdl.GameControllerSetSensorEnabled(pGamepad, SDL_SENSOR_ACCEL, bOn);
                sdl.GameControllerSetSensorEnabled(pGamepad, SDL_SENSOR_GYRO_L, bOn);
                sdl.GameControllerSetSensorEnabled(pGamepad, SDL_SENSOR_ACCEL_L, bOn);
            }
            std::lock_guard<std::mutex> lock(m_StateMutex);
            GamepadState_t *p = GetLatestState();
            if (bOn)
                p->flags |= k_unGamepadStateGyroValid | k_unGamepadStateAccelValid;
            else
                p->flags &= ~(k_unGamepadStateGyroValid | k_unGamepadStateAccelValid | k_unGamepadStateLeftGyroValid);
            break;
        }
        case 9: {
            std::lock_guard<std::mutex> lock(m_StateMutex);
            GetLatestState()->report_mode = std::min<uint8_t>(pData[1], 3);
            break;
        }
        case 10:
            break;
        case 11:
            if (pGamepad)
                sdl.GameControllerSetPlayerIndex(pGamepad, pData[1] == 255 ? -1 : pData[1]);
            break;
        default:
            nResult = 1;
            break;
        }
    }
    sdl.UnlockJoysticks();
    return nResult;
}

bool CHIDDeviceSDLGamepad::SendReport(int nKind, const uint8_t *pData, size_t nLength)
{
    if (nKind != k_nHIDDisconnectMethodBluetooth)
        return false;
    AssertMsg(nLength > 0 && pData && pData[nLength - 1] == '\0', "Bluetooth disconnect data must be text");
    return true;
}

CUtlString CHIDDeviceSDLGamepad::GetProductString()
{
    SDL_GameController *pGamepad;
    {
        std::lock_guard<std::mutex> lock(m_StateMutex);
        pGamepad = m_pGamepad;
    }
    CUtlString s;
    if (pGamepad) {
        const char *psz = GetSDLGamepadFunctions().GameControllerName(pGamepad);
        if (psz)
            s = psz;
    }
    return s;
}
