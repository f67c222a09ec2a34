// The accelerators the video decoder tries, in order, when libavcodec offers VA-API.
#pragma once

void RegisterVideoAccelerators();
