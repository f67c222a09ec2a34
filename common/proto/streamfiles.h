// The files built from stream protocol messages: the stream settings (streaming_settings.bin),
// the session summary (streaming_stats.bin) with the network test's sample text, the recorded
// input (streaminput.bin) and the controller personalization files. Each file holds exactly one
// serialized message, nothing before or after it, and is read and written whole.
#pragma once

#include <string>

#include "kbase/ktypes.h"
#include "kelvomessages_farcast.pb.h"

// File names in the preferences folder.
constexpr const char k_szStreamingSettingsFile[] = "streaming_settings.bin";
constexpr const char k_szStreamingStatsFile[] = "streaming_stats.bin";
constexpr const char k_szRecordedInputFile[] = "streaminput.bin";

// Outcome of reading one of these files.
enum EStreamFileLoad
{
	k_EStreamFileLoadMissing = 0,     // no such file (or it cannot be read): the message holds its defaults
	k_EStreamFileLoadOK = 1,          // the whole file parsed
	k_EStreamFileLoadParseFailed = 2, // the bytes did not parse, or a required field is missing at
	                                  // some depth; whatever was read before the failure stays
};

// Parses one file's bytes into a cleared message (the same rule for every file of this kind).
// Zero bytes are an OK empty message; k_EStreamFileLoadParseFailed when the bytes do not parse
// or are 2 GiB or more (then nothing is parsed). After a failed parse the message keeps the
// whole parts of what was read (see KeepWholeStreamFileParts), so that saved again it reads.
// Nothing is logged.
EStreamFileLoad ParseStreamFileBytes(const void *pvData, uint64 cubData, google::protobuf::Message *pMessage);
// Drops from the message what a file could not read back: unknown fields at every depth, and
// every nested message (a repeated entry, or a singular field) that lacks a required field
// after its own parts were treated the same way. The message's own required fields are left
// as they are. Never fails.
void KeepWholeStreamFileParts(google::protobuf::Message *pMessage);
// Reads a whole file into a cleared message: Missing (defaults) when the path is null or the file
// cannot be opened, is 1 GiB or larger or cannot be read whole (as BReadFileFromPath, which logs
// a failed read), otherwise as ParseStreamFileBytes.
EStreamFileLoad LoadStreamFile(const char *pszPath, google::protobuf::Message *pMessage);
// Serializes the message and writes it as the whole file, only once the bytes read back as a
// message of the same kind (ParseStreamFileBytes): a message whose bytes would not (a nested
// part without a required field, unknown fields nested too deep) is written as its whole parts
// (KeepWholeStreamFileParts), and when even those do not read back nothing is written ("Couldn't
// save PATH: its bytes would not read back" logged, false). False too for a null path or a
// message of 2 GiB or more (nothing written, unlogged), or when BWriteFileToPath fails (logged;
// the old file stays).
bool BSaveStreamFile(const char *pszPath, const google::protobuf::Message &message);

// Stream settings: a missing file leaves the defaults. A file that does not parse is moved aside
// as PATH.bad (with a warning), so the settings written next do not destroy it; whatever parsed
// before the failure stays in *pConfig. A fresh configuration serializes to zero bytes. The
// loaders and savers below fail exactly as LoadStreamFile and BSaveStreamFile.
EStreamFileLoad LoadStreamingClientConfig(const char *pszPath, CStreamingClientConfig *pConfig);
// As BSaveStreamFile.
inline bool BSaveStreamingClientConfig(const char *pszPath, const CStreamingClientConfig &config)
{
	return BSaveStreamFile(pszPath, config);
}

// Session summary (the text of its test_data field is built below); fails as LoadStreamFile.
inline EStreamFileLoad LoadStreamingSessionStats(const char *pszPath, CStreamingSessionStats *pStats)
{
	return LoadStreamFile(pszPath, pStats);
}
// As BSaveStreamFile.
inline bool BSaveStreamingSessionStats(const char *pszPath, const CStreamingSessionStats &stats)
{
	return BSaveStreamFile(pszPath, stats);
}

// One sample of the network test: its group (the target bit rate in force, 0 before the host set
// one) and its network time in 16.16 stream time.
struct NetworkTestSample_t
{
	uint32 m_unGroup;
	uint32 m_unNetworkTime;
};

// "%u=%s": the CRC-32 of all samples in order (each as two little-endian 32-bit numbers, group
// 0 included), "=", then the samples of groups other than 0 as "group:ms,ms,...;group:ms;" with
// every time in milliseconds to two decimals. Never fails: no samples give "0=".
std::string BuildNetworkTestData(const NetworkTestSample_t *pSamples, int nSamples);

// Recorded input: an empty recording is an empty file. Loading fails as LoadStreamFile does.
inline EStreamFileLoad LoadRecordedInputStream(const char *pszPath, CRecordedInputStream *pStream)
{
	return LoadStreamFile(pszPath, pStream);
}
// As BSaveStreamFile.
inline bool BSaveRecordedInputStream(const char *pszPath, const CRecordedInputStream &stream)
{
	return BSaveStreamFile(pszPath, stream);
}

// "controller_personalization_0x%.4x_0x%.4x.bin" with the USB vendor and product id; never fails.
std::string ControllerPersonalizationFileName(uint16 unVendorID, uint16 unProductID);
