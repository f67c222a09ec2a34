// The calls the crypto handshake, the data path and pipes make into the connection's
// end-to-end link statistics tracker. The tracker keeps the library's only receive window;
// where it is not built into this tree yet, a sequence-number stand-in answers instead: it
// tracks the highest received and next send numbers and takes every newer number as new (it
// detects no duplicates: that is the window's work).
#include "kelvonetworkingsockets/clientlib/kelvonetworkingsockets_connections.h"

namespace KelvoNetworkingSocketsLib {

#if KNL_LINK_STATS_TRACKER_WINDOW

int64 Tracker_MaxRecvPktNum(const CKelvoNetworkConnectionBase &conn) { return conn.m_statsEndToEnd.m_nMaxRecvPktNum; }
void Tracker_InitMaxRecvPktNum(CKelvoNetworkConnectionBase &conn, int64 n) { conn.m_statsEndToEnd.InitMaxRecvPktNum(n); }
int64 Tracker_CheckRecvPktNum(CKelvoNetworkConnectionBase &conn, uint16 nWirePktNum, int idxPath)
{
    return conn.m_statsEndToEnd.CheckRecvPktNum(nWirePktNum, idxPath);
}
void Tracker_CountRefusedPacket(CKelvoNetworkConnectionBase &conn, int cbPacket)
{
    conn.m_statsEndToEnd.CountRefusedPacket(cbPacket);
}
void Tracker_CountReceivedPacket(CKelvoNetworkConnectionBase &conn, int cbPacket, int64 usecNow)
{
    conn.m_statsEndToEnd.CountReceivedPacket(cbPacket, usecNow);
}
void Tracker_RecordRecvPktNum(CKelvoNetworkConnectionBase &conn, int64 n, int64 usecNow, uint32 usecSenderGap,
                              int idxPath)
{
    conn.m_statsEndToEnd.RecordRecvPktNum(n, usecNow, usecSenderGap, idxPath);
}
uint16 Tracker_CountSentSequencedPacket(CKelvoNetworkConnectionBase &conn, int cbPacket, int64 usecNow)
{
    return conn.m_statsEndToEnd.CountSentSequencedPacket(cbPacket, usecNow);
}
int64 Tracker_NextSendPktNum(const CKelvoNetworkConnectionBase &conn) { return conn.m_statsEndToEnd.m_nNextSendSequenceNumber; }
void Tracker_SetNextSendPktNum(CKelvoNetworkConnectionBase &conn, int64 n) { conn.m_statsEndToEnd.m_nNextSendSequenceNumber = n; }
uint32 Tracker_PeerProtocolVersion(const CKelvoNetworkConnectionBase &conn) { return conn.m_statsEndToEnd.m_nPeerProtocolVersion; }
void Tracker_SetPeerProtocolVersion(CKelvoNetworkConnectionBase &conn, uint32 nVersion)
{
    conn.m_statsEndToEnd.m_nPeerProtocolVersion = nVersion;
}
int64 Tracker_PacketsReceived(const CKelvoNetworkConnectionBase &conn)
{
    return conn.m_statsEndToEnd.m_recv.m_packets.Total();
}
void Tracker_RecordPing(CKelvoNetworkConnectionBase &conn, int nPingMS, int64 usecNow)
{
    conn.m_statsEndToEnd.RecordPing(nPingMS, usecNow);
}

#else

int64 Tracker_MaxRecvPktNum(const CKelvoNetworkConnectionBase &conn) { return conn.m_sequenceStandin.m_nMaxRecvPktNum; }
void Tracker_InitMaxRecvPktNum(CKelvoNetworkConnectionBase &conn, int64 n) { conn.m_sequenceStandin.m_nMaxRecvPktNum = n; }
int64 Tracker_CheckRecvPktNum(CKelvoNetworkConnectionBase &conn, uint16 nWirePktNum, int)
{
    const int64 nMax = conn.m_sequenceStandin.m_nMaxRecvPktNum;
    const int64 n = nMax + int16(uint16(nWirePktNum - uint16(nMax)));
    return n > 0 ? n : 0;
}
void Tracker_CountRefusedPacket(CKelvoNetworkConnectionBase &conn, int cbPacket)
{
    ++conn.m_statsEndToEnd.m_nPktsRecv;
    conn.m_statsEndToEnd.m_nBytesRecv += cbPacket;
}
void Tracker_CountReceivedPacket(CKelvoNetworkConnectionBase &conn, int cbPacket, int64 usecNow)
{
    conn.m_statsEndToEnd.TrackRecvPacket(cbPacket, usecNow);
}
void Tracker_RecordRecvPktNum(CKelvoNetworkConnectionBase &conn, int64 n, int64 usecNow, uint32, int)
{
    if (n > conn.m_sequenceStandin.m_nMaxRecvPktNum) {
        conn.m_sequenceStandin.m_nMaxRecvPktNum = n;
        conn.m_statsEndToEnd.m_usecTimeLastRecvSeq = usecNow;
    }
}
uint16 Tracker_CountSentSequencedPacket(CKelvoNetworkConnectionBase &conn, int cbPacket, int64 usecNow)
{
    const int64 n = conn.m_sequenceStandin.m_nNextSendPktNum++;
    ++conn.m_statsEndToEnd.m_nPktsSent;
    conn.m_statsEndToEnd.m_nBytesSent += cbPacket;
    conn.m_statsEndToEnd.m_usecTimeLastSent = usecNow;
    return uint16(n);
}
int64 Tracker_NextSendPktNum(const CKelvoNetworkConnectionBase &conn) { return conn.m_sequenceStandin.m_nNextSendPktNum; }
void Tracker_SetNextSendPktNum(CKelvoNetworkConnectionBase &conn, int64 n) { conn.m_sequenceStandin.m_nNextSendPktNum = n; }
uint32 Tracker_PeerProtocolVersion(const CKelvoNetworkConnectionBase &conn)
{
    return conn.m_sequenceStandin.m_nPeerProtocolVersion;
}
void Tracker_SetPeerProtocolVersion(CKelvoNetworkConnectionBase &conn, uint32 nVersion)
{
    conn.m_sequenceStandin.m_nPeerProtocolVersion = nVersion;
}
int64 Tracker_PacketsReceived(const CKelvoNetworkConnectionBase &conn) { return conn.m_statsEndToEnd.m_nPktsRecv; }
void Tracker_RecordPing(CKelvoNetworkConnectionBase &conn, int nPingMS, int64 usecNow)
{
    conn.m_statsEndToEnd.m_ping.ReceivedPing(nPingMS, usecNow);
}

#endif

} // namespace KelvoNetworkingSocketsLib
