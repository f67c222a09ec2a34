// klhosts stream's stream: the tools' stream run with decoders that count video packets and a
// line of figures once a second. Kept apart from the server manager's code, whose remote-client
// session states share names with the stream session's.
#include "tools/klhosts/klhostsstream.h"

#include <atomic>
#include <cstdio>

#include "streaming/client/session/streamclient.h"
#include "tools/common/toolstreamclient.h"

namespace {

// Counts the video packets it is given (the count is the process's: one stream a process).
class CCountingDecoder : public IStreamDecoder
{
public:
	CCountingDecoder(IStreamDecoderReports *pReports, IStreamPlayer *pPlayer, bool bVideo) : IStreamDecoder(pReports, pPlayer), m_bVideo(bVideo) {}
	const char *GetName() const override { return "CCountingDecoder"; }
	void DecodePacket(const CStreamFrame &) override
	{
		if (m_bVideo)
			++s_cVideoFrames;
	}
	static inline std::atomic<uint64> s_cVideoFrames{ 0 };

private:
	bool m_bVideo;
};

// The stream decoder factory of this client: a counting decoder whatever the codec and size;
// never null (the session owns it).
IStreamDecoder *CountingDecoderFactory(IStreamDecoderSession *pSession, IStreamPlayer *pPlayer, bool bVideo, int, int, int)
{
	return new CCountingDecoder(pSession, pPlayer, bVideo);
}

void PrintKlhostsFigures(double, const CStreamClient &client)
{
	printf("klhosts: state %s, video packets received %llu\n", CStreamClient::GetSessionStateName(client.GetSessionState()),
	       (unsigned long long)CCountingDecoder::s_cVideoFrames.load());
}

} // namespace

int RunKlhostsStream(const std::vector<uint8> &key, const CIPAndPort &adr, double flSeconds, volatile sig_atomic_t *pbStop)
{
	ToolStream_t stream;
	stream.m_pszProgram = "klhosts";
	stream.m_vecSessionKey = key;
	stream.m_adrHost = adr;
	stream.m_flSeconds = flSeconds;
	stream.m_pbStop = pbStop;
	stream.m_pfnDecoders = &CountingDecoderFactory;
	stream.m_pfnPrintFigures = &PrintKlhostsFigures;
	return RunToolStream(stream);
}
