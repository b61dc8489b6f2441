// The engine's hot paths against one memcpy of a 307 200-byte luma plane, measured in the same
// run: the per-frame path (a pixel buffer with new pixels → grey image → Core.process), the three image
// measurements, one ordinary tick, and one second of the running camera in virtual time. Each
// benchmark reports its time as the counter "x_memcpy" next to its "target"; a summary at the
// end names any ratio above its target, and the program then exits with status 1. Times are the
// thread's CPU time: on a shared machine, wall time mostly measures the other programs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <time.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/av/CaptureDevice.h"
#include "platform/av/FrameSource.h"
#include "platform/av/PixelBuffer.h"
#include "platform/av/SampleBuffer.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Image.h"
#include "vantelo/camera/CameraService.h"
#include "vantelo/measure/Core.h"
#include "vantelo/measure/DeviceCalibrationService.h"
#include "vantelo/measure/DeviceCalibrations.h"
#include "vantelo/measure/OpenCVWrapper.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr std::size_t kLumaBytes = static_cast<std::size_t>(kWidth) * kHeight;  // 307 200

double threadCpuNanoseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
}

double nanosecondsSince(double start) { return threadCpuNanoseconds() - start; }

// One memcpy of the luma plane: the median of several batches, measured once per run.
double memcpyNanoseconds() {
    static const double nanoseconds = [] {
        std::vector<std::uint8_t> source(kLumaBytes, 0x5a);
        std::vector<std::uint8_t> destination(kLumaBytes, 0);
        const auto copy = [&] {
            std::memcpy(destination.data(), source.data(), kLumaBytes);
            benchmark::DoNotOptimize(destination.data());
            benchmark::ClobberMemory();
        };
        for (int i = 0; i < 200; ++i) copy();
        std::vector<double> batches;
        for (int batch = 0; batch < 9; ++batch) {
            constexpr int copies = 1000;
            const double start = threadCpuNanoseconds();
            for (int i = 0; i < copies; ++i) copy();
            batches.push_back(nanosecondsSince(start) / copies);
        }
        std::sort(batches.begin(), batches.end());
        return batches[batches.size() / 2];
    }();
    return nanoseconds;
}

struct Result {
    double ratio;
    double target;
};

std::map<std::string, Result>& results() {
    static std::map<std::string, Result> all;
    return all;
}

// Runs `body` as the benchmark's loop and reports its time per iteration over the memcpy's
// (a target of 0 marks the reference, which has none).
template <typename Body>
void measure(benchmark::State& state, const char* name, double target, Body body) {
    const double start = threadCpuNanoseconds();
    for (auto _ : state) body();
    const double perIteration = nanosecondsSince(start) / static_cast<double>(state.iterations());
    const double ratio = perIteration / memcpyNanoseconds();
    state.counters["x_memcpy"] = ratio;
    state.counters["target"] = target;
    results()[name] = {ratio, target};
}

// A lamp seen through paper: a bright, soft disc on a darker ground, with sensor noise.
cv::Mat lampFrame() {
    cv::Mat luma(kHeight, kWidth, CV_8UC1);
    for (int row = 0; row < kHeight; ++row) {
        for (int col = 0; col < kWidth; ++col) {
            const double r = std::hypot(col - 380.0, row - 220.0);
            luma.at<std::uint8_t>(row, col) = static_cast<std::uint8_t>(40 + 180 * std::exp(-r * r / (2 * 90.0 * 90.0)));
        }
    }
    cv::Mat noise(kHeight, kWidth, CV_8UC1);
    cv::theRNG().state = 42;
    cv::randu(noise, 0, 6);
    return luma + noise;
}

// The engine, the camera and one frame, set up once, with settings in a folder of their own.
struct Scene {
    Scene() {
        const fs::path folder = fs::temp_directory_path() / ("vantelo-bench-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        foundation::setDataDirectory(folder);
        foundation::setCachesDirectory(folder / "caches");
        foundation::UserDefaults::resetStandard(folder / "settings.plist");

        vantelo::DeviceCalibrationService::shared().deviceCalibration =
            vantelo::DeviceCalibrations::forId(vantelo::DeviceCalibrationId::iPhone14);
        const cv::Mat luma = lampFrame();
        auto& camera = vantelo::CameraService::shared();
        device = av::CaptureDevice::make(
            av::FrameSource::still(luma, av::FrameValues::make(2.2f, 1.0 / 120, 64, 0, {1.18f, 1.0f, 2.79f})));
        camera.device = device;
        sample = av::SampleBuffer::make(av::PixelBuffer::makeBiPlanar(luma),
                                        av::FrameSource::attachmentsWithExif(av::FrameSource::defaultExif()),
                                        av::Time(1, 30));
        camera.processSampleBuffer(*sample);  // reads the EXIF data once
        image = ui::Image::make(luma.clone(), 1.0, ui::ImageOrientation::leftMirrored);
    }

    std::shared_ptr<av::CaptureDevice> device;
    std::shared_ptr<av::SampleBuffer> sample;
    std::shared_ptr<const ui::Image> image;
};

Scene& scene() {
    static Scene instance;
    return instance;
}

void BM_Memcpy(benchmark::State& state) {
    std::vector<std::uint8_t> source(kLumaBytes, 0x5a);
    std::vector<std::uint8_t> destination(kLumaBytes, 0);
    measure(state, "memcpy", 0, [&] {
        std::memcpy(destination.data(), source.data(), kLumaBytes);
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    });
}

// Each time a frame with new pixels: a lock for writing gives the buffer a new content number, as
// a camera's next frame would, so the camera service copies it out again (the same pixels again
// would give the image it made before, without a copy).
void BM_FramePath(benchmark::State& state) {
    auto& camera = vantelo::CameraService::shared();
    const auto& sample = *scene().sample;
    av::PixelBuffer& buffer = *sample.imageBuffer();
    measure(state, "per-frame path", 1.5, [&] {
        buffer.lockBaseAddress(av::PixelBufferLockFlags::none);
        buffer.unlockBaseAddress(av::PixelBufferLockFlags::none);
        camera.processSampleBuffer(sample);
    });
}

void BM_MeanY(benchmark::State& state) {
    const auto& image = *scene().image;
    measure(state, "meanY", 2.0, [&] { benchmark::DoNotOptimize(vantelo::OpenCVWrapper::meanY(image, 0.1)); });
}

void BM_ShowLightAsWhite(benchmark::State& state) {
    const auto& image = *scene().image;
    measure(state, "showLightAsWhite", 8.0, [&] { benchmark::DoNotOptimize(vantelo::OpenCVWrapper::showLightAsWhite(image)); });
}

void BM_Blurriness(benchmark::State& state) {
    const auto& image = *scene().image;
    measure(state, "blurriness", 60.0, [&] { benchmark::DoNotOptimize(vantelo::OpenCVWrapper::blurriness(image)); });
}

// An ordinary tick, with a frame's values, the camera's colour temperature and the 5 Hz work
// every fifth time. The once-a-second tick also measures the frame's blurriness (above), so it
// is left out here.
void BM_Tick(benchmark::State& state) {
    scene();
    auto& core = vantelo::Core::shared();
    core.calculatedLux = 1234.5;
    measure(state, "one tick", 0.2, [&] {
        if (core.tickCounter == vantelo::Core::TICKS_PER_SECOND - 1) core.tickCounter = 0;
        core.tick();
    });
}

// Runs what is due on the main run loop and the other queues (manual here) until all is quiet.
void settle() {
    for (int round = 0; round < 1000; ++round) {
        if (foundation::RunLoop::main().runDueTasks() + foundation::DispatchQueue::drainAll() == 0) return;
    }
}

// One second of the running program in virtual time: 30 frames from the lamp camera through
// the capture session, its video data output, the camera service and the engine, and 25 engine
// ticks, the once-a-second one with the frame's blurriness.
void BM_OneSecond(benchmark::State& state) {
    static const bool started = [] {
        auto& camera = vantelo::CameraService::shared();
        av::CaptureDevice::setFrontCamera(scene().device);
        camera.prepare({});
        settle();
        return camera.isRunning.load();
    }();
    if (!started) {
        state.SkipWithError("the camera did not start");
        return;
    }
    measure(state, "one second", 250.0, [] {
        foundation::RunLoop::main().advanceBy(1.0);
        settle();
    });
    // What the engine counted in its last second: the frames must all have arrived.
    state.counters["frames"] = vantelo::Core::shared().fps;
}

BENCHMARK(BM_Memcpy);
BENCHMARK(BM_FramePath);
BENCHMARK(BM_MeanY);
BENCHMARK(BM_ShowLightAsWhite);
BENCHMARK(BM_Blurriness);
BENCHMARK(BM_Tick);
BENCHMARK(BM_OneSecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    // Virtual time and queues that run when drained, as in the tests: a second of the camera is
    // run, not waited for.
    foundation::RunLoop::main().setClock(std::make_shared<foundation::ManualClock>());
    foundation::DispatchQueue::setManualMode(true);
    scene();
    std::printf("memcpy of the %zu-byte luma plane: %.0f ns\n", kLumaBytes, memcpyNanoseconds());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    bool allMet = true;
    std::printf("\n%-22s %10s %8s\n", "benchmark", "x memcpy", "target");
    for (const auto& [name, result] : results()) {
        if (result.target == 0) continue;  // the reference itself
        const bool met = result.ratio <= result.target;
        allMet = allMet && met;
        std::printf("%-22s %10.3f %8.1f%s\n", name.c_str(), result.ratio, result.target, met ? "" : "  MISSED");
    }
    std::error_code ignored;
    fs::remove_all(fs::temp_directory_path() / ("vantelo-bench-" + std::to_string(::getpid())), ignored);
    return allMet ? 0 : 1;
}
