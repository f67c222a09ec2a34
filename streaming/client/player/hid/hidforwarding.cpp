#include "streaming/client/player/hid/hidforwarding.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "common/hid/hiddeviceinfo_message.h"
#include "common/hid/hiddevicelocal.h"
#include "common/hid/hiddevicesdlmanager.h"
#include "common/hid/kelvodeviceids.h"
#include "kbase/dbg.h"
#include "kbase/files.h"
#include "kbase/platformtime.h"
#include "kelvomessages_farcast.pb.h"
#include "kutil/utlbuffer.h"

namespace {

bool BSameDevice(const HIDDeviceInfo_t &a, const HIDDeviceInfo_t &b)
{
    return a.vendor_id.value_or(0) == b.vendor_id.value_or(0) && a.product_id.value_or(0) == b.product_id.value_or(0) &&
           a.Path() == b.Path();
}

bool BIsRefusedDevice(const HIDDeviceInfo_t &info)
{
    return info.vendor_id.value_or(0) == 0 && info.product_id.value_or(0) == 0x11FB;
}

// The device-list back end over one of khid's managers (raw HID devices, SDL joysticks): each
// call goes to the manager as it is.
template <class TManager>
class CHIDManagerBackend final : public IHIDDeviceBackend
{
public:
    void Update() override { m_manager.Update(); }
    bool BDevicesChanged() override { return m_manager.BDevicesChanged(); }
    void ClearDevicesChanged() override { m_manager.ClearDevicesChanged(); }
    void EnumerateDevices(uint16_t v, uint16_t p, std::vector<HIDDeviceInfo_t> *pDevices) override
    {
        m_manager.EnumerateDevices(v, p, pDevices);
    }
    IHIDDevice *OpenDevice(const HIDDeviceInfo_t &info) override { return m_manager.OpenDevice(info); }

private:
    TManager m_manager;
};


} // namespace

int GamepadButtonFromString(const std::string &s)
{
    static const char *const s_rgNames[][2] = {
        {"south", "a"},          {"east", "b"},           {"west", "x"},
        {"north", "y"},          {"back", "back"},        {"guide", "guide"},
        {"start", "start"},      {"leftstick", "leftstick"}, {"rightstick", "rightstick"},
        {"leftshoulder", "leftshoulder"}, {"rightshoulder", "rightshoulder"}, {"dpup", "dpup"},
        {"dpdown", "dpdown"},    {"dpleft", "dpleft"},    {"dpright", "dpright"},
        {"misc1", "misc1"},      {"paddle1", "paddle1"},  {"paddle2", "paddle2"},
        {"paddle3", "paddle3"},  {"paddle4", "paddle4"},  {"touchpad", "touchpad"},
    };
    for (int i = 0; i < int(sizeof(s_rgNames) / sizeof(s_rgNames[0])); ++i) {
        if (SDL_strcasecmp(s.c_str(), s_rgNames[i][0]) == 0 || SDL_strcasecmp(s.c_str(), s_rgNames[i][1]) == 0)
            return i;
    }
    return -1;
}

IHIDDeviceBackend *CreateLocalHIDDeviceBackend() { return new CHIDManagerBackend<CHIDDeviceLocalManager>; }
IHIDDeviceBackend *CreateSDLHIDDeviceBackend() { return new CHIDManagerBackend<CHIDDeviceSDLManager>; }

CHIDForwarding::CHIDForwarding(IHIDForwardingHost *pHost, IHIDDeviceBackend *pLocal, IHIDDeviceBackend *pSDL)
    : m_pHost(pHost), m_pLocal(pLocal), m_pSDL(pSDL)
{
}

CHIDForwarding::~CHIDForwarding() { Shutdown(); }

bool CHIDForwarding::BStartThread(KelvoThreadTools::CThread *pThread, std::atomic<bool> *pbRunning)
{
    if (pThread->IsAlive())
        return true;
    *pbRunning = true;
    if (pThread->Start(0))
        return true;
    *pbRunning = false;
    return false;
}

bool CHIDForwarding::StartMessageThread()
{
    return BStartThread(&m_MessageThread, &m_bMessageThreadRunning);
}

bool CHIDForwarding::StartReportThread()
{
    return BStartThread(&m_ReportThread, &m_bReportThreadRunning);
}

void CHIDForwarding::Shutdown()
{
    m_bReportThreadRunning = false;
    m_bMessageThreadRunning = false;
    {
        std::lock_guard<std::mutex> lock(m_QueueMutex);
        m_bQueueSignalled = true;
    }
    m_QueueEvent.notify_all();
    m_ReportThread.Join(-1);
    m_MessageThread.Join(-1);
    std::vector<IHIDDevice *> vecClose;
    {
        std::lock_guard<std::recursive_mutex> lock(m_HIDDeviceMutex);
        for (CHIDDeviceReportGenerator *p : m_vecReportGenerators)
            delete p;
        m_vecReportGenerators.clear();
        m_nReportGenerators = 0;
        for (auto &it : m_mapOpenHIDDevices)
            vecClose.push_back(it.second);
        m_mapOpenHIDDevices.clear();
        m_mapOpenHIDDeviceInfo.clear();
    }
    for (IHIDDevice *p : vecClose)
        CloseHIDDevice(p);
    std::lock_guard<std::mutex> lock(m_QueueMutex);
    m_queueMessages.clear();
}

// ---- report thread ---------------------------------------------------------------------------

void CHIDForwarding::ReportLoop()
{
    uint64_t nTurn = 0;
    while (m_bReportThreadRunning.load()) {
        RunReportTurn(nTurn++);
        ThreadSleep(k_nHIDReportTurnMS);
    }
}

void CHIDForwarding::RunReportTurn(uint64_t nTurn)
{
    if (nTurn % k_nHIDDeviceListTurns == 0)
        SendHIDDeviceList();
    SendHIDInputReports();
}

void CHIDForwarding::SendHIDDeviceList()
{
    if (!m_pHost->BHIDSessionStreaming())
        return;
    if (m_pLocal)
        m_pLocal->Update();
    bool bChanged = (m_pLocal && m_pLocal->BDevicesChanged()) || (m_pSDL && m_pSDL->BDevicesChanged());
    if (!bChanged)
        return;
    std::vector<HIDDeviceInfo_t> vecNew;
    if (m_pLocal) {
        m_pLocal->EnumerateDevices(k_unKelvoVendorID, 0, &vecNew);
        m_pLocal->ClearDevicesChanged();
    }
    if (m_pSDL) {
        m_pSDL->EnumerateDevices(0, 0, &vecNew);
        m_pSDL->ClearDevicesChanged();
    }
    // Only this thread writes the sent list, so it reads it without the lock.
    if (vecNew.size() == m_vecHIDDevices.size() &&
        std::equal(vecNew.begin(), vecNew.end(), m_vecHIDDevices.begin(), BSameDevice))
        return;
    {
        std::lock_guard<std::recursive_mutex> lock(m_HIDDeviceMutex);
        m_vecHIDDevices = vecNew;
    }
    CHIDMessageFromRemote msg;
    auto *pList = msg.mutable_update_device_list();
    for (const HIDDeviceInfo_t &info : m_vecHIDDevices) {
        CHIDDeviceInfo *pInfo = pList->add_devices();
        BFillHIDDeviceInfoMessage(info, pInfo);
        pInfo->set_caps_bits(info.caps_bits.value_or(0) | 0x3F0);
        LogMessage("Sending HID device %.4x/%.4x/%d %s %s at %s\n", info.vendor_id.value_or(0),
                   info.product_id.value_or(0), info.interface_number.value_or(-1),
                   info.manufacturer_string.value_or("").c_str(), info.product_string.value_or("").c_str(),
                   info.Path().c_str());
    }
    m_pHost->SendRemoteHID(msg, false);
}

void CHIDForwarding::SendHIDInputReports()
{
    if (!m_pHost->BHIDSessionStreaming())
        return;
    auto *pReports = ResetInputReportsMessage(&m_msgReports);
    bool bActiveInput = false;
    {
        std::lock_guard<std::recursive_mutex> lock(m_HIDDeviceMutex);
        for (size_t i = m_vecReportGenerators.size(); i-- > 0;) {
            CHIDDeviceReportGenerator *pGen = m_vecReportGenerators[i];
            if (pGen->GenerateReports(pReports, &bActiveInput))
                continue;
            CHIDMessageFromRemote msgClose;
            msgClose.mutable_close_device()->set_device(pGen->GetDevice());
            m_pHost->SendRemoteHID(msgClose, false);
            delete pGen;
            m_vecReportGenerators.erase(m_vecReportGenerators.begin() + ptrdiff_t(i));
            m_nReportGenerators = m_vecReportGenerators.size();
        }
    }
    if (pReports->device_reports_size() > 0)
        m_pHost->SendRemoteHID(m_msgReports, bActiveInput);
}

// ---- message thread --------------------------------------------------------------------------

void CHIDForwarding::QueueRemoteHIDMessage(const uint8_t *pPayload, size_t cubPayload)
{
    {
        std::lock_guard<std::mutex> lock(m_QueueMutex);
        if (m_queueMessages.size() >= k_nHIDMaxQueuedMessages) {
            if (m_nDroppedMessages++ == 0)
                LogWarning("Too many HID commands waiting, dropping\n");
            return;
        }
        m_queueMessages.emplace_back(reinterpret_cast<const char *>(pPayload), cubPayload);
        m_bQueueSignalled = true;
    }
    m_QueueEvent.notify_one();
}

size_t CHIDForwarding::GetQueuedMessageCount()
{
    std::lock_guard<std::mutex> lock(m_QueueMutex);
    return m_queueMessages.size();
}

void CHIDForwarding::MessageLoop()
{
    while (m_bMessageThreadRunning.load()) {
        {
            std::unique_lock<std::mutex> lock(m_QueueMutex);
            m_QueueEvent.wait(lock, [this] { return m_bQueueSignalled; });
            m_bQueueSignalled = false;
        }
        if (!m_bMessageThreadRunning.load())
            break;
        ProcessQueuedMessages();
    }
}

void CHIDForwarding::ProcessQueuedMessages()
{
    for (;;) {
        std::string sPayload;
        {
            std::lock_guard<std::mutex> lock(m_QueueMutex);
            if (m_queueMessages.empty())
                return;
            sPayload.swap(m_queueMessages.front());
            m_queueMessages.pop_front();
        }
        CRemoteHIDMsg msg;
        if (!msg.ParseFromString(sPayload))
            continue;
        CHIDMessageToRemote cmd;
        if (!cmd.ParseFromString(msg.data())) {
            LogError("Failed to parse CHIDMessageToRemote\n");
            continue;
        }
        OnRemoteHIDMessage(cmd);
    }
}

void CHIDForwarding::SendResponse(uint32_t unRequestID, int32_t nResult, const uint8_t *pData, size_t cubData)
{
    CHIDMessageFromRemote msg;
    auto *pResponse = msg.mutable_response();
    pResponse->set_request_id(unRequestID);
    pResponse->set_result(nResult);
    if (pData)
        pResponse->set_data(pData, cubData);
    m_pHost->SendRemoteHID(msg, false);
}

IHIDDevice *CHIDForwarding::FindOpenDevice(uint32_t unDevice)
{
    // Only this thread changes the open-device map; the lock covers readers on other threads.
    std::lock_guard<std::recursive_mutex> lock(m_HIDDeviceMutex);
    auto it = m_mapOpenHIDDevices.find(unDevice);
    return it == m_mapOpenHIDDevices.end() ? nullptr : it->second;
}

uint32_t CHIDForwarding::AddOpenDevice(IHIDDevice *pDevice, const HIDDeviceInfo_t &info)
{
    std::lock_guard<std::recursive_mutex> lock(m_HIDDeviceMutex);
    uint32_t unDevice = ++m_unLastHIDDeviceHandle;
    m_mapOpenHIDDevices[unDevice] = pDevice;
    m_mapOpenHIDDeviceInfo[unDevice] = info;
    return unDevice;
}

void CHIDForwarding::CloseHIDDevice(IHIDDevice *pDevice)
{
    if (pDevice == m_pVirtualController)
        return;
    delete pDevice;
    SetActiveOverlayButton(-1);
}

void CHIDForwarding::CloseDeviceLocked(uint32_t unDevice, std::vector<IHIDDevice *> *pToClose)
{
    auto it = m_mapOpenHIDDevices.find(unDevice);
    if (it == m_mapOpenHIDDevices.end())
        return;
    for (size_t i = m_vecReportGenerators.size(); i-- > 0;) {
        if (m_vecReportGenerators[i]->GetDevice() == unDevice) {
            delete m_vecReportGenerators[i];
            m_vecReportGenerators.erase(m_vecReportGenerators.begin() + ptrdiff_t(i));
        }
    }
    m_nReportGenerators = m_vecReportGenerators.size();
    pToClose->push_back(it->second);
    m_mapOpenHIDDevices.erase(it);
    m_mapOpenHIDDeviceInfo.erase(unDevice);
}

int32_t CHIDForwarding::OpenRequestedDevice(const std::string &sPath)
{
    std::lock_guard<std::recursive_mutex> lock(m_HIDDeviceMutex);
    auto it = std::find_if(m_vecHIDDevices.begin(), m_vecHIDDevices.end(),
                           [&](const HIDDeviceInfo_t &i) { return i.Path() == sPath; });
    if (it == m_vecHIDDevices.end() || BIsRefusedDevice(*it))
        return -1;
    bool bSDL = it->is_generic_gamepad.value_or(false) || it->is_generic_joystick.value_or(false);
    IHIDDeviceBackend *pBackend = bSDL ? m_pSDL.get() : m_pLocal.get();
    IHIDDevice *pDevice = pBackend ? pBackend->OpenDevice(*it) : nullptr;
    return pDevice ? int32_t(AddOpenDevice(pDevice, *it)) : -1;
}

void CHIDForwarding::CloseRequestedDevice(uint32_t unDevice)
{
    std::vector<IHIDDevice *> vecClose;
    {
        std::lock_guard<std::recursive_mutex> lock(m_HIDDeviceMutex);
        CloseDeviceLocked(unDevice, &vecClose);
        for (IHIDDevice *p : vecClose)
            CloseHIDDevice(p);
    }
    if (!vecClose.empty())
        m_pHost->PostHIDPlayerEvent(k_unHIDEventDeviceClosed, unDevice);
}

void CHIDForwarding::SendReportResponse(uint32_t unRequest, int n, const std::vector<uint8_t> &buf)
{
    if (n > 0)
        SendResponse(unRequest, n, buf.data(), std::min<size_t>(size_t(n), buf.size()));
    else
        SendResponse(unRequest, n);
}

void CHIDForwarding::AnswerDeviceRead(uint32_t unRequest, const CHIDMessageToRemote_DeviceRead &r)
{
    IHIDDevice *pDevice = FindOpenDevice(r.device());
    if (!pDevice || !BIsValidHIDReportLength(r.length())) {
        SendResponse(unRequest, -1);
        return;
    }
    int nTimeout = std::clamp(r.timeout_ms(), 0, k_nHIDMaxReadTimeoutMS);
    if (r.timeout_ms() < 0)
        nTimeout = k_nHIDMaxReadTimeoutMS;
    std::vector<uint8_t> buf(r.length());
    SendReportResponse(unRequest, pDevice->Read(buf.data(), buf.size(), nTimeout), buf);
}

void CHIDForwarding::AnswerGetFeatureReport(uint32_t unRequest, const CHIDMessageToRemote_DeviceGetFeatureReport &r)
{
    IHIDDevice *pDevice = FindOpenDevice(r.device());
    if (!pDevice || !BIsValidHIDReportLength(r.length())) {
        SendResponse(unRequest, -1);
        return;
    }
    std::vector<uint8_t> buf(r.length(), 0);
    buf[0] = r.report_number().empty() ? 0 : uint8_t(r.report_number()[0]);
    SendReportResponse(unRequest, pDevice->GetFeatureReport(buf.data(), buf.size()), buf);
}

bool CHIDForwarding::BStartInputReports(uint32_t unDevice, uint32_t cubReport)
{
    std::lock_guard<std::recursive_mutex> lock(m_HIDDeviceMutex);
    auto it = m_mapOpenHIDDevices.find(unDevice);
    bool bHasGenerator = std::any_of(m_vecReportGenerators.begin(), m_vecReportGenerators.end(),
                                     [&](CHIDDeviceReportGenerator *p) { return p->GetDevice() == unDevice; });
    if (it == m_mapOpenHIDDevices.end() || !it->second || bHasGenerator)
        return false;
    if (!BIsValidHIDReportLength(cubReport)) {
        LogWarning("Refusing HID input reports of length %u\n", cubReport);
        return false;
    }
    auto itInfo = m_mapOpenHIDDeviceInfo.find(unDevice);
    HIDDeviceInfo_t info = itInfo == m_mapOpenHIDDeviceInfo.end() ? HIDDeviceInfo_t() : itInfo->second;
    int nOverlayButton = GetOverlayButtonForDevice(info);
    CHIDDeviceReportGenerator *pGen = CreateHIDDeviceReportGenerator(this, unDevice, it->second, info, nOverlayButton, cubReport);
    if (!pGen)
        return false;
    m_vecReportGenerators.push_back(pGen);
    m_nReportGenerators = m_vecReportGenerators.size();
    return true;
}

void CHIDForwarding::OnRemoteHIDMessage(const CHIDMessageToRemote &msg)
{
    uint32_t unRequest = msg.request_id();
    auto fnAnswerString = [&](uint32_t unDevice, CUtlString (IHIDDevice::*pfn)()) {
        IHIDDevice *pDevice = FindOpenDevice(unDevice);
        if (!pDevice) {
            SendResponse(unRequest, -1);
            return;
        }
        CUtlString s = (pDevice->*pfn)();
        const char *psz = s.String() ? s.String() : "";
        SendResponse(unRequest, 0, reinterpret_cast<const uint8_t *>(psz), strlen(psz) + 1);
    };

    switch (msg.command_case()) {
    case CHIDMessageToRemote::kDeviceOpen:
        SendResponse(unRequest, OpenRequestedDevice(msg.device_open().info().path()));
        break;
    case CHIDMessageToRemote::kDeviceClose:
        CloseRequestedDevice(msg.device_close().device());
        break;
    case CHIDMessageToRemote::kDeviceWrite: {
        IHIDDevice *pDevice = FindOpenDevice(msg.device_write().device());
        const std::string &d = msg.device_write().data();
        if (pDevice)
            pDevice->Write(reinterpret_cast<const uint8_t *>(d.data()), d.size());
        break;
    }
    case CHIDMessageToRemote::kDeviceRead:
        AnswerDeviceRead(unRequest, msg.device_read());
        break;
    case CHIDMessageToRemote::kDeviceSendFeatureReport: {
        IHIDDevice *pDevice = FindOpenDevice(msg.device_send_feature_report().device());
        const std::string &d = msg.device_send_feature_report().data();
        if (pDevice)
            pDevice->SendFeatureReport(reinterpret_cast<const uint8_t *>(d.data()), d.size());
        break;
    }
    case CHIDMessageToRemote::kDeviceGetFeatureReport:
        AnswerGetFeatureReport(unRequest, msg.device_get_feature_report());
        break;
    case CHIDMessageToRemote::kDeviceGetVendorString:
        fnAnswerString(msg.device_get_vendor_string().device(), &IHIDDevice::GetManufacturerString);
        break;
    case CHIDMessageToRemote::kDeviceGetProductString:
        fnAnswerString(msg.device_get_product_string().device(), &IHIDDevice::GetProductString);
        break;
    case CHIDMessageToRemote::kDeviceGetSerialNumberString:
        fnAnswerString(msg.device_get_serial_number_string().device(), &IHIDDevice::GetSerialNumberString);
        break;
    case CHIDMessageToRemote::kDeviceStartInputReports:
        if (BStartInputReports(msg.device_start_input_reports().device(), msg.device_start_input_reports().length()))
            m_pHost->PostHIDPlayerEvent(k_unHIDEventDeviceStarted, msg.device_start_input_reports().device());
        break;
    case CHIDMessageToRemote::kDeviceRequestFullReport: {
        std::lock_guard<std::recursive_mutex> lock(m_HIDDeviceMutex);
        for (CHIDDeviceReportGenerator *p : m_vecReportGenerators) {
            if (p->GetDevice() == msg.device_request_full_report().device())
                p->RequestFullReport();
        }
        break;
    }
    case CHIDMessageToRemote::kDeviceDisconnect: {
        const auto &d = msg.device_disconnect();
        IHIDDevice *pDevice = FindOpenDevice(d.device());
        if (pDevice)
            pDevice->SendReport(int(d.disconnectmethod()), reinterpret_cast<const uint8_t *>(d.data().data()),
                                d.data().size());
        break;
    }
    default:
        LogMessage("OnRemoteHIDMessage: Unexpected command case %d\n", int(msg.command_case()));
        break;
    }
}

// ---- controllers and the player's overlays ---------------------------------------------------

int CHIDForwarding::GetOverlayButtonForDevice(const HIDDeviceInfo_t &info)
{
    std::string sHotkey = m_pHost->GetControllerOverlayHotkey();
    if (sHotkey == "none" || BIsRefusedDevice(info))
        return -1;
    int nNamed = sHotkey.empty() ? -1 : GamepadButtonFromString(sHotkey);
    if (nNamed >= 0)
        return nNamed;
    if (!info.caps_bits)
        return -1;
    uint32_t unCaps = *info.caps_bits;
    bool bBack = unCaps & (1u << 7), bStart = unCaps & (1u << 8), bGuide = unCaps & (1u << 9);
    if (int(bBack) + int(bStart) + int(bGuide) >= 2)
        return bBack ? k_nGamepadButtonBack : bStart ? k_nGamepadButtonStart : k_nGamepadButtonGuide;
    return k_nGamepadButtonNorth;
}

void CHIDForwarding::SetActiveOverlayButton(int nButton)
{
    m_nHintOverlayButton = nButton;
    m_nActiveOverlayButton = nButton;
}

bool CHIDForwarding::FilterForwardedControllerState(uint32_t unDevice, int nOverlayButton, HIDGamepadState *pState,
                                                    bool *pbActiveInput, bool *pbSuppressed)
{
    auto fnBlank = [&]() {
        uint8_t ubMode = pState->report_mode;
        memset(pState, 0, sizeof(*pState));
        pState->report_mode = ubMode;
        *pbSuppressed = true;
        return true;
    };
    uint32_t unButtons = pState->buttons & ((1u << 26) - 1);
    bool bInput = unButtons != 0;
    if (!bInput) {
        for (int i = 0; i < 4; ++i)
            bInput = bInput || pState->axes[i] < -16384 || pState->axes[i] >= 16384;
        bInput = bInput || pState->axes[4] > 0 || pState->axes[5] > 0;
    }
    if (m_nActiveOverlayButton.load() == -1 && nOverlayButton != -1 && bInput)
        SetActiveOverlayButton(nOverlayButton);
    if (!m_pHost->BHIDInputFocus())
        return fnBlank();
    if (m_pHost->BHIDStartupScreenUp()) {
        if (m_pHost->BHIDFirstFrameSeen() && unButtons)
            m_pHost->SetHIDStartupMayEnd();
        return fnBlank();
    }
    bool bOverlay = false;
    if (IHIDControllerOverlay *pOverlay = m_pHost->GetHIDControllerOverlay())
        bOverlay = pOverlay->ProcessControllerState(unDevice, pState);
    if (m_pHost->BHIDTopDialogTakesController()) {
        // The dialog list belongs to the main thread: the buttons go there, the host gets a blank.
        m_pHost->QueueHIDDialogButtons(unDevice, pState->buttons & ((1u << 26) - 1));
        return fnBlank();
    }
    if (m_pHost->BHIDReservesGuideButton() && (pState->buttons & (1u << k_nGamepadButtonGuide)))
        return fnBlank();
    if (bOverlay)
        return true;
    if (bInput)
        *pbActiveInput = true;
    return false;
}

bool CHIDForwarding::BHasConnectedController()
{
    if (m_nReportGenerators.load() == 0)
        return false;
    std::lock_guard<std::recursive_mutex> lock(m_HIDDeviceMutex);
    return std::any_of(m_vecReportGenerators.begin(), m_vecReportGenerators.end(),
                       [](CHIDDeviceReportGenerator *p) { return p->BControllerConnected(); });
}

// ---- personalization -------------------------------------------------------------------------

std::string CHIDForwarding::GetPersonalizationFileName(uint32_t unVendorID, uint32_t unProductID)
{
    char sz[96];
    snprintf(sz, sizeof(sz), "controller_personalization_0x%.4x_0x%.4x.bin", unVendorID, unProductID);
    return sz;
}

bool CHIDForwarding::WriteControllerPersonalization(const HIDDeviceInfo_t &info,
                                                    const CControllerPersonalizationUpdateMsg &msg)
{
    std::string sName = GetPersonalizationFileName(info.vendor_id.value_or(0), info.product_id.value_or(0));
    std::string sBytes;
    msg.SerializeToString(&sBytes);
    CUtlBuffer buf;
    buf.Put(sBytes.data(), int(sBytes.size()));
    std::string sFolder = m_pHost->GetHIDPrefPath();
    std::string sDir = sFolder;
    if (!sDir.empty() && sDir.back() != '/')
        sDir += '/';
    if (!BWriteFile(sDir.c_str(), sName.c_str(), buf)) {
        LogWarning("Couldn't write to personalization file %s/%s\n", sFolder.c_str(), sName.c_str());
        return false;
    }
    return true;
}

void CHIDForwarding::OnControllerPersonalizationUpdate(const CControllerPersonalizationUpdateMsg &msg)
{
    std::lock_guard<std::recursive_mutex> lock(m_HIDDeviceMutex);
    for (CHIDDeviceReportGenerator *p : m_vecReportGenerators) {
        if (p->GetDeviceInfo().Path() != msg.controller_path())
            continue;
        if (IHIDControllerOverlay *pOverlay = m_pHost->GetHIDControllerOverlay())
            pOverlay->SetReverseDiamondButtonLayout(p->GetDevice(), msg.reverse_diamond_button_layout());
        WriteControllerPersonalization(p->GetDeviceInfo(), msg);
        return;
    }
}

// ---- checks ----------------------------------------------------------------------------------

CHIDForwarding::TableSnapshot_t CHIDForwarding::GetTableSnapshot()
{
    std::lock_guard<std::recursive_mutex> lock(m_HIDDeviceMutex);
    TableSnapshot_t t;
    t.vecSent = m_vecHIDDevices;
    t.mapDevices = m_mapOpenHIDDevices;
    t.mapInfos = m_mapOpenHIDDeviceInfo;
    for (CHIDDeviceReportGenerator *p : m_vecReportGenerators)
        t.vecGenerators.push_back(p->GetDevice());
    t.unLastHandle = m_unLastHIDDeviceHandle;
    return t;
}

CHIDDeviceReportGenerator *CHIDForwarding::FindGeneratorForTesting(uint32_t unDevice)
{
    std::lock_guard<std::recursive_mutex> lock(m_HIDDeviceMutex);
    for (CHIDDeviceReportGenerator *p : m_vecReportGenerators) {
        if (p->GetDevice() == unDevice)
            return p;
    }
    return nullptr;
}
