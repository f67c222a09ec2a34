// The session crypto of one stream connection: the session key, the sequence numbers of the
// encrypted control messages sent and expected, their encryption on send and their decryption on
// receipt, and the authentication token that proves the key.
//
// One object serves one connection at a time; its owner (the session client, the network test,
// the host) attaches it to the connection, which then decrypts every received control frame
// before it reaches the connection's handler.
#pragma once

#include <atomic>
#include <mutex>
#include <vector>

#include "kbase/ktypes.h"
#include "streaming/common/streamframe.h"
#include "streaming/common/streampacket.h"

class CStreamConnection;

class CStreamSessionCrypto
{
public:
    CStreamSessionCrypto() = default;
    ~CStreamSessionCrypto();
    CStreamSessionCrypto(const CStreamSessionCrypto &) = delete;
    CStreamSessionCrypto &operator=(const CStreamSessionCrypto &) = delete;

    // Copies the key (null or empty: no key) and keys the message encryption once for it. The
    // previous key's bytes and state are wiped.
    void SetKey(const uint8 *pubKey, uint32 cubKey);
    bool BHasKey() const { return !m_vecKey.empty(); }
    // The key itself, for the payloads the session encrypts apart from control messages (video).
    const std::vector<uint8> &GetKey() const { return m_vecKey; }
    // Both sequences back to 0, as at the start of every connection.
    void ResetSequences();
    uint64 GetSendSequence() const { return m_nSendSequence.load(); }
    uint64 GetReceiveSequence() const { return m_nReceiveSequence.load(); }

    // The 32-byte authentication token of the key (HMAC-SHA256 keyed by the key over the
    // authentication label). False, nothing written, without a key.
    bool BComputeAuthenticationToken(uint8 *pOut32) const;
    // Whether a token received from the peer proves the key (compared in constant time).
    bool BCheckAuthenticationToken(const uint8 *pubToken, uint32 cubToken) const;

    // Control-message types that travel encrypted: all but the authentication request and
    // response and the two handshakes (type 0 counts as encrypted).
    static bool BEncryptedControlType(int nType);
    // The one rule for a received frame: it uses up a receive sequence number exactly when it is
    // an encrypted control message, that is a control frame with a type byte whose type is
    // encrypted. A control packet of only the 13-byte header carries no message and uses up none.
    static bool BReceivedFrameUsesSequence(const CStreamFrame &frame);

    // Sends a control frame reliably on the connection. An encrypted type is numbered, encrypted
    // and sent under the control channel's reliable-send lock, so messages from several threads
    // enter the channel in sequence order; the number is used up only when the message entered
    // the channel (a refused send: WouldBlock, NotConnected, TooBig, leaves no gap at the peer).
    // A message that cannot be encrypted is never sent in the clear: k_EStreamSendResultFailed,
    // with *pbEncryptFailed set when given.
    EStreamSendResult SendControlFrame(CStreamConnection *pConnection, CStreamFrame &frame, bool *pbEncryptFailed = nullptr);

    // Decrypts a received packet in place when it is an encrypted control message, using up the
    // expected sequence number whether or not it decrypts. False: it failed ("Failed to decrypt
    // packet %s, discarding" is logged) and must be dropped.
    bool BOpenReceivedPacket(CStreamPacket *pPacket);

private:
    std::vector<uint8> m_vecKey;
    // Keyed once per key: sending encrypts under the control channel's reliable-send lock,
    // receiving decrypts under m_ReceiveMutex (receipts may come from more than one thread).
    CStreamFrameKey m_FrameKey;
    std::mutex m_ReceiveMutex;
    std::atomic<uint64> m_nSendSequence{0};
    std::atomic<uint64> m_nReceiveSequence{0};
};
