// Link statistics as the messages the two ends of a link send each other: the rate and
// lifetime records to and from their messages, the tracker's filling of a quality message and
// its record of the peer's. Runs under the lock of the connection that owns the tracker.
#include "kelvonetworkingsockets/kelvonetworkingsockets_stats.h"

#include <climits>

#include "kelvonetworkingsockets_messages.pb.h"

namespace KelvoNetworkingSocketsLib {

namespace {

// A non-negative float truncated toward zero into a message field; NaN and negatives give 0,
// anything at or above 2^32 gives UINT32_MAX (a float-to-integer overflow is undefined).
uint32 FloatToMsg(float fl)
{
    if (!(fl > 0.0f))
        return 0;
    if (fl >= 4294967296.0f)
        return UINT32_MAX;
    return uint32(fl);
}

// A peer's field into our signed fields: saturated, never wrapped.
int ClampToInt(uint32 v) { return v > uint32(INT32_MAX) ? INT32_MAX : int(v); }
int16 ClampToInt16(uint32 v) { return v > uint32(INT16_MAX) ? int16(INT16_MAX) : int16(v); }
int64 ClampToInt64(uint64 v) { return v > uint64(INT64_MAX) ? INT64_MAX : int64(v); }
int64 KilobytesToBytes(uint64 nKB) { return nKB > uint64(INT64_MAX / 1024) ? INT64_MAX : int64(nKB) * 1024; }
// Bytes to the nearest kilobyte.
uint64 BytesToKilobytes(int64 nBytes) { return nBytes <= 0 ? 0 : (uint64(nBytes) + 512) / 1024; }

using LifetimeMsg = CMsgKelvoDatagramLinkLifetimeStats;

// Field numbers of the lifetime message's histograms, in bucket order.
constexpr int k_arQualityFields[k_nLinkStatsQualityHistogramBuckets] = {21, 22, 23, 24, 25, 26, 27, 28, 29};
constexpr int k_arPingFields[k_nLinkStatsPingHistogramBuckets] = {41, 42, 43, 44, 45, 46, 47, 48, 49};
constexpr int k_arJitterFields[k_nLinkStatsJitterHistogramBuckets] = {61, 62, 63, 64, 65, 66};

// The n-tiles: the record's field and the message's field number.
struct NtileField
{
    int16 LinkStatsLifetime::*m_pValue;
    int m_nField;
};
const NtileField k_arNtileFields[] = {
    {&LinkStatsLifetime::m_nQualityNtile2nd, 30}, {&LinkStatsLifetime::m_nQualityNtile5th, 31},
    {&LinkStatsLifetime::m_nQualityNtile25th, 32}, {&LinkStatsLifetime::m_nQualityNtile50th, 33},
    {&LinkStatsLifetime::m_nPingNtile5th, 50},     {&LinkStatsLifetime::m_nPingNtile50th, 51},
    {&LinkStatsLifetime::m_nPingNtile75th, 52},    {&LinkStatsLifetime::m_nPingNtile95th, 53},
    {&LinkStatsLifetime::m_nPingNtile98th, 54},
};

// The uint32 fields of the histograms and n-tiles by number (statistics travel every few
// seconds at most, so reflection costs nothing that matters and keeps the tables plain).
const google::protobuf::FieldDescriptor *LifetimeField(int nField)
{
    const google::protobuf::FieldDescriptor *pField = LifetimeMsg::descriptor()->FindFieldByNumber(nField);
    AssertMsg(pField && pField->cpp_type() == google::protobuf::FieldDescriptor::CPPTYPE_UINT32,
              "lifetime statistics field %d", nField);
    return pField;
}
void SetLifetimeField(LifetimeMsg &msg, int nField, uint32 v)
{
    if (const auto *pField = LifetimeField(nField))
        msg.GetReflection()->SetUInt32(&msg, pField, v);
}
bool HasLifetimeField(const LifetimeMsg &msg, int nField)
{
    const auto *pField = LifetimeField(nField);
    return pField && msg.GetReflection()->HasField(msg, pField);
}
uint32 GetLifetimeField(const LifetimeMsg &msg, int nField)
{
    const auto *pField = LifetimeField(nField);
    return pField ? msg.GetReflection()->GetUInt32(msg, pField) : 0;
}

template <size_t N> void HistogramToMsg(const int (&arCounts)[N], const int (&arFields)[N], LifetimeMsg &msg)
{
    for (size_t i = 0; i < N; ++i)
        if (arCounts[i] > 0)
            SetLifetimeField(msg, arFields[i], uint32(arCounts[i]));
}

template <size_t N> void HistogramFromMsg(const LifetimeMsg &msg, const int (&arFields)[N], int (&arCounts)[N])
{
    for (size_t i = 0; i < N; ++i)
        arCounts[i] = ClampToInt(GetLifetimeField(msg, arFields[i]));
}

void MultipathToMsg(const LinkStatsLifetime &s, LifetimeMsg &msg)
{
    if (s.m_bMultipathSendEnabled)
        msg.set_multipath_send_enabled(1);
    else if (s.m_nMultipathRecvSequenced[1] <= 0)
        return;
    for (int i = 0; i < 2; ++i) {
        msg.add_multipath_packets_recv_sequenced(uint64(std::max<int64>(s.m_nMultipathRecvSequenced[i], 0)));
        msg.add_multipath_packets_recv_later(uint64(std::max<int64>(s.m_nMultipathRecvLater[i], 0)));
    }
}

void MultipathFromMsg(const LifetimeMsg &msg, LinkStatsLifetime &s)
{
    s.m_bMultipathSendEnabled = msg.multipath_send_enabled() != 0;
    for (int i = 0; i < 2; ++i) {
        s.m_nMultipathRecvSequenced[i] =
            i < msg.multipath_packets_recv_sequenced_size() ? ClampToInt64(msg.multipath_packets_recv_sequenced(i)) : 0;
        s.m_nMultipathRecvLater[i] =
            i < msg.multipath_packets_recv_later_size() ? ClampToInt64(msg.multipath_packets_recv_later(i)) : 0;
    }
}

uint64 CountToMsg(int64 n) { return n <= 0 ? 0 : uint64(n); }

} // namespace

void LinkStatsInstantaneousToMsg(const LinkStatsInstantaneous &s, CMsgKelvoDatagramLinkInstantaneousStats &msg)
{
    msg.set_out_packets_per_sec_x10(FloatToMsg(s.m_flOutPacketsPerSec * 10.0f));
    msg.set_out_bytes_per_sec(FloatToMsg(s.m_flOutBytesPerSec));
    msg.set_in_packets_per_sec_x10(FloatToMsg(s.m_flInPacketsPerSec * 10.0f));
    msg.set_in_bytes_per_sec(FloatToMsg(s.m_flInBytesPerSec));
    if (s.m_nPingMS >= 0)
        msg.set_ping_ms(uint32(s.m_nPingMS));
    if (s.m_flPacketsDroppedPct >= 0.0f)
        msg.set_packets_dropped_pct(FloatToMsg(s.m_flPacketsDroppedPct * 100.0f));
    if (s.m_flPacketsWeirdSequenceNumberPct >= 0.0f)
        msg.set_packets_weird_sequence_pct(FloatToMsg(s.m_flPacketsWeirdSequenceNumberPct * 100.0f));
    if (s.m_usecMaxJitter >= 0)
        msg.set_peak_jitter_usec(uint32(s.m_usecMaxJitter));
}

void LinkStatsInstantaneousFromMsg(const CMsgKelvoDatagramLinkInstantaneousStats &msg, LinkStatsInstantaneous &s)
{
    s.m_flOutPacketsPerSec = float(msg.out_packets_per_sec_x10()) * 0.1f;
    s.m_flOutBytesPerSec = float(msg.out_bytes_per_sec());
    s.m_flInPacketsPerSec = float(msg.in_packets_per_sec_x10()) * 0.1f;
    s.m_flInBytesPerSec = float(msg.in_bytes_per_sec());
    s.m_nPingMS = msg.has_ping_ms() ? ClampToInt(msg.ping_ms()) : -1;
    s.m_flPacketsDroppedPct = msg.has_packets_dropped_pct() ? float(msg.packets_dropped_pct()) * 0.01f : -1.0f;
    s.m_flPacketsWeirdSequenceNumberPct =
        msg.has_packets_weird_sequence_pct() ? float(msg.packets_weird_sequence_pct()) * 0.01f : -1.0f;
    s.m_usecMaxJitter = msg.has_peak_jitter_usec() ? ClampToInt(msg.peak_jitter_usec()) : -1;
}

void LinkStatsLifetimeToMsg(const LinkStatsLifetime &s, CMsgKelvoDatagramLinkLifetimeStats &msg)
{
    if (s.m_nConnectedSeconds >= 0)
        msg.set_connected_seconds(uint32(s.m_nConnectedSeconds));
    msg.set_packets_sent(CountToMsg(s.m_nPacketsSent));
    msg.set_kb_sent(BytesToKilobytes(s.m_nBytesSent));
    msg.set_packets_recv(CountToMsg(s.m_nPacketsRecv));
    msg.set_kb_recv(BytesToKilobytes(s.m_nBytesRecv));
    msg.set_packets_recv_sequenced(CountToMsg(s.m_nPktsRecvSequenced));
    msg.set_packets_recv_dropped(CountToMsg(s.m_nPktsRecvDropped));
    msg.set_packets_recv_out_of_order(CountToMsg(s.m_nPktsRecvOutOfOrder));
    msg.set_packets_recv_duplicate(CountToMsg(s.m_nPktsRecvDuplicate));
    msg.set_packets_recv_lurch(CountToMsg(s.m_nPktsRecvLurch));
    msg.set_packets_recv_out_of_order_corrected(CountToMsg(s.m_nPktsRecvOutOfOrderCorrected));
    MultipathToMsg(s, msg);
    HistogramToMsg(s.m_nQualityHistogram, k_arQualityFields, msg);
    HistogramToMsg(s.m_nPingHistogram, k_arPingFields, msg);
    HistogramToMsg(s.m_nJitterHistogram, k_arJitterFields, msg);
    for (const NtileField &f : k_arNtileFields)
        if (s.*f.m_pValue >= 0)
            SetLifetimeField(msg, f.m_nField, uint32(s.*f.m_pValue));
}

void LinkStatsLifetimeFromMsg(const CMsgKelvoDatagramLinkLifetimeStats &msg, LinkStatsLifetime &s)
{
    s.m_nConnectedSeconds = msg.has_connected_seconds() ? ClampToInt(msg.connected_seconds()) : -1;
    s.m_nPacketsSent = ClampToInt64(msg.packets_sent());
    s.m_nBytesSent = KilobytesToBytes(msg.kb_sent());
    s.m_nPacketsRecv = ClampToInt64(msg.packets_recv());
    s.m_nBytesRecv = KilobytesToBytes(msg.kb_recv());
    s.m_nPktsRecvSequenced = ClampToInt64(msg.packets_recv_sequenced());
    s.m_nPktsRecvDropped = ClampToInt64(msg.packets_recv_dropped());
    s.m_nPktsRecvOutOfOrder = ClampToInt64(msg.packets_recv_out_of_order());
    s.m_nPktsRecvDuplicate = ClampToInt64(msg.packets_recv_duplicate());
    s.m_nPktsRecvLurch = ClampToInt64(msg.packets_recv_lurch());
    s.m_nPktsRecvOutOfOrderCorrected = ClampToInt64(msg.packets_recv_out_of_order_corrected());
    MultipathFromMsg(msg, s);
    HistogramFromMsg(msg, k_arQualityFields, s.m_nQualityHistogram);
    HistogramFromMsg(msg, k_arPingFields, s.m_nPingHistogram);
    HistogramFromMsg(msg, k_arJitterFields, s.m_nJitterHistogram);
    for (const NtileField &f : k_arNtileFields)
        s.*f.m_pValue = HasLifetimeField(msg, f.m_nField) ? ClampToInt16(GetLifetimeField(msg, f.m_nField)) : int16(-1);
}

void LinkStatsTrackerBase::PopulateLifetimeMessage(CMsgKelvoDatagramLinkLifetimeStats &msg) const
{
    LinkStatsLifetime s;
    s.Clear();
    GetLifetimeStats(s);
    LinkStatsLifetimeToMsg(s, msg);
}

void LinkStatsTrackerBase::PopulateStatsMessage(int nNeedBits, CMsgKelvoDatagramConnectionQuality &msg,
                                                int64) const
{
    AssertMsg(m_pktNumInFlight == 0 && m_eActivityLevel == ELinkActivityLevel::Active,
              "m_pktNumInFlight == 0 && m_eActivityLevel == ELinkActivityLevel::Active");
    if (nNeedBits & k_nSendStats_Instantaneous) {
        LinkStatsInstantaneous s;
        s.Clear();
        GetInstantaneousStats(s);
        LinkStatsInstantaneousToMsg(s, *msg.mutable_instantaneous());
    }
    if (nNeedBits & k_nSendStats_Lifetime)
        PopulateLifetimeMessage(*msg.mutable_lifetime());
}

void LinkStatsTrackerBase::RecordPeerStats(const CMsgKelvoDatagramConnectionQuality &msg, int64 usecNow)
{
    if (msg.has_instantaneous()) {
        LinkStatsInstantaneousFromMsg(msg.instantaneous(), m_latestRemote);
        m_usecTimeRecvLatestRemote = usecNow;
    }
    if (msg.has_lifetime()) {
        LinkStatsLifetimeFromMsg(msg.lifetime(), m_lifetimeRemote);
        m_usecTimeRecvLifetimeRemote = usecNow;
    }
}

} // namespace KelvoNetworkingSocketsLib
