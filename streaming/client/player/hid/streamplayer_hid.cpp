// The player's HID forwarding part: it owns one CHIDForwarding and answers what it asks of the
// session and of the player's state. The HID threads read only atomics here: the
// window's focus is mirrored by an SDL event watch on the thread that delivers window events.
#include <SDL.h>

#include <atomic>
#include <mutex>

#include "kbase/dbg.h"
#include "kbase/files.h"
#include "kelvomessages_farcast.pb.h"
#include "streaming/client/player/hid/hidforwarding.h"
#include "streaming/client/player/hid/hidusbsharing.h"
#include "streaming/client/player/hid/streamplayerhidforwarding.h"
#include "streaming/client/session/streamclient.h"
#include "streaming/common/streamframe.h"

class CStreamPlayerHIDHost : public IHIDForwardingHost, public IHIDUSBSharingHost
{
public:
    CStreamPlayerHIDHost(CStreamClient *pClient, IStreamPlayerHIDRoutes *pRoutes, bool bReservesGuide)
        : m_pClient(pClient), m_pRoutes(pRoutes), m_bReservesGuide(bReservesGuide)
    {
        SDL_AddEventWatch(&CStreamPlayerHIDHost::OnEvent, this);
    }
    ~CStreamPlayerHIDHost() override { SDL_DelEventWatch(&CStreamPlayerHIDHost::OnEvent, this); }

    static int SDLCALL OnEvent(void *p, SDL_Event *pEvent)
    {
        if (pEvent->type == SDL_WINDOWEVENT) {
            auto *pHost = static_cast<CStreamPlayerHIDHost *>(p);
            if (pEvent->window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                pHost->m_bFocus = true;
                LogMessage("Forwarded controllers reach the host\n");
            } else if (pEvent->window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                pHost->m_bFocus = false;
                LogMessage("Forwarded controllers are blank while the window is not in front\n");
            }
        }
        return 0;
    }

    // IHIDForwardingHost
    bool BHIDSessionStreaming() override { return m_pClient && m_pClient->GetSessionState() == k_ESessionStateStreaming; }
    void SendRemoteHID(const CHIDMessageFromRemote &msg, bool bActiveInput) override
    {
        if (m_pClient)
            m_pClient->SendRemoteHID(msg, bActiveInput);
    }
    void PostHIDPlayerEvent(uint32_t unType, uint32_t unDevice) override
    {
        SDL_Event event;
        SDL_zero(event);
        event.type = unType;
        event.user.code = int32_t(unDevice);
        SDL_PushEvent(&event);
    }
    bool BHIDInputFocus() override { return m_bFocus.load(); }
    bool BHIDStartupScreenUp() override { return m_bStartupScreenUp.load(); }
    bool BHIDFirstFrameSeen() override { return m_bFirstFrameSeen.load(); }
    void SetHIDStartupMayEnd() override { m_bStartupMayEnd = true; }
    bool BHIDReservesGuideButton() override { return m_bReservesGuide; }
    std::string GetControllerOverlayHotkey() override
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_sHotkey;
    }
    IHIDControllerOverlay *GetHIDControllerOverlay() override { return m_pControllerOverlay.load(); }
    // The player's dialog list answers both (an atomic flag, and a queue drained on the main thread).
    bool BHIDTopDialogTakesController() override { return m_pRoutes && m_pRoutes->BDialogTakesControllerButtons(); }
    void QueueHIDDialogButtons(uint32_t, uint32_t unButtons) override
    {
        if (m_pRoutes)
            m_pRoutes->QueueDialogControllerButtons(unButtons);
    }
    std::string GetHIDPrefPath() override { return GetPrefPath(); }

    // IHIDUSBSharingHost
    bool BIsUSBDeviceShared(uint16_t unVendor, uint16_t unProduct) override
    {
        return m_VirtualHere.BIsDeviceShared(unVendor, unProduct);
    }
    void SetVirtualHereHostReady() override { m_VirtualHere.SetHostReady(); }
    const std::vector<VirtualHereDevice_t> &GetVirtualHereDevices() override { return m_VirtualHere.m_vecDevices; }
    void SendVirtualHereRequest() override
    {
        if (m_pClient)
            m_pClient->SendVirtualHereRequest();
    }
    void SendVirtualHereShareDevice(const char *pszAddress) override
    {
        if (m_pClient)
            m_pClient->SendVirtualHereShareDevice(pszAddress);
    }
    void SetSDLHint(const char *pszName, const char *pszValue) override { SDL_SetHint(pszName, pszValue); }

    void SetHotkey(const std::string &s)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_sHotkey = s;
    }

    CStreamClient *m_pClient;
    IStreamPlayerHIDRoutes *m_pRoutes;
    bool m_bReservesGuide;
    std::atomic<bool> m_bFocus{true};
    std::atomic<bool> m_bStartupScreenUp{false};
    std::atomic<bool> m_bFirstFrameSeen{false};
    std::atomic<bool> m_bStartupMayEnd{false};
    std::atomic<IHIDControllerOverlay *> m_pControllerOverlay{nullptr};
    std::mutex m_Mutex;
    std::string m_sHotkey;
    CVirtualHereManager m_VirtualHere;
};

CStreamPlayerHIDForwarding::CStreamPlayerHIDForwarding(CStreamClient *pClient, IStreamPlayerHIDRoutes *pRoutes)
    : m_pClient(pClient), m_pRoutes(pRoutes)
{
}

CStreamPlayerHIDForwarding::~CStreamPlayerHIDForwarding() { Stop(); }

void CStreamPlayerHIDForwarding::Start(bool bReservesGuide, bool bKeyboardFocus)
{
    if (!m_pForwarding) {
        m_pHost = new CStreamPlayerHIDHost(m_pClient, m_pRoutes, bReservesGuide);
        m_pHost->m_bFocus = bKeyboardFocus;
        m_pHost->m_pControllerOverlay = m_pControllerOverlay;
        m_pForwarding = new CHIDForwarding(m_pHost, CreateLocalHIDDeviceBackend(), CreateSDLHIDDeviceBackend());
        m_pUSBSharing = new CHIDUSBSharing(m_pHost);
        m_pHost->m_VirtualHere.AddDeviceDelegate(m_pUSBSharing);
    }
    if (m_pClient)
        m_pHost->SetHotkey(m_pClient->GetClientConfig().controller_overlay_hotkey());
    m_pUSBSharing->OnStreamStart();
    m_pForwarding->StartMessageThread();
    if (m_pClient && m_pClient->GetNegotiatedConfig().enable_remote_hid())
        m_pForwarding->StartReportThread();
}

void CStreamPlayerHIDForwarding::Stop()
{
    if (m_pForwarding)
        m_pForwarding->Shutdown();
    delete m_pForwarding;
    m_pForwarding = nullptr;
    delete m_pUSBSharing;
    m_pUSBSharing = nullptr;
    delete m_pHost;
    m_pHost = nullptr;
}

void CStreamPlayerHIDForwarding::QueueRemoteHIDMessage(const CStreamFrame &frame)
{
    if (m_pForwarding && frame.GetPayloadSize() > 0)
        m_pForwarding->QueueRemoteHIDMessage(frame.GetPayload(), size_t(frame.GetPayloadSize()));
}

void CStreamPlayerHIDForwarding::OnControllerPersonalizationUpdate(const CControllerPersonalizationUpdateMsg &msg)
{
    if (m_pForwarding)
        m_pForwarding->OnControllerPersonalizationUpdate(msg);
}

void CStreamPlayerHIDForwarding::OnVirtualHereReady()
{
    if (m_pUSBSharing)
        m_pUSBSharing->OnVirtualHereReady();
}

void CStreamPlayerHIDForwarding::SetControllerOverlay(IHIDControllerOverlay *pOverlay)
{
    m_pControllerOverlay = pOverlay;
    if (m_pHost)
        m_pHost->m_pControllerOverlay = pOverlay;
}
