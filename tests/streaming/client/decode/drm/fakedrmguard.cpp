// Linked into test binaries whose code may reach the DRM display (the player asks for it at
// start-up, for windows and for cursors): before every test CDRMDisplay is pointed at our scripted
// stand-in for libdrm with an empty script, so no test ever opens a real DRM device or takes the
// console as master. A test that wants a device scripts one (fakedrmfixture.h).
#include <SDL.h>
#include <gtest/gtest.h>

#include "fakedrm.h"
#include "streaming/client/decode/drm/drmdisplay.h"

namespace
{
class CFakeDRMGuard : public ::testing::EmptyTestEventListener
{
public:
    void OnTestStart(const ::testing::TestInfo &) override
    {
        if (!m_hFake)
            m_hFake = SDL_LoadObject(KL_FAKEDRM_PATH);
        if (m_hFake) {
            auto pfnState = reinterpret_cast<PFNFakeDRMState>(SDL_LoadFunction(m_hFake, "FakeDRM_State"));
            if (pfnState)
                FakeDRMClearState(*pfnState());
        }
        CDRMDisplay::Destroy();
        CDRMDisplay::SetLibraryPathForTesting(KL_FAKEDRM_PATH);
    }
    // The display is closed before the script's device files are removed.
    void OnTestEnd(const ::testing::TestInfo &) override
    {
        CDRMDisplay::Destroy();
        CDRMDisplay::SetLibraryPathForTesting(KL_FAKEDRM_PATH);
        if (m_hFake)
            if (auto pfnState = reinterpret_cast<PFNFakeDRMState>(SDL_LoadFunction(m_hFake, "FakeDRM_State")))
                FakeDRMClearState(*pfnState());
    }

private:
    void *m_hFake = nullptr;
};

const bool s_bGuardInstalled = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new CFakeDRMGuard);
    return true;
}();
} // namespace
