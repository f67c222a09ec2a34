// The calls the crypto handshake, the data path and pipes make into the connection's
// end-to-end link statistics tracker, which keeps the library's only receive window.
#include "kelvonetworkingsockets/clientlib/connection/kelvonetworkingsockets_connections.h"

namespace KelvoNetworkingSocketsLib {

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

} // namespace KelvoNetworkingSocketsLib
