#include "streaming/client/player/hid/hidreportgenerator.h"

#include <algorithm>
#include <cstring>

#include "common/hid/controllerfamily.h"
#include "common/hid/kelvodeviceids.h"
#include "kbase/dbg.h"
#include "kutil/checksum_crc.h"

namespace {

bool BFamilyClearsBit50(int nFamily)
{
    switch (nFamily) {
    case 4:
    case 100:
    case 101:
    case 102:
    case 120:
    case 130: return true;
    default: return false;
    }
}

} // namespace

bool BIsKelvoBLEController(uint16_t unVendorID, uint16_t unProductID)
{
    return unVendorID == k_unKelvoVendorID &&
           (unProductID == k_unKelvoProductBLEController || unProductID == k_unKelvoProductBLEControllerB ||
            unProductID == k_unKelvoProductBLEControllerC);
}

CHIDMessageFromRemote_DeviceInputReports *ResetInputReportsMessage(CHIDMessageFromRemote *pMsg)
{
    if (!pMsg->has_reports())
        pMsg->Clear();
    CHIDMessageFromRemote_DeviceInputReports *pReports = pMsg->mutable_reports();
    pReports->Clear(); // repeated fields keep their cleared elements for reuse
    return pReports;
}

CHIDDeviceReportGenerator *CreateHIDDeviceReportGenerator(IHIDControllerStateHandler *pPlayer, uint32_t unDevice,
                                                          IHIDDevice *pDevice, const HIDDeviceInfo_t &info,
                                                          int nOverlayButton, uint32_t cubReport)
{
    if (!pDevice || !BIsValidHIDReportLength(cubReport))
        return nullptr;
    if (BIsKelvoBLEController(uint16_t(info.vendor_id.value_or(0)), uint16_t(info.product_id.value_or(0))))
        return new CBLEKelvoControllerReportGenerator(pPlayer, unDevice, pDevice, info, nOverlayButton, cubReport);
    return new CHIDDeviceReportGenerator(pPlayer, unDevice, pDevice, info, nOverlayButton, cubReport);
}

CHIDDeviceReportGenerator::CHIDDeviceReportGenerator(IHIDControllerStateHandler *pPlayer, uint32_t unDevice,
                                                     IHIDDevice *pDevice, const HIDDeviceInfo_t &info,
                                                     int nOverlayButton, uint32_t cubReport)
    : m_pPlayer(pPlayer), m_unDevice(unDevice), m_pDevice(pDevice), m_DeviceInfo(info), m_nOverlayButton(nOverlayButton),
      m_cubReport(std::clamp<uint32_t>(cubReport, 1, k_cubHIDMaxReportLength))
{
    uint16_t unVendor = uint16_t(info.vendor_id.value_or(0));
    uint16_t unProduct = uint16_t(info.product_id.value_or(0));
    m_eControllerFamily = LookupControllerType(unVendor, unProduct);
    m_eReportType = GetHIDReportTypeForFamily(m_eControllerFamily, info.is_generic_gamepad.value_or(false));
    if (m_eReportType == k_EHIDReportTypeNone) {
        LogMessage("Unknown controller type %d, can't parse input reports\n", m_eControllerFamily);
        AssertMsg(false, "Unknown report type for controller type %d", m_eControllerFamily);
    }
    m_bControllerConnected = !BIsOwnWirelessReceiver(unVendor, unProduct);
    m_cubDeltaMask = (uint64_t(m_cubReport) + 7) / 8;
    m_vecDeltaScratch.resize(m_cubDeltaMask + m_cubReport);
    m_vecPending.reserve(16);
    m_vecFree.reserve(16);
    m_vecAll.reserve(16);
    m_pLastSentReport = AllocReportBuffer();
}

CHIDDeviceReportGenerator::~CHIDDeviceReportGenerator()
{
    for (ReportBuffer_t *p : m_vecAll)
        delete p;
}

CHIDDeviceReportGenerator::ReportBuffer_t *CHIDDeviceReportGenerator::AllocReportBuffer()
{
    if (!m_vecFree.empty()) {
        ReportBuffer_t *p = m_vecFree.back();
        m_vecFree.pop_back();
        return p;
    }
    ReportBuffer_t *p = new ReportBuffer_t;
    p->bytes.reserve(m_cubReport + 1);
    m_vecAll.push_back(p);
    return p;
}

void CHIDDeviceReportGenerator::FreeReportBuffer(ReportBuffer_t *pBuffer)
{
    if (!pBuffer || pBuffer == m_pCurrentReport || pBuffer == m_pLastSentReport)
        return;
    pBuffer->bytes.clear();
    m_vecFree.push_back(pBuffer);
}

CHIDMessageFromRemote_DeviceInputReports_DeviceInputReport *CHIDDeviceReportGenerator::GetDeviceEntry()
{
    if (!m_pMsgDeviceEntry) {
        m_pMsgDeviceEntry = m_pMsgReports->add_device_reports();
        m_pMsgDeviceEntry->set_device(m_unDevice);
    }
    return m_pMsgDeviceEntry;
}

bool CHIDDeviceReportGenerator::BSameAsLastSent(const ReportBuffer_t &report) const
{
    return report.bytes.size() == m_pLastSentReport->bytes.size() &&
           (report.bytes.empty() || memcmp(report.bytes.data(), m_pLastSentReport->bytes.data(), report.bytes.size()) == 0);
}

bool CHIDDeviceReportGenerator::BuildDeltaReport(const ReportBuffer_t &report, size_t *pcubDelta)
{
    const std::vector<uint8_t> &last = m_pLastSentReport->bytes;
    if (report.bytes.size() != last.size() || report.bytes.size() > m_cubReport)
        return false;
    uint8_t *pMask = m_vecDeltaScratch.data();
    memset(pMask, 0, m_cubDeltaMask);
    size_t cubDelta = m_cubDeltaMask;
    size_t nBytes = std::min<size_t>(m_cubReport, report.bytes.size());
    for (size_t i = 0; i < nBytes; ++i) {
        if (report.bytes[i] != last[i]) {
            pMask[i / 8] |= uint8_t(1u << (i % 8));
            m_vecDeltaScratch[cubDelta++] = report.bytes[i];
        }
    }
    *pcubDelta = cubDelta;
    return true;
}

void CHIDDeviceReportGenerator::AddReport(ReportBuffer_t *pReport)
{
    if (pReport == m_pLastSentReport)
        return;
    if (BSameAsLastSent(*pReport)) {
        FreeReportBuffer(pReport);
        return;
    }
    CHIDDeviceInputReport *pMsgReport = GetDeviceEntry()->add_reports();
    size_t cubDelta = 0;
    size_t cubSize = pReport->bytes.size();
    if (m_nFullReportRequested.load(std::memory_order_relaxed) == 0 && BuildDeltaReport(*pReport, &cubDelta) &&
        cubDelta + 8 < cubSize) {
        pMsgReport->set_delta_report(m_vecDeltaScratch.data(), cubDelta);
        pMsgReport->set_delta_report_size(uint32_t(cubSize));
        pMsgReport->set_delta_report_crc(Crc32OfBuffer(pReport->bytes.data(), int32(cubSize)));
    } else {
        pMsgReport->set_full_report(pReport->bytes.data(), cubSize);
        m_nFullReportRequested.exchange(0);
    }
    ReportBuffer_t *pOld = m_pLastSentReport;
    m_pLastSentReport = pReport;
    FreeReportBuffer(pOld);
}

void CHIDDeviceReportGenerator::HandleWirelessEvent(int nEvent)
{
    if (nEvent == k_nWirelessEventDisconnected) {
        m_bControllerConnected = false;
        m_pPlayer->SetOverlayButton(-1);
    } else if (nEvent == k_nWirelessEventConnected) {
        m_bControllerConnected = true;
    }
}

bool CHIDDeviceReportGenerator::GenerateReports(CHIDMessageFromRemote_DeviceInputReports *pMsg, bool *pbActiveInput)
{
    m_pMsgReports = pMsg;
    m_pMsgDeviceEntry = nullptr;
    m_vecPending.clear();
    int nResult;
    for (;;) {
        ReportBuffer_t *pBuffer = AllocReportBuffer();
        pBuffer->bytes.resize(m_cubReport);
        nResult = m_pDevice->Read(pBuffer->bytes.data(), m_cubReport, 0);
        if (nResult <= 0) {
            FreeReportBuffer(pBuffer);
            break;
        }
        pBuffer->bytes.resize(std::min<size_t>(size_t(nResult), m_cubReport));
        m_vecPending.push_back(pBuffer);
    }
    if (m_vecPending.empty() && m_pCurrentReport && !m_pCurrentReport->bytes.empty())
        m_vecPending.push_back(m_pCurrentReport);

    for (ReportBuffer_t *pReport : m_vecPending) {
        HIDGamepadState state;
        memset(&state, 0, sizeof(state));
        int nEvent = k_nWirelessEventNone;
        bool bParsed = BParseReport(m_eReportType, &m_State, pReport->bytes.data(), pReport->bytes.size(), &state, &nEvent);
        HandleWirelessEvent(nEvent);
        ReportBuffer_t *pSend = pReport;
        if (!bParsed) {
            ReportBuffer_t *pOld = m_pCurrentReport;
            m_pCurrentReport = nullptr;
            if (pOld != pReport)
                FreeReportBuffer(pOld);
        } else {
            if (m_pCurrentReport != pReport) {
                ReportBuffer_t *pOld = m_pCurrentReport;
                m_pCurrentReport = pReport;
                FreeReportBuffer(pOld);
            }
            bool bSuppressed = false;
            if (m_pPlayer->BHandleControllerState(m_unDevice, m_nOverlayButton, &state, pbActiveInput, &bSuppressed)) {
                ReportBuffer_t *pCopy = AllocReportBuffer();
                pCopy->bytes.assign(pReport->bytes.begin(), pReport->bytes.end());
                BBuildReport(m_eReportType, &m_State, pCopy->bytes.data(), pCopy->bytes.size(), state);
                if (bSuppressed)
                    ClearSuppressedFields(m_eReportType, pCopy->bytes.data(), pCopy->bytes.size());
                pSend = pCopy;
            }
            std::vector<uint8_t> &b = pSend->bytes;
            if (BFamilyClearsBit50(m_eControllerFamily) && b.size() >= 16 && b[0] == 1 && b[1] == 0 &&
                (b[2] == 8 || b[2] == 9))
                b[14] &= uint8_t(~(1u << 2)); // bit 50 of the word at bytes 8-15
        }
        AddReport(pSend);
    }
    m_vecPending.clear();
    return nResult == 0;
}

// ---- Bluetooth LE ----------------------------------------------------------------------------

CBLEKelvoControllerReportGenerator::CBLEKelvoControllerReportGenerator(IHIDControllerStateHandler *pPlayer,
                                                                       uint32_t unDevice, IHIDDevice *pDevice,
                                                                       const HIDDeviceInfo_t &info, int nOverlayButton,
                                                                       uint32_t cubReport)
    : CHIDDeviceReportGenerator(pPlayer, unDevice, pDevice, info, nOverlayButton, k_nMaxMessageSize)
{
    (void)cubReport;
    ResetAssembly();
    m_bLastModified = false;
}

void CBLEKelvoControllerReportGenerator::ResetAssembly()
{
    m_nExpectedSegment = 0;
    m_unCurrentMsgIndex = 0;
    memset(m_rgubMessage, 0, sizeof(m_rgubMessage));
}

void CBLEKelvoControllerReportGenerator::DecodeMessage(const uint8_t *pMessage, size_t cubMessage,
                                                       KelvoControllerState *pState)
{
    if (cubMessage < 2)
        return;
    uint8_t ub0 = pMessage[0], ub1 = pMessage[1];
    size_t nPos = 2;
    auto fnTake = [&](size_t cub) -> const uint8_t * {
        if (nPos + cub > cubMessage)
            return nullptr;
        const uint8_t *p = pMessage + nPos;
        nPos += cub;
        return p;
    };
    auto fnS16 = [](const uint8_t *p) { return int16_t(uint16_t(p[0] | (p[1] << 8))); };
    const uint8_t *p;
    if ((ub0 & 0x10) && (p = fnTake(3))) {
        pState->ulButtons = (pState->ulButtons & ~uint64_t(0xFFFFFF)) | uint64_t(p[0]) | uint64_t(p[1]) << 8 |
                            uint64_t(p[2]) << 16;
    }
    if ((ub0 & 0x20) && (p = fnTake(2))) {
        pState->unTriggerLeft = ScaleTriggerFromByte(p[0]);
        pState->unTriggerRight = ScaleTriggerFromByte(p[1]);
    }
    if ((ub0 & 0x40) && (p = fnTake(3))) {
        pState->ulButtons = (pState->ulButtons & ~(uint64_t(0xFFFFFF) << 40)) | uint64_t(p[0]) << 40 |
                            uint64_t(p[1]) << 48 | uint64_t(p[2]) << 56;
    }
    if ((ub0 & 0x80) && (p = fnTake(4))) {
        pState->sLeftStickX = fnS16(p);
        pState->sLeftStickY = fnS16(p + 2);
    }
    // The pads saturate after the turn and the bias (a turned corner never wraps to the other side).
    if ((ub1 & 0x01) && (p = fnTake(4)))
        TurnPadForState(true, (pState->ulButtons >> k_nKelvoBitLeftPadInUse) & 1, fnS16(p), fnS16(p + 2),
                        &pState->sLeftPadX, &pState->sLeftPadY);
    if ((ub1 & 0x02) && (p = fnTake(4)))
        TurnPadForState(false, (pState->ulButtons >> k_nKelvoBitRightPadInUse) & 1, fnS16(p), fnS16(p + 2),
                        &pState->sRightPadX, &pState->sRightPadY);
    if ((ub1 & 0x04) && (p = fnTake(6))) {
        for (int i = 0; i < 3; ++i)
            pState->rgsSensor1[i] = fnS16(p + 2 * i);
    }
    if ((ub1 & 0x08) && (p = fnTake(6))) {
        for (int i = 0; i < 3; ++i)
            pState->rgsSensor2[i] = fnS16(p + 2 * i);
    }
    if ((ub1 & 0x10) && (p = fnTake(16)))
        memcpy(pState->rgubSensor3, p, 16);
}

void CBLEKelvoControllerReportGenerator::BuildMessage(const KelvoControllerState &s, uint8_t *p)
{
    auto fnW16 = [](uint8_t *q, int16_t v) {
        q[0] = uint8_t(uint16_t(v));
        q[1] = uint8_t(uint16_t(v) >> 8);
    };
    p[0] = 0xF4;
    p[1] = 0x1F;
    p[2] = uint8_t(s.ulButtons);
    p[3] = uint8_t(s.ulButtons >> 8);
    p[4] = uint8_t(s.ulButtons >> 16);
    p[5] = ScaleTriggerToByte(s.unTriggerLeft);
    p[6] = ScaleTriggerToByte(s.unTriggerRight);
    p[7] = uint8_t(s.ulButtons >> 40);
    p[8] = uint8_t(s.ulButtons >> 48);
    p[9] = uint8_t(s.ulButtons >> 56);
    fnW16(p + 10, s.sLeftStickX);
    fnW16(p + 12, s.sLeftStickY);
    int16_t x, y;
    TurnPadForReport(true, (s.ulButtons >> k_nKelvoBitLeftPadInUse) & 1, s.sLeftPadX, s.sLeftPadY, &x, &y);
    fnW16(p + 14, x);
    fnW16(p + 16, y);
    TurnPadForReport(false, (s.ulButtons >> k_nKelvoBitRightPadInUse) & 1, s.sRightPadX, s.sRightPadY, &x, &y);
    fnW16(p + 18, x);
    fnW16(p + 20, y);
    for (int i = 0; i < 3; ++i) {
        fnW16(p + 22 + 2 * i, s.rgsSensor1[i]);
        fnW16(p + 28 + 2 * i, s.rgsSensor2[i]);
    }
    memcpy(p + 34, s.rgubSensor3, 16);
}

void CBLEKelvoControllerReportGenerator::AddSegmentedReport(ReportBuffer_t *pReport)
{
    if (pReport == m_pLastSentReport)
        return;
    if (BSameAsLastSent(*pReport)) {
        FreeReportBuffer(pReport);
        return;
    }
    auto *pEntry = GetDeviceEntry();
    size_t cub = pReport->bytes.size();
    uint8_t rgubSegment[k_cubSegment];
    for (size_t nOffset = 0; nOffset < cub; nOffset += k_cubSegmentPayload) {
        size_t cubPiece = std::min(k_cubSegmentPayload, cub - nOffset);
        bool bLast = nOffset + cubPiece >= cub;
        memset(rgubSegment, 0, sizeof(rgubSegment));
        rgubSegment[0] = 3;
        rgubSegment[1] = uint8_t(0x80 | ((nOffset / k_cubSegmentPayload) % 8) | (bLast ? 0x40 : 0));
        memcpy(rgubSegment + 2, pReport->bytes.data() + nOffset, cubPiece);
        pEntry->add_reports()->set_full_report(rgubSegment, sizeof(rgubSegment));
    }
    ReportBuffer_t *pOld = m_pLastSentReport;
    m_pLastSentReport = pReport;
    FreeReportBuffer(pOld);
}

bool CBLEKelvoControllerReportGenerator::GenerateReports(CHIDMessageFromRemote_DeviceInputReports *pMsg,
                                                          bool *pbActiveInput)
{
    m_pMsgReports = pMsg;
    m_pMsgDeviceEntry = nullptr;
    m_vecPending.clear();
    auto fnDropPending = [this]() {
        for (ReportBuffer_t *p : m_vecPending)
            FreeReportBuffer(p);
        m_vecPending.clear();
    };
    uint8_t rgubSegment[k_cubSegment];
    int nResult;
    for (;;) {
        nResult = m_pDevice->Read(rgubSegment, sizeof(rgubSegment), 0);
        if (nResult <= 0)
            break;
        // A short read has no whole payload: its bytes are not taken.
        if (size_t(nResult) < k_cubSegment)
            continue;
        if (rgubSegment[0] == 1 || rgubSegment[0] == 2)
            continue;
        if (rgubSegment[0] != 3) {
            AssertMsg(false, "Received an unexpected report number");
            fnDropPending();
            return false;
        }
        uint8_t ubHeader = rgubSegment[1];
        if (!(ubHeader & 0x80)) {
            AssertMsg(false, "Segment data flag not set");
            fnDropPending();
            return false;
        }
        uint8_t nSequence = ubHeader & 0x07;
        if (nSequence == m_nExpectedSegment) {
            AssertMsg(m_unCurrentMsgIndex + k_cubSegmentPayload < k_nMaxMessageSize,
                      "( m_unCurrentMsgIndex + nLength ) < ( k_nMaxMessageSize )");
            if (m_unCurrentMsgIndex + k_cubSegmentPayload > k_nMaxMessageSize) {
                ResetAssembly();
                continue;
            }
            memcpy(m_rgubMessage + m_unCurrentMsgIndex, rgubSegment + 2, k_cubSegmentPayload);
        } else {
            ResetAssembly();
            if (nSequence != 0)
                continue;
            memcpy(m_rgubMessage, rgubSegment + 2, k_cubSegmentPayload);
        }
        m_unCurrentMsgIndex += k_cubSegmentPayload;
        m_nExpectedSegment++;
        if (ubHeader & 0x40) {
            ReportBuffer_t *pBuffer = AllocReportBuffer();
            pBuffer->bytes.assign(m_rgubMessage, m_rgubMessage + m_unCurrentMsgIndex);
            pBuffer->bytes.push_back(0);
            m_vecPending.push_back(pBuffer);
            ResetAssembly();
        }
    }
    if (m_vecPending.empty() && m_pCurrentReport && !m_pCurrentReport->bytes.empty())
        m_vecPending.push_back(m_pCurrentReport);

    for (ReportBuffer_t *pMessage : m_vecPending) {
        if (m_pCurrentReport != pMessage) {
            ReportBuffer_t *pOld = m_pCurrentReport;
            m_pCurrentReport = pMessage;
            FreeReportBuffer(pOld);
        }
        HIDGamepadState state;
        memset(&state, 0, sizeof(state));
        m_State.unPacketNum += 1;
        DecodeMessage(pMessage->bytes.data(), pMessage->bytes.size(), &m_State);
        KelvoStateToGamepadState(m_State, &state);
        bool bSuppressed = false;
        bool bChanged = m_pPlayer->BHandleControllerState(m_unDevice, m_nOverlayButton, &state, pbActiveInput, &bSuppressed);
        ReportBuffer_t *pSend = pMessage;
        if (bChanged || m_bLastModified) {
            KelvoControllerState copy = m_State;
            GamepadStateToKelvoState(state, &copy);
            ReportBuffer_t *pCopy = AllocReportBuffer();
            pCopy->bytes.resize(k_cubRebuiltMessage);
            BuildMessage(copy, pCopy->bytes.data());
            // A blanked state carries no motion either: the rebuilt message's sensor blocks are
            // cleared (the received message stays as it came).
            if (bSuppressed)
                memset(pCopy->bytes.data() + 22, 0, k_cubRebuiltMessage - 22);
            pSend = pCopy;
        }
        m_bLastModified = bChanged;
        AddSegmentedReport(pSend);
    }
    m_vecPending.clear();
    return nResult == 0;
}
