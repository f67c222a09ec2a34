// Message-type names and the control-message table.
#include "common/proto/streammessages.h"

#include <google/protobuf/descriptor.h>

#include <array>

const char *GetStreamMessageTypeName(int nChannel, int nMessageType)
{
	const google::protobuf::EnumDescriptor *pEnum;
	switch (nChannel) {
	case k_EStreamChannelDiscovery:
		pEnum = EStreamDiscoveryMessage_descriptor();
		break;
	case k_EStreamChannelControl:
		pEnum = EStreamControlMessage_descriptor();
		break;
	case k_EStreamChannelStats:
		pEnum = EStreamStatsMessage_descriptor();
		break;
	default:
		pEnum = EStreamDataMessage_descriptor();
		break;
	}
	const google::protobuf::EnumValueDescriptor *pValue = pEnum->FindValueByNumber(nMessageType);
	return pValue ? pValue->name().c_str() : "UNKNOWN";
}

namespace {


constexpr uint32 k_unSessionStates = StreamSessionStateBit(k_nStreamSessionStateIdle) |
	StreamSessionStateBit(k_nStreamSessionStateConnecting) | StreamSessionStateBit(k_nStreamSessionStateStreamStarting) |
	StreamSessionStateBit(k_nStreamSessionStateStreaming) | StreamSessionStateBit(k_nStreamSessionStateStreamStopping);

struct ControlRow_t
{
	int nType;
	const char *pszClass;
	EStreamControlDirection eDirection;
	uint32 unAcceptingStates;
	bool bWithoutParsing;
};

constexpr EStreamControlDirection ToHost = k_EStreamControlDirectionToHost;
constexpr EStreamControlDirection ToClient = k_EStreamControlDirectionToClient;
constexpr EStreamControlDirection Both = k_EStreamControlDirectionBoth;
constexpr EStreamControlDirection None = k_EStreamControlDirectionNone;

// Every type that carries a class. Types the client receives name the states whose dispatcher
// takes them; sent-only types are accepted nowhere.
const ControlRow_t k_rgControlRows[] = {
	{ 1, "CAuthenticationRequestMsg", ToHost, 0, false },
	{ 2, "CAuthenticationResponseMsg", ToClient, StreamSessionStateBit(k_nStreamSessionStateAuthenticating), false },
	{ 3, "CNegotiationInitMsg", ToClient, StreamSessionStateBit(k_nStreamSessionStateNegotiating), false },
	{ 4, "CNegotiationSetConfigMsg", Both, StreamSessionStateBit(k_nStreamSessionStateNegotiating), false },
	{ 5, "CNegotiationCompleteMsg", ToHost, 0, false },
	{ 6, "CClientHandshakeMsg", ToHost, 0, false },
	{ 7, "CServerHandshakeMsg", ToClient, StreamSessionStateBit(k_nStreamSessionStateHandshake), false },
	{ 8, "CStartNetworkTestMsg", ToHost, 0, false },
	// Keep-alives are dropped on arrival and never reach the dispatcher.
	{ 9, "CKeepAliveMsg", Both, 0, false },
	{ 50, "CStartAudioDataMsg", ToClient, k_unSessionStates, false },
	{ 51, "CStopAudioDataMsg", ToClient, k_unSessionStates, false },
	{ 52, "CStartVideoDataMsg", ToClient, k_unSessionStates, false },
	{ 53, "CStopVideoDataMsg", ToClient, k_unSessionStates, false },
	{ 54, "CInputMouseMotionMsg", ToHost, 0, false },
	{ 55, "CInputMouseWheelMsg", ToHost, 0, false },
	{ 56, "CInputMouseDownMsg", ToHost, 0, false },
	{ 57, "CInputMouseUpMsg", ToHost, 0, false },
	{ 58, "CInputKeyDownMsg", ToHost, 0, false },
	{ 59, "CInputKeyUpMsg", ToHost, 0, false },
	{ 63, "CShowCursorMsg", ToClient, k_unSessionStates, false },
	{ 64, "CHideCursorMsg", ToClient, k_unSessionStates, false },
	{ 65, "CSetCursorMsg", ToClient, k_unSessionStates, false },
	{ 66, "CGetCursorImageMsg", ToHost, 0, false },
	{ 67, "CSetCursorImageMsg", ToClient, k_unSessionStates, false },
	{ 68, "CDeleteCursorMsg", ToClient, k_unSessionStates, false },
	{ 69, "CSetTargetFramerateMsg", ToClient, k_unSessionStates, false },
	{ 70, "CInputLatencyTestMsg", ToHost, 0, false },
	{ 74, "COverlayEnabledMsg", ToClient, k_unSessionStates, false },
	{ 80, "CVideoDecoderInfoMsg", ToHost, 0, false },
	{ 81, "CSetTitleMsg", ToClient, k_unSessionStates, false },
	{ 82, "CSetIconMsg", ToClient, k_unSessionStates, false },
	{ 83, "CQuitRequest", ToHost, 0, false },
	{ 87, "CSetQoSMsg", ToClient, k_unSessionStates, false },
	{ 89, "CSetGammaRampMsg", ToClient, k_unSessionStates, false },
	{ 90, "CVideoEncoderInfoMsg", ToClient, k_unSessionStates, false },
	{ 94, "CSetTargetBitrateMsg", ToClient, k_unSessionStates, false },
	{ 98, "CSetActivityMsg", ToClient, k_unSessionStates, false },
	{ 99, "CSetStreamingClientConfig", Both, k_unSessionStates, false },
	{ 100, "CSystemSuspendMsg", ToClient, k_unSessionStates, false },
	{ 102, "CVirtualHereRequestMsg", ToHost, 0, false },
	{ 103, "CVirtualHereReadyMsg", ToClient, k_unSessionStates, false },
	{ 104, "CVirtualHereShareDeviceMsg", ToHost, 0, false },
	{ 105, "CSetSpectatorModeMsg", ToClient, k_unSessionStates, false },
	// Remote HID goes to the player on the sockets thread and never reaches the dispatcher.
	{ 106, "CRemoteHIDMsg", Both, 0, false },
	{ 107, "CStartAudioDataMsg", ToHost, 0, false },
	{ 108, "CStopAudioDataMsg", ToHost, 0, false },
	{ 109, "CInputTextMsg", ToHost, 0, false },
	{ 110, "CTouchConfigActiveMsg", ToClient, k_unSessionStates, false },
	{ 111, "CGetTouchConfigDataMsg", ToHost, 0, false },
	{ 112, "CSetTouchConfigDataMsg", ToClient, k_unSessionStates, false },
	{ 113, "CSaveTouchConfigLayoutMsg", ToHost, 0, false },
	{ 114, "CTouchActionSetActiveMsg", ToClient, k_unSessionStates, true },
	{ 115, "CGetTouchIconDataMsg", ToHost, 0, false },
	{ 116, "CSetTouchIconDataMsg", ToClient, k_unSessionStates, false },
	{ 117, "CInputTouchFingerDownMsg", ToHost, 0, false },
	{ 118, "CInputTouchFingerMotionMsg", ToHost, 0, false },
	{ 119, "CInputTouchFingerUpMsg", ToHost, 0, false },
	{ 120, "CSetCaptureSizeMsg", ToClient, k_unSessionStates, false },
	{ 121, "CSetFlashStateMsg", ToClient, k_unSessionStates, false },
	{ 122, "CPauseMsg", ToHost, 0, false },
	{ 123, "CResumeMsg", ToHost, 0, false },
	{ 124, "CEnableHighResCaptureMsg", ToHost, 0, false },
	{ 125, "CDisableHighResCaptureMsg", ToHost, 0, false },
	{ 126, "CToggleMagnificationMsg", ToClient, k_unSessionStates, false },
	{ 127, "CSetCapslockMsg", ToClient, k_unSessionStates, false },
	{ 128, "CSetKeymapMsg", ToClient, k_unSessionStates, false },
	{ 129, "CStopRequest", ToHost, 0, false },
	{ 130, "CTouchActionSetLayerAddedMsg", ToClient, k_unSessionStates, true },
	{ 131, "CTouchActionSetLayerRemovedMsg", ToClient, k_unSessionStates, true },
	{ 132, "CFarcastTogetherGroupUpdateMsg", ToClient, k_unSessionStates, false },
	{ 133, "CSetInputTemporarilyDisabledMsg", ToClient, k_unSessionStates, false },
	{ 134, "CSetQualityOverrideMsg", ToClient, k_unSessionStates, false },
	{ 135, "CSetBitrateOverrideMsg", ToClient, k_unSessionStates, false },
	{ 136, "CShowOnScreenKeyboardMsg", ToClient, k_unSessionStates, false },
	{ 137, "CControllerConfigMsg", Both, k_unSessionStates, false },
	{ 138, "CControllerPersonalizationUpdateMsg", ToClient, k_unSessionStates, false },
	{ 143, "CPauseControllerInputMsg", None, 0, false },
	{ 144, "CResumeControllerInputMsg", None, 0, false },
	{ 145, "CVRConnectionReady", ToClient, k_unSessionStates, false },
	{ 146, "CSetCursorScaleMsg", ToClient, k_unSessionStates, false },
	{ 147, "CCaptureFailedMsg", ToClient, k_unSessionStates, false },
	{ 148, "CStreamVideoOverflowMsg", ToHost, 0, false },
};

std::array<StreamControlMessageInfo_t, 256> BuildControlTable()
{
	std::array<StreamControlMessageInfo_t, 256> table{};
	for (int nType = 0; nType < 256; ++nType) {
		StreamControlMessageInfo_t &info = table[nType];
		info.m_nType = nType;
		info.m_bDefined = EStreamControlMessage_IsValid(nType);
		info.m_pszClass = nullptr;
		info.m_eDirection = k_EStreamControlDirectionNone;
		info.m_bEncrypted = !BStreamControlMessageIsClear(nType);
		info.m_eArrival = k_EStreamControlArrivalQueue;
		if (nType == k_EStreamControlKeepAlive)
			info.m_eArrival = k_EStreamControlArrivalDrop;
		else if (nType == k_EStreamControlRemoteHID)
			info.m_eArrival = k_EStreamControlArrivalToPlayer;
		info.m_unAcceptingStates = 0;
		info.m_bHandledWithoutParsing = false;
		info.m_bLogged = nType != k_EStreamControlShowCursor;
	}
	for (const ControlRow_t &row : k_rgControlRows) {
		StreamControlMessageInfo_t &info = table[row.nType];
		info.m_pszClass = row.pszClass;
		info.m_eDirection = row.eDirection;
		info.m_unAcceptingStates = row.unAcceptingStates;
		info.m_bHandledWithoutParsing = row.bWithoutParsing;
	}
	return table;
}

const std::array<StreamControlMessageInfo_t, 256> &ControlTable()
{
	static const std::array<StreamControlMessageInfo_t, 256> s_table = BuildControlTable();
	return s_table;
}

} // namespace

const StreamControlMessageInfo_t &GetStreamControlMessageInfo(uint8 nType)
{
	return ControlTable()[nType];
}

bool BStreamControlMessageAccepted(int nType, int nSessionState)
{
	if (nType < 0 || nType > 255 || nSessionState < 0 || nSessionState >= k_nStreamSessionStateCount)
		return false;
	return (ControlTable()[nType].m_unAcceptingStates & StreamSessionStateBit(nSessionState)) != 0;
}

const google::protobuf::Descriptor *GetStreamControlMessageDescriptor(int nType)
{
	if (nType < 0 || nType > 255)
		return nullptr;
	const char *pszClass = ControlTable()[nType].m_pszClass;
	if (!pszClass)
		return nullptr;
	// Touch the file's descriptor through a generated class so the pool has it, then look up.
	(void)CKeepAliveMsg::descriptor();
	return google::protobuf::DescriptorPool::generated_pool()->FindMessageTypeByName(pszClass);
}

const google::protobuf::Message *GetStreamControlMessagePrototype(int nType)
{
	const google::protobuf::Descriptor *pDesc = GetStreamControlMessageDescriptor(nType);
	if (!pDesc)
		return nullptr;
	return google::protobuf::MessageFactory::generated_factory()->GetPrototype(pDesc);
}
