// The performance overlay's statistics text and status icon, drawn with the overlay's own 8x8
// font into the 1280x256 overlay texture (text in its left half); only characters that changed
// are redrawn.
#include <cmath>
#include <cstdio>
#include <cstdarg>
#include <cstring>

#include "kbase/dbg.h"
#include "streaming/client/overlay/overlayrenderertarget.h"
#include "streaming/client/player/streamplayer.h"
#include "streaming/client/session/streamclient.h"
#include "streaming/common/streamconnection.h"
#include "streaming/common/streampacket.h"
#include "tstdlib/langs.h"

namespace {

const uint8 s_rgFont[224][8] = {
#include "streaming/client/player/video/overlayfont8x8.inc"
};

constexpr int k_nMaxOverlayChars = 76;

// UTF-8 to code points; a broken sequence gives '?' for its first byte.
std::vector<uint32> CodePoints(const char *psz)
{
    std::vector<uint32> vec;
    const uint8 *p = (const uint8 *)psz;
    while (*p) {
        uint32 c = *p;
        int n = c < 0x80 ? 0 : (c & 0xe0) == 0xc0 ? 1 : (c & 0xf0) == 0xe0 ? 2 : (c & 0xf8) == 0xf0 ? 3 : -1;
        if (n < 0) {
            vec.push_back('?');
            ++p;
            continue;
        }
        uint32 v = n == 0 ? c : (c & (0x3f >> n));
        bool bOK = true;
        for (int i = 1; i <= n; ++i) {
            if ((p[i] & 0xc0) != 0x80) {
                bOK = false;
                break;
            }
            v = (v << 6) | (p[i] & 0x3f);
        }
        if (!bOK) {
            vec.push_back('?');
            ++p;
            continue;
        }
        vec.push_back(v);
        p += n + 1;
    }
    return vec;
}

std::string Format(const char *pszFormat, ...) KBASE_PRINTF_FORMAT(1, 2);
std::string Format(const char *pszFormat, ...)
{
    char sz[512];
    va_list args;
    va_start(args, pszFormat);
    vsnprintf(sz, sizeof(sz), pszFormat, args);
    va_end(args);
    return sz;
}

} // namespace

const uint8 *CStreamPlayer::GetOverlayGlyph(uint32 unCodePoint)
{
    if (unCodePoint < 32 || unCodePoint > 255)
        unCodePoint = '?';
    return s_rgFont[unCodePoint - 32];
}

void CStreamPlayer::SetTargetFramerate(uint32 unNumerator, uint32 unDenominator, uint32 unReasons)
{
    LogMessage("Targeting %.2f FPS\n", unDenominator ? (double)unNumerator / (double)unDenominator : 0.0);
    m_unSlowReasons = unReasons & ~(uint32)k_EStreamFramerateSlowGame;
}

std::string CStreamPlayer::LocalizeOverlayText(const char *pszText)
{
    // The font has Latin-1: a translation it cannot show stays English.
    std::string sTranslated = Localize(GetCurrentLocale(), pszText);
    for (uint32 c : CodePoints(sTranslated.c_str()))
        if (c > 255)
            return pszText;
    return sTranslated;
}

std::string CStreamPlayer::GetSlowReasonText() const
{
    static const struct
    {
        uint32 m_unBit;
        const char *m_pszName;
    } s_rgReasons[] = {{k_EStreamFramerateSlowCapture, LocalizableText("capture")}, {k_EStreamFramerateSlowConvert, LocalizableText("convert")},
                       {k_EStreamFramerateSlowEncode, LocalizableText("encode")},   {k_EStreamFramerateSlowNetwork, LocalizableText("network")},
                       {k_EStreamFramerateSlowDecode, LocalizableText("decode")},   {k_EStreamFramerateSlowDisplay, LocalizableText("display")}};
    if (!m_unSlowReasons)
        return std::string();
    std::string s;
    for (const auto &r : s_rgReasons) {
        if (!(m_unSlowReasons & r.m_unBit))
            continue;
        s += s.empty() ? "Slow " : ", ";
        s += const_cast<CStreamPlayer *>(this)->LocalizeOverlayText(r.m_pszName);
    }
    return s;
}

void CStreamPlayer::UpdatePerformanceStats()
{
    CStreamConnection *pConnection = m_pClient->GetConnection();
    if (pConnection) {
        CStreamLinkStats &stats = pConnection->GetLinkStats();
        m_flPingTime = stats.GetRTTMeanMs();
        m_flIncomingBitrate = stats.m_ReceiveRate.GetBitsPerSecond();
        m_flOutgoingBitrate = stats.m_SendRate.GetBitsPerSecond();
        uint32 unTotal = stats.m_PacketCounter.GetTotal();
        m_flPacketLoss = unTotal ? (float)stats.m_PacketCounter.GetLost() * 100.0f / (float)unTotal : 0.0f;
    } else {
        m_flIncomingBitrate = m_flOutgoingBitrate = m_flPacketLoss = 0;
    }
    // The session keeps no separate video rate yet.
    m_flVideoBitrate = 0;

    // Frames over the last 3 s of the window, from the newest presented one back.
    int nFrames = 0, nPending = 0;
    uint32 unSpan = 0;
    bool bNewest = false;
    uint32 unNewestStart = 0;
    for (int i = m_Presentation.GetFrameWindow().Count() - 1; i >= 0; --i) {
        const FrameTimeEntry_t &e = m_Presentation.GetFrameWindow().Entry(i);
        if (!bNewest) {
            if (e.m_bDropped)
                continue;
            bNewest = true;
            unNewestStart = e.m_Times.GetEventTime(k_EStreamFrameEventStart);
            continue;
        }
        if (e.m_bDropped) {
            ++nPending;
            continue;
        }
        uint32 d = unNewestStart - e.m_Times.GetEventTime(k_EStreamFrameEventStart);
        if (d > 0x30000)
            break;
        nFrames += nPending + 1;
        nPending = 0;
        unSpan = d;
    }
    uint32 unSpanMs = (unSpan & 0xffff) * 1000 / 65536 + (unSpan >> 16) * 1000;
    if (unSpanMs > 0)
        m_flFrameRate = (float)nFrames * 1000.0f / (float)unSpanMs;
}

void CStreamPlayer::DrawOverlayText(const char *pszText, int x, int y)
{
    int nKey = (int)((uint32)x << 16 | (uint16)y);
    std::string *pOld = nullptr;
    for (auto &entry : m_vecOverlayTextCache)
        if (entry.first == nKey)
            pOld = &entry.second;
    if (pOld && *pOld == pszText)
        return;
    std::vector<uint32> vecNew = CodePoints(pszText), vecOld = CodePoints(pOld ? pOld->c_str() : "");
    int nCount = std::min<int>((int)std::max(vecNew.size(), vecOld.size()), k_nMaxOverlayChars);
    SDL_SetRenderDrawBlendMode(m_Window.GetRenderer(), SDL_BLENDMODE_NONE);
    std::vector<SDL_Point> vecShadow, vecGlyph;
    for (int j = 0; j < nCount; ++j) {
        uint32 cNew = j < (int)vecNew.size() ? vecNew[j] : 0, cOld = j < (int)vecOld.size() ? vecOld[j] : 0;
        if (cNew == cOld)
            continue;
        SDL_Rect cell{x + 8 * j, y, 9, 9};
        SDL_SetRenderDrawColor(m_Window.GetRenderer(), 0, 0, 0, 0);
        SDL_RenderFillRect(m_Window.GetRenderer(), &cell);
        if (j >= (int)vecNew.size())
            continue;
        const uint8 *pGlyph = GetOverlayGlyph(cNew);
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c)
                if (pGlyph[r] & (0x80 >> c)) {
                    vecShadow.push_back(SDL_Point{x + 8 * j + c + 1, y + r + 1});
                    vecGlyph.push_back(SDL_Point{x + 8 * j + c, y + r});
                }
        // Shadow first, the glyph over it, cell by cell (a neighbour's shadow never covers it).
        SDL_SetRenderDrawColor(m_Window.GetRenderer(), 0, 0, 0, 255);
        SDL_RenderDrawPoints(m_Window.GetRenderer(), vecShadow.data(), (int)vecShadow.size());
        SDL_SetRenderDrawColor(m_Window.GetRenderer(), m_rgubOverlayTextColor[0], m_rgubOverlayTextColor[1], m_rgubOverlayTextColor[2], 255);
        SDL_RenderDrawPoints(m_Window.GetRenderer(), vecGlyph.data(), (int)vecGlyph.size());
        vecShadow.clear();
        vecGlyph.clear();
    }
    if (pOld)
        *pOld = pszText;
    else
        m_vecOverlayTextCache.emplace_back(nKey, pszText);
}

bool CStreamPlayer::BSetPerformanceOverlayTarget()
{
    if (!m_Window.GetRenderer())
        return false;
    if (m_Window.GetOverlayTexture())
        return SDL_SetRenderTarget(m_Window.GetRenderer(), m_Window.GetOverlayTexture()) == 0;
    // The DRM overlay surface is the software renderer's own target: drawn straight into.
    if (m_Window.GetDRMSurface())
        return SDL_SetRenderTarget(m_Window.GetRenderer(), nullptr) == 0;
    return false;
}

namespace {

// The statistics display's hint line for the button that opens the controller overlay: each is
// a whole message of the catalogues, so it is chosen from this table rather than formatted.
const char *GetPerformanceHintText(bool bDetailed, int nButton)
{
    static const char *const k_rgDetailed[] = {
        LocalizableText("Press F8 or BACK+X to save snapshot on remote computer"),
        LocalizableText("Press F8 or GUIDE+X to save snapshot on remote computer"),
        LocalizableText("Press F8 or START+X to save snapshot on remote computer"),
        LocalizableText("Press F8 to save snapshot on remote computer"),
    };
    static const char *const k_rgSimple[] = {
        LocalizableText("Press F6 or BACK+Y to toggle stats display"),
        LocalizableText("Press F6 or GUIDE+Y to toggle stats display"),
        LocalizableText("Press F6 or START+Y to toggle stats display"),
        LocalizableText("Press F6 to toggle stats display"),
    };
    int i = nButton == SDL_CONTROLLER_BUTTON_BACK    ? 0
            : nButton == SDL_CONTROLLER_BUTTON_GUIDE ? 1
            : nButton == SDL_CONTROLLER_BUTTON_START ? 2
                                                     : 3;
    return bDetailed ? k_rgDetailed[i] : k_rgSimple[i];
}

} // namespace

void CStreamPlayer::UpdatePerformanceText()
{
    if (!m_bPerfOverlayShown || !BSetPerformanceOverlayTarget())
        return;
    SetOverlayTextColor(255, 255, 255);
    auto L = [this](const char *psz) { return LocalizeOverlayText(psz); };
    DrawOverlayText(L(GetPerformanceHintText(m_bPerfOverlayDetailed, GetOverlayButton())).c_str(), 4, 243);

    auto DrawSlow = [&](int y) {
        SetOverlayTextColor(255, 204, 0);
        DrawOverlayText(GetSlowReasonText().c_str(), 4, y);
        SetOverlayTextColor(255, 255, 255);
    };
    if (!m_bPerfOverlayDetailed) {
        DrawOverlayText(Format(L("STREAMING - %dx%d @ %2.2f").c_str(), m_Transform.GetVideoWidth(), m_Transform.GetVideoHeight(), m_flFrameRate).c_str(), 4,
                        231);
        DrawSlow(219);
    } else {
        int nDropped = m_Presentation.GetFrameWindow().GetDroppedCount(), nPresented = m_Presentation.GetFrameWindow().GetPresentedCount();
        float flFrameLoss = (float)nDropped * 100.0f / (float)(nDropped + nPresented);
        DrawOverlayText(Format(L("Packet loss: %2.2f%% (%2.2f%% frame loss)").c_str(), m_flPacketLoss, flFrameLoss).c_str(), 4, 231);
        DrawOverlayText(Format(L("Outgoing bitrate: %0.0f kbit/s").c_str(), 0.001f * m_flOutgoingBitrate).c_str(), 4, 219);
        DrawOverlayText(Format(L("Incoming bitrate: %0.0f kbit/s video: %0.0f kbit/s").c_str(), 0.001f * m_flIncomingBitrate,
                               0.001f * m_flVideoBitrate)
                            .c_str(),
                        4, 207);
        std::string sTransport = m_pClient->GetTransportDescription();
        if (sTransport.empty()) {
            const char *pszKind = m_pClient->GetUDPTransport() ? "direct" : "UNKNOWN";
            sTransport = m_flPingTime < 1.0f ? Format(L("Ping time: <1ms (%s)").c_str(), pszKind)
                                             : Format(L("Ping time: %2.2fms (%s)").c_str(), m_flPingTime, pszKind);
        }
        DrawOverlayText(sTransport.c_str(), 4, 195);
        float flInput = m_Presentation.GetFrameWindow().GetAverageInputLatencyMS(), flDisplay = m_Presentation.GetFrameWindow().GetAverageFrameDurationMS();
        DrawOverlayText((flInput < 1.0f ? Format(L("Streaming Latency: <1ms input, %2.2fms display").c_str(), flDisplay)
                                        : Format(L("Streaming Latency: %2.2fms input, %2.2fms display").c_str(), flInput, flDisplay))
                            .c_str(),
                        4, 183);
        DrawOverlayText(Format(L("Decoder: %s").c_str(), m_pClient->GetDecoderInfo().c_str()).c_str(), 4, 171);
        DrawOverlayText(Format(L("Encoder: %s").c_str(), m_pClient->GetEncoderInfo().c_str()).c_str(), 4, 159);
        DrawOverlayText(Format(L("Capture %dx%d @ %2.2f").c_str(), m_Transform.GetVideoWidth(), m_Transform.GetVideoHeight(), m_flFrameRate).c_str(), 4, 147);
        DrawSlow(135);
        DrawPerformanceGraphScale();
    }
    SDL_SetRenderTarget(m_Window.GetRenderer(), nullptr);
}

void CStreamPlayer::ResetPerformanceOverlay()
{
    // On the DRM surface nothing is cleared here: the overlay UI gave the surface back before
    // this pass's drawing (BeginDRMSurfaceOverlays), and everything is drawn again over it.
    if (m_Window.GetOverlayTexture() && m_Window.GetRenderer()) {
        SDL_SetRenderTarget(m_Window.GetRenderer(), m_Window.GetOverlayTexture());
        SDL_SetRenderDrawColor(m_Window.GetRenderer(), 0, 0, 0, 0);
        SDL_RenderClear(m_Window.GetRenderer());
        SDL_SetRenderTarget(m_Window.GetRenderer(), nullptr);
    }
    m_vecOverlayTextCache.clear();
    m_bGraphScaleDrawn = false;
    m_nStatusIconIndex = 0;
    UpdatePerformanceText();
    ResetPerformanceGraph();
}

int CStreamPlayer::ComputeStatusIconIndex() const
{
    const CStreamingClientConfig &config = m_pClient->GetClientConfig();
    if (!config.enable_performance_icons())
        return 0;
    int nIndex = 0;
    if (m_unSlowReasons & k_EStreamFramerateSlowNetwork)
        nIndex = 1;
    bool bStale = config.enable_video_streaming() && m_Presentation.BFrameTaken() &&
                  (int32)(GetStreamTimestamp() - m_Presentation.GetLastFrameTimestamp()) > 0x4000;
    if (m_flPingTime >= 150.0f || bStale)
        nIndex = 2;
    return nIndex;
}

void CStreamPlayer::DrawStatusIcon()
{
    int nIndex = ComputeStatusIconIndex();
    SDL_Rect rect{m_rectPerfOverlay.w - 120, m_rectPerfOverlay.y + m_rectPerfOverlay.h - 112, 120, 112};
    SDL_Texture *pIcon = nIndex > 0 && nIndex < (int)m_vecIconTextures.size() ? m_vecIconTextures[nIndex] : nullptr;
    const bool bOnDRMSurface = BPerfOverlayOnDRMSurface();
    if (nIndex != m_nStatusIconIndex) {
        m_nStatusIconIndex = nIndex;
        m_unStatusIconChangeTime = GetStreamTimestamp();
        // The DRM surface keeps its pixels: the icon is drawn once when it changes, at the
        // opacity it has, and a change to no icon clears its corner.
        if (bOnDRMSurface) {
            if (pIcon) {
                SDL_RenderCopy(m_Window.GetRenderer(), pIcon, nullptr, &rect);
            } else {
                SDL_SetRenderDrawBlendMode(m_Window.GetRenderer(), SDL_BLENDMODE_NONE);
                SDL_SetRenderDrawColor(m_Window.GetRenderer(), 0, 0, 0, 0);
                SDL_RenderFillRect(m_Window.GetRenderer(), &rect);
            }
            return;
        }
    } else if (bOnDRMSurface) {
        return;
    }
    if (!pIcon)
        return;
    uint32 unElapsed = GetStreamTimestamp() - m_unStatusIconChangeTime;
    float flAlpha = unElapsed < 0xa0000 ? (fabsf(sinf((float)unElapsed * (float)M_PI / (float)0x20000)) * 0.5f + 0.5f) * 255.0f : 127.0f;
    SDL_SetTextureAlphaMod(pIcon, (uint8)flAlpha);
    SDL_RenderCopy(m_Window.GetRenderer(), pIcon, nullptr, &rect);
}

void CStreamPlayer::DrawPerformanceOverlay()
{
    bool bSuppressed = m_Presentation.BStartupScreenActive();
    if (m_bPerfResetPending && !bSuppressed) {
        ResetPerformanceOverlay();
        m_bPerfResetPending = false;
    }
    if (!m_bPerfOverlayDetailed && !bSuppressed)
        DrawStatusIcon();
    if (!m_bPerfOverlayShown || bSuppressed)
        return;
    uint32 unNow = SDL_GetTicks();
    if (unNow > m_unPerfTextUpdateTime + 100 || m_unPerfTextUpdateTime == 0) {
        UpdatePerformanceStats();
        UpdatePerformanceText();
        m_unPerfTextUpdateTime = unNow;
    }
    if (!m_Window.GetOverlayTexture())
        return;
    SDL_Rect src{0, 0, 640, 256};
    SDL_Rect dst{m_rectPerfOverlay.x, m_rectPerfOverlay.y, m_rectPerfOverlay.w / 2, m_rectPerfOverlay.h};
    SDL_RenderCopy(m_Window.GetRenderer(), m_Window.GetOverlayTexture(), &src, &dst);
    if (m_bPerfOverlayDetailed)
        BlitPerformanceGraph();
}

COverlayRendererTarget *CStreamPlayer::GetDRMSurfaceUI() const
{
    return m_Window.GetDRMSurface() ? dynamic_cast<COverlayRendererTarget *>(m_Overlays.GetOverlayRendererTarget()) : nullptr;
}

void CStreamPlayer::BeginDRMSurfaceOverlays()
{
    if (!BPerfOverlayOnDRMSurface() || !m_bPerfResetPending || m_Presentation.BStartupScreenActive())
        return;
    // The performance overlay starts again: first the overlay UI puts its whole picture back
    // (transparent where it shows nothing), which takes the old statistics away.
    if (COverlayRendererTarget *pUI = GetDRMSurfaceUI()) {
        pUI->UpdateOutputSize();
    } else if (m_Window.GetRenderer()) {
        SDL_SetRenderTarget(m_Window.GetRenderer(), nullptr);
        SDL_SetRenderDrawColor(m_Window.GetRenderer(), 0, 0, 0, 0);
        SDL_RenderClear(m_Window.GetRenderer());
    }
}

void CStreamPlayer::DrawPerformanceOverlayOnDRMSurface()
{
    if (!BPerfOverlayOnDRMSurface())
        return;
    // The overlay UI copies what changed into the surface, over whatever the performance
    // overlay drew there: after such a copy all of the overlay is drawn again.
    COverlayRendererTarget *pUI = GetDRMSurfaceUI();
    if (pUI && pUI->GetLastPresentStats().m_nCopied > 0)
        m_bPerfResetPending = true;
    DrawPerformanceOverlay();
}

std::vector<uint32> CStreamPlayer::ReadOverlayTexture()
{
    std::vector<uint32> vec;
    if (BPerfOverlayOnDRMSurface()) {
        vec.resize((size_t)m_Window.GetDRMSurface()->w * (size_t)m_Window.GetDRMSurface()->h);
        if (SDL_ConvertPixels(m_Window.GetDRMSurface()->w, m_Window.GetDRMSurface()->h, m_Window.GetDRMSurface()->format->format, m_Window.GetDRMSurface()->pixels,
                              m_Window.GetDRMSurface()->pitch, SDL_PIXELFORMAT_ARGB8888, vec.data(), m_Window.GetDRMSurface()->w * 4) != 0)
            vec.clear();
        return vec;
    }
    if (!m_Window.GetOverlayTexture() || !m_Window.GetRenderer())
        return vec;
    vec.resize(1280 * 256);
    SDL_SetRenderTarget(m_Window.GetRenderer(), m_Window.GetOverlayTexture());
    if (SDL_RenderReadPixels(m_Window.GetRenderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, vec.data(), 1280 * 4) != 0)
        vec.clear();
    SDL_SetRenderTarget(m_Window.GetRenderer(), nullptr);
    return vec;
}
