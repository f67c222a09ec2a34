// Group updates and profile documents from the network. The first byte chooses: even, the rest
// is a group update that the mini-profile table takes and the shared-session dialog shows for
// a frame; odd, the rest is a profile document applied to an account. No request leaves: the
// table has no web-request manager.
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/prefsfolder_fuzz.h"
#include "kbase/files.h"
#include "kelvomessages_farcast.pb.h"
#include "streaming/client/overlay/dialogs/farcasttogetherdialog.h"
#include "streaming/client/overlay/dialogs/miniprofiles.h"
#include "streaming/client/overlay/ioverlayrenderer.h"
#include "streaming/client/overlay/overlaylayout.h"

namespace {

class CNullImage : public IOverlayImage {
public:
    int GetID() override { return 1; }
    int GetWidth() override { return 16; }
    int GetHeight() override { return 16; }
};

class CNullRenderer : public IOverlayRenderer {
public:
    void SetRenderer(SDL_Renderer *) override {}
    int GetWidth() override { return 1280; }
    int GetHeight() override { return 720; }
    void UpdateOutputSize() override {}
    IOverlayImage *CreateTextImage(const char *, int, int, int, int) override { return new CNullImage; }
    IOverlayImage *CreateImageFromRGBA(const uint8 *, int, int) override { return new CNullImage; }
    IOverlayImage *LoadImage(const void *, uint64, int, int) override { return new CNullImage; }
    void DrawImage(IOverlayImage *, int, int, int, int, float, float, float, float) override {}
    void DrawImageRegion(IOverlayImage *, int, int, int, int, float, float, float, float, int, int, int, int) override {}
    void DrawImage9Grid(IOverlayImage *, int, int, int, int, float, float, float, float) override {}
    void DrawLine(int, int, int, int, float, float, float, float) override {}
    void DrawRect(int, int, int, int, float, float, float, float) override {}
    void FillRect(int, int, int, int, float, float, float, float) override {}
    void Clear(float, float, float, float) override {}
    void Present() override {}
};

class CFuzzHost : public IOverlayDialogHost {
public:
    void ShowDialog(COverlayDialog *) override {}
    void CloseDialog(COverlayDialog *) override {}
    const CFarcastTogetherGroupUpdateMsg *GetGroupUpdate() override { return &m_Update; }
    CMiniProfileManager *GetMiniProfiles() override { return m_pProfiles; }
    CFarcastTogetherGroupUpdateMsg m_Update;
    CMiniProfileManager *m_pProfiles = nullptr;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t cubData)
{
    static bool s_bInit = false;
    if (!s_bInit) {
        s_bInit = true;
        // An empty folder of our own: no cached file is ever found or left elsewhere, and the
        // folder goes when the process ends.
        (void)FuzzPrefsFolder("profiles");
        COverlayElementFactory::RegisterStandardElements();
        AddMiniProfileTrustedHost("127.0.0.1");
    }
    if (cubData == 0)
        return 0;
    CMiniProfileManager profiles(nullptr);
    if ((pData[0] & 1) == 0) {
        CFuzzHost host;
        if (!host.m_Update.ParseFromArray(pData + 1, (int)(cubData - 1)))
            return 0;
        host.m_pProfiles = &profiles;
        profiles.OnGroupUpdate(host.m_Update);
        CNullRenderer renderer;
        CFarcastTogetherDialog dialog(&host, &renderer);
        dialog.RunFrame();
        dialog.Render();
        for (const CFarcastTogetherGroupUpdateMsg_Player &player : host.m_Update.players()) {
            CUtlBuffer avatar;
            profiles.GetPlayerAvatar(player, avatar);
            (void)profiles.GetPlayerPersonaName(player);
        }
        (void)GetAvatarFileName(host.m_Update.avatar_location().c_str());
    } else {
        CMiniProfileAccount account(&profiles, nullptr, 5);
        account.ApplyProfileDocument((const char *)pData + 1, cubData - 1);
    }
    return 0;
}
