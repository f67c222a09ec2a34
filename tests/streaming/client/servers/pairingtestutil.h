// Helpers of the pairing tests: a manager whose socket is a pair of queues and that keeps every
// frame it sends, frames taken apart without the manager's codec, the host's side of the key
// exchange and the grant, and a capture of the log lines.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "common/crypto/crypto.h"
#include "kelvomessages_remoteclient_discovery.pb.h"
#include "tests/streaming/client/servers/servermanagertestutil.h"

struct PairingSent_t
{
	CMsgRemoteClientBroadcastHeader m_header;
	std::string m_sBody;
	CIPAndPort m_adr;
};

class CPairingTestManager : public CServerManager
{
public:
	std::vector<PairingSent_t> m_vecSent;
	std::deque<std::pair<CIPAndPort, std::string>> m_queueIncoming;

	using CServerManager::BHandleKeyExchangeAuthorization;
	using CServerManager::HandleAuthorizationResponse;
	using CServerManager::HandleProofRequest;
	using CServerManager::HandleStreamingResponse;

	// The frames of one type sent so far, bodies parsed.
	template <class T>
	std::vector<T> Sent(int nType) const
	{
		std::vector<T> vec;
		for (const PairingSent_t &s : m_vecSent)
			if (int(s.m_header.msg_type()) == nType) {
				T msg;
				EXPECT_TRUE(msg.ParseFromString(s.m_sBody));
				vec.push_back(msg);
			}
		return vec;
	}
	size_t CountSent(int nType) const
	{
		size_t c = 0;
		for (const PairingSent_t &s : m_vecSent)
			c += int(s.m_header.msg_type()) == nType;
		return c;
	}
	const PairingSent_t *LastSent(int nType) const
	{
		for (auto it = m_vecSent.rbegin(); it != m_vecSent.rend(); ++it)
			if (int(it->m_header.msg_type()) == nType)
				return &*it;
		return nullptr;
	}

protected:
	bool BCreateDiscoverySocket() override { return true; }
	void DestroyDiscoverySocket() override {}
	bool BReceiveDatagram(CIPAndPort &adrFrom, CUtlBuffer &buf) override
	{
		if (m_queueIncoming.empty())
			return false;
		adrFrom = m_queueIncoming.front().first;
		buf.Clear();
		buf.Put(m_queueIncoming.front().second.data(), int(m_queueIncoming.front().second.size()));
		m_queueIncoming.pop_front();
		return true;
	}
	bool BSendDatagram(const CUtlBuffer &buf, const CIPAndPort &adrTo) override
	{
		const std::string s(static_cast<const char *>(buf.Base()), size_t(buf.TellPut()));
		auto u32 = [&](size_t at) {
			return uint32(uint8(s[at])) | uint32(uint8(s[at + 1])) << 8 | uint32(uint8(s[at + 2])) << 16 |
			       uint32(uint8(s[at + 3])) << 24;
		};
		PairingSent_t sent;
		sent.m_adr = adrTo;
		EXPECT_GE(s.size(), 16u);
		if (s.size() >= 16 && u32(0) == 0xFFFFFFFFu && u32(4) == 0xA05F4C21u) {
			const uint32 cubHeader = u32(8);
			EXPECT_TRUE(sent.m_header.ParseFromString(s.substr(12, cubHeader)));
			EXPECT_EQ(size_t(u32(12 + cubHeader)), s.size() - 16 - cubHeader);
			sent.m_sBody = s.substr(16 + cubHeader);
		}
		m_vecSent.push_back(sent);
		return true;
	}
};

// Every log line while it lives.
class CPairingLogCapture
{
public:
	CPairingLogCapture()
	{
		SDL_LogGetOutputFunction(&m_pfnOld, &m_pOld);
		SDL_LogSetOutputFunction(&CPairingLogCapture::Output, this);
	}
	~CPairingLogCapture() { SDL_LogSetOutputFunction(m_pfnOld, m_pOld); }
	std::vector<std::string> Lines()
	{
		std::lock_guard<std::mutex> l(m_mutex);
		return m_vecLines;
	}
	bool BAnyContains(const std::string &s)
	{
		for (const std::string &sLine : Lines())
			if (sLine.find(s) != std::string::npos)
				return true;
		return false;
	}

private:
	static void Output(void *p, int, SDL_LogPriority, const char *psz)
	{
		CPairingLogCapture *pThis = static_cast<CPairingLogCapture *>(p);
		std::lock_guard<std::mutex> l(pThis->m_mutex);
		pThis->m_vecLines.push_back(psz ? psz : "");
	}
	SDL_LogOutputFunction m_pfnOld = nullptr;
	void *m_pOld = nullptr;
	std::mutex m_mutex;
	std::vector<std::string> m_vecLines;
};

inline std::string Sha256(const std::string &s)
{
	uint8 rgub[32];
	CCrypto::SHA256(reinterpret_cast<const uint8 *>(s.data()), s.size(), rgub);
	return std::string(reinterpret_cast<const char *>(rgub), 32);
}

inline std::string XorBytes(std::string a, const std::string &b)
{
	for (size_t i = 0; i < a.size() && i < b.size(); ++i)
		a[i] = char(a[i] ^ b[i]);
	return a;
}

inline std::string AesEncrypt(const std::string &sPlain, const std::string &sKey)
{
	std::string s(sPlain.size() + 64, '\0');
	uint32 cub = uint32(s.size());
	EXPECT_TRUE(CCrypto::AESCBCEncrypt(reinterpret_cast<const uint8 *>(sPlain.data()), uint32(sPlain.size()),
	                                   reinterpret_cast<uint8 *>(&s[0]), &cub, reinterpret_cast<const uint8 *>(sKey.data()),
	                                   uint32(sKey.size())));
	s.resize(cub);
	return s;
}

inline bool BAesDecrypt(const std::string &sCipher, const std::string &sKey, std::string *pPlain)
{
	std::string s(sCipher.size() + 16, '\0');
	uint32 cub = uint32(s.size());
	if (!CCrypto::AESCBCDecrypt(reinterpret_cast<const uint8 *>(sCipher.data()), uint32(sCipher.size()),
	                            reinterpret_cast<uint8 *>(&s[0]), &cub, reinterpret_cast<const uint8 *>(sKey.data()),
	                            uint32(sKey.size())))
		return false;
	s.resize(cub);
	*pPlain = s;
	return true;
}

inline std::string LittleEndian64(uint64 u)
{
	std::string s;
	for (int i = 0; i < 8; ++i)
		s.push_back(char(uint8(u >> (8 * i))));
	return s;
}

// The host's side of a key exchange: its answer to the client's masked key, and the shared key.
struct HostExchange_t
{
	CMsgRemoteDeviceAuthorizationResponse m_response;
	std::string m_sSharedKey;
};

inline HostExchange_t HostKeyExchange(const std::string &sClientAuthKey, const std::string &sPIN, uint64 ulDeviceID,
                                      uint64 ulKelvoID)
{
	HostExchange_t x;
	CECKeyExchangePublicKey clientKey, hostPublic;
	CECKeyExchangePrivateKey hostPrivate;
	EXPECT_TRUE(clientKey.SetRawData(XorBytes(sClientAuthKey, Sha256(sPIN)).data(), 32));
	CCrypto::MakeKeyExchangeKeyPair(&hostPublic, &hostPrivate);
	uint8 rgubShared[32];
	EXPECT_TRUE(CCrypto::DeriveX25519SharedKey(hostPrivate, clientKey, rgubShared));
	x.m_sSharedKey.assign(reinterpret_cast<const char *>(rgubShared), 32);
	std::string sHostPublic;
	hostPublic.GetRawDataAsStdString(&sHostPublic);
	x.m_response.set_result(k_ERemoteDeviceAuthorizationSuccess);
	x.m_response.set_kelvoid(ulKelvoID);
	x.m_response.set_auth_key(XorBytes(sHostPublic, Sha256(sPIN)));
	x.m_response.set_device_token(AesEncrypt(LittleEndian64(ulDeviceID), x.m_sSharedKey));
	return x;
}

inline std::string HexText(const std::string &s)
{
	static const char k_rgch[] = "0123456789abcdef";
	std::string sHex;
	for (char ch : s) {
		sHex.push_back(k_rgch[uint8(ch) >> 4]);
		sHex.push_back(k_rgch[uint8(ch) & 15]);
	}
	return sHex;
}

// True when the text shows the PIN as a number of its own. A 4-digit PIN turns up by
// chance inside the long decimal IDs the log prints; that is not the PIN leaking.
inline bool BShowsPIN(const std::string &sText, const std::string &sPIN)
{
	auto bDigit = [](char ch) { return ch >= '0' && ch <= '9'; };
	for (size_t nAt = sText.find(sPIN); nAt != std::string::npos; nAt = sText.find(sPIN, nAt + 1)) {
		const bool bDigitBefore = nAt > 0 && bDigit(sText[nAt - 1]);
		const size_t nEnd = nAt + sPIN.size();
		const bool bDigitAfter = nEnd < sText.size() && bDigit(sText[nEnd]);
		if (!bDigitBefore && !bDigitAfter)
			return true;
	}
	return false;
}
