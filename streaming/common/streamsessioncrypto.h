// The session crypto of one stream connection: the session key, the sequence numbers of the
// encrypted control messages sent and expected, their encryption on send, and the receive path's
// decryption stage (encrypted control messages and encrypted video payloads, under one key object
// keyed once per key), and the authentication token that proves the key.
//
// One object serves one connection at a time; its owner (the session client, the network test,
// the host) attaches it to the connection, whose delivery runs every received message through
// BOpenReceivedPacket before the connection's handler sees it.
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
    // Whether a key is set (false: every encrypted message fails to encrypt and to decrypt).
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

    // Whether a control-message type travels encrypted: true for all but the authentication
    // request and response and the two handshakes (type 0 counts as encrypted).
    static bool BEncryptedControlType(int nType);
    // The one rule for a received frame: true when it uses up a receive sequence number, which is
    // exactly when it is an encrypted control message, that is a control frame with a type byte
    // whose type is encrypted. A control packet of only the 13-byte header carries no message and
    // uses up none (false).
    static bool BReceivedFrameUsesSequence(const CStreamFrame &frame);

    // Sends a control frame reliably on the connection. An encrypted type is numbered, encrypted
    // and sent under the control channel's reliable-send lock, so messages from several threads
    // enter the channel in sequence order; the number is used up only when the message entered
    // the channel (a refused send: WouldBlock, NotConnected, TooBig, leaves no gap at the peer).
    // A message that cannot be encrypted is never sent in the clear: k_EStreamSendResultFailed,
    // with *pbEncryptFailed set when given.
    EStreamSendResult SendControlFrame(CStreamConnection *pConnection, CStreamFrame &frame, bool *pbEncryptFailed = nullptr);

    // The decryption stage of the receive path (the sockets thread, or the owner replaying held
    // data under the socket manager's lock). An encrypted control message is decrypted in place,
    // using up the expected sequence number whether or not it decrypts. A data packet on the video
    // channel whose payload is flagged encrypted is opened by OpenVideoPayload. Anything else, and
    // a packet the stage has opened before, passes unchanged. False only for a control message
    // that failed ("Failed to decrypt packet %s, discarding" is logged): it must be dropped. A
    // video payload that fails still returns true, marked undecryptable, so that the decoder
    // counts the loss in its sequence.
    bool BOpenReceivedPacket(CStreamPacket *pPacket);
    // The data channel whose payloads carry the video header (0: none, nothing is opened as video;
    // raw pictures have no such header). Set by the owner under the socket manager's lock when
    // video starts and stops.
    void SetVideoPayloadChannel(uint8 nChannel) { m_nVideoChannel.store(nChannel, std::memory_order_relaxed); }
    uint8 GetVideoPayloadChannel() const { return m_nVideoChannel.load(std::memory_order_relaxed); }
    // Opens the video payload of a received data frame in place and records the outcome in its
    // packet's m_eReceivedPayload: Decrypted with the packet cut to the plain size, or
    // Undecryptable (bytes undefined, size unchanged) without a 16- or 32-byte key, for an empty
    // or partial-block ciphertext, or on bad padding. A payload not flagged encrypted, too short
    // for the video header, or already opened is left as it is.
    void OpenVideoPayload(const CStreamFrame &frame);
    // AES-CBC decryption of one video payload's bytes in place under the kept key (the video IV).
    // False, with the bytes undefined and *pcubPlain unchanged: no 16- or 32-byte key, a size that
    // is not a non-zero multiple of 16, or bad padding.
    bool BDecryptVideoPayload(uint8 *pubData, uint32 cubData, uint32 *pcubPlain);

private:
    std::vector<uint8> m_vecKey;
    // Keyed once per key: sending encrypts under the control channel's reliable-send lock,
    // receiving decrypts under m_ReceiveMutex (receipts may come from more than one thread). Its
    // AES-CBC decryption also opens the video payloads (same key, the fixed video IV).
    CStreamFrameKey m_FrameKey;
    std::atomic<uint8> m_nVideoChannel{0};
    std::mutex m_ReceiveMutex;
    std::atomic<uint64> m_nSendSequence{0};
    std::atomic<uint64> m_nReceiveSequence{0};
};
