// Per-device input-report builders of HID forwarding. Each turn of the HID report thread, a
// generator reads every report its device has waiting, shows each decoded state to the player
// (whose overlays may change or blank it), and appends what changed to the outgoing reports
// message: whole, or as a byte delta with the CRC-32 of the whole report.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "common/hid/hiddevice.h"
#include "kelvomessages_hiddevices.pb.h"
#include "streaming/client/player/hid/hidreportconversions.h"

// What a generator needs of the player. Called on the HID report thread only.
class IHIDControllerStateHandler
{
public:
    virtual ~IHIDControllerStateHandler() = default;
    // Offers one decoded state. True when the player changed it (the report is rebuilt from it);
    // *pbSuppressed is raised when it blanked it. *pbActiveInput is raised on user input.
    virtual bool BHandleControllerState(uint32_t unDevice, int nOverlayButton, HIDGamepadState *pState,
                                        bool *pbActiveInput, bool *pbSuppressed) = 0;
    virtual void SetOverlayButton(int nButton) = 0;
};

// Report lengths the host may ask for (a length sizes every report buffer).
constexpr uint32_t k_cubHIDMaxReportLength = 4096;
// Whether the host may ask for cub: 1 to k_cubHIDMaxReportLength bytes.
inline bool BIsValidHIDReportLength(uint32_t cub) { return cub > 0 && cub <= k_cubHIDMaxReportLength; }

class CHIDDeviceReportGenerator
{
public:
    // cubReport must satisfy BIsValidHIDReportLength (the player refuses other lengths).
    CHIDDeviceReportGenerator(IHIDControllerStateHandler *pPlayer, uint32_t unDevice, IHIDDevice *pDevice,
                              const HIDDeviceInfo_t &info, int nOverlayButton, uint32_t cubReport);
    virtual ~CHIDDeviceReportGenerator();
    CHIDDeviceReportGenerator(const CHIDDeviceReportGenerator &) = delete;
    CHIDDeviceReportGenerator &operator=(const CHIDDeviceReportGenerator &) = delete;

    // Reads and forwards everything new. False when the device read failed (the device is gone):
    // the reports read before the failure are still added to the message.
    virtual bool GenerateReports(CHIDMessageFromRemote_DeviceInputReports *pMsg, bool *pbActiveInput);

    uint32_t GetDevice() const { return m_unDevice; }
    IHIDDevice *GetHIDDevice() const { return m_pDevice; }
    const HIDDeviceInfo_t &GetDeviceInfo() const { return m_DeviceInfo; }
    int GetOverlayButton() const { return m_nOverlayButton; }
    // How the device's reports are decoded; k_EHIDReportTypeNone when they are not (this class
    // then forwards each as read, never shown to the player).
    EHIDReportType GetReportType() const { return m_eReportType; }
    int GetControllerFamily() const { return m_eControllerFamily; }
    uint32_t GetReportLength() const { return m_cubReport; }
    // Set from the HID message thread when the host asks for a whole report.
    void RequestFullReport() { m_nFullReportRequested.exchange(1); }
    // Whether a whole report was asked for and not sent yet: the next report that differs from
    // the last sent one goes whole, not as a delta.
    bool BFullReportRequested() const { return m_nFullReportRequested.load() != 0; }
    // Whether the controller is connected: a wireless disconnect or connect event in a report
    // clears or sets it; from construction true, except for the maker's wireless receiver.
    bool BControllerConnected() const { return m_bControllerConnected.load(); }

protected:
    struct ReportBuffer_t {
        std::vector<uint8_t> bytes; // size() is the report size; capacity is kept for reuse
    };
    // A free buffer of the generator, or a new one it keeps; never null.
    ReportBuffer_t *AllocReportBuffer();
    void FreeReportBuffer(ReportBuffer_t *pBuffer);
    void AddReport(ReportBuffer_t *pReport);
    // Writes the report's delta against the last sent one into the scratch buffer: a bit mask of
    // the changed bytes, then those bytes; *pcubDelta gets its length. False, nothing written and
    // *pcubDelta unchanged, when the two lengths differ or the report is longer than the
    // generator's report length.
    bool BuildDeltaReport(const ReportBuffer_t &report, size_t *pcubDelta);
    // This device's entry in the turn's message, added on first use; never null.
    CHIDMessageFromRemote_DeviceInputReports_DeviceInputReport *GetDeviceEntry();
    // Whether the report's bytes (and length) equal the last sent report's.
    bool BSameAsLastSent(const ReportBuffer_t &report) const;
    // Offers a decoded state to the player and tracks the wireless event of a type 3 report.
    void HandleWirelessEvent(int nEvent);

    IHIDControllerStateHandler *m_pPlayer;
    uint32_t m_unDevice;
    IHIDDevice *m_pDevice;
    HIDDeviceInfo_t m_DeviceInfo;
    int m_eControllerFamily;
    EHIDReportType m_eReportType = k_EHIDReportTypeNone;
    int m_nOverlayButton;
    uint32_t m_cubReport;
    KelvoControllerState m_State;
    CHIDMessageFromRemote_DeviceInputReports *m_pMsgReports = nullptr;
    CHIDMessageFromRemote_DeviceInputReports_DeviceInputReport *m_pMsgDeviceEntry = nullptr;
    // Pending reports, oldest first; a ring over a vector that keeps its capacity.
    std::vector<ReportBuffer_t *> m_vecPending;
    std::vector<ReportBuffer_t *> m_vecFree; // used as a stack
    std::vector<ReportBuffer_t *> m_vecAll;  // every buffer, for the destructor
    ReportBuffer_t *m_pCurrentReport = nullptr;
    ReportBuffer_t *m_pLastSentReport = nullptr;
    uint64_t m_cubDeltaMask;
    std::vector<uint8_t> m_vecDeltaScratch;
    std::atomic<int32_t> m_nFullReportRequested{0};
    std::atomic<bool> m_bControllerConnected{true};
};

// The maker's controllers over Bluetooth LE: 20-byte segments (report 3) carrying up to eight
// 18-byte pieces of one message, reassembled, decoded, and sent on as segments again.
class CBLEKelvoControllerReportGenerator : public CHIDDeviceReportGenerator
{
public:
    static constexpr uint32_t k_nMaxMessageSize = 144;
    static constexpr size_t k_cubSegment = 20;
    static constexpr size_t k_cubSegmentPayload = 18;
    static constexpr size_t k_cubRebuiltMessage = 50;

    CBLEKelvoControllerReportGenerator(IHIDControllerStateHandler *pPlayer, uint32_t unDevice, IHIDDevice *pDevice,
                                       const HIDDeviceInfo_t &info, int nOverlayButton, uint32_t cubReport);
    // As the base class's GenerateReports, and also false on a report other than 1, 2 or 3 or a
    // segment without its data flag: then none of this turn's messages is added (the partly
    // reassembled message is kept).
    bool GenerateReports(CHIDMessageFromRemote_DeviceInputReports *pMsg, bool *pbActiveInput) override;

    // Decodes the sections of one message into the controller state.
    static void DecodeMessage(const uint8_t *pMessage, size_t cubMessage, KelvoControllerState *pState);
    // Writes the 50-byte message with every section from the state.
    static void BuildMessage(const KelvoControllerState &state, uint8_t *pMessage);

private:
    void ResetAssembly();
    void AddSegmentedReport(ReportBuffer_t *pReport);

    uint8_t m_nExpectedSegment = 0;
    uint64_t m_unCurrentMsgIndex = 0;
    uint8_t m_rgubMessage[k_nMaxMessageSize] = {};
    bool m_bLastModified = false;
};

// The generator for a device: the Bluetooth LE subclass for the maker's Bluetooth LE
// controllers, else the base class. Null when the length is refused.
CHIDDeviceReportGenerator *CreateHIDDeviceReportGenerator(IHIDControllerStateHandler *pPlayer, uint32_t unDevice,
                                                          IHIDDevice *pDevice, const HIDDeviceInfo_t &info,
                                                          int nOverlayButton, uint32_t cubReport);
// Whether the vendor and product id are one of the maker's Bluetooth LE controllers.
bool BIsKelvoBLEController(uint16_t unVendorID, uint16_t unProductID);

// Empties the input-reports message for a new report turn and returns its reports. The device
// entries, their reports and the reports' byte buffers stay allocated for the turn's reuse:
// clearing the outer message would free the whole one-of member every 8 ms. Never null (a message
// holding something else is cleared first).
CHIDMessageFromRemote_DeviceInputReports *ResetInputReportsMessage(CHIDMessageFromRemote *pMsg);
