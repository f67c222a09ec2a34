// The accelerator table of the player: DRM, then X11. Each refuses cleanly
// where its device or display is missing, and the decoder then decodes in software.
#include "streaming/client/decode/accel/videoaccels.h"

#include "streaming/client/decode/accel/vaapiacceldrm.h"
#include "streaming/client/decode/accel/vaapiaccelx11.h"

void RegisterVideoAccelerators()
{
    static const VideoAccelFactory_t s_rgFactories[] = {
        {"CVAAPIAccelDRM", &CVAAPIAccelDRM::Create},
        {"CVAAPIAccelX11", &CVAAPIAccelX11::Create},
    };
    SetVideoAccelFactories(s_rgFactories, (int)(sizeof(s_rgFactories) / sizeof(s_rgFactories[0])));
}
