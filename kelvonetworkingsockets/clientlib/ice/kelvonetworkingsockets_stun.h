// The STUN wire layer of the library's own ICE client: one builder for every STUN message it
// sends, one attribute parser that verifies MESSAGE-INTEGRITY and FINGERPRINT on the way, the
// address attribute decoders, the FINGERPRINT's CRC-32, the long-term credential key (SASLprep
// of the password, MD5), and the self-retransmitting request object.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "kelvonetworkingsockets/kelvonetworkingsockets_internal.h"
#include "kelvonetworkingsockets/kelvonetworkingsockets_thinker.h"
#include "kutil/ipaddress.h"

namespace KelvoNetworkingSocketsLib {

class ICELocalInterface;
struct RecvPktInfo_t;

// Big-endian fields of STUN messages.
inline void STUNPutU16(uint8 *p, uint32 n)
{
    p[0] = uint8(n >> 8);
    p[1] = uint8(n);
}
inline void STUNPutU32(uint8 *p, uint32 n)
{
    p[0] = uint8(n >> 24);
    p[1] = uint8(n >> 16);
    p[2] = uint8(n >> 8);
    p[3] = uint8(n);
}
inline uint32 STUNGetU16(const uint8 *p) { return (uint32(p[0]) << 8) | p[1]; }
inline uint32 STUNGetU32(const uint8 *p) { return (uint32(p[0]) << 24) | (uint32(p[1]) << 16) | (uint32(p[2]) << 8) | p[3]; }

constexpr uint32 k_nSTUNMagicCookie = 0x2112A442;
constexpr uint32 k_nSTUNFingerprintXor = 0x5354554E;
constexpr int k_cbSTUNHeader = 20;
constexpr int k_cbSTUNTransactionID = 12;
// The request buffer, and the budget its extra attributes must fit in (each value + 4, plus 84).
constexpr int k_cbSTUNMaxMessage = 576;
constexpr int k_cbSTUNFixedOverhead = 84;
// The largest message the parser looks at (a received datagram is never longer).
constexpr int k_cbSTUNMaxParse = 2400;
constexpr int k_cbSTUNLongTermKey = 16;
// Longest SASLprep input and output accepted, in bytes.
constexpr int k_cchSTUNMaxCredential = 513;

// Transmissions of one request, the first wait, and how each wait grows (x 3 / 2).
constexpr int k_nSTUNMaxTransmissions = 5;
constexpr int64 k_usecSTUNFirstWait = 400000;

enum ESTUNMessageType : uint16
{
    k_nSTUN_BindingRequest = 0x0001,
    k_nSTUN_BindingSuccess = 0x0101,
    k_nSTUN_BindingError = 0x0111,
    k_nSTUN_AllocateRequest = 0x0003,
    k_nSTUN_RefreshRequest = 0x0004,
    k_nSTUN_CreatePermissionRequest = 0x0008,
    k_nSTUN_SendIndication = 0x0016,
    k_nSTUN_DataIndication = 0x0017,
};
// The class bits of a message type: 0x0000 request, 0x0010 indication, 0x0100 success, 0x0110 error.
constexpr uint16 k_nSTUNClassMask = 0x0110;
constexpr uint16 k_nSTUNClassSuccess = 0x0100;
constexpr uint16 k_nSTUNClassError = 0x0110;

enum ESTUNAttributeType : uint16
{
    k_nSTUNAttr_MappedAddress = 0x0001,
    k_nSTUNAttr_Username = 0x0006,
    k_nSTUNAttr_MessageIntegrity = 0x0008,
    k_nSTUNAttr_ErrorCode = 0x0009,
    k_nSTUNAttr_Lifetime = 0x000D,
    k_nSTUNAttr_XorPeerAddress = 0x0012,
    k_nSTUNAttr_Data = 0x0013,
    k_nSTUNAttr_Realm = 0x0014,
    k_nSTUNAttr_Nonce = 0x0015,
    k_nSTUNAttr_XorRelayedAddress = 0x0016,
    k_nSTUNAttr_RequestedTransport = 0x0019,
    k_nSTUNAttr_MessageIntegritySHA256 = 0x001C,
    k_nSTUNAttr_XorMappedAddress = 0x0020,
    k_nSTUNAttr_Priority = 0x0024,
    k_nSTUNAttr_UseCandidate = 0x0025,
    k_nSTUNAttr_Fingerprint = 0x8028,
    k_nSTUNAttr_IceControlled = 0x8029,
    k_nSTUNAttr_IceControlling = 0x802A,
};

// Option bits of BuildSTUNMessage.
enum STUNBuildFlags : uint32
{
    k_nSTUNBuild_NoFingerprint = 1,
    k_nSTUNBuild_MappedAddress = 2,
    k_nSTUNBuild_NoAddress = 4,
    k_nSTUNBuild_IntegritySHA1 = 8,
};

// A parsed attribute; the value points into the message it was read from.
struct STUNAttribute
{
    uint32 m_nType;
    uint32 m_cbLength;
    const uint8 *m_pValue;
};

// A message header in host order.
struct STUNHeader
{
    uint16 m_nType;
    uint16 m_cbLength;
    uint32 m_nCookie;
    uint8 m_rgubTransactionID[k_cbSTUNTransactionID];
};

class CKelvoNetworkingSocketsSTUNRequest;

// What a request's callback receives. On a time-out m_pHeader is null and there are no attributes.
struct STUNResult
{
    CKelvoNetworkingSocketsSTUNRequest *m_pRequest;
    int64 m_usecTime;
    const STUNHeader *m_pHeader;
    int m_nAttributes;
    const STUNAttribute *m_pAttributes;

    // The first attribute of that type, or null.
    const STUNAttribute *Find(uint16 nType) const;
    // Whether this is a response of the success class; false also on a time-out (no header).
    bool BSuccess() const { return m_pHeader && (m_pHeader->m_nType & k_nSTUNClassMask) == k_nSTUNClassSuccess; }
    // The ERROR-CODE number (class x 100 + number), 0 when there is none of at least 4 bytes.
    int ErrorCode() const;
};

typedef std::function<void(const STUNResult &result)> FSTUNCallback;

// Reads the 20-byte header. False: shorter than 20 bytes, top two type bits set or wrong cookie.
bool BReadSTUNHeader(const void *pMsg, int cbMsg, STUNHeader *pOut);

// Builds a message into pOut (cbOut bytes): header, the address attribute (unless flag 4;
// MAPPED-ADDRESS with flag 2), the extra attributes in order, MESSAGE-INTEGRITY (flag 8) or
// MESSAGE-INTEGRITY-SHA256 when a key is given, FINGERPRINT unless flag 1. Returns the message
// length; 0 when it does not fit in cbOut (pOut then holds no valid message).
int BuildSTUNMessage(uint8 *pOut, int cbOut, uint16 nType, uint32 nFlags, const uint8 *pTransactionID,
                     const CIPAndPort &addr, const uint8 *pKey, int cbKey, const STUNAttribute *pExtra, int nExtra);

// Appends every attribute from byte 20 on to vecOut, stopping without failure at one whose padded
// end passes the message's end. False: the message is shorter than 20 or longer than
// k_cbSTUNMaxParse bytes, an integrity attribute has the wrong length, has no key to check it or
// does not verify, or a FINGERPRINT does not match. vecOut keeps what was read either way.
bool ParseSTUNAttributes(const void *pMsg, int cbMsg, const uint8 *pKey, int cbKey, std::vector<STUNAttribute> &vecOut);

// False (out untouched): not the attribute type (MAPPED-ADDRESS, XOR-MAPPED-ADDRESS), or length
// and family are not 8 and 1 or 20 and 2. DecodeSTUNXorAddress takes any attribute type.
bool DecodeSTUNMappedAddress(const STUNAttribute &attr, CIPAndPort *pOut);
bool DecodeSTUNXorMappedAddress(const STUNAttribute &attr, const uint8 *pTransactionID, CIPAndPort *pOut);
bool DecodeSTUNXorAddress(const STUNAttribute &attr, const uint8 *pTransactionID, CIPAndPort *pOut);

// Writes an address attribute value (8 or 20 bytes) for addr into pOut (20 bytes room), XORed
// with the cookie and the transaction id when pTransactionID is given. Returns its length
// (never fails). An address that is not IPv4 is written in the IPv6 form; one of neither family
// fails an assertion first.
int WriteSTUNAddressValue(uint8 *pOut, const CIPAndPort &addr, const uint8 *pTransactionID);

// CRC-32 of IEEE 802.3; 0 for a length of 0 or less. Any thread.
uint32 STUNCrc32(const void *pData, int cbData);

// SASLprep (RFC 4013) of UTF-8 text. False: not UTF-8, over k_cchSTUNMaxCredential bytes, or
// it holds prohibited or badly mixed right-to-left characters (sOut empty).
bool STUNSASLprep(const char *pszText, std::string &sOut);
// The 16-byte long-term credential key MD5(user ":" realm ":" SASLprep(password)). False:
// SASLprep refused the password (pOut16 untouched).
bool ComputeSTUNLongTermKey(const char *pszUser, const char *pszRealm, const char *pszPassword, uint8 *pOut16);

// One STUN request that transmits itself at 0, 400, 1000, 1900 and 3250 ms until a response
// that verifies arrives or the last wait (5275 ms) ends. Lives on the service thread (global lock
// held for every call). Owned by the starter until its one callback, after which it deletes
// itself; an owner that drops it earlier deletes it (then no callback happens).
class CKelvoNetworkingSocketsSTUNRequest : public IThinker
{
public:
    // Draws the transaction id. The interface must outlive the request.
    explicit CKelvoNetworkingSocketsSTUNRequest(ICELocalInterface *pInterface);
    ~CKelvoNetworkingSocketsSTUNRequest() override;

    // Builds the message (empty when the extra attributes pass the budget: it can then only time
    // out), counts it and asks for a think now. Set the key before, the relay address after.
    void Send(uint16 nType, uint32 nFlags, FSTUNCallback fnCallback, const STUNAttribute *pExtra, int nExtra,
              const CIPAndPort &addrTarget);
    // Starts the schedule again with a transmission now.
    void Retransmit();
    void Think(int64 usecNow) override;
    // A datagram whose transaction id matches. Verified: the callback runs and the request is
    // deleted (do not touch it after). Not verified: logged and ignored, the request goes on.
    void OnResponse(const RecvPktInfo_t &info, const STUNHeader &header);

    void SetKey(const uint8 *pKey, int cbKey) { m_vecKey.assign(pKey, pKey + cbKey); }

    ICELocalInterface *m_pInterface;
    uint8 m_rgubTransactionID[k_cbSTUNTransactionID];
    CIPAndPort m_addrTarget;
    CIPAndPort m_addrRelay;
    uint16 m_nMessageType = 0;
    int m_nTransmissions = 0;
    int m_nTransmissionLimit = k_nSTUNMaxTransmissions;
    FSTUNCallback m_fnCallback;
    std::vector<uint8> m_vecKey;
    int64 m_usecLastTransmit = 0;
    int m_nPermissionCount = 0;
    uint8 m_rgubMessage[k_cbSTUNMaxMessage];
    int m_cbMessage = 0;

private:
    int64 m_usecWait = 0;
    void Finish(const STUNResult &result);
};

} // namespace KelvoNetworkingSocketsLib
