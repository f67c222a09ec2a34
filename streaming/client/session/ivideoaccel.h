// The interface of a hardware video accelerator: an object that helps a video decoder use the
// graphics hardware and shows the pictures it decoded. Decoded frames (this layer) hand frames
// back to their accelerator, so the interface lives here; the accelerators live in the decode
// layer.
#pragma once

#include "kbase/ktypes.h"
#include "kelvomessages_farcast.pb.h"
#include "kutil/utlstring.h"

class IStreamDataBuffers;
class IVideoFrame;

class IVideoAccel
{
public:
    virtual ~IVideoAccel() {}
    // Acquires libraries, devices and display objects; false: unusable, the creator deletes it.
    virtual bool BInit() = 0;
    // Releases what BInit acquired; safe to run again.
    virtual void Shutdown() = 0;
    virtual void GetDescription(CUtlString &sOut) = 0;
    // Whether it shows frames by itself, outside the player's renderer (false: the player draws them).
    virtual bool BPresentsDirectly() = 0;
    // Decodes one assembled frame; on false *pResult is the frame's result (preset by the caller
    // to DroppedDecodeCorrupt).
    virtual bool BDecodeFrame(uint16 nFrameID, uint32 unTimestamp, IStreamDataBuffers *pBuffers, IVideoFrame **ppFrame,
                              EStreamFrameResult *pResult) = 0;
    virtual void RenderFrame(IVideoFrame *pFrame, int nSrcX, int nSrcY, int nSrcW, int nSrcH, int nDstX, int nDstY,
                             int nDstW, int nDstH) = 0;
    // Takes back a frame this accelerator handed out.
    virtual void ReleaseFrame(IVideoFrame *pFrame) = 0;
    virtual void Reset() = 0;
    virtual void OnEncryptedStreamBegin() = 0;
    virtual void OnEncryptedStreamEnd() = 0;
    virtual void SetTargetFramerate(uint32 unNumerator, uint32 unDenominator) = 0;
    virtual void SetTargetBitrate(int32 nKbitPerSecond) = 0;
};
