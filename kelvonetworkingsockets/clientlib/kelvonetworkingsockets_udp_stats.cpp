// The statistics that ride inline in direct-UDP data packets: our end-to-end figures written
// into a quality message, and the peer's figures read back into the tracker. Only the rates,
// ping, loss fractions and packet totals travel here; the connection's lock is held.
#include <algorithm>
#include <cmath>

#include "kelvonetworkingsockets/clientlib/kelvonetworkingsockets_udp.h"

namespace KelvoNetworkingSocketsLib {

static uint32 ClampU32(double v)
{
    if (!(v > 0))
        return 0;
    return v >= 4294967295.0 ? 0xFFFFFFFFu : uint32(std::lround(v));
}

void UDP_PopulateStatsMessage(LinkStatsTracker<LinkStatsTrackerEndToEnd> &tracker, int nNeedBits,
                              CMsgKelvoDatagramConnectionQuality &msg, int64)
{
    if (nNeedBits & k_nSendStats_Instantaneous) {
        LinkStatsInstantaneous s;
        s.Clear();
        tracker.GetInstantaneousStats(s);
        CMsgKelvoDatagramLinkInstantaneousStats &m = *msg.mutable_instantaneous();
        m.set_out_packets_per_sec_x10(ClampU32(s.m_flOutPacketsPerSec * 10.0));
        m.set_out_bytes_per_sec(ClampU32(s.m_flOutBytesPerSec));
        m.set_in_packets_per_sec_x10(ClampU32(s.m_flInPacketsPerSec * 10.0));
        m.set_in_bytes_per_sec(ClampU32(s.m_flInBytesPerSec));
        if (s.m_nPingMS >= 0)
            m.set_ping_ms(uint32(s.m_nPingMS));
        if (s.m_flPacketsDroppedPct >= 0)
            m.set_packets_dropped_pct(ClampU32(s.m_flPacketsDroppedPct * 1e6));
        if (s.m_flPacketsWeirdSequenceNumberPct >= 0)
            m.set_packets_weird_sequence_pct(ClampU32(s.m_flPacketsWeirdSequenceNumberPct * 1e6));
        if (s.m_usecMaxJitter >= 0)
            m.set_peak_jitter_usec(uint32(s.m_usecMaxJitter));
    }
    if (nNeedBits & k_nSendStats_Lifetime) {
        LinkStatsLifetime s;
        s.Clear();
        tracker.GetLifetimeStats(s);
        CMsgKelvoDatagramLinkLifetimeStats &m = *msg.mutable_lifetime();
        m.set_connected_seconds(uint32(std::max(s.m_nConnectedSeconds, 0)));
        m.set_packets_sent(uint64(std::max<int64>(s.m_nPacketsSent, 0)));
        m.set_kb_sent(uint64(std::max<int64>(s.m_nBytesSent, 0)) / 1024);
        m.set_packets_recv(uint64(std::max<int64>(s.m_nPacketsRecv, 0)));
        m.set_kb_recv(uint64(std::max<int64>(s.m_nBytesRecv, 0)) / 1024);
        m.set_packets_recv_sequenced(uint64(std::max<int64>(s.m_nPktsRecvSequenced, 0)));
        m.set_packets_recv_dropped(uint64(std::max<int64>(s.m_nPktsRecvDropped, 0)));
    }
}

void UDP_RecordPeerStats(LinkStatsTracker<LinkStatsTrackerEndToEnd> &tracker,
                         const CMsgKelvoDatagramConnectionQuality &msg, int64 usecNow)
{
    if (msg.has_instantaneous()) {
        const CMsgKelvoDatagramLinkInstantaneousStats &m = msg.instantaneous();
        LinkStatsInstantaneous &s = tracker.m_latestRemote;
        s.Clear();
        s.m_flOutPacketsPerSec = float(m.out_packets_per_sec_x10()) * 0.1f;
        s.m_flOutBytesPerSec = float(m.out_bytes_per_sec());
        s.m_flInPacketsPerSec = float(m.in_packets_per_sec_x10()) * 0.1f;
        s.m_flInBytesPerSec = float(m.in_bytes_per_sec());
        s.m_nPingMS = m.has_ping_ms() ? int(std::min<uint32>(m.ping_ms(), INT16_MAX)) : -1;
        s.m_flPacketsDroppedPct = m.has_packets_dropped_pct() ? std::min(float(m.packets_dropped_pct()) * 1e-6f, 1.0f) : -1;
        s.m_flPacketsWeirdSequenceNumberPct =
            m.has_packets_weird_sequence_pct() ? std::min(float(m.packets_weird_sequence_pct()) * 1e-6f, 1.0f) : -1;
        s.m_usecMaxJitter = m.has_peak_jitter_usec() ? int(std::min<uint32>(m.peak_jitter_usec(), INT32_MAX)) : -1;
        tracker.m_usecTimeRecvLatestRemote = usecNow;
    }
    if (msg.has_lifetime()) {
        const CMsgKelvoDatagramLinkLifetimeStats &m = msg.lifetime();
        LinkStatsLifetime &s = tracker.m_lifetimeRemote;
        s.Clear();
        auto clamp64 = [](uint64 v) { return int64(std::min<uint64>(v, uint64(INT64_MAX) / 1024)); };
        s.m_nConnectedSeconds = int(std::min<uint32>(m.connected_seconds(), INT32_MAX));
        s.m_nPacketsSent = clamp64(m.packets_sent());
        s.m_nBytesSent = clamp64(m.kb_sent()) * 1024;
        s.m_nPacketsRecv = clamp64(m.packets_recv());
        s.m_nBytesRecv = clamp64(m.kb_recv()) * 1024;
        s.m_nPktsRecvSequenced = clamp64(m.packets_recv_sequenced());
        s.m_nPktsRecvDropped = clamp64(m.packets_recv_dropped());
        tracker.m_usecTimeRecvLifetimeRemote = usecNow;
    }
}

} // namespace KelvoNetworkingSocketsLib
