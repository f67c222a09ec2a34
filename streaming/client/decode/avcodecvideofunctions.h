// CAVCodecFunctions: the one process-wide table of libavcodec and libavutil entry points that the
// video decoder and the accelerators call through; and the codec probe on top of it.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/hwcontext.h>
#include <libavutil/pixdesc.h>
}

#include "kbase/ktypes.h"
#include "kelvomessages_farcast.pb.h"

struct CAVCodecFunctions
{
    decltype(&avcodec_alloc_context3) m_pfnAvcodecAllocContext3;
    decltype(&avcodec_find_decoder) m_pfnAvcodecFindDecoder;
    decltype(&av_codec_iterate) m_pfnAvCodecIterate;
    decltype(&av_codec_is_decoder) m_pfnAvCodecIsDecoder;
    decltype(&avcodec_free_context) m_pfnAvcodecFreeContext;
    decltype(&avcodec_open2) m_pfnAvcodecOpen2;
    decltype(&avcodec_receive_frame) m_pfnAvcodecReceiveFrame;
    decltype(&av_packet_alloc) m_pfnAvPacketAlloc;
    decltype(&av_new_packet) m_pfnAvNewPacket;
    decltype(&av_packet_free) m_pfnAvPacketFree;
    decltype(&avcodec_send_packet) m_pfnAvcodecSendPacket;
    decltype(&av_parser_close) m_pfnAvParserClose;
    decltype(&av_parser_init) m_pfnAvParserInit;
    decltype(&av_parser_parse2) m_pfnAvParserParse2;
    decltype(&avcodec_get_hw_config) m_pfnAvcodecGetHwConfig;
    decltype(&av_get_pix_fmt_name) m_pfnAvGetPixFmtName;
    decltype(&av_buffer_unref) m_pfnAvBufferUnref;
    decltype(&av_frame_alloc) m_pfnAvFrameAlloc;
    decltype(&av_frame_free) m_pfnAvFrameFree;
    decltype(&av_frame_get_side_data) m_pfnAvFrameGetSideData;
    decltype(&av_frame_unref) m_pfnAvFrameUnref;
    decltype(&av_hwdevice_ctx_alloc) m_pfnAvHwdeviceCtxAlloc;
    decltype(&av_hwdevice_ctx_create) m_pfnAvHwdeviceCtxCreate;
    decltype(&av_hwdevice_ctx_init) m_pfnAvHwdeviceCtxInit;
    decltype(&av_log_set_callback) m_pfnAvLogSetCallback;
    // VA-API frames of the compositor accelerator (tests replace them to fake a device).
    decltype(&avcodec_get_hw_frames_parameters) m_pfnAvcodecGetHwFramesParameters;
    decltype(&av_hwframe_ctx_init) m_pfnAvHwframeCtxInit;
    decltype(&av_hwframe_map) m_pfnAvHwframeMap;
    int32 m_nUseCount;

    // Binds the table on first use; never fails: always true (both libraries are linked).
    bool BLoad();
    // Drops one use; returns the new count, 0 when there was none (it never goes below 0).
    int Release();
};

// Zero until the first BLoad. Tests may replace entries after loading to fake a library.
extern CAVCodecFunctions g_AVCodecFunctions;

// The library's id for H264, HEVC and AV1; none for any other codec (AV_CODEC_ID_NONE).
AVCodecID GetAVCodecID(EStreamVideoCodec eCodec);
// The decoder to use for a codec id: non-experimental decoders only; HEVC and AV1 only from a
// decoder with a usable hardware configuration, and only when a VA-API device opens. Null, with
// *pbIsHardware false, when there is none; with a software and a hardware decoder bPreferHardware
// picks. *pbIsHardware (when given) says whether the one returned decodes in hardware.
const AVCodec *FindAVCodecDecoder(AVCodecID eID, bool bPreferHardware, bool *pbIsHardware);
// Whether the codec can be decoded here: false for a codec without a library id, or when
// FindAVCodecDecoder finds no decoder for it.
bool BAVCodecProbeVideoCodec(EStreamVideoCodec eCodec);
// Whether a VA-API device opens here (checked once per process; tests may force it).
bool BVAAPIDeviceAvailable();
void SetVAAPIDeviceAvailableForTesting(int nForce);
