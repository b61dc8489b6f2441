/*
 * Tests building an Image from an OpenCV matrix, loading one by name from an images folder, and
 * reusing pixel buffers through an ImagePool. Each test gets a fresh temporary folder holding
 * resources/images, and the VANTELO_RESOURCES variable points at it for the length of the test.
 * The image tests check that orientation and scale change only the size in points. They check
 * which matrices are copied, which are taken over, and which are rejected. The pool tests follow
 * buffer addresses and fill counts to show when pixels are written again and when they are given
 * back unchanged.
 */
#include "platform/ui/Image.h"
#include "platform/ui/ImagePool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <opencv2/core.hpp>

#include "tests/support/ImageFiles.h"
#include "tests/support/TestEnvironment.h"

namespace ui {
namespace {
namespace fs = std::filesystem;

// Points the resources folder at a test folder for the fixture's lifetime.
class ScopedResources {
public:
    // Reads the old value before overwriting it, so the destructor can put it back. The third
    // argument of setenv (1) replaces any existing value.
    explicit ScopedResources(const fs::path& folder) {
        if (const char* value = std::getenv("VANTELO_RESOURCES")) previous_ = value;
        ::setenv("VANTELO_RESOURCES", folder.c_str(), 1);
    }
    // Puts back the earlier value, or removes the variable if there was none, so later tests see
    // the environment unchanged.
    ~ScopedResources() {
        if (previous_) {
            ::setenv("VANTELO_RESOURCES", previous_->c_str(), 1);
        } else {
            ::unsetenv("VANTELO_RESOURCES");
        }
    }
    // Copying is deleted because two copies would each restore the variable when destroyed, and
    // the second restore could undo the first.
    ScopedResources(const ScopedResources&) = delete;
    ScopedResources& operator=(const ScopedResources&) = delete;

private:
    // Left empty when the variable was unset, which keeps "unset" apart from "set to an empty
    // string" when restoring.
    std::optional<std::string> previous_;
};

// The members are initialised in the order they are declared. The environment comes first, then
// the two paths built from its directory, then the redirect that uses those paths. They are
// destroyed in reverse order, so the variable is restored before the temporary folder goes.
class ImageTest : public ::testing::Test {
protected:
    vantelo::test::TestEnvironment environment;
    fs::path resources = environment.directory() / "resources";
    fs::path images = resources / "images";
    ScopedResources scopedResources{resources};

    // Also creates the resources folder as the parent of images; the tests write files straight
    // into both.
    void SetUp() override { fs::create_directories(images); }

    // The fixed seed 7 gives the same pattern on every run. Uniform values in [0, 256) cover every
    // byte value of 8-bit channels.
    static cv::Mat pattern(int rows, int cols, int type) {
        cv::Mat bitmap(rows, cols, type);
        cv::RNG random(7);
        random.fill(bitmap, cv::RNG::UNIFORM, 0, 256);
        return bitmap;
    }

    // NORM_INF is the largest absolute difference between elements, so 0 means every element
    // matches. Size and type are compared first because cv::norm needs matching operands.
    static bool samePixels(const cv::Mat& a, const cv::Mat& b) {
        return a.size() == b.size() && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0;
    }
};

// Size in points is the pixel size with width and height swapped for the four left/right
// orientations, then divided by the scale. For example, a 640×480 bitmap shown right at scale 3 is
// 480/3 = 160 points wide and 640/3 points tall.
TEST_F(ImageTest, SizeInPointsTurnsWithTheOrientationAndShrinksWithTheScale) {
    struct Case {
        ImageOrientation orientation;
        double scale;
        Size points;
    };
    const std::vector<Case> cases = {
        {ImageOrientation::up, 1, {640, 480}},           {ImageOrientation::down, 1, {640, 480}},
        {ImageOrientation::upMirrored, 1, {640, 480}},   {ImageOrientation::downMirrored, 1, {640, 480}},
        {ImageOrientation::left, 1, {480, 640}},         {ImageOrientation::right, 1, {480, 640}},
        {ImageOrientation::leftMirrored, 1, {480, 640}}, {ImageOrientation::rightMirrored, 1, {480, 640}},
        {ImageOrientation::up, 2, {320, 240}},           {ImageOrientation::leftMirrored, 2, {240, 320}},
        {ImageOrientation::right, 3, {160, 640.0 / 3}},
    };
    // Uniform content is enough here, because only sizes are checked.
    const cv::Mat bitmap(480, 640, CV_8UC1, cv::Scalar(9));
    for (const Case& c : cases) {
        const auto image = Image::make(bitmap, c.scale, c.orientation);
        // The orientation is streamed as an int so a failure names the case.
        EXPECT_EQ(image->size(), c.points) << "orientation " << static_cast<int>(c.orientation) << ", scale "
                                           << c.scale;
        // The bitmap itself is never turned.
        EXPECT_EQ(image->pixelWidth(), 640);
        EXPECT_EQ(image->pixelHeight(), 480);
        EXPECT_EQ(image->mat().size(), cv::Size(640, 480));
        EXPECT_EQ(image->scale(), c.scale);
        EXPECT_EQ(image->imageOrientation(), c.orientation);
    }
}

// An lvalue matrix is copied. Clearing the caller's matrix afterwards must leave the image's
// pixels as they were.
TEST_F(ImageTest, KeepsItsPixelsWhenTheCallersMatrixChanges) {
    cv::Mat bitmap = pattern(4, 6, CV_8UC1);
    const cv::Mat original = bitmap.clone();
    const auto image = Image::make(bitmap);
    bitmap.setTo(0);
    EXPECT_TRUE(samePixels(image->mat(), original));
}

// A moved-in matrix that no other header shares is expected to keep its buffer, so the data
// pointer stays the same.
TEST_F(ImageTest, TakesOverAMatrixNobodyElseHoldsWithoutCopying) {
    cv::Mat bitmap = pattern(480, 640, CV_8UC1);
    const uchar* pixels = bitmap.data;
    const auto image = Image::make(std::move(bitmap));
    EXPECT_EQ(image->mat().data, pixels);
}

// The region view shares its parent's buffer, and each of its rows skips the other 5 pixels of the
// parent's 10-pixel rows. The image is expected to hold a continuous 5×4 copy of it.
TEST_F(ImageTest, CopiesARegionViewIntoAContinuousBitmap) {
    const cv::Mat whole = pattern(10, 10, CV_8UC3);
    const cv::Rect region(2, 3, 5, 4);
    const auto image = Image::make(cv::Mat(whole, region));
    EXPECT_TRUE(image->mat().isContinuous());
    EXPECT_TRUE(samePixels(image->mat(), whole(region)));
    EXPECT_EQ(image->size(), (Size{5, 4}));
}

// Successful tests elsewhere use 1, 3 and 4 channels of 8 bits, while these cases reject empty
// matrices, deeper or floating-point elements and two channels. The scale must be finite and
// greater than zero.
TEST_F(ImageTest, RejectsBitmapsAndScalesItCannotHold) {
    struct Case {
        const char* what;
        cv::Mat bitmap;
        double scale;
    };
    const cv::Mat grey(2, 2, CV_8UC1, cv::Scalar(1));
    const std::vector<Case> cases = {
        {"empty", cv::Mat(), 1},
        {"16-bit", cv::Mat(2, 2, CV_16UC1, cv::Scalar(1)), 1},
        {"float", cv::Mat(2, 2, CV_32FC1, cv::Scalar(1)), 1},
        {"two channels", cv::Mat(2, 2, CV_8UC2, cv::Scalar(1)), 1},
        {"zero scale", grey, 0},
        {"negative scale", grey, -2},
        {"NaN scale", grey, std::nan("")},
        {"infinite scale", grey, INFINITY},
    };
    for (const Case& c : cases) {
        // The case name is attached to the failure so one table can cover every rejection.
        EXPECT_THROW(Image::make(c.bitmap, c.scale), std::invalid_argument) << c.what;
    }
}

// A name is looked up as a .png file under the images folder, and slashes reach into subfolders. A
// loaded image has scale 1 and orientation up, so its size in points equals its 20×12 pixels.
TEST_F(ImageTest, NamedLoadsThePngOfTheImagesFolder) {
    const cv::Mat grey = pattern(12, 20, CV_8UC1);
    const cv::Mat bgra = pattern(5, 7, CV_8UC4);
    ASSERT_TRUE(vantelo::test::writeImageFile(images / "crosshair.png", grey));
    fs::create_directories(images / "onboarding");
    ASSERT_TRUE(vantelo::test::writeImageFile(images / "onboarding" / "step1.png", bgra));

    const auto image = Image::named("crosshair");
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(samePixels(image->mat(), grey));
    EXPECT_EQ(image->scale(), 1.0);
    EXPECT_EQ(image->imageOrientation(), ImageOrientation::up);
    EXPECT_EQ(image->size(), (Size{20, 12}));

    const auto nested = Image::named("onboarding/step1");
    ASSERT_NE(nested, nullptr);
    // The 4-channel pattern must come back with all four channels, alpha included.
    EXPECT_TRUE(samePixels(nested->mat(), bgra)) << "colour keeps its channels and alpha";
}

// The two "both" files differ in channel count and value, so the type CV_8UC1 and the value 200
// show that the PNG won.
TEST_F(ImageTest, NamedPrefersThePngAndFallsBackToTheJpeg) {
    ASSERT_TRUE(vantelo::test::writeImageFile(images / "both.png", cv::Mat(4, 4, CV_8UC1, cv::Scalar(200))));
    ASSERT_TRUE(vantelo::test::writeImageFile(images / "both.jpg", cv::Mat(4, 4, CV_8UC3, cv::Scalar(10, 10, 10))));
    ASSERT_TRUE(vantelo::test::writeImageFile(images / "photo.jpg", cv::Mat(8, 8, CV_8UC3, cv::Scalar(90, 90, 90))));

    const auto both = Image::named("both");
    ASSERT_NE(both, nullptr);
    EXPECT_EQ(both->mat().type(), CV_8UC1);
    EXPECT_EQ(both->mat().at<uchar>(0, 0), 200);

    const auto photo = Image::named("photo");
    ASSERT_NE(photo, nullptr);
    EXPECT_EQ(photo->size(), (Size{8, 8}));
    // JPEG compression is lossy, so the mean is only expected within 2 of the value written.
    EXPECT_NEAR(cv::mean(photo->mat())[0], 90, 2);  // lossy
}

// The value 257 × 40 = 10280 is written as 16 bits. The image is expected to hold 8-bit 40, which
// is 10280 / 257.
TEST_F(ImageTest, NamedBringsSixteenBitFilesToEightBits) {
    ASSERT_TRUE(vantelo::test::writeImageFile(images / "deep.png", cv::Mat(3, 3, CV_16UC1, cv::Scalar(257 * 40))));
    const auto image = Image::named("deep");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->mat().type(), CV_8UC1);
    EXPECT_EQ(image->mat().at<uchar>(1, 1), 40);
}

// Each name must give null. This covers a missing file, bytes that are no image, a folder named
// folder.png, an empty name, paths leading out through "..", an absolute path, a "./" prefix, and
// a name with an embedded NUL. The NUL survives because the string is built with an explicit
// length of 3.
TEST_F(ImageTest, NamedFindsNothingForMissingDamagedOrEscapingNames) {
    std::ofstream(images / "damaged.png") << "not an image";
    fs::create_directories(images / "folder.png");
    // Files that exist, but outside the images folder or under no proper name.
    ASSERT_TRUE(vantelo::test::writeImageFile(resources / "outside.png", cv::Mat(2, 2, CV_8UC1, cv::Scalar(1))));
    // With ".png" present, the empty name must be refused because of the name itself, not because
    // the file is absent.
    ASSERT_TRUE(vantelo::test::writeImageFile(images / ".png", cv::Mat(2, 2, CV_8UC1, cv::Scalar(1))));

    const std::vector<std::string> names = {"missing",   "damaged", "folder", "", "../outside", "onboarding/../../outside",
                                            (resources / "outside").string(), "./outside", std::string("x\0y", 3)};
    for (const std::string& name : names) {
        EXPECT_EQ(Image::named(name), nullptr) << "name '" << name << "'";
    }
}

// Frames made through a pool: an image somebody holds keeps its pixels whatever is made after it,
// and an image nobody holds any more is written again instead of a new allocation.
TEST_F(ImageTest, APoolWritesAgainOnlyTheImagesNobodyHolds) {
    // The pool keeps at most 2 images for reuse.
    ImagePool pool(2);
    // Builds a fill callback that sets every pixel to the given value.
    auto fill = [](std::uint8_t value) { return [value](cv::Mat& pixels) { pixels.setTo(value); }; };
    auto make = [&](std::uint8_t value) {
        // A 4-row, 6-column bitmap turned leftMirrored is 4 points wide and 6 tall, which is why
        // the size checked below is {4, 6}.
        return pool.make(4, 6, CV_8UC1, 1.0, ImageOrientation::leftMirrored, fill(value));
    };

    auto first = make(1);
    const std::uint8_t* firstPixels = first->mat().data;
    EXPECT_EQ(first->size(), (Size{4, 6}));
    EXPECT_EQ(first->imageOrientation(), ImageOrientation::leftMirrored);
    // Dropping the only reference lets the pool write the same buffer again for the next image of
    // the same shape.
    first.reset();
    auto second = make(2);
    EXPECT_EQ(second->mat().data, firstPixels) << "a released image is written again";
    // (3, 5) is the last pixel, so the whole buffer was filled again.
    EXPECT_EQ(second->mat().at<std::uint8_t>(3, 5), 2);

    // Held images are never written: more are made, kept up to the capacity, then not kept.
    auto third = make(3);
    auto fourth = make(4);
    auto fifth = make(5);
    // Four images are alive, but the pool keeps only 2 of them. The rest are plain allocations
    // that it does not keep.
    EXPECT_EQ(pool.size(), 2u);
    // Every image still held keeps its own value, so no held buffer was written again.
    for (const auto& [image, value] : {std::pair{second, 2}, std::pair{third, 3}, std::pair{fourth, 4}, std::pair{fifth, 5}}) {
        EXPECT_EQ(cv::countNonZero(image->mat() != value), 0) << value;
    }
    EXPECT_NE(second->mat().data, third->mat().data);

    // Another size replaces a kept image that is free; the held one stays as it was.
    third.reset();
    // A 2×8 image gets the buffer of a kept image that is free, while second, still held, keeps
    // its value 2.
    auto wide = pool.make(2, 8, CV_8UC1, 1.0, ImageOrientation::up, fill(7));
    EXPECT_EQ(wide->pixelWidth(), 8);
    EXPECT_EQ(wide->imageOrientation(), ImageOrientation::up);
    EXPECT_EQ(cv::countNonZero(second->mat() != 2), 0);
    EXPECT_EQ(pool.size(), 2u);

    // A matrix header kept over an image's pixels holds them as well as the image.
    cv::Mat header = second->mat();
    second.reset();
    wide.reset();
    auto next = pool.make(4, 6, CV_8UC1, 1.0, ImageOrientation::leftMirrored, fill(8));
    // The next image of the same shape must get other pixels, and the header still reads 2.
    EXPECT_NE(next->mat().data, header.data);
    EXPECT_EQ(cv::countNonZero(header != 2), 0);

    // The pool refuses 16-bit elements, like Image::make does.
    EXPECT_THROW(pool.make(2, 2, CV_16UC1, 1.0, ImageOrientation::up, fill(0)), std::invalid_argument);
}

// Pixels with a name (a pixel buffer's content number) are copied once: the same name gives the
// same image, held or not; another name, or a fill that failed, fills again.
TEST_F(ImageTest, APoolGivesTheImageOfTheSameNamedPixelsAgainWithoutFilling) {
    // Images here are keyed by a 64-bit name, and fills counts how often a fill callback actually
    // runs.
    ImagePool pool(2);
    int fills = 0;
    // rows defaults to 4. Passing another value gives the same key at a different size.
    auto make = [&](std::uint64_t key, std::uint8_t value, int rows = 4) {
        return pool.make(key, rows, 6, CV_8UC1, 1.0, ImageOrientation::leftMirrored, [&, value](cv::Mat& pixels) {
            ++fills;
            pixels.setTo(value);
        });
    };

    auto held = make(7, 1);
    // While an image is held, asking again with its key returns the same shared pointer and does
    // not fill.
    EXPECT_EQ(make(7, 1), held) << "held: the same image";
    EXPECT_EQ(fills, 1);
    const Image* first = held.get();
    held.reset();
    // After release the kept image still carries its key, so the same object comes back without a
    // fill.
    EXPECT_EQ(make(7, 1).get(), first) << "free: still the same image";
    EXPECT_EQ(fills, 1);

    auto other = make(8, 2);
    EXPECT_EQ(fills, 2);
    EXPECT_EQ(cv::countNonZero(other->mat() != 2), 0);
    // The same key with 2 rows does not match the 4-row image, so it costs a third fill.
    EXPECT_EQ(make(8, 2, 2)->pixelHeight(), 2) << "another size is another image";
    EXPECT_EQ(fills, 3);

    // The image of 7 was written again for 9 (nobody held it): 7 must be filled anew.
    other.reset();
    auto nine = make(9, 3);
    EXPECT_EQ(cv::countNonZero(make(7, 1)->mat() != 1), 0);

    // A fill that throws leaves no name behind on the pixels it began to write.
    nine.reset();
    // The fill writes 5 and then throws. The exception must reach the caller.
    EXPECT_THROW(pool.make(10, 4, 6, CV_8UC1, 1.0, ImageOrientation::leftMirrored,
                           [](cv::Mat& pixels) {
                               pixels.setTo(5);
                               throw std::runtime_error("half written");
                           }),
                 std::runtime_error);
    const int before = fills;
    // Key 10 is filled again (one more fill, value 6). This shows the failed attempt left no key
    // on the half-written buffer.
    EXPECT_EQ(cv::countNonZero(make(10, 6)->mat() != 6), 0);
    EXPECT_EQ(fills, before + 1);

    const int unnamed = fills;
    // Key 0 never matches, so two requests give two images and two fills.
    auto a = make(0, 4);
    auto b = make(0, 4);
    EXPECT_NE(a, b);
    EXPECT_EQ(fills, unnamed + 2) << "0 names nothing";
}

}  // namespace
}  // namespace ui
