// Scripted devices, a recording player and a receiver that rebuilds forwarded reports the way
// the host does (whole reports, or deltas checked by size and zlib's CRC-32).
#pragma once

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/hid/hiddevice.h"
#include "kelvomessages_hiddevices.pb.h"
#include "streaming/client/player/hid/hidreportgenerator.h"

typedef std::vector<uint8_t> Bytes;

// Read answers in order: a report, or a bare result (0 nothing waiting, -1 error). An empty
// script reads 0.
class CScriptedHIDDevice : public IHIDDevice
{
public:
    struct Read_t {
        Bytes bytes;
        int nResult; // used when bytes is empty
    };
    void QueueReport(const Bytes &b) { m_reads.push_back({b, 0}); }
    void QueueResult(int n) { m_reads.push_back({{}, n}); }

    int Write(const uint8_t *p, size_t n) override
    {
        m_writes.emplace_back(p, p + n);
        return int(n);
    }
    int Read(uint8_t *pBuffer, size_t nLength, int nTimeoutMS) override
    {
        m_nLastTimeout = nTimeoutMS;
        ++m_nReads;
        if (m_reads.empty())
            return 0;
        Read_t r = m_reads.front();
        m_reads.pop_front();
        if (r.bytes.empty())
            return r.nResult;
        size_t n = std::min(nLength, r.bytes.size());
        memcpy(pBuffer, r.bytes.data(), n);
        return int(n);
    }
    int SendFeatureReport(const uint8_t *p, size_t n) override
    {
        m_features.emplace_back(p, p + n);
        return int(n);
    }
    int GetFeatureReport(uint8_t *pBuffer, size_t nLength) override
    {
        m_nLastFeatureLength = nLength;
        if (nLength > 1)
            pBuffer[1] = 0xAB;
        return nLength >= 2 ? 2 : -1;
    }
    bool SendReport(int nKind, const uint8_t *, size_t) override
    {
        m_nDisconnectKind = nKind;
        return true;
    }
    CUtlString GetManufacturerString() override { return CUtlString(m_sVendor.c_str()); }
    CUtlString GetProductString() override { return CUtlString(m_sProduct.c_str()); }
    CUtlString GetSerialNumberString() override { return CUtlString(); }

    std::deque<Read_t> m_reads;
    std::vector<Bytes> m_writes, m_features;
    int m_nReads = 0;
    int m_nLastTimeout = -99;
    size_t m_nLastFeatureLength = 0;
    int m_nDisconnectKind = -1;
    std::string m_sVendor = "Maker", m_sProduct = "Pad";
};

// The player side of a generator: records the states and can change or blank them.
class CRecordingStateHandler : public IHIDControllerStateHandler
{
public:
    bool BHandleControllerState(uint32_t, int, HIDGamepadState *pState, bool *pbActiveInput, bool *pbSuppressed) override
    {
        m_states.push_back(*pState);
        if (m_bBlank) {
            uint8_t ubMode = pState->report_mode;
            memset(pState, 0, sizeof(*pState));
            pState->report_mode = ubMode;
            *pbSuppressed = true;
            return true;
        }
        if (m_fnChange)
            return m_fnChange(pState);
        if (pState->buttons)
            *pbActiveInput = true;
        return false;
    }
    void SetOverlayButton(int nButton) override { m_vecOverlayButtons.push_back(nButton); }

    bool m_bBlank = false;
    std::function<bool(HIDGamepadState *)> m_fnChange;
    std::vector<HIDGamepadState> m_states;
    std::vector<int> m_vecOverlayButtons;
};

// Rebuilds each device's reports as the host does.
class CReportReceiver
{
public:
    // Applies every report of a device entry; fails the test on a bad delta.
    std::vector<Bytes> Apply(const CHIDMessageFromRemote_DeviceInputReports_DeviceInputReport &entry)
    {
        std::vector<Bytes> out;
        Bytes &last = m_last[entry.device()];
        for (const CHIDDeviceInputReport &r : entry.reports()) {
            if (r.has_full_report()) {
                last.assign(r.full_report().begin(), r.full_report().end());
                ++m_nFull;
            } else {
                EXPECT_TRUE(r.has_delta_report());
                EXPECT_EQ(r.delta_report_size(), last.size());
                size_t cubMask = (m_cubRequested + 7) / 8;
                const std::string &d = r.delta_report();
                EXPECT_GE(d.size(), cubMask);
                size_t nNext = cubMask;
                for (size_t i = 0; i < last.size() && d.size() >= cubMask; ++i) {
                    if (uint8_t(d[i / 8]) & (1u << (i % 8))) {
                        EXPECT_LT(nNext, d.size());
                        if (nNext < d.size())
                            last[i] = uint8_t(d[nNext++]);
                    }
                }
                EXPECT_EQ(nNext, d.size());
                uLong crc = crc32(0L, Z_NULL, 0);
                crc = crc32(crc, last.data(), uInt(last.size()));
                EXPECT_EQ(uint32_t(crc), r.delta_report_crc());
                ++m_nDelta;
            }
            out.push_back(last);
        }
        return out;
    }
    // The report length the host asked for sizes the delta's change mask.
    size_t m_cubRequested = 64;
    std::map<uint32_t, Bytes> m_last;
    int m_nFull = 0, m_nDelta = 0;
};
