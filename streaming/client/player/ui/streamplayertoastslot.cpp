// The toast slot's state machine: one toast at a time, moved on by the stream clock.
#include "streaming/client/player/ui/streamplayertoastslot.h"

#include "streaming/client/player/ui/streamplayertoasts.h"
#include "streaming/common/streampacket.h"

CStreamPlayerToastSlot::~CStreamPlayerToastSlot() { delete m_pToast; }

void CStreamPlayerToastSlot::Queue(int eKind)
{
    if (m_eState != k_EStreamPlayerToastStateNone)
        Destroy();
    m_eType = eKind;
    m_eState = k_EStreamPlayerToastStateQueued;
}

void CStreamPlayerToastSlot::Hide()
{
    switch (m_eState) {
    case k_EStreamPlayerToastStateNone:
    case k_EStreamPlayerToastStateSlidingOut:
        return;
    case k_EStreamPlayerToastStateQueued:
        Destroy();
        return;
    default:
        m_eState = k_EStreamPlayerToastStateSlidingOut;
        m_nStateTime = GetStreamTimestamp();
        return;
    }
}

void CStreamPlayerToastSlot::HideOfType(int eKind)
{
    if (eKind == m_eType)
        Hide();
}

void CStreamPlayerToastSlot::Destroy()
{
    delete m_pToast;
    m_pToast = nullptr;
    m_eState = k_EStreamPlayerToastStateNone;
    m_pOwner->OnToastSlotChanged();
}

bool CStreamPlayerToastSlot::BHasToast() const
{
    return m_eState != k_EStreamPlayerToastStateNone;
}

void CStreamPlayerToastSlot::Run()
{
    const uint32 unNow = GetStreamTimestamp();
    auto Elapsed = [&](uint32 unLength) { return (float)(uint32)(unNow - m_nStateTime) / (float)unLength; };
    for (;;) {
        const int eState = m_eState;
        switch (eState) {
        case k_EStreamPlayerToastStateNone:
            return;
        case k_EStreamPlayerToastStateQueued: {
            Destroy();
            CStreamPlayerToast *pToast = m_pOwner->BuildToast(m_eType);
            if (pToast) {
                m_pToast = pToast;
                m_eState = k_EStreamPlayerToastStateSlidingIn;
                m_nStateTime = unNow;
                m_pOwner->OnToastSlotChanged();
            }
            break;
        }
        case k_EStreamPlayerToastStateSlidingIn: {
            const float f = Elapsed(k_unToastSlideTime);
            if (m_pToast && m_pToast->BAnimates() && f < 1.0f) {
                m_pToast->SetSlideFraction(f);
            } else {
                if (m_pToast)
                    m_pToast->SetSlideFraction(1.0f);
                m_eState = k_EStreamPlayerToastStateShowing;
            }
            break;
        }
        case k_EStreamPlayerToastStateShowing:
            if (!(m_pToast && m_pToast->BKeepShowing())) {
                m_eState = k_EStreamPlayerToastStateHolding;
                m_nStateTime = unNow;
            }
            break;
        case k_EStreamPlayerToastStateHolding:
            if (Elapsed(k_unToastHoldTime) >= 1.0f)
                Hide();
            break;
        case k_EStreamPlayerToastStateSlidingOut: {
            const float f = Elapsed(k_unToastSlideTime);
            if (m_pToast && m_pToast->BAnimates() && f < 1.0f) {
                m_pToast->SetSlideFraction(1.0f - f);
            } else {
                m_eType = k_EStreamPlayerToastNone;
                Destroy();
            }
            break;
        }
        default:
            return;
        }
        if (m_eState == eState)
            return;
    }
}

void CStreamPlayerToastSlot::Render()
{
    if (m_pToast)
        m_pToast->Render();
}
