// The stream protocol's transport interface: one datagram channel to the host.
//
// A stream socket holds one transport and calls it from the stream sockets thread (or the thread
// that pumps the socket manager); SendPacket may come from any thread. Transports are reference
// counted and delete themselves when the count reaches zero.
#pragma once

#include "kbase/ktypes.h"
#include "kutil/utlstring.h"
#include "streaming/common/streampacket.h"

class CTransportSignalMsg;

enum EStreamTransportState
{
    k_EStreamTransportStateNotStarted = 0,
    k_EStreamTransportStateConnecting = 1,
    k_EStreamTransportStateConnected = 2,
    k_EStreamTransportStateFailed = 3,
    k_EStreamTransportStateClosed = 4,
};

enum EStreamReceiveResult
{
    k_EStreamReceiveResultOK = 0,
    k_EStreamReceiveResultNoPacket = 1,
    k_EStreamReceiveResultNotConnected = 2,
};

class IStreamTransport
{
public:
    // Reference counting: the count after the change; the transport deletes itself when Release
    // takes it to 0 (the pointer must not be used after that). Neither fails.
    virtual int AddRef() = 0;
    virtual int Release() = 0;
    // Opens the channel; false means the transport is unusable and the caller releases it.
    virtual bool BInit() = 0;
    // Advances the transport's own connection work; its state afterwards (Failed: unusable, the
    // owner releases it).
    virtual EStreamTransportState UpdateConnection() = 0;
    // Moves pending outgoing signals into the message; false when there are none.
    virtual bool BGetOutgoingSignal(CTransportSignalMsg *pMsg) = 0;
    // Takes a signal from the peer. False: the transport does not use or could not take it, and
    // nothing changed.
    virtual bool BHandleTransportSignal(const CTransportSignalMsg &msg) = 0;
    // Whether the transport still waits for signalling before it can carry datagrams.
    virtual bool BNeedsSignaling() = 0;
    virtual CUtlString GetDescription() = 0;
    // Blocks until a datagram can be received or the time-out passes. True when one is ready;
    // false on the time-out or when the transport is not open (nothing was read either way).
    virtual bool WaitForPackets(int nTimeoutMs) = 0;
    // Sends GetWireSize() bytes to the packet's address; the caller keeps the packet. WouldBlock
    // when the socket's buffer is full, TooBig when the datagram exceeds the path, NotConnected
    // when the transport is closed, Failed otherwise: nothing was sent in any of these cases.
    virtual EStreamSendResult SendPacket(CStreamPacket *pPacket) = 0;
    // Asked by the connection before a message enters one of its channels: a result other than
    // OK refuses the whole message, which is then never sent and comes back to the sender as that
    // result. The transports here admit every message; a test's transport refuses through it.
    virtual EStreamSendResult AdmitMessage(const CStreamPacket *pMessage, int nChannel, bool bReliable)
    {
        (void)pMessage;
        (void)nChannel;
        (void)bReliable;
        return k_EStreamSendResultOK;
    }
    // On OK the caller owns one reference of *ppPacket. NoPacket (nothing waiting) and
    // NotConnected leave *ppPacket null.
    virtual EStreamReceiveResult ReceivePacket(CStreamPacket **ppPacket) = 0;
    // Binds the local port (0: any). False, with a log line, when it cannot be bound; the transport
    // stays usable unbound.
    virtual bool BBindToPort(uint16 nPort) = 0;
    virtual uint16 GetBoundPort() = 0;

protected:
    virtual ~IStreamTransport() {}

public:
    // The batch forms of SendPacket and ReceivePacket, declared last so that the virtual slots
    // of the operations above keep their order.
    // Sends nPackets datagrams in order, as that many SendPacket calls would, and stops at the
    // first one not sent; a transport that can hand the kernel several datagrams in one call
    // does so (a large message's fragments then cost a few system calls, not one each). OK when
    // all went out; otherwise SendPacket's result for packet *pnSent, which is not sent, nor is
    // any after it. *pnSent is the number sent (the first ones); the caller keeps every packet.
    virtual EStreamSendResult SendPackets(CStreamPacket *const *ppPackets, int nPackets, int *pnSent)
    {
        for (int i = 0; i < nPackets; ++i) {
            EStreamSendResult e = SendPacket(ppPackets[i]);
            if (e != k_EStreamSendResultOK) {
                *pnSent = i;
                return e;
            }
        }
        *pnSent = nPackets;
        return k_EStreamSendResultOK;
    }
    // Takes up to nMax datagrams in arrival order, as ReceivePacket calls until one finds nothing
    // would; a transport that can take several from the kernel in one call does so. Returns how
    // many: the caller owns one reference of each of ppPackets[0] to [n - 1]. Fewer than nMax
    // only when nothing more was waiting (or the transport is not open); 0 when nothing was.
    virtual int ReceivePackets(CStreamPacket **ppPackets, int nMax)
    {
        int n = 0;
        while (n < nMax && ReceivePacket(&ppPackets[n]) == k_EStreamReceiveResultOK && ppPackets[n])
            ++n;
        return n;
    }
};
