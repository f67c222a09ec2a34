// CStreamPlayerToastSlot: the player's one toast slot, a part the player core owns. It runs a
// toast's life (queued, sliding in, showing, holding, sliding out) on the stream clock and owns
// the toast object while it is there. Which toast a kind is, and what the rest of the player does
// when the slot fills or empties, come from IStreamPlayerToastOwner, which the core implements.
// Main thread only.
#pragma once

#include "kbase/ktypes.h"

class CStreamPlayerToast;

// What the toast slot asks of the player.
class IStreamPlayerToastOwner
{
public:
    // Makes the toast of that kind (streamplayertoasts.h); null when there is none to show (the
    // slot then stays empty). The slot owns what is returned.
    virtual CStreamPlayerToast *BuildToast(int eKind) = 0;
    // A toast came into the slot or left it.
    virtual void OnToastSlotChanged() = 0;

protected:
    ~IStreamPlayerToastOwner() = default;
};

class CStreamPlayerToastSlot
{
public:
    // The owner outlives the slot.
    explicit CStreamPlayerToastSlot(IStreamPlayerToastOwner *pOwner) : m_pOwner(pOwner) {}
    // Frees a toast still there (the owner is not told).
    ~CStreamPlayerToastSlot();
    CStreamPlayerToastSlot(const CStreamPlayerToastSlot &) = delete;
    CStreamPlayerToastSlot &operator=(const CStreamPlayerToastSlot &) = delete;

    // A toast of that kind, built at the next Run; one already there goes at once.
    void Queue(int eKind);
    // Slides the toast out (a queued one goes at once; nothing when empty or already leaving).
    void Hide();
    // Hide, when the slot's kind is eKind.
    void HideOfType(int eKind);
    // Frees the toast at once and empties the slot; the owner is told.
    void Destroy();
    // Whether a toast is queued, showing or fading (false: the slot is empty).
    bool BHasToast() const;
    // Each pass: the state machine moves on by the stream clock, through as many states as are due.
    void Run();
    // Draws the toast, when there is one.
    void Render();
    int GetType() const { return m_eType; }
    int GetState() const { return m_eState; }
    CStreamPlayerToast *GetToast() const { return m_pToast; }

private:
    IStreamPlayerToastOwner *m_pOwner;
    int m_eType = 0;
    int m_eState = 0;
    uint32 m_nStateTime = 0;
    CStreamPlayerToast *m_pToast = nullptr;
};
