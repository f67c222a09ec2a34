// The ICE transport over an ICE module loaded at run time: the module's events, which arrive on
// its own threads, become tasks run later under the global lock and the connection's lock;
// datagrams are processed at once when the global lock is free and otherwise queued (bounded)
// for one drain task. Calls into the module are made with both locks held.
#pragma once

#include <atomic>
#include <mutex>
#include <vector>

#include "kelvonetworkingsockets/clientlib/p2p/ice/kelvonetworkingsockets_p2p_ice.h"
#include "kelvonetworkingsockets/iicesession.h"

namespace KelvoNetworkingSocketsLib {

// Bytes of queued datagram records (with their 4-byte lengths) above which datagrams are
// dropped and counted; the queue warns above 30000.
constexpr size_t k_cbWebRTCMaxPacketQueue = 256 * 1024;
constexpr size_t k_cbWebRTCPacketQueueWarn = 30000;
// The drop log comes at most this often.
constexpr int64 k_usecWebRTCDropLogInterval = 2000000;

// Detail level of a module log priority (0-4 -> 7, 6, 5, 4, 2); any other value fails an
// assertion and gives 7.
int WebRTCLogLevelForPriority(int nPriority);

class CConnectionTransportP2PICE_WebRTC final : public CConnectionTransportP2PICE, public IICESessionDelegate
{
public:
    explicit CConnectionTransportP2PICE_WebRTC(CKelvoNetworkConnectionP2P &connection);

    // Makes the session through the process-wide factory. On failure ICEFailed(5002) has moved
    // this transport to pending delete.
    void BCreateICESession(const ICESessionConfig &config, FCreateWebRTCICESession pfnFactory);

    // ---- CConnectionTransport ----
    void TransportFreeResources() override;
    // Whether the module's session says it is writable; false without a session.
    bool BCanSendEndToEndData() const override;

    // ---- UDP base ----
    // One datagram through the module's session, counted as sent. False: no session, or the
    // session did not send it (nothing counted).
    bool SendPacket(const void *pData, int cbData) override;
    // Several chunks are copied into one datagram; more than 1300 bytes are refused (false).
    bool SendPacketGather(int nChunks, const iovec_t *pChunks, int cbSendTotal) override;

    // ---- ICE base, P2P base ----
    void RecvRendezvous(const CMsgICERendezvous &msg, int64 usecNow) override;
    void P2PTransportThink(int64 usecNow) override;

    // ---- IICESessionDelegate (any module thread; no library lock held) ----
    void Log(int nPriority, const char *pszFmt, ...) override __attribute__((format(printf, 3, 4)));
    void OnLocalCandidateGathered(EICECandidateType eType, const char *pszCandidate) override;
    void OnWritableStateChanged() override;
    void OnData(const void *pData, int cbData) override;
    void OnRouteChanged() override;

    // ---- task bodies (global lock and the connection's lock held) ----
    void RunWritableStateChanged();
    void UpdateRoute();
    // Processes every queued datagram in order while this stays the connection's ICE transport.
    void DrainPacketQueue();

    // Datagrams dropped because the queue was full (any thread).
    int64 PacketsDropped() const { return m_nPacketsDropped.load(std::memory_order_relaxed); }
    // Tests: the bytes waiting in the queue (records with their lengths); 0 when it is empty.
    size_t QueuedBytesForTest();

private:
    ~CConnectionTransportP2PICE_WebRTC() override;
    void UpdatePing();
    // Appends one record; true when the queue was empty before (a drain task is needed).
    // Full: the datagram is dropped and counted.
    bool BQueuePacket(const void *pData, int cbData, bool &bDropped);
    // Queues a task for this transport unless it is no longer current (the task is then deleted).
    void QueueTaskIfCurrent(class CWebRTCICETask *pTask, const char *pszName);

    std::mutex m_mutexPacketQueue; // "ice_packet_queue": the queue only, taken alone
    std::vector<uint8> m_bufPacketQueue;
    std::vector<uint8> m_bufDrain; // the batch being drained (global lock held)
    std::atomic<int64> m_nPacketsDropped{0};
    int64 m_usecLastDropLog = 0; // under m_mutexPacketQueue
    // The connection's rendezvous log level as last read under the global lock, for module log
    // lines that come while another thread holds it (config values change under that lock).
    std::atomic<int> m_nLogLevelRendezvous;
    IICESession *m_pICESession = nullptr;
};

} // namespace KelvoNetworkingSocketsLib
