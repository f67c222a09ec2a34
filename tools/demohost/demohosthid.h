// The demo host's HID mode: it enables remote HID, opens and starts every device the client
// lists (report length 64), asks for a full report, rebuilds delta reports (checking size and
// CRC-32), and logs all of it as "hid" lines.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

class CHIDMessageToRemote;

class CDemoHostHID
{
public:
    typedef std::function<void(const std::string &)> LogFn_t;
    typedef std::function<void(const CHIDMessageToRemote &)> SendFn_t;
    CDemoHostHID(LogFn_t fnLog, SendFn_t fnSend) : m_fnLog(std::move(fnLog)), m_fnSend(std::move(fnSend)) {}

    // The data of one remote-HID control message from the client.
    void OnRemoteHID(const std::string &sData, bool bActiveInput);

private:
    LogFn_t m_fnLog;
    SendFn_t m_fnSend;
    uint32_t m_unNextRequest = 1;
    std::map<uint32_t, std::string> m_mapOpenRequests; // request id -> path
    std::map<uint32_t, uint32_t> m_mapInfoRequests;    // request id -> device asked for its report 4
    std::map<std::string, uint32_t> m_mapOpenPaths;     // path -> device id
    std::map<uint32_t, std::vector<uint8_t>> m_mapLastReport;
};
