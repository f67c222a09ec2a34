// The two history files the program keeps of itself, as a damaged or hand-edited preferences
// folder would hold them: recent_apps.txt (the artwork cache's recent games) and recent_tips.txt
// (the start-up tips already shown).
//
// Input: [what][a][b][c] then the file's bytes. what bit 0: 0 recent_apps.txt, 1 recent_tips.txt;
// bit 1 makes the file a symbolic link to the bytes. recent_apps.txt: the list is loaded, the
// game a b c (24 bits, little-endian) is added, and a second cache over what was saved must read
// the same list. recent_tips.txt: a routes stand-in answers from a's bits, b is the controller's
// overlay button (255: none) and c seeds the random pick; the history is loaded and a tip shown,
// and what was saved must read back as the history in memory. Nothing is fetched or drawn.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/prefsfolder_fuzz.h"
#include "kbase/randomstream.h"
#include "streaming/client/player/ui/streamplayeroverlays.h"
#include "streaming/client/servers/appimages.h"

namespace
{
constexpr size_t k_cMaxRecentAppsAfterAddition = 10;

void Check(bool b)
{
	if (!b)
		__builtin_trap();
}

class CFuzzRoutes : public IStreamPlayerOverlaysRoutes
{
public:
	explicit CFuzzRoutes(uint8_t ubSwitches) : m_ubSwitches(ubSwitches) {}
	std::string GetMenubarHotkeyName() const override { return "F6"; }
	bool BHasMicrophone() const override { return m_ubSwitches & 1; }
	bool BInvitationMode() const override { return m_ubSwitches & 2; }
	bool BTouchInputInSettings() const override { return m_ubSwitches & 4; }
	bool BClientIsVRHeadset() const override { return m_ubSwitches & 8; }

private:
	uint8_t m_ubSwitches;
};

void RecentApps(uint32 unAppID)
{
	std::vector<uint32> vecAfter;
	{
		CAppImages images(nullptr, 1, 0);
		images.LoadRecentApps();
		const std::vector<uint32> vecLoaded = images.GetRecentApps();
		for (uint32 un : vecLoaded)
			Check(CAppImages::BIsValidAppID(un));
		images.AddRecentApp(unAppID);
		vecAfter = images.GetRecentApps();
		if (CAppImages::BIsValidAppID(unAppID)) {
			Check(!vecAfter.empty() && vecAfter[0] == unAppID);
			Check(vecAfter.size() <= std::max(vecLoaded.size(), k_cMaxRecentAppsAfterAddition));
		} else {
			Check(vecAfter == vecLoaded);
		}
	}
	CAppImages again(nullptr, 1, 0);
	again.LoadRecentApps();
	// The list as it was saved, when the addition changed it; the file's when it did not.
	if (CAppImages::BIsValidAppID(unAppID))
		Check(again.GetRecentApps() == vecAfter);
}

void RecentTips(uint8_t ubRoutes, uint8_t ubButton, uint8_t ubSeed)
{
	CFuzzRoutes routes(ubRoutes);
	CUniformRandomStream random;
	random.SetSeed(ubSeed);
	InstallUniformRandomStream(&random);
	std::vector<int32> vecHistory;
	int nShown = 0;
	{
		CStreamPlayerOverlays overlays(&routes);
		overlays.SetControllerOverlayButton(ubButton == 255 ? -1 : ubButton);
		overlays.ShowTips();
		nShown = overlays.GetShownTip();
		vecHistory = overlays.GetRecentTips();
		overlays.CloseTips();
	}
	InstallUniformRandomStream(nullptr);
	if (nShown == 0)
		return;
	// A tip shown is one of the tips, it is in the history now, and the history was saved.
	Check(nShown >= 5 && nShown <= 28);
	Check(nShown == 12 || std::find(vecHistory.begin(), vecHistory.end(), nShown) != vecHistory.end());
	CStreamPlayerOverlays again(&routes);
	again.LoadRecentTips();
	if (nShown != 12)
		Check(again.GetRecentTips() == vecHistory);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
	(void)FuzzPrefsFolder("recentfiles");
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t cubData)
{
	const std::string &sFolder = FuzzPrefsFolder("recentfiles");
	if (cubData < 4 || cubData > 0x10000)
		return 0;
	ClearFuzzPrefsFolder(sFolder);
	const bool bTips = pData[0] & 1;
	BWriteFuzzFile(sFolder, bTips ? "recent_tips.txt" : "recent_apps.txt", pData + 4, cubData - 4, (pData[0] & 2) != 0);
	if (bTips)
		RecentTips(pData[1], pData[2], pData[3]);
	else
		RecentApps(uint32(pData[1]) | uint32(pData[2]) << 8 | uint32(pData[3]) << 16);
	return 0;
}
