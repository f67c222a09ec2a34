// A module for the loader test: one export under the WebRTC ICE module's factory name.
extern "C" __attribute__((visibility("default"))) int CreateWebRTCICESession()
{
    return 3;
}
