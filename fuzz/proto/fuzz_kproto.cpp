// Arbitrary bytes as every top-level stream protocol message, as the discovery header, the
// discovery bodies the client reads and the remote-client service's envelope, as each message
// file, as a raw video packet, a discovery ping payload and a profile URL template; also as the
// player-side HID messages, settings file and font package, and the store's GetItems reply; and
// as every top-level message of the networking library's and the relay network's schemas.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/stubs/logging.h>

#include "common/proto/streamfiles.h"
#include "common/proto/streammessages.h"
#include "common/proto/streampayloads.h"
#include "kelvomessages_remoteclient_discovery.pb.h"
#include "kelvomessages_remoteclient_service_messages.pb.h"
#include "kelvomessages_hiddevices.pb.h"
#include "kelvomessages_storebrowse.pb.h"
#include "kelvomessages_streamplayer.pb.h"
#include "kelvodatagram_messages_auth.pb.h"
#include "kelvodatagram_messages_qrn.pb.h"
#include "kelvonetworkingsockets_messages.pb.h"
#include "kelvonetworkingsockets_messages_certs.pb.h"
#include "kelvonetworkingsockets_messages_udp.pb.h"
#include "uifontfile_format.pb.h"

// What parsed must serialize and parse back to the same bytes (unknown fields included).
static void CheckRoundTrip(const google::protobuf::Message &prototype, const uint8_t *pubData, size_t cubData)
{
	std::unique_ptr<google::protobuf::Message> pMsg(prototype.New());
	if (!pMsg->ParseFromArray(pubData, int(cubData)))
		return;
	const std::string sBytes = pMsg->SerializeAsString();
	std::unique_ptr<google::protobuf::Message> pAgain(prototype.New());
	if (!pAgain->ParseFromString(sBytes) || pAgain->SerializeAsString() != sBytes)
		__builtin_trap();
}

// Parse failures of required fields are the common case here; keep protobuf's log quiet.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
	google::protobuf::SetLogHandler(nullptr);
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pubData, size_t cubData)
{
	const google::protobuf::FileDescriptor *pFile = CStreamingClientConfig::descriptor()->file();
	for (int i = 0; i < pFile->message_type_count(); ++i) {
		const google::protobuf::Message *pPrototype =
			google::protobuf::MessageFactory::generated_factory()->GetPrototype(pFile->message_type(i));
		std::unique_ptr<google::protobuf::Message> pMsg(pPrototype->New());
		if (!pMsg->ParseFromArray(pubData, int(cubData)))
			continue;
		// What parsed must serialize and parse back to the same size.
		const std::string sBytes = pMsg->SerializeAsString();
		std::unique_ptr<google::protobuf::Message> pAgain(pPrototype->New());
		if (!pAgain->ParseFromString(sBytes) || pAgain->ByteSizeLong() != sBytes.size())
			__builtin_trap();
	}

	// Player-side input: host HID commands, our own HID messages, the settings file on disk and
	// the UI font package.
	CheckRoundTrip(CHIDMessageToRemote::default_instance(), pubData, cubData);
	CheckRoundTrip(CHIDMessageFromRemote::default_instance(), pubData, cubData);
	CheckRoundTrip(CStreamPlayerConfig::default_instance(), pubData, cubData);
	CheckRoundTrip(CUIFontFilePackagePB::default_instance(), pubData, cubData);
	// The store's reply to the artwork query comes from a web server.
	CheckRoundTrip(CStoreBrowse_GetItems_Response::default_instance(), pubData, cubData);
	// Everything the networking library reads from a peer, a relay router or a signalling
	// channel: certificates, handshakes, statistics, signals, tickets and relay messages.
	for (const google::protobuf::FileDescriptor *pNetFile :
		{ CMsgKelvoDatagramCertificate::descriptor()->file(), CMsgKelvoDatagramSessionCryptInfo::descriptor()->file(),
			CMsgKelvoSockets_UDP_Stats::descriptor()->file(), CMsgKelvoDatagramRelayAuthTicket::descriptor()->file(),
			CMsgKelvoDatagramConnectionClosed::descriptor()->file() })
		for (int i = 0; i < pNetFile->message_type_count(); ++i)
			CheckRoundTrip(*google::protobuf::MessageFactory::generated_factory()->GetPrototype(pNetFile->message_type(i)), pubData, cubData);
	// What the server manager, the transport signalling and the remote-client session parse from
	// outside input; partial parses too, as the authorization and streaming responses are used so.
	{
		CMsgRemoteClientBroadcastHeader header;
		CMsgRemoteClientBroadcastStatus status;
		CMsgRemoteDeviceAuthorizationResponse authorization;
		CMsgRemoteDeviceStreamingResponse streaming;
		CMsgRemoteDeviceStreamingProgress progress;
		CMsgRemoteDeviceProofRequest proof;
		CMsgRemoteDeviceStreamTransportSignal signal;
		CCMRemoteClient_ServerMessage envelope;
		google::protobuf::Message *rgpMsgs[] = { &header, &status, &authorization, &streaming, &progress, &proof, &signal, &envelope };
		bool bEnvelopeParsed = false;
		for (google::protobuf::Message *pMsg : rgpMsgs) {
			if (!pMsg->ParsePartialFromArray(pubData, int(cubData)))
				continue;
			bEnvelopeParsed = pMsg == &envelope;
			const std::string sBytes = pMsg->SerializePartialAsString();
			std::unique_ptr<google::protobuf::Message> pAgain(pMsg->New());
			if (!pAgain->ParsePartialFromString(sBytes) || pAgain->ByteSizeLong() != sBytes.size())
				__builtin_trap();
		}
		// What a failed parse leaves behind is never used (the session drops such a frame).
		if (bEnvelopeParsed && envelope.Message_case() == CCMRemoteClient_ServerMessage::kReplyPacket)
			for (const std::string &sPayload : envelope.reply_packet().payload())
				if (sPayload.size() > cubData)
					__builtin_trap();
	}

	CStreamingClientConfig config;
	ParseStreamFileBytes(pubData, cubData, &config);
	CStreamingSessionStats stats;
	ParseStreamFileBytes(pubData, cubData, &stats);
	CControllerPersonalizationUpdateMsg personalization;
	ParseStreamFileBytes(pubData, cubData, &personalization);
	CRecordedInputStream stream;
	ParseStreamFileBytes(pubData, cubData, &stream);
	for (const CRecordedInput &entry : stream.entries()) {
		int nType = 0;
		const google::protobuf::Message *pSend = GetRecordedInputMessageToSend(entry, &nType);
		if (pSend && (nType != entry.type() || BStreamControlMessageIsClear(nType)))
			__builtin_trap();
	}

	RawVideoPicture_t picture;
	if (BParseRawVideoPacket(pubData, cubData, &picture) &&
		(picture.m_pubPicture < pubData || picture.m_pubPicture + picture.m_cubPicture > pubData + cubData))
		__builtin_trap();

	std::string sReply;
	if (cubData <= 0xFFFFFFFFu && BBuildDiscoveryPingReply(pubData, uint32_t(cubData), uint32_t(cubData) + 13, 13, 1472, &sReply) &&
		13 + sReply.size() > 1472 && sReply.size() > 64)
		__builtin_trap();

	const std::string sText(reinterpret_cast<const char *>(pubData), cubData);
	std::string sURL;
	BExpandMiniProfileLocation(sText, 12345, &sURL);
	BExpandAvatarLocation(sText, sText, &sURL);

	for (int nType = 0; nType < 256; ++nType)
		if (cubData > 0 && nType == pubData[0] && GetStreamControlMessagePrototype(nType)) {
			std::unique_ptr<google::protobuf::Message> pMsg(GetStreamControlMessagePrototype(nType)->New());
			pMsg->ParseFromArray(pubData + 1, int(cubData - 1));
		}
	return 0;
}
