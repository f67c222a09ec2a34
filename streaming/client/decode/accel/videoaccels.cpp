// The accelerator table of the player. Only the DRM accelerator is built; each refuses cleanly
// where its device or display is missing, and the decoder then decodes in software.
#include "streaming/client/decode/accel/videoaccels.h"

#include "streaming/client/decode/accel/vaapiacceldrm.h"

void RegisterVideoAccelerators()
{
    static const VideoAccelFactory_t s_rgFactories[] = {{"CVAAPIAccelDRM", &CVAAPIAccelDRM::Create}};
    SetVideoAccelFactories(s_rgFactories, (int)(sizeof(s_rgFactories) / sizeof(s_rgFactories[0])));
}
