// HID forwarding: the player's table of the devices offered to the host and opened by it, the
// report thread (device list about every half second, input reports every 8 ms), the message
// thread that carries out the host's HID commands, the filter through which the player's own
// overlays take controller input away from the host, and controller personalization files.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/hid/hiddevice.h"
#include "kbase/threadtools.h"
#include "kelvomessages_hiddevices.pb.h"
#include "streaming/client/player/hid/hidreportgenerator.h"

class CControllerPersonalizationUpdateMsg;

// Player events for the main thread (type, device id in the code field).
constexpr uint32_t k_unHIDEventDeviceStarted = 0x8002;
constexpr uint32_t k_unHIDEventDeviceClosed = 0x8003;

// Turns of the report thread between two device-list checks, and its sleep per turn.
constexpr int k_nHIDDeviceListTurns = 62;
constexpr int k_nHIDReportTurnMS = 8;
// Host commands waiting beyond this many are dropped (a peer cannot grow the queue without end).
constexpr size_t k_nHIDMaxQueuedMessages = 256;
// device_read may block the message thread at most this long.
constexpr int k_nHIDMaxReadTimeoutMS = 1000;

// The SDL gamepad button numbered by a name of either naming scheme ("south" or "a", "back",
// "dpup", ...; case does not matter; the numbers are the same for 0 to 20); -1 for any other text.
int GamepadButtonFromString(const std::string &s);

// One back end of the device list (raw HID devices, SDL joysticks).
class IHIDDeviceBackend
{
public:
    virtual ~IHIDDeviceBackend() = default;
    virtual void Update() = 0;
    // Whether the back end's device list changed since the last ClearDevicesChanged (false: the
    // report thread keeps the list it sent last).
    virtual bool BDevicesChanged() = 0;
    virtual void ClearDevicesChanged() = 0;
    virtual void EnumerateDevices(uint16_t unVendorID, uint16_t unProductID, std::vector<HIDDeviceInfo_t> *pDevices) = 0;
    // The opened device, the caller's to delete; null when it cannot be opened.
    virtual IHIDDevice *OpenDevice(const HIDDeviceInfo_t &info) = 0;
};

// The controller tray as HID forwarding sees it.
class IHIDControllerOverlay
{
public:
    virtual ~IHIDControllerOverlay() = default;
    // Called on the HID report thread; true when the tray consumed the state (it may change it).
    virtual bool ProcessControllerState(uint32_t unDevice, HIDGamepadState *pState) = 0;
    virtual void SetReverseDiamondButtonLayout(uint32_t unDevice, bool bReverse) = 0;
};

// What HID forwarding needs of the player and the session.
class IHIDForwardingHost
{
public:
    virtual ~IHIDForwardingHost() = default;
    // Whether the session is streaming; while it is not, the report thread sends neither the
    // device list nor input reports (nothing is read from the devices either).
    virtual bool BHIDSessionStreaming() = 0;
    virtual void SendRemoteHID(const CHIDMessageFromRemote &msg, bool bActiveInput) = 0;
    virtual void PostHIDPlayerEvent(uint32_t unType, uint32_t unDevice) = 0;
    // The state the controller filter reads (written on the main thread).
    // Whether the player's window has input focus; without it every forwarded state is blanked.
    virtual bool BHIDInputFocus() = 0;
    // Whether the start-up screen is up; while it is, every forwarded state is blanked.
    virtual bool BHIDStartupScreenUp() = 0;
    // Whether the first video frame was seen; false: a button on the start-up screen does not
    // let it end (SetHIDStartupMayEnd is not called).
    virtual bool BHIDFirstFrameSeen() = 0;
    virtual void SetHIDStartupMayEnd() = 0;
    // Whether the guide button stays with this machine ("-kelvo-overlay" given, or started from a
    // link): a forwarded state that holds it is then blanked.
    virtual bool BHIDReservesGuideButton() = 0;
    // The --controller-overlay-hotkey text; empty when it is unset.
    virtual std::string GetControllerOverlayHotkey() = 0;
    // The tray, or null while there is none. Only its controller-state slot runs on the HID thread.
    virtual IHIDControllerOverlay *GetHIDControllerOverlay() = 0;
    // Whether the top dialog takes controller buttons: set and cleared on the main thread (the
    // dialog list is never touched from the HID thread); forwarded states are blank while it is
    // set, their buttons queued for the dialog.
    virtual bool BHIDTopDialogTakesController() = 0;
    // Hands the buttons of a forwarded state to the main thread, where the top dialog gets them.
    virtual void QueueHIDDialogButtons(uint32_t unDevice, uint32_t unButtons) = 0;
    // Where personalization files go (the preferences folder; never fails).
    virtual std::string GetHIDPrefPath() = 0;
};

class CHIDForwarding : public IHIDControllerStateHandler
{
public:
    // The backends are owned; either may be null.
    CHIDForwarding(IHIDForwardingHost *pHost, IHIDDeviceBackend *pLocal, IHIDDeviceBackend *pSDL);
    ~CHIDForwarding() override;
    CHIDForwarding(const CHIDForwarding &) = delete;
    CHIDForwarding &operator=(const CHIDForwarding &) = delete;

    // Threads (main thread). The report thread runs only when the stream enables remote HID. Each
    // start returns once the thread is running under its name; a thread already running is left
    // as it is. False when the thread could not be started (logged by the thread object; the
    // forwarding then goes on without it, and a later start may try again).
    bool StartMessageThread();
    bool StartReportThread();
    // Stops both threads (clears their run flags, wakes the message thread, joins both without a
    // time limit), destroys every generator and closes every open device. The threads may be
    // started again afterwards.
    void Shutdown();
    // Names the threads run under (the system shows them whole: at most 15 characters).
    static constexpr const char *k_pszReportThreadName = "HIDReports";
    static constexpr const char *k_pszMessageThreadName = "HIDMessages";

    // One turn of the report loop (device list on every 62nd turn, from turn 0), for tests.
    void RunReportTurn(uint64_t nTurn);
    void SendHIDDeviceList();
    void SendHIDInputReports();

    // Host commands: queued from the sockets thread, carried out on the message thread.
    void QueueRemoteHIDMessage(const uint8_t *pPayload, size_t cubPayload);
    // Carries out every queued command now (the message thread's work), for tests.
    void ProcessQueuedMessages();
    void OnRemoteHIDMessage(const CHIDMessageToRemote &msg);

    // Opens a device the player itself provides (the touch controls' virtual controller): its new
    // device number (never fails; the device stays the caller's).
    uint32_t AddOpenDevice(IHIDDevice *pDevice, const HIDDeviceInfo_t &info);
    void SetVirtualController(IHIDDevice *pDevice) { m_pVirtualController = pDevice; }

    // Controller filter and overlay button.
    // The SDL gamepad button that opens the controller overlay on this device: the hotkey setting
    // when it names a button, else Back, Start or Guide when the device has two of them, else
    // North. -1 (no button) when the setting is "none", for a refused device, and for one without
    // capability bits when the setting names no button.
    int GetOverlayButtonForDevice(const HIDDeviceInfo_t &info);
    void SetActiveOverlayButton(int nButton);
    // The button set last (any thread); -1 when none is.
    int GetActiveOverlayButton() const { return m_nActiveOverlayButton.load(); }
    int GetHintOverlayButton() const { return m_nHintOverlayButton.load(); }
    // The filter every forwarded state goes through (the HID report thread). True when the state
    // was changed: blanked (all but its report mode zeroed, *pbSuppressed raised) while the window
    // lacks focus, the start-up screen is up, the top dialog takes the buttons or the guide button
    // is reserved and held; or consumed by the controller tray, which may have changed it. False:
    // the state goes to the host as it is, and *pbActiveInput is raised when it holds input (a
    // button, a stick past half way, a trigger). Either way the first device with input while no
    // overlay button is active makes nOverlayButton (when not -1) the active one.
    bool FilterForwardedControllerState(uint32_t unDevice, int nOverlayButton, HIDGamepadState *pState,
                                        bool *pbActiveInput, bool *pbSuppressed);
    // Whether a device with a report generator has its controller connected (the maker's wireless
    // receiver counts once its controller connects). False with no generator.
    bool BHasConnectedController();

    // Personalization (main thread).
    void OnControllerPersonalizationUpdate(const CControllerPersonalizationUpdateMsg &msg);
    // Writes the message to the device's personalization file (GetPersonalizationFileName) in
    // the host's preference folder. False when the folder cannot be made or the file cannot be
    // opened or written whole (logged): a file that was opened may be left empty or cut short.
    bool WriteControllerPersonalization(const HIDDeviceInfo_t &info, const CControllerPersonalizationUpdateMsg &msg);
    // "controller_personalization_0x%.4x_0x%.4x.bin" with the two ids (never fails).
    static std::string GetPersonalizationFileName(uint32_t unVendorID, uint32_t unProductID);

    // As FilterForwardedControllerState, which it calls (IHIDControllerStateHandler).
    bool BHandleControllerState(uint32_t unDevice, int nOverlayButton, HIDGamepadState *pState, bool *pbActiveInput,
                                bool *pbSuppressed) override
    {
        return FilterForwardedControllerState(unDevice, nOverlayButton, pState, pbActiveInput, pbSuppressed);
    }
    void SetOverlayButton(int nButton) override { SetActiveOverlayButton(nButton); }

    // For checks: a consistent copy of the table under the lock.
    struct TableSnapshot_t {
        std::vector<HIDDeviceInfo_t> vecSent;
        std::map<uint32_t, IHIDDevice *> mapDevices;
        std::map<uint32_t, HIDDeviceInfo_t> mapInfos;
        std::vector<uint32_t> vecGenerators; // device ids, in list order
        uint32_t unLastHandle = 0;
    };
    // Never fails (an empty table gives empty lists).
    TableSnapshot_t GetTableSnapshot();
    // The report generator of a device; null when it has none.
    CHIDDeviceReportGenerator *FindGeneratorForTesting(uint32_t unDevice);
    // Host commands waiting for the message thread; 0 when none.
    size_t GetQueuedMessageCount();

private:
    // The two worker threads: named thread objects whose bodies run a loop of the forwarding
    // until its run flag is cleared, and return 0. Owned by the forwarding, which starts and joins
    // them.
    class CHIDDeviceThread : public KelvoThreadTools::CThread
    {
    public:
        using Loop_t = void (CHIDForwarding::*)();
        CHIDDeviceThread(CHIDForwarding *pOwner, Loop_t pfnLoop, const char *pszName)
            : m_pOwner(pOwner), m_pfnLoop(pfnLoop)
        {
            SetName(pszName);
        }
        int Run() override
        {
            (m_pOwner->*m_pfnLoop)();
            return 0;
        }

    private:
        CHIDForwarding *m_pOwner;
        Loop_t m_pfnLoop;
    };
    class CHIDDeviceReportThread : public CHIDDeviceThread
    {
    public:
        explicit CHIDDeviceReportThread(CHIDForwarding *pOwner)
            : CHIDDeviceThread(pOwner, &CHIDForwarding::ReportLoop, k_pszReportThreadName)
        {
        }
    };
    class CHIDDeviceMessageThread : public CHIDDeviceThread
    {
    public:
        explicit CHIDDeviceMessageThread(CHIDForwarding *pOwner)
            : CHIDDeviceThread(pOwner, &CHIDForwarding::MessageLoop, k_pszMessageThreadName)
        {
        }
    };

    // Starts the thread unless it is running (Start joins an ended one first); false as Start.
    static bool BStartThread(KelvoThreadTools::CThread *pThread, std::atomic<bool> *pbRunning);
    // The thread bodies: they return once their run flag is cleared.
    void ReportLoop();
    void MessageLoop();
    void CloseHIDDevice(IHIDDevice *pDevice);
    void SendResponse(uint32_t unRequestID, int32_t nResult, const uint8_t *pData = nullptr, size_t cubData = 0);
    // The open device of that number; null when it is not open.
    IHIDDevice *FindOpenDevice(uint32_t unDevice);
    // The host's HID commands, one step each (the caller's thread, as OnRemoteHIDMessage).
    // Opens the listed device at the path with its back end: its device number, or -1 when it is
    // not listed, refused, or does not open (nothing is kept then).
    int32_t OpenRequestedDevice(const std::string &sPath);
    // Closes the device and its report generator; tells the player when something was closed.
    void CloseRequestedDevice(uint32_t unDevice);
    // Answers a read or a feature-report request: -1 for a device that is not open or a length
    // outside 1..k_cubHIDMaxReportLength, else the device's result with the bytes it gave.
    void AnswerDeviceRead(uint32_t unRequest, const CHIDMessageToRemote_DeviceRead &r);
    void AnswerGetFeatureReport(uint32_t unRequest, const CHIDMessageToRemote_DeviceGetFeatureReport &r);
    void SendReportResponse(uint32_t unRequest, int n, const std::vector<uint8_t> &buf);
    // Starts the report generator of an open device. False, nothing started: the device is not
    // open, it has a generator already, the length is refused (logged), or no generator is made.
    bool BStartInputReports(uint32_t unDevice, uint32_t cubReport);
    void CloseDeviceLocked(uint32_t unDevice, std::vector<IHIDDevice *> *pToClose);

    IHIDForwardingHost *m_pHost;
    std::unique_ptr<IHIDDeviceBackend> m_pLocal;
    std::unique_ptr<IHIDDeviceBackend> m_pSDL;

    std::recursive_mutex m_HIDDeviceMutex; // the device-list lock
    std::vector<HIDDeviceInfo_t> m_vecHIDDevices;
    std::map<uint32_t, IHIDDevice *> m_mapOpenHIDDevices;
    std::map<uint32_t, HIDDeviceInfo_t> m_mapOpenHIDDeviceInfo;
    std::vector<CHIDDeviceReportGenerator *> m_vecReportGenerators;
    std::atomic<size_t> m_nReportGenerators{0};
    uint32_t m_unLastHIDDeviceHandle = 0;
    IHIDDevice *m_pVirtualController = nullptr;

    std::atomic<int> m_nHintOverlayButton{-1};
    std::atomic<int> m_nActiveOverlayButton{-1};

    std::mutex m_QueueMutex;
    std::condition_variable m_QueueEvent;
    std::deque<std::string> m_queueMessages;
    bool m_bQueueSignalled = false;
    size_t m_nDroppedMessages = 0;

    std::atomic<bool> m_bReportThreadRunning{false};
    std::atomic<bool> m_bMessageThreadRunning{false};
    CHIDDeviceReportThread m_ReportThread{this};
    CHIDDeviceMessageThread m_MessageThread{this};

    // Reused between turns so that the steady state allocates nothing.
    CHIDMessageFromRemote m_msgReports;
};

// Back ends over khid's managers; never null (a manager without devices lists none).
IHIDDeviceBackend *CreateLocalHIDDeviceBackend();
IHIDDeviceBackend *CreateSDLHIDDeviceBackend();

// The touch controls' virtual gamepad: every operation is a constant stub.
class CVirtualController : public IHIDDevice
{
public:
    int ReservedQueryA() override { return 0; }
    int ReservedQueryB() override { return 3; }
    int Write(const uint8_t *, size_t) override { return -1; }
    int Read(uint8_t *, size_t, int) override { return -1; }
    int SendFeatureReport(const uint8_t *, size_t) override { return -1; }
    int GetFeatureReport(uint8_t *, size_t) override { return -1; }
    // Never fails (true); the report goes nowhere.
    bool SendReport(int, const uint8_t *, size_t) override { return true; }
    // Empty: the virtual controller has no strings (never fails).
    CUtlString GetManufacturerString() override { return CUtlString(); }
    CUtlString GetProductString() override { return CUtlString(); }
    CUtlString GetSerialNumberString() override { return CUtlString(); }
    int ReservedQueryC() override { return 0; }
    int ReservedQueryD() override { return 0; }
    const void *GetIcon() const { return nullptr; }
};
