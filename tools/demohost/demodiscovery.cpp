// The demo host's LAN discovery responder.
#include "tools/demohost/demodiscovery.h"
#include "tools/demohost/demohost_qrn.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

#include "kelvomessages_remoteclient_discovery.pb.h"
#include "tools/demohost/demohostoptions.h"
#include "tools/demohost/demopairing.h"

namespace
{
// The frame, written here on its own rather than with the client's codec, so the two ends do
// not share a misreading: FF FF FF FF, 21 4C 5F A0, u32 header length, header, u32 body length, body.
void PutU32(std::string *p, uint32 n)
{
	for (int i = 0; i < 4; ++i)
		p->push_back(char(uint8(n >> (8 * i))));
}

uint32 GetU32(const uint8 *p)
{
	return uint32(p[0]) | uint32(p[1]) << 8 | uint32(p[2]) << 16 | uint32(p[3]) << 24;
}

std::string Frame(uint64 ulClientID, int nType, const std::string &sBody)
{
	CMsgRemoteClientBroadcastHeader header;
	header.set_client_id(ulClientID);
	header.set_msg_type(ERemoteClientBroadcastMsg(nType));
	const std::string sHeader = header.SerializeAsString();
	std::string s;
	PutU32(&s, 0xFFFFFFFFu);
	PutU32(&s, 0xA05F4C21u);
	PutU32(&s, uint32(sHeader.size()));
	s += sHeader;
	PutU32(&s, uint32(sBody.size()));
	s += sBody;
	return s;
}

bool BParseFrame(const uint8 *p, size_t cub, CMsgRemoteClientBroadcastHeader *pHeader, std::string *pBody)
{
	if (cub < 12 || GetU32(p) != 0xFFFFFFFFu || GetU32(p + 4) != 0xA05F4C21u)
		return false;
	const uint32 cubHeader = GetU32(p + 8);
	if (cubHeader == 0 || cubHeader > cub - 12 || !pHeader->ParseFromArray(p + 12, int(cubHeader)))
		return false;
	const size_t ibRest = 12 + size_t(cubHeader);
	if (ibRest == cub) {
		pBody->clear();
		return true;
	}
	if (cub - ibRest < 4 || GetU32(p + ibRest) != cub - ibRest - 4)
		return false;
	pBody->assign(reinterpret_cast<const char *>(p + ibRest + 4), cub - ibRest - 4);
	return true;
}

std::string SockaddrText(const void *pAddr)
{
	char sz[INET6_ADDRSTRLEN + 32] = "?";
	const sockaddr *pSa = static_cast<const sockaddr *>(pAddr);
	if (pSa->sa_family == AF_INET) {
		const sockaddr_in *p4 = static_cast<const sockaddr_in *>(pAddr);
		char szAddr[INET_ADDRSTRLEN];
		inet_ntop(AF_INET, &p4->sin_addr, szAddr, sizeof(szAddr));
		snprintf(sz, sizeof(sz), "%s:%u", szAddr, ntohs(p4->sin_port));
	} else if (pSa->sa_family == AF_INET6) {
		const sockaddr_in6 *p6 = static_cast<const sockaddr_in6 *>(pAddr);
		char szAddr[INET6_ADDRSTRLEN];
		inet_ntop(AF_INET6, &p6->sin6_addr, szAddr, sizeof(szAddr));
		snprintf(sz, sizeof(sz), "[%s%%%u]:%u", szAddr, p6->sin6_scope_id, ntohs(p6->sin6_port));
	}
	return sz;
}

// sBindAddress: an IPv4 address (AF_INET only); empty: any.
int OpenSocket(int nFamily, int nPort, std::string *pError, const std::string &sBindAddress = std::string())
{
	int h = socket(nFamily, SOCK_DGRAM | SOCK_CLOEXEC, 0);
	if (h < 0) {
		*pError = std::string("socket: ") + strerror(errno);
		return -1;
	}
	int nOne = 1;
	setsockopt(h, SOL_SOCKET, SO_REUSEADDR, &nOne, sizeof(nOne));
	setsockopt(h, SOL_SOCKET, SO_BROADCAST, &nOne, sizeof(nOne));
	int nBind;
	if (nFamily == AF_INET) {
		setsockopt(h, IPPROTO_IP, IP_PKTINFO, &nOne, sizeof(nOne));
		sockaddr_in sin = {};
		sin.sin_family = AF_INET;
		sin.sin_port = htons(uint16(nPort));
		if (!sBindAddress.empty() && inet_pton(AF_INET, sBindAddress.c_str(), &sin.sin_addr) != 1) {
			*pError = "not an IPv4 address: " + sBindAddress;
			close(h);
			return -1;
		}
		nBind = bind(h, reinterpret_cast<sockaddr *>(&sin), sizeof(sin));
	} else {
		setsockopt(h, IPPROTO_IPV6, IPV6_V6ONLY, &nOne, sizeof(nOne));
		setsockopt(h, IPPROTO_IPV6, IPV6_RECVPKTINFO, &nOne, sizeof(nOne));
		sockaddr_in6 sin6 = {};
		sin6.sin6_family = AF_INET6;
		sin6.sin6_port = htons(uint16(nPort));
		nBind = bind(h, reinterpret_cast<sockaddr *>(&sin6), sizeof(sin6));
	}
	if (nBind != 0) {
		*pError = "bind to UDP port " + std::to_string(nPort) + ": " + strerror(errno);
		close(h);
		return -1;
	}
	return h;
}

bool BParseUint64(const std::string &s, uint64 *pu)
{
	char *pEnd = nullptr;
	errno = 0;
	unsigned long long u = strtoull(s.c_str(), &pEnd, 0);
	if (errno || !pEnd || *pEnd || s.empty())
		return false;
	*pu = u;
	return true;
}
} // namespace

bool BTakeDemoDiscoveryOptions(std::vector<std::string> *pvecArgs, CDemoDiscoveryOptions *pOptions, std::string *pError)
{
	std::vector<std::string> vecRest;
	std::vector<std::string> &vec = *pvecArgs;
	for (size_t i = 0; i < vec.size(); ++i) {
		const std::string &s = vec[i];
		if (s.rfind("--discovery", 0) != 0) {
			vecRest.push_back(s);
			continue;
		}
		pOptions->m_bEnabled = true;
		if (s == "--discovery")
			continue;
		if (s == "--discovery-wake") {
			pOptions->m_bWake = true;
			continue;
		}
		if (i + 1 >= vec.size()) {
			*pError = s + " needs a value";
			return false;
		}
		const std::string &v = vec[++i];
		uint64 u = 0;
		if (s == "--discovery-id" && BParseUint64(v, &u) && u != 0)
			pOptions->m_ulClientID = u;
		else if (s == "--discovery-kelvoid" && BParseUint64(v, &u))
			pOptions->m_ulKelvoID = u;
		else if (s == "--discovery-ostype" && BParseInteger(v, -1000000, 1000000, &pOptions->m_nOSType))
			;
		else if (s == "--discovery-name")
			pOptions->m_sHostname = v;
		else if (s == "--discovery-mac")
			pOptions->m_vecMACAddresses.push_back(v);
		else if (s == "--discovery-ip")
			pOptions->m_vecIPAddresses.push_back(v);
		else if (s == "--discovery-flags-file")
			pOptions->m_sFlagsFile = v;
		else if (s == "--discovery-log")
			pOptions->m_sLog = v;
		else if (s == "--discovery-port" && BParseUint64(v, &u) && u > 0 && u < 65536)
			pOptions->m_nPort = int(u);
		else if (s == "--discovery-bind")
			pOptions->m_sBindAddress = v;
		else {
			*pError = "bad option " + s + " " + v;
			return false;
		}
	}
	vec = vecRest;
	return true;
}

const char *GetDemoDiscoveryUsage()
{
	return "LAN discovery responder (UDP 27036):\n"
	       "  --discovery                  answer discovery requests\n"
	       "  --discovery-id N             host client id (default 0x4b4c44454d4f4831)\n"
	       "  --discovery-kelvoid N        account id of the logged-in user\n"
	       "  --discovery-name NAME        host name in the status\n"
	       "  --discovery-ostype N         OS type code in the status (default 16)\n"
	       "  --discovery-mac TEXT         a MAC address in the status (repeatable)\n"
	       "  --discovery-ip ADDRESS       an address in the status (repeatable)\n"
	       "  --discovery-flags-file PATH  words read at each answer: screen_locked games_running vr_active\n"
	       "                               farcast_active broadcasting_active no_streaming\n"
	       "  --discovery-log PATH         received datagrams, one line each\n"
	       "  --discovery-port N           listen on UDP port N instead\n"
	       "  --discovery-bind ADDRESS     listen on this IPv4 address alone\n"
	       "  --discovery-wake             count wake-up packets on UDP 9\n";
}

bool CDemoDiscoveryResponder::BStart(const CDemoDiscoveryOptions &options, std::string *pError)
{
	m_Options = options;
	m_hSocket4 = OpenSocket(AF_INET, options.m_nPort, pError, options.m_sBindAddress);
	if (options.m_sBindAddress.empty())
		m_hSocket6 = OpenSocket(AF_INET6, options.m_nPort, pError);
	else if (m_hSocket4 < 0)
		return false;
	if (m_hSocket4 < 0 && m_hSocket6 < 0)
		return false;
	if (options.m_bWake) {
		m_hWake4 = OpenSocket(AF_INET, 9, pError);
		m_hWake6 = OpenSocket(AF_INET6, 9, pError);
	}
	m_pLog = options.m_sLog.empty() ? stdout : fopen(options.m_sLog.c_str(), "w");
	if (!m_pLog) {
		*pError = "cannot open " + options.m_sLog;
		return false;
	}
	if (m_pPairing)
		m_pPairing->SetLog([this](const std::string &sLine) { Log(sLine); });
	m_thread = std::thread([this] { Run(); });
	return true;
}

void CDemoDiscoveryResponder::Stop()
{
	if (!m_thread.joinable())
		return;
	m_bStop = true;
	m_thread.join();
	// Offline: the header alone, to every client answered.
	const std::string sOffline = Frame(m_Options.m_ulClientID, k_ERemoteClientBroadcastMsgOffline, std::string());
	for (const auto &[hSocket, sAddr] : m_setClients)
		sendto(hSocket, sOffline.data(), sOffline.size(), 0, reinterpret_cast<const sockaddr *>(sAddr.data()),
		       socklen_t(sAddr.size()));
	for (int *ph : { &m_hSocket4, &m_hSocket6, &m_hWake4, &m_hWake6 }) {
		if (*ph >= 0)
			close(*ph);
		*ph = -1;
	}
	if (m_pLog && m_pLog != stdout)
		fclose(m_pLog);
	m_pLog = nullptr;
}

void CDemoDiscoveryResponder::Log(const std::string &sLine)
{
	fprintf(m_pLog, "%s\n", sLine.c_str());
	fflush(m_pLog);
}

void CDemoDiscoveryResponder::Run()
{
	while (!m_bStop) {
		pollfd rgpfd[4];
		int cfd = 0;
		for (int h : { m_hSocket4, m_hSocket6, m_hWake4, m_hWake6 })
			if (h >= 0)
				rgpfd[cfd++] = pollfd{ h, POLLIN, 0 };
		if (m_pPairing) {
			std::string sBody;
			const uint64 ulDevice = m_pPairing->PollProof(&sBody);
			auto it = m_mapDeviceAddresses.find(ulDevice);
			if (ulDevice && it != m_mapDeviceAddresses.end()) {
				const std::string sFrame = Frame(m_Options.m_ulClientID, k_ERemoteDeviceProofRequest, sBody);
				sendto(it->second.first, sFrame.data(), sFrame.size(), 0, reinterpret_cast<const sockaddr *>(it->second.second.data()),
				       socklen_t(it->second.second.size()));
			}
		}
		if (poll(rgpfd, nfds_t(cfd), 50) <= 0)
			continue;
		for (int i = 0; i < cfd; ++i) {
			if (!(rgpfd[i].revents & POLLIN))
				continue;
			uint8 rgub[2048];
			sockaddr_storage from;
			char rgchControl[256];
			iovec iov = { rgub, sizeof(rgub) };
			msghdr msg = {};
			msg.msg_name = &from;
			msg.msg_namelen = sizeof(from);
			msg.msg_iov = &iov;
			msg.msg_iovlen = 1;
			msg.msg_control = rgchControl;
			msg.msg_controllen = sizeof(rgchControl);
			ssize_t cub = recvmsg(rgpfd[i].fd, &msg, MSG_DONTWAIT);
			if (cub < 0)
				continue;
			std::string sTo = "?";
			for (cmsghdr *pc = CMSG_FIRSTHDR(&msg); pc; pc = CMSG_NXTHDR(&msg, pc)) {
				char sz[INET6_ADDRSTRLEN] = "";
				if (pc->cmsg_level == IPPROTO_IP && pc->cmsg_type == IP_PKTINFO) {
					in_pktinfo info;
					memcpy(&info, CMSG_DATA(pc), sizeof(info));
					inet_ntop(AF_INET, &info.ipi_addr, sz, sizeof(sz));
					sTo = sz;
				} else if (pc->cmsg_level == IPPROTO_IPV6 && pc->cmsg_type == IPV6_PKTINFO) {
					in6_pktinfo info;
					memcpy(&info, CMSG_DATA(pc), sizeof(info));
					inet_ntop(AF_INET6, &info.ipi6_addr, sz, sizeof(sz));
					sTo = sz;
				}
			}
			if (rgpfd[i].fd == m_hWake4 || rgpfd[i].fd == m_hWake6) {
				std::string sMAC = "invalid";
				// 6 x FF, then the same 6 bytes 16 times.
				bool bValid = cub == 102;
				for (int b = 0; bValid && b < 6; ++b)
					bValid = rgub[b] == 0xFF;
				for (int r = 1; bValid && r < 16; ++r)
					bValid = memcmp(rgub + 6, rgub + 6 + 6 * r, 6) == 0;
				if (bValid) {
					char sz[13];
					for (int b = 0; b < 6; ++b)
						snprintf(sz + 2 * b, 3, "%02x", rgub[6 + b]);
					sMAC = sz;
				}
				Log("wake\t" + SockaddrText(&from) + "\t" + sTo + "\t" + std::to_string(cub) + "\t" + sMAC);
				continue;
			}
			HandleDatagram(rgpfd[i].fd, rgub, size_t(cub), &from, msg.msg_namelen, sTo);
		}
	}
}

void CDemoDiscoveryResponder::HandleDatagram(int hSocket, const uint8 *pubData, size_t cubData, const void *pFrom,
                                             unsigned cubFrom, const std::string &sTo)
{
	CMsgRemoteClientBroadcastHeader header;
	std::string sBody;
	CMsgRemoteClientBroadcastDiscovery request;
	if (m_pQRN && BParseFrame(pubData, cubData, &header, &sBody) && header.msg_type() == k_ERemoteDeviceStreamTransportSignal) {
		Log("frame\t" + SockaddrText(pFrom) + "\t" + sTo + "\t" + std::to_string(int(header.msg_type())));
		const std::string sFrom(static_cast<const char *>(pFrom), cubFrom);
		const uint64 ulHostID = m_Options.m_ulClientID;
		m_pQRN->OnSignalFrame(sBody, [hSocket, sFrom, ulHostID](int nType, const std::string &sReply) {
			const std::string sFrame = Frame(ulHostID, nType, sReply);
			sendto(hSocket, sFrame.data(), sFrame.size(), 0, reinterpret_cast<const sockaddr *>(sFrom.data()), socklen_t(sFrom.size()));
		});
		return;
	}
	if (m_pPairing && BParseFrame(pubData, cubData, &header, &sBody) && header.msg_type() != k_ERemoteClientBroadcastMsgDiscovery) {
		const std::string sFrom(static_cast<const char *>(pFrom), cubFrom);
		if (header.client_id() != 0 && m_mapDeviceAddresses.size() < 64)
			m_mapDeviceAddresses[header.client_id()] = { hSocket, sFrom };
		Log("frame\t" + SockaddrText(pFrom) + "\t" + sTo + "\t" + std::to_string(int(header.msg_type())));
		const uint64 ulHostID = m_Options.m_ulClientID;
		if (m_pPairing->BHandleFrame(header.client_id(), int(header.msg_type()), sBody, [&](int nType, const std::string &sReply) {
			    const std::string sFrame = Frame(ulHostID, nType, sReply);
			    sendto(hSocket, sFrame.data(), sFrame.size(), 0, reinterpret_cast<const sockaddr *>(sFrom.data()), socklen_t(sFrom.size()));
		    }))
			return;
	}
	if (!BParseFrame(pubData, cubData, &header, &sBody) || header.msg_type() != k_ERemoteClientBroadcastMsgDiscovery ||
	    !request.ParseFromString(sBody)) {
		Log("other\t" + SockaddrText(pFrom) + "\t" + sTo + "\t" + std::to_string(cubData));
		return;
	}
	std::string sIDs;
	bool bNamed = request.client_ids_size() == 0;
	for (uint64 ulID : request.client_ids()) {
		sIDs += (sIDs.empty() ? "" : ",") + std::to_string(ulID);
		bNamed = bNamed || ulID == m_Options.m_ulClientID;
	}
	Log("discovery\t" + SockaddrText(pFrom) + "\t" + sTo + "\t" + std::to_string(request.seq_num()) + "\t" + sIDs);
	if (!bNamed)
		return;

	std::set<std::string> setFlags;
	if (!m_Options.m_sFlagsFile.empty()) {
		std::ifstream in(m_Options.m_sFlagsFile);
		for (std::string sWord; in >> sWord;)
			setFlags.insert(sWord);
	}
	CMsgRemoteClientBroadcastStatus status;
	status.set_version(m_Options.m_nVersion);
	status.set_min_version(6);
	status.set_hostname(m_Options.m_sHostname);
	status.set_ostype(m_Options.m_nOSType);
	status.set_is64bit(true);
	status.set_euniverse(1);
	status.set_timestamp(uint32(time(nullptr)));
	const uint32 unServices = setFlags.count("no_streaming") ? 0 : 2;
	status.set_supported_services(2);
	status.set_enabled_services(unServices);
	status.add_users()->set_kelvoid(m_Options.m_ulKelvoID);
	status.set_screen_locked(setFlags.count("screen_locked") != 0);
	status.set_games_running(setFlags.count("games_running") != 0);
	status.set_vr_active(setFlags.count("vr_active") != 0);
	status.set_farcast_active(setFlags.count("farcast_active") != 0);
	status.set_broadcasting_active(setFlags.count("broadcasting_active") != 0);
	for (const std::string &s : m_Options.m_vecMACAddresses)
		status.add_mac_addresses(s);
	for (const std::string &s : m_Options.m_vecIPAddresses)
		status.add_ip_addresses(s);
	const std::string sFrame = Frame(m_Options.m_ulClientID, k_ERemoteClientBroadcastMsgStatus, status.SerializeAsString());
	sendto(hSocket, sFrame.data(), sFrame.size(), 0, static_cast<const sockaddr *>(pFrom), socklen_t(cubFrom));
	m_setClients.insert({ hSocket, std::string(static_cast<const char *>(pFrom), cubFrom) });
}
