// Helpers of the video decode tests: clips made by ffmpeg, ffmpeg's own frame MD5s of them, the
// MD5 of a decoded picture's planes, and a player that records what it is given.
#pragma once

#include <openssl/evp.h>

#include <cstdio>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "streaming/client/session/istreamplayer.h"
#include "tests/streaming/client/session/sessiontestutil.h"
#include "tests/common/removedatexit.h"

// Runs a shell command; true when it exits 0.
inline bool RunCommand(const std::string &sCommand) { return system(sCommand.c_str()) == 0; }

inline std::string CommandOutput(const std::string &sCommand)
{
    std::string sOut;
    FILE *p = popen(sCommand.c_str(), "r");
    if (!p)
        return sOut;
    char rgch[4096];
    size_t n;
    while ((n = fread(rgch, 1, sizeof(rgch), p)) > 0)
        sOut.append(rgch, n);
    pclose(p);
    return sOut;
}

// An H.264 elementary stream of the moving test picture, made by libx264 without B-frames (every
// packet gives a picture at once), a keyframe every nGOP frames. sExtra adds x264 parameters.
inline std::string MakeClip(const std::string &sName, int nWidth, int nHeight, int nFrames, int nGOP,
                            const std::string &sExtra = "")
{
    std::string sPath = RemovedAtExit(std::string(testing::TempDir()) + "/kl_videoclip_" + std::to_string(getpid()) +
                                      "_" + sName + ".h264");
    std::string sCommand = "ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc2=size=" + std::to_string(nWidth) +
                           "x" + std::to_string(nHeight) + ":rate=30 -frames:v " + std::to_string(nFrames) +
                           " -c:v libx264 -preset veryfast -tune zerolatency -bf 0 -g " + std::to_string(nGOP) +
                           " -pix_fmt yuv420p " + sExtra + " -f h264 " + sPath;
    return RunCommand(sCommand) ? sPath : std::string();
}

// ffmpeg's MD5 of every decoded frame (rawvideo planes without padding), in order.
inline std::vector<std::string> ReferenceFrameMD5s(const std::string &sPath)
{
    std::string sOut = CommandOutput("ffmpeg -hide_banner -loglevel error -flags2 +fast -i " + sPath +
                                     " -f framemd5 - 2>/dev/null");
    std::vector<std::string> vec;
    size_t iLine = 0;
    while (iLine < sOut.size()) {
        size_t iEnd = sOut.find('\n', iLine);
        if (iEnd == std::string::npos)
            iEnd = sOut.size();
        std::string sLine = sOut.substr(iLine, iEnd - iLine);
        iLine = iEnd + 1;
        if (sLine.empty() || sLine[0] == '#')
            continue;
        size_t iComma = sLine.rfind(',');
        if (iComma == std::string::npos)
            continue;
        std::string s = sLine.substr(iComma + 1);
        s.erase(0, s.find_first_not_of(' '));
        vec.push_back(s);
    }
    return vec;
}

// MD5 of a YV12 picture's planes, rows without padding: Y, then U, then V (framemd5's order).
inline std::string PlaneMD5(const IVideoFrame *p)
{
    EVP_MD_CTX *pCtx = EVP_MD_CTX_new();
    EVP_DigestInit_ex(pCtx, EVP_md5(), nullptr);
    int w = p->m_nWidth, h = p->m_nHeight;
    for (int y = 0; y < h; ++y)
        EVP_DigestUpdate(pCtx, p->GetYPlane() + (size_t)y * p->GetYPitch(), (size_t)w);
    for (int y = 0; y < h / 2; ++y)
        EVP_DigestUpdate(pCtx, p->GetUPlane() + (size_t)y * p->GetUPitch(), (size_t)(w / 2));
    for (int y = 0; y < h / 2; ++y)
        EVP_DigestUpdate(pCtx, p->GetVPlane() + (size_t)y * p->GetVPitch(), (size_t)(w / 2));
    unsigned char rgub[16];
    unsigned int n = 0;
    EVP_DigestFinal_ex(pCtx, rgub, &n);
    EVP_MD_CTX_free(pCtx);
    char sz[33];
    for (int i = 0; i < 16; ++i)
        snprintf(sz + 2 * i, 3, "%02x", rgub[i]);
    return sz;
}

// The recording player of the decode tests: it keeps the MD5 of every decoded picture (decode
// thread) before the base queues it, and every frame id the base reports with its result.
class CVideoRecordingPlayer : public CRecordingPlayer
{
public:
    using CRecordingPlayer::CRecordingPlayer;
    ~CVideoRecordingPlayer() override { FlushVideoFrames(); }

    void OnVideoFrame(IVideoFrame *p) override
    {
        {
            std::lock_guard<std::mutex> l(m_Mutex);
            if (p->m_eFormat == k_EVideoFormatYV12) {
                m_vecMD5.push_back(PlaneMD5(p));
                m_vecSizes.emplace_back(p->m_nWidth, p->m_nHeight);
            } else {
                ++m_nUndecoded;
            }
        }
        IStreamPlayer::OnVideoFrame(p);
    }
    // The render pass of the player: the newest due frame is shown and finished.
    void Present()
    {
        if (BTakeNewestVideoFrame())
            FinishCurrentVideoFrame(k_EStreamFrameResultDisplayed);
    }
    std::vector<std::string> MD5s()
    {
        std::lock_guard<std::mutex> l(m_Mutex);
        return m_vecMD5;
    }
    size_t DecodedCount()
    {
        std::lock_guard<std::mutex> l(m_Mutex);
        return m_vecMD5.size();
    }

    std::vector<std::pair<uint16, EStreamFrameResult>> m_vecReported;

protected:
    void ReportVideoFrameResult(uint16 nFrameID, EStreamFrameResult eResult) override
    {
        m_vecReported.emplace_back(nFrameID, eResult);
        IStreamPlayer::ReportVideoFrameResult(nFrameID, eResult);
    }

public:
    std::mutex m_Mutex;
    std::vector<std::string> m_vecMD5;
    std::vector<std::pair<int, int>> m_vecSizes;
    int m_nUndecoded = 0;
};
