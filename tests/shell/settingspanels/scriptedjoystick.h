// An SDL2 virtual joystick that SDL cannot map by itself (6 axes, 12 buttons, 1 hat), driven by
// a script, recording every rumble request. Every axis rests at 0: SDL takes a virtual axis's
// first reported value, 0, as its initial state whatever is set right after opening it.
#pragma once

#include "tests/shell/widgets/virtualgamepad.h"

#include <SDL.h>

#include <memory>
#include <utility>
#include <vector>

class CScriptedJoystick
{
public:
    static constexpr int k_nAxes = 6;
    static constexpr int k_nButtons = 12;

    explicit CScriptedJoystick(const char *pszName = "Scripted Pad", Uint16 unVendor = 0x1234, Uint16 unProduct = 0x5678)
    {
        SDL_VirtualJoystickDesc desc = {};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_UNKNOWN;
        desc.naxes = k_nAxes;
        desc.nbuttons = k_nButtons;
        desc.nhats = 1;
        desc.vendor_id = unVendor;
        desc.product_id = unProduct;
        desc.name = pszName;
        desc.userdata = this;
        desc.Rumble = &OnRumble;
        m_pPad = std::make_unique<CShellVirtualPad>(desc);
    }

    bool BValid() const { return m_pPad->BValid(); }
    SDL_JoystickID ID() const { return m_pPad->ID(); }
    void Detach() { m_pPad->Detach(); }
    void SetButton(int nButton, bool bDown) { m_pPad->SetButton(nButton, bDown); }
    void SetAxis(int nAxis, Sint16 value) { m_pPad->SetAxis(nAxis, value); }
    void SetHat(Uint8 value) { m_pPad->SetHat(value); }
    // Whether SDL's last update has taken in what was set (the shell's pump updates joysticks).
    bool BButtonSeen(int nButton, bool bDown) const { return (SDL_JoystickGetButton(m_pPad->Joystick(), nButton) != 0) == bDown; }
    bool BAxisSeen(int nAxis, Sint16 value) const { return SDL_JoystickGetAxis(m_pPad->Joystick(), nAxis) == value; }
    bool BHatSeen(Uint8 value) const { return SDL_JoystickGetHat(m_pPad->Joystick(), 0) == value; }

    // Rumble requests as (low, high), in order; called on the thread that updates joysticks.
    std::vector<std::pair<Uint16, Uint16>> m_vecRumble;

private:
    static int SDLCALL OnRumble(void *pUserData, Uint16 unLow, Uint16 unHigh)
    {
        static_cast<CScriptedJoystick *>(pUserData)->m_vecRumble.emplace_back(unLow, unHigh);
        return 0;
    }

    std::unique_ptr<CShellVirtualPad> m_pPad;
};
