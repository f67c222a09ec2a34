// An SDL2 virtual joystick for the shell tests: a mapped gamepad (SDL maps virtual gamepads by
// itself) or an unmapped joystick with a hat, driven by a script of button, axis and hat changes.
#pragma once

#include <SDL.h>

class CShellVirtualPad
{
public:
    CShellVirtualPad(Uint16 unVendor, Uint16 unProduct, SDL_JoystickType eType = SDL_JOYSTICK_TYPE_GAMECONTROLLER,
                     const char *pszName = "Shell Test Pad")
    {
        SDL_VirtualJoystickDesc desc = {};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = Uint16(eType);
        bool bGamepad = eType == SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = bGamepad ? 6 : 2;
        desc.nbuttons = bGamepad ? 15 : 5;
        desc.nhats = bGamepad ? 0 : 1;
        desc.vendor_id = unVendor;
        desc.product_id = unProduct;
        desc.button_mask = bGamepad ? 0x7FFF : 0;
        desc.axis_mask = bGamepad ? 0x3F : 0;
        desc.name = pszName;
        if (!BAttach(desc))
            return;
        if (bGamepad) {
            // Triggers rest at the bottom of their range.
            SetAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768);
            SetAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
        }
    }
    // A joystick of any description (the caller's callbacks and user data included).
    explicit CShellVirtualPad(const SDL_VirtualJoystickDesc &desc) { BAttach(desc); }
    ~CShellVirtualPad() { Detach(); }
    CShellVirtualPad(const CShellVirtualPad &) = delete;
    CShellVirtualPad &operator=(const CShellVirtualPad &) = delete;

    bool BValid() const { return m_pJoystick != nullptr; }
    SDL_JoystickID ID() const { return m_nID; }
    void Detach()
    {
        if (m_pJoystick) {
            SDL_JoystickClose(m_pJoystick);
            m_pJoystick = nullptr;
        }
        if (m_nID >= 0) {
            for (int i = 0; i < SDL_NumJoysticks(); ++i)
                if (SDL_JoystickGetDeviceInstanceID(i) == m_nID)
                    SDL_JoystickDetachVirtual(i);
            m_nID = -1;
        }
    }
    void SetButton(int nButton, bool bDown) { SDL_JoystickSetVirtualButton(m_pJoystick, nButton, bDown ? 1 : 0); }
    void SetAxis(int nAxis, Sint16 value) { SDL_JoystickSetVirtualAxis(m_pJoystick, nAxis, value); }
    void SetHat(Uint8 value) { SDL_JoystickSetVirtualHat(m_pJoystick, 0, value); }
    SDL_Joystick *Joystick() const { return m_pJoystick; }

private:
    bool BAttach(const SDL_VirtualJoystickDesc &desc)
    {
        int iIndex = SDL_JoystickAttachVirtualEx(&desc);
        if (iIndex < 0)
            return false;
        m_nID = SDL_JoystickGetDeviceInstanceID(iIndex);
        m_pJoystick = SDL_JoystickOpen(iIndex);
        return m_pJoystick != nullptr;
    }

    SDL_JoystickID m_nID = -1;
    SDL_Joystick *m_pJoystick = nullptr;
};
