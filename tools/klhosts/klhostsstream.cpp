// klhosts stream's stream: the session client in this process, with a player that shows nothing
// and figures printed once a second. Kept apart from the server manager's code, whose
// remote-client session states share names with the stream session's.
#include "tools/klhosts/klhostsstream.h"

#include <cstdio>

#include "kbase/platformtime.h"
#include "streaming/common/streamsocket.h"
#include "streaming/common/streamtransportudp.h"
#include "tools/klhosts/klhostsplayer.h"

// Streams from the granted host for flSeconds in this process; 0 when the stream ran.
int RunKlhostsStream(const std::vector<uint8> &key, const CIPAndPort &adr, double flSeconds, volatile sig_atomic_t *pbStop)
{
	char szAddress[128];
	adr.ToString(szAddress, sizeof(szAddress), false);
	SetStreamSocketManagerThreaded(false);
	SetStreamDecoderFactory(&CountingDecoderFactory);
	int nResult = 1;
	{
		CStreamClient client;
		CSilentPlayer player(&client);
		client.SetSessionKey(key.data(), uint32(key.size()));
		CStreamTransportUDP *pTransport = new CStreamTransportUDP;
		if (!pTransport->BInit() || !client.ConnectOverTransport(pTransport, adr)) {
			fprintf(stderr, "klhosts: could not connect to %s\n", szAddress);
			SetStreamDecoderFactory(nullptr);
			return 1;
		}
		const double flEnd = GetTimeSeconds() + flSeconds;
		double flNextPrint = GetTimeSeconds() + 1;
		bool bStreamed = false;
		while (!*pbStop && GetTimeSeconds() < flEnd && !(bStreamed && client.GetSessionState() == k_ESessionStateIdle)) {
			client.RunFrame();
			bStreamed = bStreamed || client.GetSessionState() == k_ESessionStateStreaming;
			if (GetTimeSeconds() >= flNextPrint) {
				flNextPrint += 1;
				printf("klhosts: state %s, video packets received %llu\n", CStreamClient::GetSessionStateName(client.GetSessionState()),
				       (unsigned long long)CCountingDecoder::s_cVideoFrames.load());
				fflush(stdout);
			}
		}
		nResult = bStreamed ? 0 : 1;
		if (!bStreamed)
			fprintf(stderr, "klhosts: the stream did not start (error %d)\n", player.m_nError);
		client.Disconnect();
		client.Shutdown();
		for (int i = 0; i < 20; ++i)
			RunStreamSocketManagerFrame();
	}
	SetStreamDecoderFactory(nullptr);
	ShutdownStreamSocketManager();
	return nResult;
}

