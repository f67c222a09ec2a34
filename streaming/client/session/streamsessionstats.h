// Pieces of the statistics reports that the session client and the network test share.
#pragma once

#include "kelvomessages_farcast.pb.h"
#include "streaming/common/framestats.h"

class CStreamConnection;

// One sample of the connection's figures: mean round trip in ms, receive and send rate in
// kbit/s, the given link bandwidth, and the loss percentage of its packet counter (all 0
// without a connection).
void AddStreamConnectionSample(CFrameStatsAccumulators &accumulators, CStreamConnection *pConnection, float flLinkKbps);
// Calculates the accumulators and appends every one with samples to the message.
void AppendStreamAccumulatedStats(CFrameStatsAccumulators &accumulators, CFrameStatsListMsg *pMsg);
// A statistics message on the stats channel, reliable and never encrypted. False, nothing sent:
// no connection, the message does not serialize, or the connection refused it.
bool BSendStreamStatsMessage(CStreamConnection *pConnection, int nType, const google::protobuf::MessageLite &msg);
