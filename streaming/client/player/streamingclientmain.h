// The stream client's in-process entry: one call runs one stream from its argument list (or a
// kelvolink:// invitation) to the end, on the calling thread.
#pragma once

#include <string>
#include <vector>

#include "kbase/ktypes.h"
#include "kutil/ipaddress.h"

class CStreamClient;

// Exit codes: 0 a stream that ran to its end; 1 an argument or a value that cannot be used or a
// session key that cannot be used (nothing was sent); 2 a run that could not stream (no player,
// no connection, authentication refused, no invitation found); 128 and the signal's number for a
// run that SIGINT or SIGTERM ended (as a quit: the host told, the settings saved).
enum EStreamingClientExit
{
    k_EStreamingClientExitOK = 0,
    k_EStreamingClientExitBadArguments = 1,
    k_EStreamingClientExitFailed = 2,
    k_EStreamingClientExitSignalBase = 128,
};

// What the command line and the invitation give that is not stored in the client's messages.
struct CStreamingClientOptions
{
    int m_eTransport = 0;
    int m_nUniverse = 1;
    int m_nRealm = 0;
    uint64 m_unAccountID = 0;
    uint64 m_ulGameID = 0;
    CIPAndPort m_adrServer;
    std::string m_sRelay;
    std::string m_sCertificate;
    std::string m_sSessionKeyHex;
    // --key-file: where the key's hex text is read from ("-": standard input).
    std::string m_sKeyFile;
    std::string m_sInvitationURL;
    bool m_bInvitationMode = false;
    int m_nDisplayIndex = 0;
    bool m_bVsync = true;
    float m_flMouseScale = 1.0f;
    float m_flDisplayScale = 1.0f;
    std::string m_sRendererName;
    int m_nAudioBufferSize = 0;
    bool m_bGamepadUI = false;
    bool m_bPlatformOverlay = false;
};

int RunStreamingClient(int argc, char **argv);
int StreamingClientMain(int argc, char **argv);

// The settings-file pass: --settings, --settingsdata and --locale, in command-line order. False
// after the error line when a --settingsdata value is no stream settings (the client's settings
// then hold what an earlier one gave); an unknown locale is only a warning.
bool BParseStreamingClientFirstPass(CStreamClient &client, int argc, char **argv);
// The option pass and the positional argument. Returns k_EStreamingClientExitOK or
// k_EStreamingClientExitBadArguments (after the error line).
int ParseStreamingClientOptions(CStreamClient &client, int argc, char **argv, CStreamingClientOptions &opts);
// The transport value for an enumeration value name ("k_EStreamTransportUDP"), or -1.
int ParseStreamTransportName(const char *pszName);
// Reads account id, game id, certificate, session key, transport, relay and locale from an
// invitation URL and sets invitation mode. False when the text is not a URL, and false with
// *pbBadValue set (when given) after the error line when its account (the last path component) or
// its appid is no number; opts may then hold some of the link's values.
bool BApplyInvitationURL(const std::string &sURL, CStreamingClientOptions &opts, bool *pbBadValue = nullptr);
// The session key for the run: the hex text of the command line or the invitation, or that read
// from --key-file, checked to be 16 or 32 bytes of hex. Clears the hex text in opts. False after
// the error line (both a key and a key file, an unreadable or empty file, a key that is not 32 or
// 64 hex digits); *pKey is then empty. No key given at all is true with *pKey empty (whether the
// transport needs one is the caller's check).
bool BTakeSessionKey(CStreamingClientOptions &opts, std::vector<uint8> *pKey);
// Whether a peer-to-peer route may be used, by the settings' p2p_scope.
bool BAllowP2PForScope(int nScope, bool bInvitationMode);

// The invitation lookup: "/connect/" becomes "/lookup/" and the answer, when it starts with
// "kelvolink://", is the URL to use. Only https is fetched; the wait ends after nTimeoutMs.
// Returns an empty text when nothing was found.
std::string LookupInvitationURL(const std::string &sURL, int nTimeoutMs);
// The URL in a lookup answer's body (cbBody bytes, any content): the text up to its first NUL
// when it starts with "kelvolink://", trailing spaces and line ends cut off; else empty.
std::string InvitationURLFromLookupBody(const void *pBody, size_t cbBody);
constexpr int k_nInvitationLookupTimeoutMs = 30000;

// Turns a build date of the compiler's form "Mmm dd yyyy" (the three-letter English month name in
// any case: month 13 for a name it is not; the day read from offset 4, the year from offset 7)
// and a time "hh:mm:ss" into "yyyymmddhhmmss". A null or shorter text reads its missing fields as
// 0, and a time that does not parse as 0 from the first field that does not. Writes at most
// cubOut - 1 characters and the terminator; nothing when pszOut is null or cubOut is 0. Nothing
// in this system calls it.
void FormatBuildTimestamp(const char *pszDate, const char *pszTime, char *pszOut, size_t cubOut);
