// The discovery socket where broadcasts cannot be sent: a network namespace with only loopback up
// (no broadcast route). A known host on loopback answers the socket's unicast request; a failed
// broadcast right after must not cost the socket, its port or that answer, and later answers to
// the same port still arrive.
//
// The outer run (what ctest starts) re-executes this binary under `unshare --net`; the inner run
// works in that private namespace, which goes with it.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "kutil/utlbuffer.h"
#include "streaming/client/servers/discoverysocket.h"
#include "tests/common/selfrerun.h"
#include "tests/common/testneeds.h"

namespace
{
const char k_szInnerRunVariable[] = "KL_DISCOVERYSOCKET_NETNS_INNER";

bool BInnerRun()
{
	const char *psz = getenv(k_szInnerRunVariable);
	return psz && std::string(psz) == "1";
}

// A plain UDP socket on 127.0.0.1 standing for the known host.
class CLoopbackHost
{
public:
	CLoopbackHost()
	{
		m_hSocket = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
		sockaddr_in adr = {};
		adr.sin_family = AF_INET;
		adr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
		socklen_t cub = sizeof(adr);
		if (m_hSocket < 0 || bind(m_hSocket, reinterpret_cast<sockaddr *>(&adr), sizeof(adr)) != 0 ||
		    getsockname(m_hSocket, reinterpret_cast<sockaddr *>(&adr), &cub) != 0)
			return;
		m_usPort = ntohs(adr.sin_port);
	}
	~CLoopbackHost()
	{
		if (m_hSocket >= 0)
			close(m_hSocket);
	}
	uint16 Port() const { return m_usPort; }
	// Waits (bounded) for one request and remembers where it came from.
	bool BReceiveRequest(std::string *psRequest)
	{
		pollfd pfd = {m_hSocket, POLLIN, 0};
		if (poll(&pfd, 1, 20000) != 1)
			return false;
		char rgch[1500];
		m_cubFrom = sizeof(m_from);
		ssize_t cub = recvfrom(m_hSocket, rgch, sizeof(rgch), 0, reinterpret_cast<sockaddr *>(&m_from), &m_cubFrom);
		if (cub < 0)
			return false;
		psRequest->assign(rgch, (size_t)cub);
		return true;
	}
	bool BAnswer(const std::string &sAnswer)
	{
		return sendto(m_hSocket, sAnswer.data(), sAnswer.size(), 0, reinterpret_cast<sockaddr *>(&m_from), m_cubFrom) ==
		       (ssize_t)sAnswer.size();
	}

private:
	int m_hSocket = -1;
	uint16 m_usPort = 0;
	sockaddr_storage m_from = {};
	socklen_t m_cubFrom = 0;
};

CUtlBuffer Bytes(const std::string &s)
{
	CUtlBuffer buf;
	buf.Put(s.data(), (int)s.size());
	return buf;
}

// The next datagram the discovery socket receives, waiting up to 20 s for it.
bool BReceiveWithin(CDiscoverySocket &socket, std::string *psData)
{
	for (int i = 0; i < 2000; ++i) {
		CIPAndPort adrFrom;
		CUtlBuffer buf;
		if (socket.BReceive(adrFrom, buf)) {
			psData->assign((const char *)buf.Base(), (size_t)buf.TellPut());
			return true;
		}
		std::this_thread::sleep_for(std::chrono::milliseconds(10));
	}
	return false;
}
} // namespace

TEST(DiscoverySocketNetns, FailedBroadcastKeepsTheSocketAndTheUnicastAnswers)
{
	if (!BInnerRun()) {
		KL_SKIP_UNLESS_MACHINE_HAS("netns", testneeds::BMachineMakesNetworkNamespaces(),
		                           "the socket runs in a network namespace with only loopback");
		bool bPassed = false;
		std::string sOutput = RunSelfInNewNamespace("--net", std::string(k_szInnerRunVariable) + "=1",
		                                            "DiscoverySocketNetns.FailedBroadcastKeepsTheSocketAndTheUnicastAnswers",
		                                            1, &bPassed);
		EXPECT_TRUE(bPassed) << sOutput;
		return;
	}
	ASSERT_EQ(system("ip link set lo up"), 0);
	// Only loopback: a broadcast has no route here.
	ASSERT_EQ(RunCommandOutput("ip -4 route show table main"), "");

	CLoopbackHost host;
	ASSERT_NE(host.Port(), 0);
	CDiscoverySocket socket;
	ASSERT_TRUE(socket.BCreate());
	const int hBefore = socket.GetHandle();
	CIPAddress loopback;
	loopback.SetIPv4(INADDR_LOOPBACK);
	const CIPAndPort adrHost(loopback, host.Port());

	// The request to the known host goes out; its answer waits on the socket while the round's
	// broadcast fails.
	ASSERT_TRUE(socket.BSend(Bytes("request"), adrHost));
	std::string sRequest;
	ASSERT_TRUE(host.BReceiveRequest(&sRequest));
	EXPECT_EQ(sRequest, "request");
	ASSERT_TRUE(host.BAnswer("status 1"));
	std::this_thread::sleep_for(std::chrono::milliseconds(50));

	CIPAddress broadcast;
	broadcast.SetIPv4(0xFFFFFFFFu);
	EXPECT_FALSE(socket.BSend(Bytes("broadcast"), CIPAndPort(broadcast, k_nDiscoveryPort)));
	EXPECT_EQ(socket.GetHandle(), hBefore) << "the socket was recreated";
	std::string sAnswer;
	ASSERT_TRUE(BReceiveWithin(socket, &sAnswer)) << "the unicast answer was lost";
	EXPECT_EQ(sAnswer, "status 1");

	// The host keeps answering the same port; the answers keep arriving.
	ASSERT_TRUE(host.BAnswer("status 2"));
	ASSERT_TRUE(BReceiveWithin(socket, &sAnswer));
	EXPECT_EQ(sAnswer, "status 2");
}
