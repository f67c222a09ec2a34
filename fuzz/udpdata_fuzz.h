// Shared by the fuzz targets that feed datagrams to a connection: little-endian fields written
// into a packet, and a direct-UDP data packet aimed so that it passes the connection's checks.
#pragma once

#include <cstddef>
#include <string>

#include "kelvonetworkingsockets/clientlib/connection/kelvonetworkingsockets_connections_crypto.h"
#include "kelvonetworkingsockets/clientlib/udp/kelvonetworkingsockets_udp.h"

namespace KelvoNetworkingSocketsLib {

// Writes the low cb bytes of v at off, least significant first. The caller keeps off + cb
// within the string.
inline void WriteLE(std::string &str, size_t off, uint64 v, int cb)
{
    for (int i = 0; i < cb; ++i)
        str[off + i] = char(v >> (8 * i));
}

// A data packet (lead byte with the data flag, full header) gets the connection's own id and a
// packet number just past the highest it received plus the input's low byte there, so it passes
// the id and window checks. Anything else is left as it is. The connection's lock held.
inline void AimUDPDataPacket(std::string &strPkt, const CKelvoNetworkConnectionBase &conn)
{
    if (strPkt.size() < size_t(k_cbUDPDataHeader) || !(uint8(strPkt[0]) & k_nUDPDataFlag_Data))
        return;
    WriteLE(strPkt, 1, conn.m_unConnectionIDLocal, 4);
    WriteLE(strPkt, 5, uint64(Tracker_MaxRecvPktNum(conn) + 1 + uint8(strPkt[5])), 2);
}

} // namespace KelvoNetworkingSocketsLib
