// Stream sockets and the process-wide stream socket manager.
//
// A stream socket is one transport with the connections that use it and the send pacer that
// meters it. The manager owns every socket and runs the service pass: wait on the transports,
// receive, check size and CRC, route each datagram to its connection, then update every
// connection. The pass runs on the stream sockets thread, or is pumped by the owner when
// threading is off.
#pragma once

#include <atomic>
#include <vector>

#include "kbase/ktypes.h"
#include "kbase/threadsync.h"
#include "kbase/threadtools.h"
#include "streaming/common/streampacer.h"
#include "streaming/common/streampacket.h"

class CStreamConnection;
class IStreamTransport;

class CStreamSocket
{
public:
    // Most datagrams one receive pass takes before the update pass runs.
    static constexpr int k_nMaxDatagramsPerPass = 4096;
    // Most datagrams one receive call asks the transport for.
    static constexpr int k_nReceiveBatch = 64;

    explicit CStreamSocket(IStreamTransport *pTransport);
    ~CStreamSocket();

    void AddConnection(CStreamConnection *pConnection);
    // Stamps the send time, asks the pacer, adds the CRC trailer for a connection in CRC mode.
    // The stamp is the stream time read here, as the datagram goes to the transport. WouldBlock
    // when the pacer holds it back (nothing sent; the wait time-out drops to 0), TooBig when the
    // trailer does not fit, else the transport's result; the caller keeps the packet. Any thread.
    EStreamSendResult SendPacket(CStreamConnection *pConnection, CStreamPacket *pPacket)
    {
        return SendPacketStamped(pConnection, pPacket, GetStreamTimestamp());
    }
    // As SendPacket, stamped nSendTime: for a packet whose payload the caller built from the same
    // reading (an ack's echo), taken right before it built the packet.
    EStreamSendResult SendPacketStamped(CStreamConnection *pConnection, CStreamPacket *pPacket, uint32 nSendTime);
    // Most packets SendPackets takes at once.
    static constexpr int k_nMaxSendBatch = 64;
    // Up to k_nMaxSendBatch packets of one connection, in order, as that many SendPacket calls
    // would send them, through the transport's batch send: each asked of the pacer and given room
    // for its trailer, then the ones let through stamped with the stream time read once the batch
    // is built, right before the transport's call, and handed over together. OK when all went
    // out; otherwise the result for packet *pnSent (WouldBlock when the pacer holds it back),
    // which is not sent, nor is any after it. The packets before it are sent; the one it names is
    // stamped as SendPacket leaves a held or failed packet; those after it keep their send times
    // and count nowhere. The caller keeps every packet. Any thread.
    EStreamSendResult SendPackets(CStreamConnection *pConnection, CStreamPacket *const *ppPackets, int nPackets, int *pnSent);
    int GetWaitTimeout() const { return m_bSendHeld.load(std::memory_order_relaxed) ? 0 : 2; }
    // True when the transport has datagrams for the next receive pass.
    bool WaitForPackets(int nTimeoutMs);
    // One service pass (the receive entry of the sockets thread; its stages are listed at the
    // function): the receive pass, then the update pass. False once the socket has no connections
    // left, and the manager then deletes it.
    bool RunFrame();
    // For the manager's Shutdown: deletes connections their owners destroyed, closes the others;
    // true while connections remain.
    bool ReapForShutdown();
    void SetSendRate(int32 nBytesPerSecond) { m_pPacer->SetRate(0, nBytesPerSecond); }
    CStreamPacer *GetPacer() { return m_pPacer; }
    IStreamTransport *GetTransport() { return m_pTransport; }
    // One received datagram (the caller keeps its reference), with size and CRC checks.
    void ReceiveDatagram(CStreamPacket *pPacket, uint32 nNow);
    int GetConnectionCount() const { return (int)m_vecConnections.size(); }

private:
    // Stages 1-4: up to k_nMaxDatagramsPerPass datagrams from the transport into the channels'
    // windows, each stamped received at the time read after the receive call that returned it.
    // Returns the time after the last one; never fails (a bad datagram is dropped and counted
    // where it is found).
    uint32 ReceivePass();
    // Stages 5 onwards: every connection's update (delivery, acks, sends). False once no
    // connection is left; connections whose update ends them are deleted.
    bool UpdatePass(uint32 nNow);
    void RoutePacket(CStreamPacket *pPacket, uint32 nNow);
    // The send steps that decide whether a packet goes: stamp nNow (the time the pacer judges),
    // pacer, room for the trailer. OK when the packet may go, the pacer not yet charged;
    // otherwise what SendPacket returns for it (nothing sent; a held packet keeps the stamp).
    EStreamSendResult AdmitSend(CStreamConnection *pConnection, CStreamPacket *pPacket, uint32 nNow);
    // The last step before the transport, for an admitted packet: the send time nSendTime, then
    // the CRC flag and trailer over it (a connection in CRC mode). Never fails.
    void SealForSend(CStreamConnection *pConnection, CStreamPacket *pPacket, uint32 nSendTime);

    IStreamTransport *m_pTransport;
    std::vector<CStreamConnection *> m_vecConnections;
    bool m_bPacketsReady = false;
    std::atomic<bool> m_bSendHeld{false};
    CStreamPacer *m_pPacer;
};

class CStreamSocketManager : public KelvoThreadTools::CThread
{
public:
    CStreamSocketManager();
    ~CStreamSocketManager() override;

    void SetThreaded(bool bThreaded);
    void AddSocket(CStreamSocket *pSocket);
    // The sockets thread: service passes until a stop is asked for or no socket is left;
    // always 0.
    int Run() override;
    // One service pass over every socket: wait, then each socket's RunFrame; sockets left without
    // connections are deleted. False once none is left (the thread then ends, and a later
    // AddSocket starts it again).
    bool RunFrame();
    // Ends the thread and frees every socket whose connections are all destroyed; connections
    // still in use are closed and stay with their sockets until their owners destroy them.
    void Shutdown();
    void Lock() { m_Lock.Lock(); }
    void Unlock() { m_Lock.Unlock(); }
    // Whether the sockets thread runs (false: not started, or it ended with no sockets left).
    bool BThreadRunning() const { return m_bThreadRunning.load(); }

private:
    CThreadMutex m_Lock;
    // Held for a whole service pass: the sockets thread and a caller pumping by hand never run
    // passes at once (a pass deletes sockets that another pass could be waiting on).
    CThreadMutex m_PassLock;
    std::vector<CStreamSocket *> m_vecPending;
    std::vector<CStreamSocket *> m_vecActive;
    std::vector<CStreamSocket *> m_vecWait;
    bool m_bThreaded = true;
    std::atomic<bool> m_bStopRequested{false};
    std::atomic<bool> m_bThreadRunning{false};
};

// The process's one socket manager, made on first use; never fails.
CStreamSocketManager &GetStreamSocketManager();
void SetStreamSocketManagerThreaded(bool bThreaded);
// One service pass of the process's manager, for an owner pumping it without the thread. False
// once no socket is left (the pass then did nothing more).
bool RunStreamSocketManagerFrame();
void LockStreamSocketManager();
void UnlockStreamSocketManager();
void ShutdownStreamSocketManager();
