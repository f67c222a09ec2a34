// What the connection's crypto handshake and data decryption share with the rest of the
// library: protocol versions, the key-derivation label, the per-packet receive context, and
// the narrow set of calls they make into the end-to-end link statistics tracker (its receive
// window and sequence numbers live in the tracker; kelvonetworkingsockets_connections_tracker.cpp
// joins these calls to it).
#pragma once

#include <cstring>
#include <string>

#include "common/crypto/crypto.h"
#include "kelvonetworkingsockets/kelvonetworkingsockets_certstore.h"
#include "kelvonetworkingsockets_messages.pb.h"

namespace KelvoNetworkingSocketsLib {

class CKelvoNetworkConnectionBase;

// Protocol versions: what we announce, the oldest peer we take, the first that can receive
// more than one lane, and the first that numbers its first data packet 2.
constexpr uint32 k_nCurrentProtocolVersion = 13;
constexpr uint32 k_nMinRequiredProtocolVersion = 8;
constexpr uint32 k_nMinProtocolVersionMultiLane = 11;
constexpr uint32 k_nMinProtocolVersionFirstPktNum2 = 10;

// The key-derivation label: 14 bytes, no terminator. Both ends must use the same text; this
// library talks to itself.
constexpr char k_szKeyDerivationLabel[] = "KelvoLink KNL1";
constexpr size_t k_cbKeyDerivationLabel = sizeof(k_szKeyDerivationLabel) - 1;
static_assert(k_cbKeyDerivationLabel == 14, "the key-derivation label is 14 bytes");

constexpr int k_cbAESGCMKey = 32;
constexpr int k_cbAESGCMIV = 12;
// A packet this far beyond the highest received number ends the connection (after its tag
// was checked, so only a genuine packet can).
constexpr int64 k_nMaxPktNumLurch = 0x4000;

// Unsigned-certificate policy answers.
constexpr int k_nAllowUnsignedCert_Refuse = 0;
constexpr int k_nAllowUnsignedCert_Warn = 1;
constexpr int k_nAllowUnsignedCert_Allow = 2;

// HKDF-Expand (RFC 5869) with HMAC-SHA-256 under a 32-byte PRK: the four 32-byte blocks
// T(1)..T(4) of the key schedule.
void HKDFExpandSHA256x4(const uint8 *pPRK, const std::string &info, uint8 (*pBlocks)[32]);

// ---- the end-to-end tracker, as the handshake, the data path and pipes use it ----
// Every call runs with the connection's lock held.
// The highest received number; 0 when none has arrived yet.
int64 Tracker_MaxRecvPktNum(const CKelvoNetworkConnectionBase &conn);
// Restarts the receive window at n (n and everything below count as received).
void Tracker_InitMaxRecvPktNum(CKelvoNetworkConnectionBase &conn, int64 n);
// The full number of a wire number when it is new (> 0); 0 when it is older than the window
// (a lurch) or already received (a duplicate, or a later arrival by the other path). Counts the
// packet as sequenced and on its path whatever the outcome.
int64 Tracker_CheckRecvPktNum(CKelvoNetworkConnectionBase &conn, uint16 nWirePktNum, int idxPath);
// A refused packet that still counts in the totals.
void Tracker_CountRefusedPacket(CKelvoNetworkConnectionBase &conn, int cbPacket);
// An accepted packet: totals, receive time, reply time-outs cleared.
void Tracker_CountReceivedPacket(CKelvoNetworkConnectionBase &conn, int cbPacket, int64 usecNow);
// After the packet was processed: n goes into the window (a number the check returned).
void Tracker_RecordRecvPktNum(CKelvoNetworkConnectionBase &conn, int64 n, int64 usecNow, uint32 usecSenderGap,
                              int idxPath);
// Takes the next send number for a sequenced packet of cbPacket bytes; its low 16 bits.
uint16 Tracker_CountSentSequencedPacket(CKelvoNetworkConnectionBase &conn, int cbPacket, int64 usecNow);
// The number the next sequenced packet takes (1 or 2 on a fresh connection); never fails.
int64 Tracker_NextSendPktNum(const CKelvoNetworkConnectionBase &conn);
void Tracker_SetNextSendPktNum(CKelvoNetworkConnectionBase &conn, int64 n);
// The peer's protocol version as a handshake recorded it; 0 while unknown.
uint32 Tracker_PeerProtocolVersion(const CKelvoNetworkConnectionBase &conn);
void Tracker_SetPeerProtocolVersion(CKelvoNetworkConnectionBase &conn, uint32 nVersion);
// Packets counted in the receive totals; 0 when none has arrived.
int64 Tracker_PacketsReceived(const CKelvoNetworkConnectionBase &conn);
// A round-trip sample (ms) received at usecNow.
void Tracker_RecordPing(CKelvoNetworkConnectionBase &conn, int nPingMS, int64 usecNow);

} // namespace KelvoNetworkingSocketsLib
