// SDL_SetHint for a test binary: notes the hints entered into SDL's list while the test's
// condition holds (tests/common/sdlhintwatch.h), then sets the hint with SDL's own function.
#include "tests/common/sdlhintwatch.h"

#include <dlfcn.h>

#include <set>

#include <SDL.h>

namespace {

struct HintWatch_t
{
    std::set<std::string> m_setEntered;
    std::string m_sLate;
    std::function<bool()> m_fnLate;
};

HintWatch_t &Watch()
{
    static HintWatch_t s_watch;
    return s_watch;
}

} // namespace

void WatchSDLHints(std::function<bool()> fnLate)
{
    Watch() = HintWatch_t{{}, {}, std::move(fnLate)};
}

std::string LateSDLHints() { return Watch().m_sLate; }

extern "C" SDL_bool SDL_SetHint(const char *pszName, const char *pszValue)
{
    using SetHint_t = SDL_bool (*)(const char *, const char *);
    static const SetHint_t s_pfnSetHint = (SetHint_t)dlsym(RTLD_NEXT, "SDL_SetHint");
    HintWatch_t &watch = Watch();
    if (pszName && watch.m_setEntered.insert(pszName).second && watch.m_fnLate && watch.m_fnLate())
        watch.m_sLate += std::string(pszName) + " ";
    return s_pfnSetHint(pszName, pszValue);
}
