// CStreamDecoderVideo: the base of the video decoders that receive an encoded bitstream. It
// turns the video data packets of a stream into complete encoded frames: sequence checks, loss
// reports and keyframe requests, part order, reset marking and the backlog watch. Encrypted
// payloads arrive decrypted (or marked undecryptable) by the receive path's decryption stage
// (CStreamSessionCrypto); the payload layout is in streaming/common/videopayload.h.
#pragma once

#include <list>
#include <vector>

#include "kbase/ktypes.h"
#include "kelvomessages_farcast.pb.h"
#include "streaming/common/videopayload.h"
#include "streaming/client/session/istreamdecoder.h"
#include "streaming/common/streampacket.h"

// Most packets and bytes waiting for assembly; beyond that the decoder resets and asks for a
// keyframe.
constexpr int k_nMaxPartialFramePackets = 4096;
constexpr int64 k_cubMaxPartialFrameBytes = 32 * 1024 * 1024;

// Stream-time thresholds (16.16).
constexpr uint32 k_nVideoLostDataResendInterval = 6553;  // 0.1 s
constexpr uint32 k_nVideoOverflowSpan = 9830;            // 0.15 s
// Frames waiting in the reassembly (oldest to newest id) that make a backlog worth telling the
// host about.
constexpr int32 k_nVideoBacklogFrames = 2;

// Bytes a contiguous frame buffer keeps before its data: non-zero, so the escaping writer's
// look-back at the start of a frame sees no zeros and never reads outside the buffer.
constexpr int k_cubContiguousGuard = 16;
constexpr int k_cubContiguousPadding = 64;

// The view of one assembled encoded frame that decoders read.
class IStreamDataBuffers
{
public:
    // The pieces the frame is in (1 for a frame in one buffer, also an empty one) and its bytes;
    // they cannot fail.
    virtual int GetBufferCount() = 0;
    virtual int GetTotalSize() = 0;
    // Piece iIndex and its size in *pnSize; null, *pnSize 0, for an index outside the pieces.
    virtual const uint8 *GetBuffer(int iIndex, int *pnSize) = 0;
    // The frame as one buffer, followed by 64 zero bytes; never null (the pieces are moved into
    // it, so later GetBuffer calls see one buffer).
    virtual const uint8 *MakeContiguous() = 0;
    virtual void ResetRead() = 0;
    // Copies up to nLength bytes from the read position on and returns how many; 0 when nothing
    // is left or nLength is below 1.
    virtual int Read(void *pDest, int nLength) = 0;
    // Whether Read has consumed the whole frame (false: bytes remain).
    virtual bool BReadComplete() = 0;
    virtual ~IStreamDataBuffers() {}
};

// One assembled frame: pieces referencing received packets, or one contiguous buffer.
class CStreamDataBuffersVideoFrame : public IStreamDataBuffers
{
public:
    CStreamDataBuffersVideoFrame();
    ~CStreamDataBuffersVideoFrame() override;

    // As IStreamDataBuffers; the total is what FinishFrame counted (0 before it).
    int GetBufferCount() override;
    int GetTotalSize() override { return m_nTotalBytes; }
    const uint8 *GetBuffer(int iIndex, int *pnSize) override;
    const uint8 *MakeContiguous() override;
    void ResetRead() override
    {
        m_iReadBuffer = 0;
        m_iReadBufferPos = 0;
    }
    // As IStreamDataBuffers.
    int Read(void *pDest, int nLength) override;
    // As IStreamDataBuffers.
    bool BReadComplete() override { return m_iReadBuffer >= (int)m_vecPackets.size(); }

    // Assembly.
    void AddPiece(CStreamPacket *pPacket, int32 nDataOffset);  // takes over the reference
    // The pieces listed (0 when the frame is in the contiguous buffer).
    int PieceCount() const { return (int)m_vecPackets.size(); }
    // Room for n more bytes at the write position of the contiguous buffer; returns it (never
    // null: the buffer grows; the assembly's byte bound keeps it within 32 MiB).
    uint8 *ReserveContiguous(int n);
    void CommitContiguous(uint8 *pEnd) { m_nPut = (int32)(pEnd - ContiguousBase()); }
    int32 ContiguousBytes() const { return m_nPut; }
    // The contiguous data behind the guard bytes; never null (empty when ContiguousBytes is 0).
    const uint8 *ContiguousData() const { return m_vecContiguous.data() + k_cubContiguousGuard; }
    // Moves listed pieces into the contiguous buffer.
    void MovePiecesToContiguous();
    void FinishFrame();
    void Clear();

private:
    // As ContiguousData, writable.
    uint8 *ContiguousBase() { return m_vecContiguous.data() + k_cubContiguousGuard; }
    void GrowContiguous(int64 nBytes);

    std::vector<uint8> m_vecContiguous;  // guard bytes, then the data
    int32 m_nPut = 0;
    std::vector<CStreamPacket *> m_vecPackets;
    std::vector<int32> m_vecOffsets;
    int32 m_iReadBuffer = 0;
    int32 m_iReadBufferPos = 0;
    int32 m_nTotalBytes = 0;
};

class CStreamDecoderVideo : public IStreamDecoder
{
public:
    struct PartialFrame_t
    {
        uint16 m_nSequence;
        uint16 m_nFrameID;
        uint32 m_unTimestamp;
        uint8 m_nFlags;
        uint32 m_nPartStart;
        uint32 m_nPartEnd;
        int32 m_nDataOffset;
        CStreamPacket *m_pPacket;
    };

    CStreamDecoderVideo(IStreamDecoderReports *pReports, IStreamPlayer *pPlayer);
    ~CStreamDecoderVideo() override;

    // Decodes the frame at the head of the reassembly and checks the backlog. 0 (no wait) when a
    // restart is pending; -1 when no whole frame was there or none is left (wait for a packet);
    // 1 ms when more frames wait.
    int RunDecodeStep() override;
    void SetVideoSize(int nWidth, int nHeight) override;
    void Init(const std::string &) override {}
    void DecodePacket(const CStreamFrame &frame) override;
    void Shutdown() override;

    virtual void OnEncryptedStreamBegin() {}
    virtual void OnEncryptedStreamEnd() {}
    virtual void AssembleFrame(PartialFrame_t &frame);
    virtual void DecodeFrame(uint16 nFrameID, uint32 unTimestamp, IStreamDataBuffers *pBuffers) = 0;
    virtual void ResetDecoder();

    // The size SetVideoSize gave (0 before it) and the packets waiting for assembly (0 when none).
    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    int GetPartialFrameCount() const { return (int)m_listPartial.size(); }
    // Whether packets are dropped until the next sync point (after a gap or a lost payload).
    bool BWaitingForKeyframe() const { return m_bWaitingForKeyframe; }
    // Whether the backlog watch asked the host for a keyframe that has not come yet.
    bool BResyncRequested() const { return m_bResyncRequested; }

protected:
    // What the reassembly tells the session, through IStreamDecoderReports (m_pReports); tests
    // record these. The decode thread calls them (the caller's thread when not threaded); the
    // session's frame ring takes its own lock.
    virtual void MarkFrameComplete(uint16 nFrameID, EStreamFrameResult eResult);
    virtual void SendKeyframeRequest();
    virtual void SendVideoOverflow(uint16 nFirstFrameID, uint16 nLastFrameID);
    virtual void SetFrameEvent(uint16 nFrameID, EStreamFrameEvent eEvent);
    // A restart on the client's next frame (the decoder's own flag, which the client checks).
    virtual void RequestRestart();

    void CheckOverflow();
    void CheckDecoderRestartBit(bool bSet);
    // What one turn of the assembly did.
    enum EFrameStep
    {
        k_EFrameStepIncomplete,  // no whole frame at the head of the list (what was there is kept)
        k_EFrameStepDecoded,     // the frame at the head was assembled and decoded
        k_EFrameStepRestart,     // it was assembled, but a restart is pending: dropped undecoded
    };
    // Assembles the frame at the head of the list and decodes it (decode thread). Runs no
    // backlog check. Incomplete when a part is missing or the frame's end has not come, a failure
    // of this turn only: what was assembled so far stays in m_FrameBuffers for the next turn.
    // Restart empties it undecoded.
    EFrameStep DecodeNextFrame();
    void SendLostDataNotification();
    void DropForGap();

    CStreamDataBuffersVideoFrame m_FrameBuffers;
    int m_nWidth = 0;
    int m_nHeight = 0;

private:
    bool m_bSeenFormatClear = false;
    bool m_bSeenFormatSet = false;
    bool m_bEncrypted = false;
    bool m_bWaitingForKeyframe = false;
    bool m_bResyncRequested = false;
    uint32 m_unLastLostDataTime;
    int32 m_nLastOverflowSpan = 0;
    uint16 m_nExpectedSequence = 0;
    uint16 m_nLastFrameID = 65535;
    uint32 m_nExpectedPartStart = 0;
    std::list<PartialFrame_t> m_listPartial;
    int64 m_cubPartial = 0;
};
