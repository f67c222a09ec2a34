// The performance overlay's statistics text and status icon, drawn with the overlay's own 8x8
// font into the 1280x256 overlay texture (text in its left half); only characters that changed
// are redrawn.
#include <cmath>
#include <cstdio>
#include <cstdarg>
#include <cstring>

#include "kbase/dbg.h"
#include "streaming/client/overlay/overlayrenderertarget.h"
#include "streaming/client/player/video/streamplayerperfoverlay.h"
#include "kelvomessages_farcast.pb.h"
#include "streaming/client/player/video/frametimewindow.h"
#include "streaming/common/streamlinkstats.h"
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

const uint8 *CStreamPlayerPerfOverlay::GetGlyph(uint32 unCodePoint)
{
    if (unCodePoint < 32 || unCodePoint > 255)
        unCodePoint = '?';
    return s_rgFont[unCodePoint - 32];
}

void CStreamPlayerPerfOverlay::SetSlowReasons(uint32 unReasons)
{
    m_unSlowReasons = unReasons & ~(uint32)k_EStreamFramerateSlowGame;
}

std::string CStreamPlayerPerfOverlay::Localize(const char *pszText)
{
    // The font has Latin-1: a translation it cannot show stays English.
    std::string sTranslated = ::Localize(GetCurrentLocale(), pszText);
    for (uint32 c : CodePoints(sTranslated.c_str()))
        if (c > 255)
            return pszText;
    return sTranslated;
}

std::string CStreamPlayerPerfOverlay::GetSlowReasonText() const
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
        s += Localize(r.m_pszName);
    }
    return s;
}

void CStreamPlayerPerfOverlay::UpdateStats()
{
    if (CStreamLinkStats *pStats = m_pRoutes->GetPerfLinkStats()) {
        CStreamLinkStats &stats = *pStats;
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
    for (int i = m_pRoutes->GetPerfFrameWindow().Count() - 1; i >= 0; --i) {
        const FrameTimeEntry_t &e = m_pRoutes->GetPerfFrameWindow().Entry(i);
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

void CStreamPlayerPerfOverlay::DrawText(const char *pszText, int x, int y)
{
    int nKey = (int)((uint32)x << 16 | (uint16)y);
    std::string *pOld = nullptr;
    for (auto &entry : m_vecTextCache)
        if (entry.first == nKey)
            pOld = &entry.second;
    if (pOld && *pOld == pszText)
        return;
    std::vector<uint32> vecNew = CodePoints(pszText), vecOld = CodePoints(pOld ? pOld->c_str() : "");
    int nCount = std::min<int>((int)std::max(vecNew.size(), vecOld.size()), k_nMaxOverlayChars);
    SDL_SetRenderDrawBlendMode(m_pRoutes->GetPerfRenderer(), SDL_BLENDMODE_NONE);
    std::vector<SDL_Point> vecShadow, vecGlyph;
    for (int j = 0; j < nCount; ++j) {
        uint32 cNew = j < (int)vecNew.size() ? vecNew[j] : 0, cOld = j < (int)vecOld.size() ? vecOld[j] : 0;
        if (cNew == cOld)
            continue;
        SDL_Rect cell{x + 8 * j, y, 9, 9};
        SDL_SetRenderDrawColor(m_pRoutes->GetPerfRenderer(), 0, 0, 0, 0);
        SDL_RenderFillRect(m_pRoutes->GetPerfRenderer(), &cell);
        if (j >= (int)vecNew.size())
            continue;
        const uint8 *pGlyph = GetGlyph(cNew);
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c)
                if (pGlyph[r] & (0x80 >> c)) {
                    vecShadow.push_back(SDL_Point{x + 8 * j + c + 1, y + r + 1});
                    vecGlyph.push_back(SDL_Point{x + 8 * j + c, y + r});
                }
        // Shadow first, the glyph over it, cell by cell (a neighbour's shadow never covers it).
        SDL_SetRenderDrawColor(m_pRoutes->GetPerfRenderer(), 0, 0, 0, 255);
        SDL_RenderDrawPoints(m_pRoutes->GetPerfRenderer(), vecShadow.data(), (int)vecShadow.size());
        SDL_SetRenderDrawColor(m_pRoutes->GetPerfRenderer(), m_rgubTextColor[0], m_rgubTextColor[1], m_rgubTextColor[2], 255);
        SDL_RenderDrawPoints(m_pRoutes->GetPerfRenderer(), vecGlyph.data(), (int)vecGlyph.size());
        vecShadow.clear();
        vecGlyph.clear();
    }
    if (pOld)
        *pOld = pszText;
    else
        m_vecTextCache.emplace_back(nKey, pszText);
}

bool CStreamPlayerPerfOverlay::BSetTarget()
{
    if (!m_pRoutes->GetPerfRenderer())
        return false;
    if (m_pRoutes->GetPerfOverlayTexture())
        return SDL_SetRenderTarget(m_pRoutes->GetPerfRenderer(), m_pRoutes->GetPerfOverlayTexture()) == 0;
    // The DRM overlay surface is the software renderer's own target: drawn straight into.
    if (m_pRoutes->GetPerfDRMSurface())
        return SDL_SetRenderTarget(m_pRoutes->GetPerfRenderer(), nullptr) == 0;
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

void CStreamPlayerPerfOverlay::UpdateText()
{
    if (!m_bShown || !BSetTarget())
        return;
    SetTextColor(255, 255, 255);
    auto L = [this](const char *psz) { return Localize(psz); };
    DrawText(L(GetPerformanceHintText(m_bDetailed, m_pRoutes->GetPerfOverlayButton())).c_str(), 4, 243);

    auto DrawSlow = [&](int y) {
        SetTextColor(255, 204, 0);
        DrawText(GetSlowReasonText().c_str(), 4, y);
        SetTextColor(255, 255, 255);
    };
    int nVideoWidth = 0, nVideoHeight = 0;
    m_pRoutes->GetPerfVideoSize(&nVideoWidth, &nVideoHeight);
    if (!m_bDetailed) {
        DrawText(Format(L("STREAMING - %dx%d @ %2.2f").c_str(), nVideoWidth, nVideoHeight, m_flFrameRate).c_str(), 4,
                        231);
        DrawSlow(219);
    } else {
        int nDropped = m_pRoutes->GetPerfFrameWindow().GetDroppedCount(), nPresented = m_pRoutes->GetPerfFrameWindow().GetPresentedCount();
        float flFrameLoss = (float)nDropped * 100.0f / (float)(nDropped + nPresented);
        DrawText(Format(L("Packet loss: %2.2f%% (%2.2f%% frame loss)").c_str(), m_flPacketLoss, flFrameLoss).c_str(), 4, 231);
        DrawText(Format(L("Outgoing bitrate: %0.0f kbit/s").c_str(), 0.001f * m_flOutgoingBitrate).c_str(), 4, 219);
        DrawText(Format(L("Incoming bitrate: %0.0f kbit/s video: %0.0f kbit/s").c_str(), 0.001f * m_flIncomingBitrate,
                               0.001f * m_flVideoBitrate)
                            .c_str(),
                        4, 207);
        const IStreamPlayerPerfOverlayRoutes::SessionText_t session = m_pRoutes->GetPerfSessionText();
        std::string sTransport = session.m_sTransport;
        if (sTransport.empty()) {
            const char *pszKind = session.m_bDirectUDP ? "direct" : "UNKNOWN";
            sTransport = m_flPingTime < 1.0f ? Format(L("Ping time: <1ms (%s)").c_str(), pszKind)
                                             : Format(L("Ping time: %2.2fms (%s)").c_str(), m_flPingTime, pszKind);
        }
        DrawText(sTransport.c_str(), 4, 195);
        float flInput = m_pRoutes->GetPerfFrameWindow().GetAverageInputLatencyMS(), flDisplay = m_pRoutes->GetPerfFrameWindow().GetAverageFrameDurationMS();
        DrawText((flInput < 1.0f ? Format(L("Streaming Latency: <1ms input, %2.2fms display").c_str(), flDisplay)
                                        : Format(L("Streaming Latency: %2.2fms input, %2.2fms display").c_str(), flInput, flDisplay))
                            .c_str(),
                        4, 183);
        DrawText(Format(L("Decoder: %s").c_str(), session.m_sDecoder.c_str()).c_str(), 4, 171);
        DrawText(Format(L("Encoder: %s").c_str(), session.m_sEncoder.c_str()).c_str(), 4, 159);
        DrawText(Format(L("Capture %dx%d @ %2.2f").c_str(), nVideoWidth, nVideoHeight, m_flFrameRate).c_str(), 4, 147);
        DrawSlow(135);
        DrawGraphScale();
    }
    SDL_SetRenderTarget(m_pRoutes->GetPerfRenderer(), nullptr);
}

void CStreamPlayerPerfOverlay::Reset()
{
    // On the DRM surface nothing is cleared here: the overlay UI gave the surface back before
    // this pass's drawing (BeginDRMSurfaceOverlays), and everything is drawn again over it.
    if (m_pRoutes->GetPerfOverlayTexture() && m_pRoutes->GetPerfRenderer()) {
        SDL_SetRenderTarget(m_pRoutes->GetPerfRenderer(), m_pRoutes->GetPerfOverlayTexture());
        SDL_SetRenderDrawColor(m_pRoutes->GetPerfRenderer(), 0, 0, 0, 0);
        SDL_RenderClear(m_pRoutes->GetPerfRenderer());
        SDL_SetRenderTarget(m_pRoutes->GetPerfRenderer(), nullptr);
    }
    m_vecTextCache.clear();
    m_bGraphScaleDrawn = false;
    m_nStatusIconIndex = 0;
    UpdateText();
    ResetGraph();
}

void CStreamPlayerPerfOverlay::CreateStatusIconTextures()
{
    // Row 0 has no image; rows 1 and 2 are an antenna in an amber and in a red disc, 120x112.
    static const uint8 s_rgColors[3][3] = {{0, 0, 0}, {255, 176, 0}, {224, 48, 48}};
    m_vecIconTextures.assign(3, nullptr);
    for (int nRow = 1; nRow < 3; ++nRow) {
        SDL_Surface *p = SDL_CreateRGBSurfaceWithFormat(0, 120, 112, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!p)
            continue;
        for (int y = 0; y < 112; ++y) {
            uint32 *pRow = (uint32 *)((uint8 *)p->pixels + (size_t)y * p->pitch);
            for (int x = 0; x < 120; ++x) {
                float dx = (float)x - 60.0f, dy = (float)y - 56.0f;
                float r = sqrtf(dx * dx + dy * dy);
                uint32 a = r < 50.0f ? 255u : 0u;
                uint32 rgb = ((uint32)s_rgColors[nRow][0] << 16) | ((uint32)s_rgColors[nRow][1] << 8) | s_rgColors[nRow][2];
                // The antenna: a mast and three arcs above it, in white.
                bool bMast = fabsf(dx) < 3.0f && dy > -10.0f && dy < 34.0f;
                bool bArc = dy < -4.0f && (fabsf(r - 16.0f) < 2.5f || fabsf(r - 28.0f) < 2.5f || fabsf(r - 40.0f) < 2.5f) &&
                            fabsf(dx) < -dy;
                if (a && (bMast || bArc))
                    rgb = 0xffffff;
                pRow[x] = (a << 24) | rgb;
            }
        }
        m_vecIconTextures[nRow] = SDL_CreateTextureFromSurface(m_pRoutes->GetPerfRenderer(), p);
        if (m_vecIconTextures[nRow])
            SDL_SetTextureBlendMode(m_vecIconTextures[nRow], SDL_BLENDMODE_BLEND);
        SDL_FreeSurface(p);
    }
}

void CStreamPlayerPerfOverlay::DestroyStatusIconTextures()
{
    for (SDL_Texture *pIcon : m_vecIconTextures)
        if (pIcon)
            SDL_DestroyTexture(pIcon);
    m_vecIconTextures.clear();
}

int CStreamPlayerPerfOverlay::ComputeStatusIconIndex() const
{
    const CStreamingClientConfig &config = m_pRoutes->GetPerfSettings();
    if (!config.enable_performance_icons())
        return 0;
    int nIndex = 0;
    if (m_unSlowReasons & k_EStreamFramerateSlowNetwork)
        nIndex = 1;
    uint32 unLastFrame = 0;
    bool bStale = config.enable_video_streaming() && m_pRoutes->BGetPerfLastFrameTime(&unLastFrame) &&
                  (int32)(GetStreamTimestamp() - unLastFrame) > 0x4000;
    if (m_flPingTime >= 150.0f || bStale)
        nIndex = 2;
    return nIndex;
}

void CStreamPlayerPerfOverlay::DrawStatusIcon()
{
    int nIndex = ComputeStatusIconIndex();
    SDL_Rect rect{m_rect.w - 120, m_rect.y + m_rect.h - 112, 120, 112};
    SDL_Texture *pIcon = nIndex > 0 && nIndex < (int)m_vecIconTextures.size() ? m_vecIconTextures[nIndex] : nullptr;
    const bool bOnDRMSurface = BOnDRMSurface();
    if (nIndex != m_nStatusIconIndex) {
        m_nStatusIconIndex = nIndex;
        m_unStatusIconChangeTime = GetStreamTimestamp();
        // The DRM surface keeps its pixels: the icon is drawn once when it changes, at the
        // opacity it has, and a change to no icon clears its corner.
        if (bOnDRMSurface) {
            if (pIcon) {
                SDL_RenderCopy(m_pRoutes->GetPerfRenderer(), pIcon, nullptr, &rect);
            } else {
                SDL_SetRenderDrawBlendMode(m_pRoutes->GetPerfRenderer(), SDL_BLENDMODE_NONE);
                SDL_SetRenderDrawColor(m_pRoutes->GetPerfRenderer(), 0, 0, 0, 0);
                SDL_RenderFillRect(m_pRoutes->GetPerfRenderer(), &rect);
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
    SDL_RenderCopy(m_pRoutes->GetPerfRenderer(), pIcon, nullptr, &rect);
}

void CStreamPlayerPerfOverlay::Draw()
{
    bool bSuppressed = m_pRoutes->BPerfSuppressed();
    if (m_bResetPending && !bSuppressed) {
        Reset();
        m_bResetPending = false;
    }
    if (!m_bDetailed && !bSuppressed)
        DrawStatusIcon();
    if (!m_bShown || bSuppressed)
        return;
    uint32 unNow = SDL_GetTicks();
    if (unNow > m_unTextUpdateTime + 100 || m_unTextUpdateTime == 0) {
        UpdateStats();
        UpdateText();
        m_unTextUpdateTime = unNow;
    }
    if (!m_pRoutes->GetPerfOverlayTexture())
        return;
    SDL_Rect src{0, 0, 640, 256};
    SDL_Rect dst{m_rect.x, m_rect.y, m_rect.w / 2, m_rect.h};
    SDL_RenderCopy(m_pRoutes->GetPerfRenderer(), m_pRoutes->GetPerfOverlayTexture(), &src, &dst);
    if (m_bDetailed)
        BlitGraph();
}

void CStreamPlayerPerfOverlay::BeginDRMSurfaceOverlays()
{
    if (!BOnDRMSurface() || !m_bResetPending || m_pRoutes->BPerfSuppressed())
        return;
    // The performance overlay starts again: first the overlay UI puts its whole picture back
    // (transparent where it shows nothing), which takes the old statistics away.
    if (COverlayRendererTarget *pUI = m_pRoutes->GetPerfDRMSurfaceUI()) {
        pUI->UpdateOutputSize();
    } else if (m_pRoutes->GetPerfRenderer()) {
        SDL_SetRenderTarget(m_pRoutes->GetPerfRenderer(), nullptr);
        SDL_SetRenderDrawColor(m_pRoutes->GetPerfRenderer(), 0, 0, 0, 0);
        SDL_RenderClear(m_pRoutes->GetPerfRenderer());
    }
}

void CStreamPlayerPerfOverlay::DrawOnDRMSurface()
{
    if (!BOnDRMSurface())
        return;
    // The overlay UI copies what changed into the surface, over whatever the performance
    // overlay drew there: after such a copy all of the overlay is drawn again.
    COverlayRendererTarget *pUI = m_pRoutes->GetPerfDRMSurfaceUI();
    if (pUI && pUI->GetLastPresentStats().m_nCopied > 0)
        m_bResetPending = true;
    Draw();
}

std::vector<uint32> CStreamPlayerPerfOverlay::ReadTexture()
{
    std::vector<uint32> vec;
    if (BOnDRMSurface()) {
        vec.resize((size_t)m_pRoutes->GetPerfDRMSurface()->w * (size_t)m_pRoutes->GetPerfDRMSurface()->h);
        if (SDL_ConvertPixels(m_pRoutes->GetPerfDRMSurface()->w, m_pRoutes->GetPerfDRMSurface()->h, m_pRoutes->GetPerfDRMSurface()->format->format, m_pRoutes->GetPerfDRMSurface()->pixels,
                              m_pRoutes->GetPerfDRMSurface()->pitch, SDL_PIXELFORMAT_ARGB8888, vec.data(), m_pRoutes->GetPerfDRMSurface()->w * 4) != 0)
            vec.clear();
        return vec;
    }
    if (!m_pRoutes->GetPerfOverlayTexture() || !m_pRoutes->GetPerfRenderer())
        return vec;
    vec.resize(1280 * 256);
    SDL_SetRenderTarget(m_pRoutes->GetPerfRenderer(), m_pRoutes->GetPerfOverlayTexture());
    if (SDL_RenderReadPixels(m_pRoutes->GetPerfRenderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, vec.data(), 1280 * 4) != 0)
        vec.clear();
    SDL_SetRenderTarget(m_pRoutes->GetPerfRenderer(), nullptr);
    return vec;
}
