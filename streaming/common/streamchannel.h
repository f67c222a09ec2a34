// A channel of a stream connection: two delivery classes (reliable and unreliable), each with
// its own 16-bit id sequence, outgoing and incoming windows and acknowledgement state, plus the
// FEC group state of the unreliable class.
#pragma once

#include <atomic>
#include <deque>
#include <vector>

#include "kbase/ktypes.h"
#include "kbase/threadsync.h"
#include "streaming/common/streampacket.h"
#include "streaming/common/streampacketwindow.h"

class CStreamConnection;
class CStreamFEC;
class CStreamSocket;

struct CStreamClassState
{
    bool m_bPending = false;
    bool m_bAckNeeded = false;
    // Cumulative ack id: one before the first id, so the first packet is acknowledged.
    uint16 m_nPendingAckID = 0xFFFF;
    uint32 m_nLatestPeerSendTime = 0;
    uint32 m_nLatestPeerReceiveTime = 0;
    uint32 m_nLatestAckTime = 0;
    CThreadMutex m_Mutex;
    uint32 m_nNextAckTime = 0;
    uint16 m_nUnreliableSendCursor = 0;
    // Unreliable class: a packet before the send cursor, at or after m_nResendFrom, may carry
    // send time 0 (a nack asked for it again), so the resend pass has work from there. Without
    // it the pass would walk the whole window, up to 0x4000 slots, on every flush.
    bool m_bResendPending = false;
    uint16 m_nResendFrom = 0;
    // Reliable class: every id before it has been sent at least once.
    uint16 m_nReliableUnsentCursor = 0;
    CStreamPacketWindow m_Outgoing;
    CStreamPacketWindow m_Incoming;
};

struct CStreamFECSendState
{
    uint16 m_nGroupCounter = 0;
    std::deque<CStreamPacket *> m_SendQueue;
    // The coder of the last group's shape and the block pointers, kept from group to group: a
    // stream of messages of one size would otherwise build both anew (and allocate) per message.
    CStreamFEC *m_pCoder = nullptr;
    std::vector<uint8 *> m_Blocks;
};

// The group being collected on a channel. Its blocks are kept in the order they arrived, so what
// it holds grows with what came and never with what a first header claims (a group of up to
// 65535 blocks needs no recovery blocks, and a peer could otherwise make one header reserve
// tens of megabytes). Everything it holds counts against the connection's FEC receive budget.
struct CStreamFECReceiveState
{
    uint16 m_nLastCompletedGroup = 0xFFFF;
    bool m_bCollecting = false;
    uint16 m_nGroup = 0;
    // The last group dropped for the budget: its later blocks are ignored.
    bool m_bDropped = false;
    uint16 m_nDroppedGroup = 0;
    int32 m_nMessageSize = 0;
    int32 m_nBlockSize = 0;
    int32 m_nDataBlocks = 0;
    int32 m_nRecoveryBlocks = 0;
    int32 m_nBlockCount = 0;
    // Header of the block with the lowest index seen, and that index.
    uint8 m_rgHeader[k_cbStreamPacketHeader] = {};
    int32 m_nLowestBlock = 0;
    uint32 m_nFirstReceiveTime = 0;
    uint32 m_nLastReceiveTime = 0;
    // Arrived blocks, m_nBlockSize bytes each, in arrival order, with their indices; one bit per
    // block index says which have arrived.
    // Their storage is kept from group to group up to k_cbKeptStore (a stream of groups would
    // otherwise allocate it anew per group); m_nArrivedRoom and m_nIndexRoom are the room this
    // group has counted against the budget, which grows exactly as if the store started empty.
    std::vector<uint8> m_Arrived;
    std::vector<uint16> m_ArrivedIndex;
    std::vector<uint8> m_Seen;
    size_t m_nArrivedRoom = 0;
    size_t m_nIndexRoom = 0;
    // Most block bytes kept between groups (a group of 48 blocks of 1.3 KB): bounds what idle
    // channels hold outside the budget.
    static constexpr size_t k_cbKeptStore = 64 * 1024;
    // Bytes this group has counted against the connection's budget.
    int64 m_cbCharged = 0;
    // Used only while a group with recovery blocks (at most 255 blocks) is rebuilt.
    std::vector<uint8 *> m_BlockPointers;
    std::vector<uint8> m_BlockMissing;
    // The coder of the last rebuilt group's shape, kept for the next group of that shape.
    CStreamFEC *m_pCoder = nullptr;
};

class CStreamChannel
{
public:
    CStreamChannel(CStreamConnection *pConnection, CStreamSocket *pSocket, uint8 nChannel, uint32 nNow);
    ~CStreamChannel();

    uint8 GetChannel() const { return m_nChannel; }

    // New packet to the peer with a header of that type (ids, this channel, everything else 0).
    CStreamPacket *CreatePacket(uint8 nType);

    // Sends. The caller keeps its own reference; the windows take theirs. TooBig when the message
    // can never fit in a window (more than 65535 fragments), WouldBlock when the window has no room
    // now: in both cases nothing was queued. Otherwise the message is queued and the result is that
    // of sending what is new: OK also when the pacer held it back (it goes out on a later pass),
    // the transport's failure when the socket refused (the message stays queued for resends).
    EStreamSendResult SendReliable(CStreamPacket *pPacket);
    // As SendReliable; a window without room first lets go of expired and sent packets.
    EStreamSendResult SendUnreliableMessage(CStreamPacket *pPacket);
    // One FEC group of the message. TooBig, nothing queued, for a packet shorter than the header
    // or a message of more than 65535 blocks; otherwise OK, the group queued and flushed as far
    // as the pacer lets.
    EStreamSendResult SendUnreliableFEC(CStreamPacket *pPacket);

    // Receive entries (socket thread).
    void ReceiveDataPacket(CStreamClassState *pState, CStreamPacket *pPacket);
    void HandleAck(CStreamPacket *pPacket, uint32 nNow);
    void HandleNack(CStreamClassState *pState, CStreamPacket *pPacket, uint32 nNow);
    void ReceiveFEC(CStreamPacket *pPacket);

    // Per-pass work: reliable and unreliable processing (the channel's delivery point), reliable
    // send pass, unreliable send pass without resends, FEC queue flush.
    void Update(uint32 nNow);
    // Unreliable send pass with nack resends.
    void FlushUnreliable(uint32 nNow);
    uint32 GetUnreliableQueueDelay();

    // Group building, exposed for tests: fills the send queue and returns the packet count.
    int EncodeFECGroup(CStreamPacket *pPacket, int nPercentage);
    size_t GetFECSendQueueLength() const { return m_FECSend.m_SendQueue.size(); }

    std::atomic<int32> m_nPriority{0};
    std::atomic<uint32> m_nHoldTime{0x41};
    std::atomic<int32> m_nFECPercentage{0};
    CStreamClassState m_ReliableState;
    CStreamClassState m_UnreliableState;

private:
    friend class CStreamConnection;
    // The one body of SendReliable and SendUnreliableMessage (results as theirs): the size check,
    // then under the class mutex the room, the header, the window and the send of what is new.
    EStreamSendResult SendClassMessage(CStreamPacket *pPacket, bool bReliable);
    // Room for an unreliable message of cbPayload bytes, under the class mutex: CheckRoom, and
    // where that says WouldBlock, a send pass at nNow (it lets go of expired packets) and then
    // ReleaseOldestSentUnreliable. OK when it fits now; TooBig or WouldBlock as CheckRoom, with
    // the window then holding only what it could not let go of.
    EStreamSendResult MakeUnreliableRoom(int32 cbPayload, uint32 nNow);
    // Numbers the message (and its fragments) into the window; the caller checked the room first
    // (CheckRoom), so it never fails: always k_EStreamSendResultOK.
    EStreamSendResult QueuePacket(CStreamPacketWindow *pWindow, CStreamPacket *pPacket, uint32 nNow);
    // Room check before anything is queued: TooBig when the message can never fit in a window,
    // WouldBlock when it does not fit now.
    EStreamSendResult CheckRoom(const CStreamPacketWindow &window, int32 cbPayload) const;
    void PrepareHeader(CStreamPacket *pPacket, uint8 nType);
    // Unreliable class, under its mutex. Sent packets stay in the outgoing window only for nack
    // resends, for the expiry time of the send pass; a fast stream on one channel would fill the
    // window's 0x4000 ids within that time (82k packets/s at 0.2 s) and be refused. So when a
    // message finds no room, the oldest packets already sent are let go early, from the window
    // start up to the send cursor, until the message fits; their resends are given up. Packets
    // not yet sent are never dropped: with only those left the send still reports WouldBlock.
    void ReleaseOldestSentUnreliable(int32 cbPayload);
    // bOnlyNew: send only what was never sent (the sender's own path); the full pass on the
    // socket thread also resends what is due. Under the class mutex. OK also when the pacer held
    // the rest back (WouldBlock: it stays queued); a transport failure ends the pass with that
    // result, the packet still queued.
    EStreamSendResult SendPendingReliable(uint32 nNow, bool bOnlyNew = false);
    // Expiry at nNow, then the unsent packets, then (bResend) the nacked ones, handed to the
    // socket in batches (each stamped as it goes). Under the class mutex. As SendPendingReliable: WouldBlock becomes
    // OK, a transport failure ends the pass with it.
    EStreamSendResult SendPendingUnreliable(bool bResend, uint32 nNow);
    // The FEC send queue to the socket in batches, until the pacer holds one back (it stays at
    // the head); a packet the transport refuses otherwise is dropped. Under the unreliable class
    // mutex.
    void FlushSendQueue();
    void ProcessReliable(uint32 nNow);
    void ProcessUnreliable(uint32 nNow);
    // The reliable class's ack, stamped and its echo made from one reading taken as it goes.
    void SendAck();
    void SendNack(CStreamClassState *pState, uint8 nType, uint16 nFirstMissingPresent, uint16 nCumulative);
    uint32 GetRTO() const;
    // flFactor times the mean round trip plus 2 ms, as stream time (0 for a negative product):
    // the margin of nack resends, unreliable expiry and the unreliable give-up on gaps.
    uint32 RTTMarginStreamTime(float flFactor) const;
    // When the class may send its next ack or nack after one at nNow: a quarter of the RTO
    // later, and never sooner than 0x41.
    uint32 NextAckTime(uint32 nNow) const;
    // Ends the group being collected and gives its bytes back to the connection's budget.
    void ResetFECReceive();
    // Grows the group's block store for one more block, within the connection's budget. False:
    // the budget is spent; nothing was charged and the group is as it was.
    bool BGrowFECGroup(int64 cbMore);
    // Drops the group being collected for the budget and ignores the rest of its blocks.
    void DropFECGroup(uint16 nGroup);
    // Puts the message together from the arrived blocks (rebuilding missing data blocks when
    // needed). Null: a rebuild failed or memory ran out; the group is left as it was.
    CStreamPacket *AssembleFECGroup(const CIPAndPort &adr);
    static void NoteResend(CStreamClassState *pState, uint16 nID);
    // Holds a message rebuilt from its FEC group (receive pass, socket thread; takes over the
    // reference) for the delivery point of the next update pass. Past k_nMaxRebuiltMessages the
    // message is dropped, as its blocks would be past the receive window.
    void HoldRebuiltMessage(CStreamPacket *pMessage);
    // The channel's one delivery point (update pass, socket thread): every message leaves the
    // channel here, in the order the update pass pops them (reliable, then FEC-rebuilt, then
    // ordinary unreliable), and goes on to the connection's decryption stage and the session.
    // Takes over the reference.
    void DeliverMessage(CStreamPacket *pMessage);
    // Delivers the held FEC-rebuilt messages in the order they were rebuilt. False when the
    // connection closed during a delivery (the rest stay held; the caller stops).
    bool BDeliverRebuiltMessages();

    CStreamSocket *m_pSocket;
    CStreamConnection *m_pConnection;
    uint8 m_nChannel;
    CStreamFECSendState m_FECSend;
    CStreamFECReceiveState m_FECReceive;
    // FEC-rebuilt messages waiting for the delivery point (socket thread only). A receive pass
    // takes at most CStreamSocket::k_nMaxDatagramsPerPass datagrams and each message needs one, so
    // one pass's messages always fit; the update pass after it empties the list.
    static constexpr size_t k_nMaxRebuiltMessages = 4096;
    std::deque<CStreamPacket *> m_FECRebuilt;
};

// Largest payload a fragment carries at the current packet size limit.
inline int32 StreamFragmentPayloadLimit() { return g_nStreamMTU.load() - 17; }
