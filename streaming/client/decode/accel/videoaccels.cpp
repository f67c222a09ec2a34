// The accelerator table of the player: the compositor's, then the DRM one, then X11. Each refuses
// cleanly where its device or display is missing, and the decoder then decodes in software.
#include "streaming/client/decode/accel/videoaccels.h"

#include "streaming/client/decode/accel/vaapiacceldrm.h"
#include "streaming/client/decode/accel/vaapiaccelx11.h"
#include "streaming/client/decode/accel/vaapipaneoaccel.h"

void RegisterVideoAccelerators()
{
    static const VideoAccelFactory_t s_rgFactories[] = {
        {"CVAAPIPaneoAccel", &CVAAPIPaneoAccel::Create},
        {"CVAAPIAccelDRM", &CVAAPIAccelDRM::Create},
        {"CVAAPIAccelX11", &CVAAPIAccelX11::Create},
    };
    SetVideoAccelFactories(s_rgFactories, (int)(sizeof(s_rgFactories) / sizeof(s_rgFactories[0])));
}
