#pragma once
// The small enumerations of the capture stack.
#include <cstdint>

namespace av {

enum class MediaType { video, audio };

enum class AuthorizationStatus { notDetermined, restricted, denied, authorized };

enum class CaptureDeviceType { builtInWideAngleCamera, builtInUltraWideCamera, builtInTelephotoCamera };

enum class CaptureDevicePosition { unspecified, back, front };

// Session presets. The stand-in delivers 640 × 480 frames whatever the preset; the preset is
// recorded and checked against what the device supports.
enum class SessionPreset { high, medium, low, photo, vga640x480, hd1280x720, hd1920x1080 };

// Pixel formats by their four-character codes. Frames are always delivered as '420f'.
enum class PixelFormatType : std::uint32_t {
    yuv420BiPlanarVideoRange = 0x34323076,  // '420v'
    yuv420BiPlanarFullRange = 0x34323066,   // '420f'
    bgra32 = 0x42475241,                    // 'BGRA'
};

enum class WhiteBalanceMode { locked, autoWhiteBalance, continuousAutoWhiteBalance };

enum class CenterStageControlMode { user, app, cooperative };

// Flags of PixelBuffer::lockBaseAddress.
enum class PixelBufferLockFlags { none, readOnly };

// What SampleBuffer::attachments returns: only the attachments that propagate, or all.
enum class AttachmentMode { shouldPropagate, shouldNotPropagate };

}  // namespace av
