// The demo host's side of pairing and streaming requests, on OpenSSL's EVP interfaces directly
// (not the client's crypto layer), so that a misreading shared with the client shows.
//
// LAN pairing: the PIN is read from a file at each authorization request (the host's "typing"
// of the PIN the device shows); until there is one the answer is InProgress. With the PIN the
// host makes an X25519 key pair and answers with its masked public key and a device token under
// the shared key; escrow mode instead decrypts the RSA-OAEP ticket with its private key, checks
// the PIN in it and takes its payload. The key is filed (mode 0600, temporary name then rename,
// folder 0700) when the device confirms it. A repeated request (the device lost the answer)
// gets the same answer again until the device confirms it.
//
// Streaming requests: Unauthorized without a filed key or with a device token that is not this
// device's id under it; optionally PIN required unless the request's PIN decrypts to the
// configured one; optionally Busy for the first N requests or a fixed result; otherwise a grant
// with a fresh 32- or 16-byte session key, which the stream side then requires.
//
// Proofs on demand: a word in the proof file ("proof" or "update") sends a proof request to the
// device of the outstanding request; the answer is checked and, with update, both keys rotate.
//
// Lines of the discovery log: "pairing \t <event> \t <detail>", never a PIN or a key.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "kbase/ktypes.h"

class CMsgRemoteClientBroadcastHeader;

struct CDemoPairingOptions
{
	bool m_bEnabled = false;
	std::string m_sStoreFolder;       // pairing keys, one file per device
	std::string m_sPINFile;           // the PIN typed on the host
	std::string m_sEscrowKeyFile;     // PEM RSA private key: escrow mode
	std::string m_sStreamingPINFile;  // when set, streaming needs this PIN
	std::string m_sProofFile;         // words that ask for proofs
	std::string m_sGrantKeyFile;      // for tests: the granted session key as hex (mode 0600)
	int m_cubSessionKey = 32;
	int m_nBusyRepeats = 0;           // the first N requests are answered Busy
	int m_nStreamResult = -1;         // >= 0: every request answered with it
};

// Takes the --pairing options out of argv: --pairing, --pairing-store DIR, --pairing-pin-file
// PATH, --pairing-escrow-key PATH, --pairing-streaming-pin-file PATH, --pairing-proof-file PATH,
// --pairing-session-key-bytes 16|32, --pairing-busy N, --pairing-result N, --pairing-grant-key-file PATH. False with a reason.
bool BTakeDemoPairingOptions(std::vector<std::string> *pvecArgs, CDemoPairingOptions *pOptions, std::string *pError);
const char *GetDemoPairingUsage();

class CDemoPairingHost
{
public:
	// Sends a frame body of a type to the device the reply is for (its address as the responder
	// keeps it).
	typedef std::function<void(int nType, const std::string &sBody)> Reply_t;
	// The granted session key goes to the stream side through this.
	typedef std::function<void(const std::vector<uint8> &key)> Grant_t;

	// False with the reason in *pError when the key store folder cannot be made or the escrow
	// key file cannot be read.
	bool BInit(const CDemoPairingOptions &options, uint64 ulHostKelvoID, uint16 usStreamPort, Grant_t fnGrant, std::string *pError);
	// A frame other than a discovery request; false when it is not one of pairing's.
	bool BHandleFrame(uint64 ulDeviceID, int nType, const std::string &sBody, const Reply_t &fnReply);
	// Polls the proof file; returns the device id the proof request goes to and its body. 0 when
	// there is no proof file, it is empty, or no device asked (*pBody untouched).
	uint64 PollProof(std::string *pBody);
	void SetLog(std::function<void(const std::string &)> fnLog) { m_fnLog = std::move(fnLog); }

private:
	void HandleAuthorizationRequest(uint64 ulDeviceID, const std::string &sBody, const Reply_t &fnReply);
	void HandleStreamingRequest(uint64 ulDeviceID, const std::string &sBody, const Reply_t &fnReply);
	void HandleProofResponse(uint64 ulDeviceID, const std::string &sBody);
	// The device's stored key (32 bytes from 64 hex digits). False when there is none or the
	// file holds anything else.
	bool BLoadKey(uint64 ulDeviceID, std::string *pKey) const;
	// As BWritePrivate to the device's key file.
	bool BSaveKey(uint64 ulDeviceID, const std::string &sKey);
	// sKey as hex and a newline, mode 0600, by temporary name and rename. False when any step
	// fails; the temporary file is removed and the target left as it was.
	static bool BWritePrivate(const std::string &sPath, const std::string &sKey);
	void Log(const std::string &sEvent, const std::string &sDetail);

	CDemoPairingOptions m_Options;
	uint64 m_ulKelvoID = 0;
	uint16 m_usStreamPort = 0;
	Grant_t m_fnGrant;
	std::function<void(const std::string &)> m_fnLog;
	std::string m_sEscrowKeyPEM;

	// Pairing in progress with one device.
	uint64 m_ulPairingDevice = 0;
	std::string m_sLastAuthKey, m_sLastPIN, m_sPendingKey;
	// The last answer to the device's request, sent again for a repeat; emptied when the device
	// confirms it.
	std::string m_sLastAnswer;
	int m_nDenied = 0;

	// The outstanding streaming request.
	uint64 m_ulRequestDevice = 0;
	uint32 m_unRequestID = 0;
	std::string m_sGrantBody;
	int m_cRequests = 0;
	std::map<uint32, bool> m_mapSeenRequests;

	// The outstanding proof.
	std::string m_sChallenge;
	bool m_bUpdate = false;
};
