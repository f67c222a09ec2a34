// The generated schema against a table of every message, field and enumeration value written
// down from the protocol's description (not from the .proto file), so that a number, name,
// type or label that differs is caught.
#include <gtest/gtest.h>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "kelvomessages_farcast.pb.h"

namespace {

using google::protobuf::Descriptor;
using google::protobuf::EnumDescriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::FileDescriptor;

// "Message: number name label type; ..." with nested types in their generated (Outer_Inner) names.
const char k_szMessages[] = R"(
CAudioFormat: 1 format required EAudioFormat; 2 frequency optional uint32; 3 channels optional uint32
CAuthenticationRequestMsg: 1 token optional bytes; 2 version optional EStreamVersion; 3 kelvoid optional uint64
CAuthenticationResponseMsg: 1 result optional CAuthenticationResponseMsg_AuthenticationResult; 2 version optional EStreamVersion
CCaptureFailedMsg: 1 reason optional ECaptureFailedReason
CClientHandshakeMsg: 1 info required CStreamingClientHandshakeInfo
CControllerConfigMsg: 1 type required EStreamControllerConfigMsg; 2 controllerPath optional string; 3 appid optional uint32; 4 personalizationResponse optional CControllerConfigMsg_ControllerPersonalizationResponse; 6 configResponse repeated CControllerConfigMsg_ControllerConfigResponse; 7 activeConfigChangeMsg optional CControllerConfigMsg_ControllerActiveConfigMsg
CControllerConfigMsg_ControllerActiveConfigChangeResponse: 2 configURL optional string; 3 controllerType optional uint32; 4 controllerData optional string; 5 selectionOrder optional uint32
CControllerConfigMsg_ControllerActiveConfigMsg: 1 appid optional uint32; 2 configURL optional string; 3 controllerType optional uint32; 4 controllerData optional string
CControllerConfigMsg_ControllerConfigResponse: 1 appid optional uint32; 2 configURL optional string; 3 controllerType optional uint32; 4 controllerData optional string; 5 selectionOrder optional uint32; 6 actionBlock optional bool
CControllerConfigMsg_ControllerPersonalizationResponse: 1 personalizationData optional string
CControllerPersonalizationUpdateMsg: 1 controller_path optional string; 2 controller_name optional string; 3 reverse_diamond_button_layout optional bool
CDebugDumpMsg: 1 screenshot optional bytes
CDeleteCursorMsg: 1 cursor_id required uint64
CDisableHighResCaptureMsg: 
CDiscoveryPingRequest: 1 sequence optional uint32; 2 packet_size_requested optional uint32
CDiscoveryPingResponse: 1 sequence optional uint32; 2 packet_size_received optional uint32
CEnableHighResCaptureMsg: 
CFarcastTogetherGroupUpdateMsg: 1 players repeated CFarcastTogetherGroupUpdateMsg_Player; 2 player_index optional int32; 3 miniprofile_location optional string; 4 game_name optional string; 5 avatar_location optional string; 6 direct_input optional bool
CFarcastTogetherGroupUpdateMsg_Player: 1 accountid optional uint32; 2 guestid optional uint32; 3 keyboard_enabled optional bool; 4 mouse_enabled optional bool; 5 controller_enabled optional bool; 6 controller_slots repeated uint32; 7 avatar_hash optional bytes
CFrameEvent: 1 event_id required EStreamFrameEvent; 2 timestamp required uint32
CFrameStatAccumulatedValue: 1 stat_type required EFrameAccumulatedStat; 2 count required int32; 3 average required float; 4 stddev optional float
CFrameStats: 1 frame_id required uint32; 2 input_mark optional uint32; 3 events repeated CFrameEvent; 4 result required EStreamFrameResult; 5 frame_start_delta optional float; 6 frame_display_delta optional float; 7 ping_time optional float; 8 server_bitrate optional float; 9 client_bitrate optional float; 10 link_bandwidth optional float; 11 packet_loss optional float; 12 frame_size optional uint32
CFrameStatsListMsg: 1 data_type required EStreamingDataType; 2 stats repeated CFrameStats; 3 accumulated_stats repeated CFrameStatAccumulatedValue; 4 latest_frame_id required int32
CGetCursorImageMsg: 1 cursor_id required uint64
CGetTouchConfigDataMsg: 1 appid optional uint32
CGetTouchIconDataMsg: 1 appid optional uint32; 2 icon optional string
CHideCursorMsg: 
CInputKeyDownMsg: 1 input_mark optional uint32; 2 scancode required uint32; 3 modifiers optional uint32; 4 keycode optional uint32
CInputKeyUpMsg: 1 input_mark optional uint32; 2 scancode required uint32; 3 modifiers optional uint32; 4 keycode optional uint32
CInputLatencyTestMsg: 1 input_mark required uint32; 2 color optional uint32
CInputMouseDownMsg: 1 input_mark optional uint32; 2 button required EStreamMouseButton
CInputMouseMotionMsg: 1 input_mark optional uint32; 2 x_normalized optional float; 3 y_normalized optional float; 4 dx optional int32; 5 dy optional int32
CInputMouseUpMsg: 1 input_mark optional uint32; 2 button required EStreamMouseButton
CInputMouseWheelMsg: 1 input_mark optional uint32; 2 direction required EStreamMouseWheelDirection; 3 amount optional float
CInputTextMsg: 1 input_mark optional uint32; 2 text_utf8 required string
CInputTouchFingerDownMsg: 1 input_mark optional uint32; 2 fingerid optional uint64; 3 x_normalized optional float; 4 y_normalized optional float
CInputTouchFingerMotionMsg: 1 input_mark optional uint32; 2 fingerid optional uint64; 3 x_normalized optional float; 4 y_normalized optional float
CInputTouchFingerUpMsg: 1 input_mark optional uint32; 2 fingerid optional uint64; 3 x_normalized optional float; 4 y_normalized optional float; 5 canceled optional bool
CKeepAliveMsg: 
CLogMsg: 1 type optional int32; 2 message optional string
CLogUploadMsg: 1 type optional ELogFileType; 3 data optional bytes
CNegotiatedConfig: 1 reliable_data optional bool; 2 selected_audio_codec optional EStreamAudioCodec; 3 selected_video_codec optional EStreamVideoCodec; 4 available_video_modes_OBSOLETE repeated CStreamVideoMode; 5 enable_remote_hid optional bool; 6 enable_touch_input optional bool; 7 disable_client_cursor optional bool
CNegotiationCompleteMsg: 
CNegotiationInitMsg: 1 reliable_data optional bool; 2 supported_audio_codecs repeated EStreamAudioCodec; 3 supported_video_codecs repeated EStreamVideoCodec; 4 supports_remote_hid optional bool; 5 supports_touch_input optional bool; 6 os_type optional int32; 7 gaming_device_type optional int32
CNegotiationSetConfigMsg: 1 config required CNegotiatedConfig; 2 streaming_client_config optional CStreamingClientConfig; 3 streaming_client_caps optional CStreamingClientCaps
COverlayEnabledMsg: 1 enabled required bool
CPauseControllerInputMsg: 
CPauseMsg: 
CQuitRequest: 
CRecordedInput: 1 type optional EStreamControlMessage; 2 timestamp optional uint32; 3 finger_down optional CInputTouchFingerDownMsg; 4 finger_motion optional CInputTouchFingerMotionMsg; 5 finger_up optional CInputTouchFingerUpMsg; 6 mouse_motion optional CInputMouseMotionMsg; 7 mouse_wheel optional CInputMouseWheelMsg; 8 mouse_down optional CInputMouseDownMsg; 9 mouse_up optional CInputMouseUpMsg; 10 key_down optional CInputKeyDownMsg; 11 key_up optional CInputKeyUpMsg; 12 text optional CInputTextMsg; 13 hid optional CRemoteHIDMsg
CRecordedInputStream: 1 entries repeated CRecordedInput
CRemoteHIDMsg: 1 data optional bytes; 2 active_input optional bool
CResumeControllerInputMsg: 
CResumeMsg: 
CSaveTouchConfigLayoutMsg: 1 appid optional uint32; 4 layout optional bytes
CServerHandshakeMsg: 1 info required CStreamingServerHandshakeInfo
CSetActivityMsg: 1 activity optional EStreamActivity; 2 appid optional uint32; 3 gameid optional uint64; 4 game_name optional string
CSetBitrateOverrideMsg: 1 value optional int32
CSetCapslockMsg: 1 pressed optional bool
CSetCaptureSizeMsg: 1 width optional int32; 2 height optional int32
CSetCursorImageMsg: 1 cursor_id required uint64; 2 width optional int32; 3 height optional int32; 4 hot_x optional int32; 5 hot_y optional int32; 6 image optional bytes
CSetCursorMsg: 1 cursor_id required uint64
CSetCursorScaleMsg: 1 scale optional float
CSetFlashStateMsg: 1 flags optional uint32; 2 count optional uint32; 3 timeout_ms optional uint32
CSetGammaRampMsg: 1 gamma_ramp optional bytes
CSetIconMsg: 1 width optional int32; 2 height optional int32; 3 image optional bytes
CSetInputTemporarilyDisabledMsg: 1 disabled optional bool
CSetKeymapMsg: 1 keymap optional CStreamingKeymap
CSetQoSMsg: 1 use_qos required bool
CSetQualityOverrideMsg: 1 value optional int32
CSetSpectatorModeMsg: 1 enabled optional bool
CSetStreamingClientConfig: 1 config required CStreamingClientConfig
CSetTargetBitrateMsg: 1 bitrate required int32
CSetTargetFramerateMsg: 1 framerate required uint32; 2 reasons optional uint32; 3 framerate_numerator optional uint32; 4 framerate_denominator optional uint32
CSetTitleMsg: 1 text optional string
CSetTouchConfigDataMsg: 1 appid optional uint32; 2 revision optional uint32; 3 data optional bytes; 4 layout optional bytes; 5 creator optional uint64
CSetTouchIconDataMsg: 1 appid optional uint32; 2 icon optional string; 3 data optional bytes
CShowCursorMsg: 1 x_normalized optional float; 2 y_normalized optional float; 3 locked optional bool
CShowOnScreenKeyboardMsg: 
CStartAudioDataMsg: 2 channel required uint32; 3 codec optional EStreamAudioCodec; 4 codec_data optional bytes; 5 frequency optional uint32; 6 channels optional uint32
CStartNetworkTestMsg: 1 frames optional uint32; 2 framerate optional uint32; 3 bitrate_kbps optional uint32; 4 burst_bitrate_kbps optional uint32; 5 bandwidth_test optional bool
CStartVideoDataMsg: 1 channel required uint32; 2 codec optional EStreamVideoCodec; 3 codec_data optional bytes; 4 width optional uint32; 5 height optional uint32
CStopAudioDataMsg: 
CStopRequest: 
CStopVideoDataMsg: 
CStreamDataLostMsg: 1 packets repeated uint32
CStreamVideoLimit: 1 codec optional EStreamVideoCodec; 2 mode optional CStreamVideoMode; 3 bitrate_kbps optional int32; 4 burst_bitrate_kbps optional int32
CStreamVideoMode: 1 width required uint32; 2 height required uint32; 3 refresh_rate optional uint32; 4 refresh_rate_numerator optional uint32; 5 refresh_rate_denominator optional uint32
CStreamVideoOverflowMsg: 1 first_frame_id optional uint32; 2 last_frame_id optional uint32
CStreamingClientCaps: 1 system_info optional string; 2 system_can_suspend optional bool; 3 maximum_decode_bitrate_kbps optional int32; 4 maximum_burst_bitrate_kbps optional int32; 5 supports_video_hevc_OBSOLETE optional bool; 6 disable_kelvo_store optional bool; 7 disable_client_cursor optional bool; 8 disable_intel_hardware_encoding optional bool; 9 disable_amd_hardware_encoding optional bool; 10 disable_nvidia_hardware_encoding optional bool; 11 form_factor optional int32; 12 has_on_screen_keyboard optional bool; 13 supported_colorspaces repeated EStreamColorspace; 14 supported_audio_codecs repeated EStreamAudioCodec; 15 supported_video_codecs repeated EStreamVideoCodec; 16 can_toggle_fullscreen optional bool
CStreamingClientConfig: 1 quality optional EStreamQualityPreference; 2 desired_resolution_x optional uint32; 3 desired_resolution_y optional uint32; 4 desired_framerate_numerator optional uint32; 5 desired_framerate_denominator optional uint32; 6 desired_bitrate_kbps optional int32; 7 enable_hardware_decoding optional bool; 8 enable_performance_overlay optional bool; 9 enable_video_streaming optional bool; 10 enable_audio_streaming optional bool; 11 enable_input_streaming optional bool; 12 audio_channels optional int32; 13 enable_video_hevc optional bool; 14 enable_performance_icons optional bool; 15 enable_microphone_streaming optional bool; 16 controller_overlay_hotkey optional string; 17 enable_touch_controller_OBSOLETE optional bool; 19 p2p_scope optional EStreamP2PScope; 20 enable_audio_uncompressed optional bool; 21 display_limit optional CStreamVideoLimit; 22 quality_limit optional CStreamVideoLimit; 23 runtime_limit optional CStreamVideoLimit; 24 decoder_limit repeated CStreamVideoLimit; 25 enable_unreliable_fec optional bool; 26 enable_video_av1 optional bool; 27 windowed optional bool; 28 window_pixel_density optional float; 29 window_width optional int32; 30 window_height optional int32; 31 window_position_x optional int32; 32 window_position_y optional int32; 33 window_frame_offset_x optional int32; 34 window_frame_offset_y optional int32; 35 enable_video_pyrowave optional bool
CStreamingClientHandshakeInfo: 2 network_test optional int32
CStreamingKeymap: 1 entries repeated CStreamingKeymapEntry
CStreamingKeymapEntry: 1 scancode optional int32; 2 normal_keycode optional int32; 3 shift_keycode optional int32; 4 capslock_keycode optional int32; 5 shift_capslock_keycode optional int32; 6 altgr_keycode optional int32; 7 altgr_shift_keycode optional int32; 8 altgr_capslock_keycode optional int32; 9 altgr_shift_capslock_keycode optional int32
CStreamingServerConfig: 1 host_play_audio optional EStreamHostPlayAudioPreference; 2 custom_display_device optional string; 3 display_resolution_setting optional EStreamHostDisplaySetting; 4 custom_display_resolution_x optional int32; 5 custom_display_resolution_y optional int32; 6 display_refresh_rate_setting optional EStreamHostDisplaySetting; 7 custom_display_refresh_rate optional string; 8 display_hdr_setting optional EStreamHostDisplaySetting; 9 custom_display_hdr optional bool; 10 enable_capture_nvfbc optional bool; 11 enable_hardware_encoding optional bool; 12 software_encoding_threads optional int32; 13 enable_traffic_priority optional bool
CStreamingServerHandshakeInfo: 1 mtu optional int32
CStreamingSessionStats: 1 frame_loss_percentage optional float; 2 average_network_time_ms optional float; 3 stddev_network_time_ms optional float; 4 test_data optional string
CSystemSuspendMsg: 
CToggleMagnificationMsg: 
CTouchActionSetActiveMsg: 1 appid optional uint32; 2 actionset_id optional int32
CTouchActionSetLayerAddedMsg: 1 appid optional uint32; 2 actionset_id optional int32
CTouchActionSetLayerRemovedMsg: 1 appid optional uint32; 2 actionset_id optional int32
CTouchConfigActiveMsg: 1 appid optional uint32; 2 revision optional uint32; 3 creator optional uint64
CTransportSignalMsg: 1 webrtc optional CTransportSignalMsg_WebRTCMessage; 2 qrn repeated bytes
CTransportSignalMsg_WebRTCMessage: 1 greeting optional bool; 2 offer optional string; 3 answer optional string; 4 candidate optional CTransportSignalMsg_WebRTCMessage_Candidate
CTransportSignalMsg_WebRTCMessage_Candidate: 1 sdp_mid optional string; 2 sdp_mline_index optional int32; 3 candidate optional string
CVRConnectionReady: 1 connect_params optional string
CVideoDecoderInfoMsg: 1 info optional string; 2 threads optional int32
CVideoEncoderInfoMsg: 1 info optional string
CVideoFormat: 1 format required EVideoFormat; 2 width optional uint32; 3 height optional uint32
CVirtualHereReadyMsg: 1 licensed_device_count optional uint32
CVirtualHereRequestMsg: 1 hostname optional string
CVirtualHereShareDeviceMsg: 1 device_address optional string
)";

// "Enumeration: number name; ..." in the order of declaration.
const char k_szEnums[] = R"(
CAuthenticationResponseMsg_AuthenticationResult: 0 SUCCEEDED; 1 FAILED
EAudioFormat: 0 k_EAudioFormatNone; 1 k_EAudioFormat16BitLittleEndian; 2 k_EAudioFormatFloat
ECaptureFailedReason: 0 k_ECaptureFailedReasonNone; 1 k_ECaptureFailedReasonUnknown; 2 k_ECaptureFailedReasonPipewireRequired; 3 k_ECaptureFailedReasonPipewirePermissions; 4 k_ECaptureFailedReasonMacOSPermissions
EFrameAccumulatedStat: 0 k_EFrameStatFPS; 1 k_EFrameStatCaptureDurationMS; 2 k_EFrameStatConvertDurationMS; 3 k_EFrameStatEncodeDurationMS; 4 k_EFrameStatKelvoDurationMS; 5 k_EFrameStatServerDurationMS; 6 k_EFrameStatNetworkDurationMS; 7 k_EFrameStatDecodeDurationMS; 8 k_EFrameStatDisplayDurationMS; 9 k_EFrameStatClientDurationMS; 10 k_EFrameStatFrameDurationMS; 11 k_EFrameStatInputLatencyMS; 12 k_EFrameStatGameLatencyMS; 13 k_EFrameStatRoundTripLatencyMS; 14 k_EFrameStatPingTimeMS; 15 k_EFrameStatServerBitrateKbitPerSec; 16 k_EFrameStatClientBitrateKbitPerSec; 17 k_EFrameStatLinkBandwidthKbitPerSec; 18 k_EFrameStatPacketLossPercentage
ELogFileType: 0 k_ELogFileSystemBoot; 1 k_ELogFileSystemReset; 2 k_ELogFileSystemDebug
EStreamActivity: 1 k_EStreamActivityIdle; 2 k_EStreamActivityGame; 3 k_EStreamActivityDesktop; 4 k_EStreamActivitySecureDesktop; 5 k_EStreamActivityMusic
EStreamAudioCodec: 0 k_EStreamAudioCodecNone; 1 k_EStreamAudioCodecRaw; 2 k_EStreamAudioCodecVorbis; 3 k_EStreamAudioCodecOpus; 4 k_EStreamAudioCodecMP3; 5 k_EStreamAudioCodecAAC
EStreamBitrate: -1 k_EStreamBitrateAutodetect; 0 k_EStreamBitrateUnlimited
EStreamChannel: -1 k_EStreamChannelInvalid; 0 k_EStreamChannelDiscovery; 1 k_EStreamChannelControl; 2 k_EStreamChannelStats; 3 k_EStreamChannelDataChannelStart
EStreamColorspace: 0 k_EStreamColorspace_Unknown; 1 k_EStreamColorspace_BT601; 2 k_EStreamColorspace_BT601_Full; 3 k_EStreamColorspace_BT709; 4 k_EStreamColorspace_BT709_Full; 5 k_EStreamColorspace_HDR10
EStreamControlMessage: 1 k_EStreamControlAuthenticationRequest; 2 k_EStreamControlAuthenticationResponse; 3 k_EStreamControlNegotiationInit; 4 k_EStreamControlNegotiationSetConfig; 5 k_EStreamControlNegotiationComplete; 6 k_EStreamControlClientHandshake; 7 k_EStreamControlServerHandshake; 8 k_EStreamControlStartNetworkTest; 9 k_EStreamControlKeepAlive; 15 k_EStreamControl_LAST_SETUP_MESSAGE; 50 k_EStreamControlStartAudioData; 51 k_EStreamControlStopAudioData; 52 k_EStreamControlStartVideoData; 53 k_EStreamControlStopVideoData; 54 k_EStreamControlInputMouseMotion; 55 k_EStreamControlInputMouseWheel; 56 k_EStreamControlInputMouseDown; 57 k_EStreamControlInputMouseUp; 58 k_EStreamControlInputKeyDown; 59 k_EStreamControlInputKeyUp; 60 k_EStreamControlInputGamepadAttached_OBSOLETE; 61 k_EStreamControlInputGamepadEvent_OBSOLETE; 62 k_EStreamControlInputGamepadDetached_OBSOLETE; 63 k_EStreamControlShowCursor; 64 k_EStreamControlHideCursor; 65 k_EStreamControlSetCursor; 66 k_EStreamControlGetCursorImage; 67 k_EStreamControlSetCursorImage; 68 k_EStreamControlDeleteCursor; 69 k_EStreamControlSetTargetFramerate; 70 k_EStreamControlInputLatencyTest; 71 k_EStreamControlGamepadRumble_OBSOLETE; 74 k_EStreamControlOverlayEnabled; 75 k_EStreamControlInputControllerAttached_OBSOLETE; 76 k_EStreamControlInputControllerState_OBSOLETE; 77 k_EStreamControlTriggerHapticPulse_OBSOLETE; 78 k_EStreamControlInputControllerDetached_OBSOLETE; 80 k_EStreamControlVideoDecoderInfo; 81 k_EStreamControlSetTitle; 82 k_EStreamControlSetIcon; 83 k_EStreamControlQuitRequest; 87 k_EStreamControlSetQoS; 88 k_EStreamControlInputControllerWirelessPresence_OBSOLETE; 89 k_EStreamControlSetGammaRamp; 90 k_EStreamControlVideoEncoderInfo; 93 k_EStreamControlInputControllerStateHID_OBSOLETE; 94 k_EStreamControlSetTargetBitrate; 95 k_EStreamControlSetControllerPairingEnabled_OBSOLETE; 96 k_EStreamControlSetControllerPairingResult_OBSOLETE; 97 k_EStreamControlTriggerControllerDisconnect_OBSOLETE; 98 k_EStreamControlSetActivity; 99 k_EStreamControlSetStreamingClientConfig; 100 k_EStreamControlSystemSuspend; 101 k_EStreamControlSetControllerSettings_OBSOLETE; 102 k_EStreamControlVirtualHereRequest; 103 k_EStreamControlVirtualHereReady; 104 k_EStreamControlVirtualHereShareDevice; 105 k_EStreamControlSetSpectatorMode; 106 k_EStreamControlRemoteHID; 107 k_EStreamControlStartMicrophoneData; 108 k_EStreamControlStopMicrophoneData; 109 k_EStreamControlInputText; 110 k_EStreamControlTouchConfigActive; 111 k_EStreamControlGetTouchConfigData; 112 k_EStreamControlSetTouchConfigData; 113 k_EStreamControlSaveTouchConfigLayout; 114 k_EStreamControlTouchActionSetActive; 115 k_EStreamControlGetTouchIconData; 116 k_EStreamControlSetTouchIconData; 117 k_EStreamControlInputTouchFingerDown; 118 k_EStreamControlInputTouchFingerMotion; 119 k_EStreamControlInputTouchFingerUp; 120 k_EStreamControlSetCaptureSize; 121 k_EStreamControlSetFlashState; 122 k_EStreamControlPause; 123 k_EStreamControlResume; 124 k_EStreamControlEnableHighResCapture; 125 k_EStreamControlDisableHighResCapture; 126 k_EStreamControlToggleMagnification; 127 k_EStreamControlSetCapslock; 128 k_EStreamControlSetKeymap; 129 k_EStreamControlStopRequest; 130 k_EStreamControlTouchActionSetLayerAdded; 131 k_EStreamControlTouchActionSetLayerRemoved; 132 k_EStreamControlFarcastTogetherGroupUpdate; 133 k_EStreamControlSetInputTemporarilyDisabled; 134 k_EStreamControlSetQualityOverride; 135 k_EStreamControlSetBitrateOverride; 136 k_EStreamControlShowOnScreenKeyboard; 137 k_EStreamControlControllerConfigMsg; 138 k_EStreamControlControllerPersonalizationUpdate; 139 k_EStreamControlEnableBriselData_OBSOLETE; 140 k_EStreamControlDisableBriselData_OBSOLETE; 141 k_EStreamControlStartBriselData_OBSOLETE; 142 k_EStreamControlStopBriselData_OBSOLETE; 143 k_EStreamControlPauseControllerInput; 144 k_EStreamControlResumeControllerInput; 145 k_EStreamControlVRConnectionReady; 146 k_EStreamControlSetCursorScale; 147 k_EStreamControlCaptureFailed; 148 k_EStreamControlVideoOverflow
EStreamControllerConfigMsg: 0 k_EStreamControllerConfigMsg_RequestConfigsForApp; 1 k_EStreamControllerConfigMsg_ConfigResponse; 2 k_EStreamControllerConfigMsg_PersonalizationResponse; 3 k_EStreamControllerConfigMsg_ActiveConfigChange; 4 k_EStreamControllerConfigMsg_RequestActiveConfig
EStreamDataMessage: 1 k_EStreamDataPacket; 2 k_EStreamDataLost
EStreamDiscoveryMessage: 1 k_EStreamDiscoveryPingRequest; 2 k_EStreamDiscoveryPingResponse
EStreamFrameEvent: 0 k_EStreamInputEventStart; 1 k_EStreamInputEventSend; 2 k_EStreamInputEventRecv; 3 k_EStreamInputEventQueued; 4 k_EStreamInputEventHandled; 5 k_EStreamFrameEventStart; 6 k_EStreamFrameEventCaptureBegin; 7 k_EStreamFrameEventCaptureEnd; 8 k_EStreamFrameEventConvertBegin; 9 k_EStreamFrameEventConvertEnd; 10 k_EStreamFrameEventEncodeBegin; 11 k_EStreamFrameEventEncodeEnd; 12 k_EStreamFrameEventSend; 13 k_EStreamFrameEventRecv; 14 k_EStreamFrameEventDecodeBegin; 15 k_EStreamFrameEventDecodeEnd; 16 k_EStreamFrameEventUploadBegin; 17 k_EStreamFrameEventUploadEnd; 18 k_EStreamFrameEventComplete
EStreamFrameResult: 0 k_EStreamFrameResultPending; 1 k_EStreamFrameResultDisplayed; 2 k_EStreamFrameResultDroppedNetworkSlow; 3 k_EStreamFrameResultDroppedNetworkLost; 4 k_EStreamFrameResultDroppedDecodeSlow; 5 k_EStreamFrameResultDroppedDecodeCorrupt; 6 k_EStreamFrameResultDroppedLate; 7 k_EStreamFrameResultDroppedReset
EStreamFramerateLimiter: 1 k_EStreamFramerateSlowCapture; 2 k_EStreamFramerateSlowConvert; 4 k_EStreamFramerateSlowEncode; 8 k_EStreamFramerateSlowNetwork; 16 k_EStreamFramerateSlowDecode; 32 k_EStreamFramerateSlowGame; 64 k_EStreamFramerateSlowDisplay
EStreamHostDisplaySetting: 0 k_EStreamHostDisplaySettingNone; 1 k_EStreamHostDisplaySettingClient; 2 k_EStreamHostDisplaySettingCustom
EStreamHostPlayAudioPreference: 0 k_EStreamHostPlayAudioDefault; 1 k_EStreamHostPlayAudioAlways
EStreamMouseButton: 1 k_EStreamMouseButtonLeft; 2 k_EStreamMouseButtonRight; 16 k_EStreamMouseButtonMiddle; 32 k_EStreamMouseButtonX1; 64 k_EStreamMouseButtonX2; 4096 k_EStreamMouseButtonUnknown
EStreamMouseWheelDirection: 120 k_EStreamMouseWheelUp; -120 k_EStreamMouseWheelDown; 3 k_EStreamMouseWheelLeft; 4 k_EStreamMouseWheelRight
EStreamP2PScope: 0 k_EStreamP2PScopeAutomatic; 1 k_EStreamP2PScopeDisabled; 2 k_EStreamP2PScopeOnlyMe; 3 k_EStreamP2PScopeFriends; 4 k_EStreamP2PScopeEveryone
EStreamQualityPreference: -1 k_EStreamQualityAutomatic; 1 k_EStreamQualityFast; 2 k_EStreamQualityBalanced; 3 k_EStreamQualityBeautiful
EStreamStatsMessage: 1 k_EStreamStatsFrameEvents; 2 k_EStreamStatsDebugDump; 3 k_EStreamStatsLogMessage; 4 k_EStreamStatsLogUploadBegin; 5 k_EStreamStatsLogUploadData; 6 k_EStreamStatsLogUploadComplete
EStreamVersion: 0 k_EStreamVersionNone; 1 k_EStreamVersionCurrent
EStreamVideoCodec: 0 k_EStreamVideoCodecNone; 1 k_EStreamVideoCodecRaw; 2 k_EStreamVideoCodecVP8; 3 k_EStreamVideoCodecVP9; 4 k_EStreamVideoCodecH264; 5 k_EStreamVideoCodecHEVC; 8 k_EStreamVideoCodecAV1; 9 k_EStreamVideoCodecPyrowave
EStreamingDataType: 0 k_EStreamingAudioData; 1 k_EStreamingVideoData; 2 k_EStreamingMicrophoneData; 3 k_EStreamingBriselData_OBSOLETE
EVideoFormat: 0 k_EVideoFormatNone; 1 k_EVideoFormatYV12; 2 k_EVideoFormatAccel
)";

struct Field_t
{
	int nNumber;
	std::string sName, sLabel, sType;
};

std::map<std::string, std::vector<Field_t>> ParseMessages()
{
	std::map<std::string, std::vector<Field_t>> map;
	std::istringstream in(k_szMessages);
	std::string sLine;
	while (std::getline(in, sLine)) {
		if (sLine.empty())
			continue;
		const size_t nColon = sLine.find(':');
		std::vector<Field_t> &fields = map[sLine.substr(0, nColon)];
		std::istringstream rest(sLine.substr(nColon + 1));
		std::string sField;
		while (std::getline(rest, sField, ';')) {
			std::istringstream f(sField);
			Field_t field;
			if (f >> field.nNumber >> field.sName >> field.sLabel >> field.sType)
				fields.push_back(field);
		}
	}
	return map;
}

std::map<std::string, std::vector<std::pair<int, std::string>>> ParseEnums()
{
	std::map<std::string, std::vector<std::pair<int, std::string>>> map;
	std::istringstream in(k_szEnums);
	std::string sLine;
	while (std::getline(in, sLine)) {
		if (sLine.empty())
			continue;
		const size_t nColon = sLine.find(':');
		auto &values = map[sLine.substr(0, nColon)];
		std::istringstream rest(sLine.substr(nColon + 1));
		std::string sValue;
		while (std::getline(rest, sValue, ';')) {
			std::istringstream v(sValue);
			int n;
			std::string s;
			if (v >> n >> s)
				values.emplace_back(n, s);
		}
	}
	return map;
}

std::string GeneratedName(const std::string &sFullName)
{
	std::string s = sFullName;
	for (char &ch : s)
		if (ch == '.')
			ch = '_';
	return s;
}

std::string LabelName(const FieldDescriptor *pField)
{
	switch (pField->label()) {
	case FieldDescriptor::LABEL_OPTIONAL: return "optional";
	case FieldDescriptor::LABEL_REQUIRED: return "required";
	case FieldDescriptor::LABEL_REPEATED: return "repeated";
	}
	return "?";
}

std::string TypeName(const FieldDescriptor *pField)
{
	if (pField->message_type())
		return GeneratedName(pField->message_type()->full_name());
	if (pField->enum_type())
		return GeneratedName(pField->enum_type()->full_name());
	return pField->type_name();
}

void CollectMessages(const Descriptor *pDesc, std::map<std::string, const Descriptor *> *pMap)
{
	(*pMap)[GeneratedName(pDesc->full_name())] = pDesc;
	for (int i = 0; i < pDesc->nested_type_count(); ++i)
		CollectMessages(pDesc->nested_type(i), pMap);
}

const FileDescriptor *File()
{
	return CStreamingClientConfig::descriptor()->file();
}

TEST(StreamSchema, FileSettings)
{
	const FileDescriptor *pFile = File();
	EXPECT_EQ(pFile->name(), "kelvomessages_farcast.proto");
	EXPECT_EQ(pFile->package(), "");
	EXPECT_EQ(pFile->syntax(), FileDescriptor::SYNTAX_PROTO2);
	EXPECT_EQ(pFile->dependency_count(), 0);
	EXPECT_EQ(pFile->service_count(), 0);
	EXPECT_EQ(pFile->extension_count(), 0);
	EXPECT_EQ(pFile->options().optimize_for(), google::protobuf::FileOptions::SPEED);
	EXPECT_FALSE(pFile->options().cc_generic_services());
	EXPECT_EQ(pFile->message_type_count(), 106);
	EXPECT_EQ(pFile->enum_type_count(), 27);
	EXPECT_EQ(pFile->message_type(0)->name(), "CDiscoveryPingRequest");
	EXPECT_EQ(pFile->message_type(105)->name(), "CControllerConfigMsg");
}

TEST(StreamSchema, EveryMessageAndFieldMatchesTheTable)
{
	const auto expected = ParseMessages();
	std::map<std::string, const Descriptor *> actual;
	for (int i = 0; i < File()->message_type_count(); ++i)
		CollectMessages(File()->message_type(i), &actual);
	ASSERT_EQ(actual.size(), 113u);

	for (const auto &[sName, pDesc] : actual)
		EXPECT_TRUE(expected.count(sName)) << sName << " is not in the table";
	for (const auto &[sName, fields] : expected) {
		auto it = actual.find(sName);
		if (it == actual.end()) {
			ADD_FAILURE() << sName << " is missing from the schema";
			continue;
		}
		const Descriptor *pDesc = it->second;
		EXPECT_EQ(pDesc->field_count(), int(fields.size())) << sName;
		for (const Field_t &field : fields) {
			const FieldDescriptor *pField = pDesc->FindFieldByNumber(field.nNumber);
			if (!pField) {
				ADD_FAILURE() << sName << " has no field " << field.nNumber;
				continue;
			}
			EXPECT_EQ(pField->name(), field.sName) << sName << " field " << field.nNumber;
			EXPECT_EQ(LabelName(pField), field.sLabel) << sName << "." << field.sName;
			EXPECT_EQ(TypeName(pField), field.sType) << sName << "." << field.sName;
			EXPECT_FALSE(pField->is_packed()) << sName << "." << field.sName;
			EXPECT_FALSE(pField->options().deprecated()) << sName << "." << field.sName;
		}
	}
}

TEST(StreamSchema, OneofGroups)
{
	const Descriptor *pRecorded = CRecordedInput::descriptor();
	ASSERT_EQ(pRecorded->oneof_decl_count(), 1);
	EXPECT_EQ(pRecorded->oneof_decl(0)->name(), "data");
	EXPECT_EQ(pRecorded->oneof_decl(0)->field_count(), 11);
	for (int n = 3; n <= 13; ++n)
		EXPECT_EQ(pRecorded->FindFieldByNumber(n)->containing_oneof(), pRecorded->oneof_decl(0)) << n;
	EXPECT_EQ(pRecorded->FindFieldByNumber(1)->containing_oneof(), nullptr);

	const Descriptor *pWebRTC = CTransportSignalMsg_WebRTCMessage::descriptor();
	ASSERT_EQ(pWebRTC->oneof_decl_count(), 1);
	EXPECT_EQ(pWebRTC->oneof_decl(0)->name(), "msg");
	EXPECT_EQ(pWebRTC->oneof_decl(0)->field_count(), 4);
	for (const Descriptor *pDesc : { CControllerConfigMsg::descriptor(), CStreamingClientConfig::descriptor() })
		EXPECT_EQ(pDesc->oneof_decl_count(), 0);
}

TEST(StreamSchema, DeclaredDefaults)
{
	const CStreamingClientConfig config;
	EXPECT_EQ(config.quality(), k_EStreamQualityBalanced);
	EXPECT_EQ(config.desired_bitrate_kbps(), -1);
	EXPECT_TRUE(config.enable_hardware_decoding());
	EXPECT_TRUE(config.enable_video_streaming());
	EXPECT_TRUE(config.enable_audio_streaming());
	EXPECT_TRUE(config.enable_input_streaming());
	EXPECT_TRUE(config.enable_performance_icons());
	EXPECT_EQ(config.audio_channels(), 2);
	EXPECT_EQ(config.p2p_scope(), k_EStreamP2PScopeAutomatic);
	EXPECT_FALSE(config.enable_performance_overlay());
	EXPECT_FALSE(config.windowed());
	EXPECT_EQ(config.ByteSizeLong(), 0u);

	EXPECT_FLOAT_EQ(CInputMouseWheelMsg().amount(), 1.0f);
	// An absent enumeration reads as its first listed value, which is not always 0.
	EXPECT_EQ(CInputMouseWheelMsg().direction(), k_EStreamMouseWheelUp);
	EXPECT_EQ(CInputMouseDownMsg().button(), k_EStreamMouseButtonLeft);
	EXPECT_EQ(CRecordedInput().type(), k_EStreamControlAuthenticationRequest);
	EXPECT_EQ(CSetActivityMsg().activity(), k_EStreamActivityIdle);
	EXPECT_EQ(CAuthenticationResponseMsg().result(), CAuthenticationResponseMsg::SUCCEEDED);
	EXPECT_EQ(CStreamVideoLimit().codec(), k_EStreamVideoCodecNone);
}

struct IsValidFn_t
{
	const char *pszEnum;
	bool (*pfnIsValid)(int);
};

const IsValidFn_t k_rgIsValid[] = {
	{ "CAuthenticationResponseMsg_AuthenticationResult", &CAuthenticationResponseMsg::AuthenticationResult_IsValid },
	{ "EAudioFormat", &EAudioFormat_IsValid },
	{ "ECaptureFailedReason", &ECaptureFailedReason_IsValid },
	{ "EFrameAccumulatedStat", &EFrameAccumulatedStat_IsValid },
	{ "ELogFileType", &ELogFileType_IsValid },
	{ "EStreamActivity", &EStreamActivity_IsValid },
	{ "EStreamAudioCodec", &EStreamAudioCodec_IsValid },
	{ "EStreamBitrate", &EStreamBitrate_IsValid },
	{ "EStreamChannel", &EStreamChannel_IsValid },
	{ "EStreamColorspace", &EStreamColorspace_IsValid },
	{ "EStreamControlMessage", &EStreamControlMessage_IsValid },
	{ "EStreamControllerConfigMsg", &EStreamControllerConfigMsg_IsValid },
	{ "EStreamDataMessage", &EStreamDataMessage_IsValid },
	{ "EStreamDiscoveryMessage", &EStreamDiscoveryMessage_IsValid },
	{ "EStreamFrameEvent", &EStreamFrameEvent_IsValid },
	{ "EStreamFrameResult", &EStreamFrameResult_IsValid },
	{ "EStreamFramerateLimiter", &EStreamFramerateLimiter_IsValid },
	{ "EStreamHostDisplaySetting", &EStreamHostDisplaySetting_IsValid },
	{ "EStreamHostPlayAudioPreference", &EStreamHostPlayAudioPreference_IsValid },
	{ "EStreamMouseButton", &EStreamMouseButton_IsValid },
	{ "EStreamMouseWheelDirection", &EStreamMouseWheelDirection_IsValid },
	{ "EStreamP2PScope", &EStreamP2PScope_IsValid },
	{ "EStreamQualityPreference", &EStreamQualityPreference_IsValid },
	{ "EStreamStatsMessage", &EStreamStatsMessage_IsValid },
	{ "EStreamVersion", &EStreamVersion_IsValid },
	{ "EStreamVideoCodec", &EStreamVideoCodec_IsValid },
	{ "EStreamingDataType", &EStreamingDataType_IsValid },
	{ "EVideoFormat", &EVideoFormat_IsValid }
};

// Every enumeration: its values and names in order, and IsValid true exactly for them over a
// range around them (the numbers between defined values included).
TEST(StreamSchema, EnumerationValuesNamesAndIsValidEdges)
{
	const auto expected = ParseEnums();
	ASSERT_EQ(expected.size(), 28u);
	ASSERT_EQ(std::size(k_rgIsValid), 28u);
	for (const IsValidFn_t &fn : k_rgIsValid) {
		auto it = expected.find(fn.pszEnum);
		ASSERT_NE(it, expected.end()) << fn.pszEnum;
		std::string sFull = fn.pszEnum;
		if (sFull.rfind("CAuthenticationResponseMsg_", 0) == 0)
			sFull = "CAuthenticationResponseMsg.AuthenticationResult";
		const EnumDescriptor *pEnum = google::protobuf::DescriptorPool::generated_pool()->FindEnumTypeByName(sFull);
		ASSERT_NE(pEnum, nullptr) << fn.pszEnum;
		const auto &values = it->second;
		ASSERT_EQ(pEnum->value_count(), int(values.size())) << fn.pszEnum;
		std::set<int> valid;
		int nMin = values[0].first, nMax = values[0].first;
		for (int i = 0; i < pEnum->value_count(); ++i) {
			EXPECT_EQ(pEnum->value(i)->number(), values[i].first) << fn.pszEnum;
			EXPECT_EQ(pEnum->value(i)->name(), values[i].second) << fn.pszEnum;
			valid.insert(values[i].first);
			nMin = std::min(nMin, values[i].first);
			nMax = std::max(nMax, values[i].first);
		}
		for (int n = nMin - 3; n <= nMax + 3; ++n)
			EXPECT_EQ(fn.pfnIsValid(n), valid.count(n) == 1) << fn.pszEnum << " " << n;
		for (int n : { -2147483647 - 1, -1000, 256, 4097, 2147483647 })
			EXPECT_EQ(fn.pfnIsValid(n), valid.count(n) == 1) << fn.pszEnum << " " << n;
	}
}

TEST(StreamSchema, NamedIsValidEdges)
{
	for (int n : { 6, 7, 10 })
		EXPECT_FALSE(EStreamVideoCodec_IsValid(n)) << n;
	EXPECT_FALSE(EStreamQualityPreference_IsValid(0));
	EXPECT_TRUE(EStreamQualityPreference_IsValid(-1));
	for (int n = -1; n <= 3; ++n)
		EXPECT_TRUE(EStreamChannel_IsValid(n)) << n;
	EXPECT_FALSE(EStreamChannel_IsValid(4));
	for (int n : { 3, 4, 8 })
		EXPECT_FALSE(EStreamMouseButton_IsValid(n)) << n;
	EXPECT_FALSE(EStreamFramerateLimiter_IsValid(0));
	EXPECT_FALSE(EStreamFramerateLimiter_IsValid(3));
	struct { int n; bool bValid; } rgControl[] = {
		{ 0, false }, { 9, true }, { 10, false }, { 14, false }, { 15, true }, { 16, false }, { 49, false },
		{ 50, true }, { 71, true }, { 72, false }, { 73, false }, { 74, true }, { 78, true }, { 79, false },
		{ 83, true }, { 84, false }, { 86, false }, { 87, true }, { 90, true }, { 91, false }, { 92, false },
		{ 93, true }, { 148, true }, { 149, false }, { 255, false },
	};
	for (const auto &c : rgControl)
		EXPECT_EQ(EStreamControlMessage_IsValid(c.n), c.bValid) << c.n;
}

} // namespace
