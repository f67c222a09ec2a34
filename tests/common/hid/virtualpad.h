// An SDL2 virtual joystick with recording callbacks, for the gamepad back-end tests.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

// SDL with the joystick and game controller subsystems, for one test.
class CSDLJoystickScope
{
public:
    CSDLJoystickScope()
    {
        setenv("SDL_JOYSTICK_HIDAPI", "0", 1);
        m_bOK = SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) == 0;
    }
    ~CSDLJoystickScope()
    {
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
    }
    bool BOK() const { return m_bOK; }

private:
    bool m_bOK;
};

struct VirtualPadRecord_t {
    std::vector<std::string> calls;
    int nPlayerIndex = -2;
};

class CVirtualPad
{
public:
    CVirtualPad(Uint16 unVendor, Uint16 unProduct, const char *pszName = "Virtual Pad",
                SDL_JoystickType eType = SDL_JOYSTICK_TYPE_GAMECONTROLLER, int nButtons = 15)
    {
        SDL_VirtualJoystickDesc desc = {};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = Uint16(eType);
        desc.naxes = 6;
        desc.nbuttons = Uint16(nButtons);
        desc.vendor_id = unVendor;
        desc.product_id = unProduct;
        desc.button_mask = nButtons >= 32 ? 0xFFFFFFFFu : (1u << nButtons) - 1;
        desc.axis_mask = 0x3F;
        desc.name = pszName;
        desc.userdata = &m_record;
        desc.SetPlayerIndex = [](void *p, int n) {
            auto *r = static_cast<VirtualPadRecord_t *>(p);
            r->nPlayerIndex = n;
            r->calls.push_back("player " + std::to_string(n));
        };
        desc.Rumble = [](void *p, Uint16 lo, Uint16 hi) {
            static_cast<VirtualPadRecord_t *>(p)->calls.push_back("rumble " + std::to_string(lo) + " " + std::to_string(hi));
            return 0;
        };
        desc.RumbleTriggers = [](void *p, Uint16 l, Uint16 r) {
            static_cast<VirtualPadRecord_t *>(p)->calls.push_back("triggers " + std::to_string(l) + " " + std::to_string(r));
            return 0;
        };
        desc.SetLED = [](void *p, Uint8 r, Uint8 g, Uint8 b) {
            static_cast<VirtualPadRecord_t *>(p)->calls.push_back("led " + std::to_string(r) + " " + std::to_string(g) + " " + std::to_string(b));
            return 0;
        };
        desc.SendEffect = [](void *p, const void *data, int size) {
            std::string s = "effect " + std::to_string(size);
            if (size > 0)
                s += " " + std::to_string(static_cast<const Uint8 *>(data)[0]);
            static_cast<VirtualPadRecord_t *>(p)->calls.push_back(s);
            return 0;
        };
        m_iIndex = SDL_JoystickAttachVirtualEx(&desc);
        EXPECT_GE(m_iIndex, 0) << SDL_GetError();
        m_nID = SDL_JoystickGetDeviceInstanceID(m_iIndex);
        // A joystick handle of our own to drive the virtual inputs.
        m_pJoystick = SDL_JoystickOpen(m_iIndex);
    }
    ~CVirtualPad()
    {
        Detach();
    }
    void Detach()
    {
        if (m_pJoystick) {
            SDL_JoystickClose(m_pJoystick);
            m_pJoystick = nullptr;
        }
        if (m_nID >= 0) {
            int n = SDL_NumJoysticks();
            for (int i = 0; i < n; ++i)
                if (SDL_JoystickGetDeviceInstanceID(i) == m_nID)
                    SDL_JoystickDetachVirtual(i);
            m_nID = -1;
        }
    }
    int DeviceIndex() const
    {
        int n = SDL_NumJoysticks();
        for (int i = 0; i < n; ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == m_nID)
                return i;
        return -1;
    }
    SDL_JoystickID ID() const { return m_nID; }
    void SetAxis(int nAxis, Sint16 value) { SDL_JoystickSetVirtualAxis(m_pJoystick, nAxis, value); }
    void SetButton(int nButton, bool bDown) { SDL_JoystickSetVirtualButton(m_pJoystick, nButton, bDown ? 1 : 0); }
    VirtualPadRecord_t &Record() { return m_record; }

private:
    VirtualPadRecord_t m_record;
    int m_iIndex = -1;
    SDL_JoystickID m_nID = -1;
    SDL_Joystick *m_pJoystick = nullptr;
};

// A gamepad mapping for a joystick that SDL does not map by itself.
inline void AddMapping(const CVirtualPad &pad, const char *pszName)
{
    char szGUID[64];
    SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(pad.DeviceIndex()), szGUID, sizeof(szGUID));
    std::string mapping = std::string(szGUID) + "," + pszName + ",a:b0,b:b1,leftx:a0,lefty:a1,";
    EXPECT_GE(SDL_GameControllerAddMapping(mapping.c_str()), 0) << SDL_GetError();
}

inline void PushSensor(SDL_JoystickID id, int nSensor, float x, float y, float z, Uint64 ullTimeUS)
{
    SDL_Event e = {};
    e.type = SDL_CONTROLLERSENSORUPDATE;
    e.csensor.which = id;
    e.csensor.sensor = nSensor;
    e.csensor.data[0] = x;
    e.csensor.data[1] = y;
    e.csensor.data[2] = z;
    e.csensor.timestamp_us = ullTimeUS;
    SDL_PushEvent(&e);
}

inline void PushTouch(SDL_JoystickID id, Uint32 unType, int nTouchpad, int nFinger, float x, float y)
{
    SDL_Event e = {};
    e.type = unType;
    e.ctouchpad.which = id;
    e.ctouchpad.touchpad = nTouchpad;
    e.ctouchpad.finger = nFinger;
    e.ctouchpad.x = x;
    e.ctouchpad.y = y;
    SDL_PushEvent(&e);
}
