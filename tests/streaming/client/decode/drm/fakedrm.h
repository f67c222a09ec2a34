// The scripted DRM device served by our stand-in libdrm (fakelibdrm.cpp). A test fills the
// script through FakeDRM_State() (looked up in the loaded library), then lets CDRMDisplay load
// the library by path. The device node is a temporary file that the library names, so open and
// mmap of dumb buffers work on it. Every call that changes the device is logged.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <xf86drmMode.h>

struct FakeDRMPlane
{
    uint32_t m_unID = 0;
    uint32_t m_unPossibleCrtcs = 1;
    uint64_t m_unType = 0; // 0 overlay, 1 primary, 2 cursor
    std::vector<uint32_t> m_vecFormats;
    std::set<std::string> m_setMissingProperties;
};

struct FakeDRMConnector
{
    uint32_t m_unID = 0;
    uint32_t m_unConnection = 1; // 1 connected
    uint32_t m_unEncoder = 0;
    std::vector<drmModeModeInfo> m_vecModes;
};

struct FakeDRMEncoder
{
    uint32_t m_unID = 0;
    uint32_t m_unCrtc = 0;
};

struct FakeDRMCrtc
{
    uint32_t m_unID = 0;
    uint32_t m_unX = 0, m_unY = 0;
    uint32_t m_unFramebuffer = 0;
    drmModeModeInfo m_Mode = {};
};

struct FakeDRMDevice
{
    std::string m_sPath; // made by the library on first use
    bool m_bPrimaryNode = true;
    std::vector<FakeDRMCrtc> m_vecCrtcs;
    std::vector<FakeDRMEncoder> m_vecEncoders;
    std::vector<FakeDRMConnector> m_vecConnectors;
    std::vector<FakeDRMPlane> m_vecPlanes;
};

struct FakeDRMCommitItem
{
    uint32_t m_unObject;
    std::string m_sProperty;
    uint64_t m_unValue;
};

struct FakeDRMDumb
{
    uint32_t m_unWidth, m_unHeight, m_unPitch;
    uint64_t m_unSize, m_unOffset;
};

struct FakeDRMState
{
    std::vector<FakeDRMDevice> m_vecDevices;
    uint32_t m_unPitchAlign = 1; // dumb buffer pitches are rounded up to this
    int m_nSetCrtcResult = 0;
    int m_nCommitResult = 0;

    std::vector<std::string> m_vecLog;
    std::vector<std::vector<FakeDRMCommitItem>> m_vecCommits;
    std::map<uint32_t, FakeDRMDumb> m_mapDumbs;    // live dumb buffers by handle
    std::set<uint32_t> m_setFramebuffers;          // live framebuffers
    std::set<uint32_t> m_setImportedHandles;       // live handles made from dma-buf descriptors
    uint32_t m_unNextHandle = 1;
    uint32_t m_unNextFramebuffer = 100;
    uint64_t m_unNextOffset = 0;
};

typedef FakeDRMState *(*PFNFakeDRMState)();

// An empty script: the device files the library made for the old one are removed first (they
// live in the temporary folder, and a script dropped with its files still there leaves them).
inline void FakeDRMClearState(FakeDRMState &state)
{
    for (const FakeDRMDevice &dev : state.m_vecDevices)
        if (!dev.m_sPath.empty())
            unlink(dev.m_sPath.c_str());
    state = FakeDRMState();
}
// A mode of W x H whose refresh is clock x 1000 / (htotal x vtotal).
inline drmModeModeInfo FakeDRMMode(int nWidth, int nHeight, uint32_t unClockKHz, int nHTotal, int nVTotal)
{
    drmModeModeInfo mode = {};
    mode.clock = unClockKHz;
    mode.hdisplay = (uint16_t)nWidth;
    mode.vdisplay = (uint16_t)nHeight;
    mode.htotal = (uint16_t)nHTotal;
    mode.vtotal = (uint16_t)nVTotal;
    return mode;
}
