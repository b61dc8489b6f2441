#pragma once
#include <functional>
#include <memory>
#include <optional>

namespace av {
class CaptureDevice;
}

namespace vantelo {

// What the engine needs of the camera it drives: whether it may run and whether it runs, starting
// and stopping it, and its device for the colour temperature. The camera sits above the engine
// (it hands the engine its frames), so the engine knows it only through this door; the camera
// installs its shared service here when it is linked in. Without one the engine measures
// whatever frames it is given and never starts or stops a camera.
class CoreCameraService {
public:
    virtual ~CoreCameraService() = default;
    virtual std::optional<bool> cameraAccess() const = 0;  // none until known
    virtual bool running() const = 0;
    virtual void start(bool force) = 0;
    virtual void stop() = 0;
    virtual std::shared_ptr<av::CaptureDevice> captureDevice() const = 0;  // none until found

    // The installed camera's shared service, made on first use; none when no camera is installed.
    static CoreCameraService* shared();
    static void install(std::function<CoreCameraService&()> shared);
};

}  // namespace vantelo
