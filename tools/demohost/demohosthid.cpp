#include "tools/demohost/demohosthid.h"

#include <zlib.h>

#include <cstdio>

#include "common/hid/controllerfamily.h"
#include "kelvomessages_hiddevices.pb.h"

namespace {

std::string Hex(const std::vector<uint8_t> &v)
{
    std::string s;
    char sz[4];
    for (uint8_t ub : v) {
        snprintf(sz, sizeof(sz), "%02x", ub);
        s += sz;
    }
    return s;
}

} // namespace

void CDemoHostHID::OnRemoteHID(const std::string &sData, bool bActiveInput)
{
    CHIDMessageFromRemote msg;
    if (!msg.ParseFromString(sData)) {
        m_fnLog("unparsable");
        return;
    }
    char sz[256];
    switch (msg.command_case()) {
    case CHIDMessageFromRemote::kUpdateDeviceList: {
        m_fnLog("list\t" + std::to_string(msg.update_device_list().devices_size()));
        std::map<std::string, uint32_t> mapStillListed;
        for (const CHIDDeviceInfo &info : msg.update_device_list().devices()) {
            snprintf(sz, sizeof(sz), "device\t%04x:%04x\tcaps_bits=0x%x\tgeneric=%d", info.vendor_id(), info.product_id(),
                     info.caps_bits(), int(info.is_generic_gamepad()));
            m_fnLog(std::string(sz) + "\t" + info.path());
            if (m_mapOpenPaths.count(info.path())) {
                mapStillListed[info.path()] = m_mapOpenPaths[info.path()];
                continue;
            }
            CHIDMessageToRemote open;
            uint32_t unRequest = m_unNextRequest++;
            open.set_request_id(unRequest);
            *open.mutable_device_open()->mutable_info() = info;
            m_mapOpenRequests[unRequest] = info.path();
            m_fnSend(open);
        }
        m_mapOpenPaths = mapStillListed;
        break;
    }
    case CHIDMessageFromRemote::kResponse: {
        const auto &r = msg.response();
        auto itInfo = m_mapInfoRequests.find(r.request_id());
        if (itInfo != m_mapInfoRequests.end()) {
            // The device-information feature report: its family is the uint32 at bytes 3-6.
            const std::string &d = r.data();
            uint32_t unFamily = 0;
            for (size_t i = 0; i < 4 && 3 + i < d.size(); ++i)
                unFamily |= uint32_t(uint8_t(d[3 + i])) << (8 * i);
            m_fnLog("info\t" + std::to_string(itInfo->second) + "\t" + std::to_string(r.result()) + "\tfamily=" +
                    std::to_string(d.size() >= 7 ? int64_t(unFamily) : -1));
            m_mapInfoRequests.erase(itInfo);
            break;
        }
        auto it = m_mapOpenRequests.find(r.request_id());
        if (it == m_mapOpenRequests.end()) {
            m_fnLog("response\t" + std::to_string(r.request_id()) + "\t" + std::to_string(r.result()) + "\t" +
                    Hex(std::vector<uint8_t>(r.data().begin(), r.data().end())));
            break;
        }
        std::string sPath = it->second;
        m_mapOpenRequests.erase(it);
        m_fnLog("open\t" + sPath + "\t" + std::to_string(r.result()));
        if (r.result() <= 0)
            break;
        uint32_t unDevice = uint32_t(r.result());
        m_mapOpenPaths[sPath] = unDevice;
        CHIDMessageToRemote start;
        start.set_request_id(m_unNextRequest++);
        start.mutable_device_start_input_reports()->set_device(unDevice);
        start.mutable_device_start_input_reports()->set_length(64);
        m_fnSend(start);
        CHIDMessageToRemote product;
        product.set_request_id(m_unNextRequest++);
        product.mutable_device_get_product_string()->set_device(unDevice);
        m_fnSend(product);
        CHIDMessageToRemote info;
        info.set_request_id(m_unNextRequest++);
        info.mutable_device_get_feature_report()->set_device(unDevice);
        info.mutable_device_get_feature_report()->set_report_number(std::string(1, '\x04'));
        info.mutable_device_get_feature_report()->set_length(64);
        m_mapInfoRequests[info.request_id()] = unDevice;
        m_fnSend(info);
        break;
    }
    case CHIDMessageFromRemote::kReports:
        for (const auto &entry : msg.reports().device_reports()) {
            std::vector<uint8_t> &last = m_mapLastReport[entry.device()];
            for (const CHIDDeviceInputReport &report : entry.reports()) {
                std::string sKind;
                bool bGood = true;
                if (report.has_full_report()) {
                    last.assign(report.full_report().begin(), report.full_report().end());
                    sKind = "full";
                } else {
                    sKind = "delta";
                    // The mask covers the report length this host asked for.
                    const std::string &d = report.delta_report();
                    size_t cubMask = (64 + 7) / 8;
                    bGood = report.delta_report_size() == last.size() && d.size() >= cubMask;
                    size_t nNext = cubMask;
                    for (size_t i = 0; bGood && i < last.size(); ++i) {
                        if (uint8_t(d[i / 8]) & (1u << (i % 8))) {
                            if (nNext >= d.size()) {
                                bGood = false;
                                break;
                            }
                            last[i] = uint8_t(d[nNext++]);
                        }
                    }
                    bGood = bGood && nNext == d.size();
                    uLong crc = crc32(crc32(0L, Z_NULL, 0), last.data(), uInt(last.size()));
                    bGood = bGood && uint32_t(crc) == report.delta_report_crc();
                }
                m_fnLog("report\t" + std::to_string(entry.device()) + "\t" + sKind + "\t" + std::to_string(last.size()) +
                        "\t" + (bGood ? "crc-good" : "crc-bad") + "\tactive=" + std::to_string(int(bActiveInput)) +
                        "\t" + Hex(last));
            }
        }
        break;
    case CHIDMessageFromRemote::kCloseDevice:
        m_fnLog("close_device\t" + std::to_string(msg.close_device().device()));
        for (auto it = m_mapOpenPaths.begin(); it != m_mapOpenPaths.end(); ++it) {
            if (it->second == msg.close_device().device()) {
                CHIDMessageToRemote close;
                close.mutable_device_close()->set_device(it->second);
                m_fnSend(close);
                m_mapOpenPaths.erase(it);
                break;
            }
        }
        break;
    default: m_fnLog("other\t" + std::to_string(int(msg.command_case()))); break;
    }
}
