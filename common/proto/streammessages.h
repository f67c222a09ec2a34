// What a stream frame carries: printable names of message types per channel, and the table of
// control-message types that the session client sends, decrypts and dispatches by.
#pragma once

#include <google/protobuf/message.h>

#include "kbase/ktypes.h"
#include "kelvomessages_farcast.pb.h"

// The enumerator name of a message type on a channel: control types on channel 1, statistics
// types on channel 2, discovery types on channel 0 and data types on every other channel.
// "UNKNOWN" for a type the channel's enumeration does not define. Never null.
const char *GetStreamMessageTypeName(int nChannel, int nMessageType);

// Which way a control message travels, as this client uses it.
enum EStreamControlDirection
{
	k_EStreamControlDirectionNone = 0,     // not a message this program builds or reads
	k_EStreamControlDirectionToHost = 1,   // client to host
	k_EStreamControlDirectionToClient = 2, // host to client
	k_EStreamControlDirectionBoth = 3,
};

// What the session client does with a control frame the moment it arrives on the sockets
// thread, before the main thread's dispatcher sees it.
enum EStreamControlArrival
{
	k_EStreamControlArrivalQueue = 0,        // queued for the main thread's dispatcher
	k_EStreamControlArrivalDrop = 1,         // dropped at once (keep-alive)
	k_EStreamControlArrivalToPlayer = 2,     // handed straight to the player (remote HID)
};

// Session states as the session client numbers them (0 Idle .. 7 StreamStopping); the table's
// accepting-state masks have bit N for state N.
enum
{
	k_nStreamSessionStateIdle = 0,
	k_nStreamSessionStateConnecting = 1,
	k_nStreamSessionStateHandshake = 2,
	k_nStreamSessionStateAuthenticating = 3,
	k_nStreamSessionStateNegotiating = 4,
	k_nStreamSessionStateStreamStarting = 5,
	k_nStreamSessionStateStreaming = 6,
	k_nStreamSessionStateStreamStopping = 7,
	k_nStreamSessionStateCount = 8,
};
constexpr uint32 StreamSessionStateBit(int nState) { return 1u << nState; } // only for 0..7: never fails there

struct StreamControlMessageInfo_t
{
	int m_nType;                         // the type byte, 0..255
	bool m_bDefined;                     // EStreamControlMessage_IsValid(m_nType)
	const char *m_pszClass;              // generated class carried, or nullptr (obsolete, marker, undefined)
	EStreamControlDirection m_eDirection;
	bool m_bEncrypted;                   // every type except the handshakes and authentication
	EStreamControlArrival m_eArrival;
	uint32 m_unAcceptingStates;          // session states whose dispatcher takes this type
	bool m_bHandledWithoutParsing;       // taken and ignored, the body never parsed (114, 130, 131)
	bool m_bLogged;                      // "Got control packet %s" is written for it (all but ShowCursor)
};

// The table entry of one type byte; never fails: every byte 0..255 has one (undefined ones carry
// no class, are encrypted, queued and accepted in no state).
const StreamControlMessageInfo_t &GetStreamControlMessageInfo(uint8 nType);

// Whether the dispatcher hands a control frame of this type to a handler in this state.
bool BStreamControlMessageAccepted(int nType, int nSessionState);

// Whether the type travels in the clear (authentication and handshakes only).
inline bool BStreamControlMessageIsClear(int nType)
{
	return nType == k_EStreamControlAuthenticationRequest || nType == k_EStreamControlAuthenticationResponse ||
		nType == k_EStreamControlClientHandshake || nType == k_EStreamControlServerHandshake;
}

// The generated class of a control type (nullptr when it carries none); the prototype is the
// class's default instance, New() on it gives a fresh message to parse into.
const google::protobuf::Descriptor *GetStreamControlMessageDescriptor(int nType);
const google::protobuf::Message *GetStreamControlMessagePrototype(int nType);
