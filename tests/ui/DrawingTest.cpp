/*
 * Checks drawing in two ways: a view's draw override recording stroke operations into its last
 * drawing, and an image context composing a small image into a larger one with a transparent
 * surround. Both tests check that no graphics context stays current once drawing ends.
 */
#include <gtest/gtest.h>

#include <numbers>

#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"
#include "tests/ui/UiTestSupport.h"

namespace vantelo::test {
namespace {

class DrawingTest : public UiTest {};

TEST_F(DrawingTest, ViewsDrawIntoARecordingContext) {
    struct Marks : ui::View {
        using ui::View::View;
        void draw(const ui::Rect&) override {
            ui::Color::systemOrangeColor().setStroke();
            ui::BezierPath path;
            path.setLineWidth(2);
            path.moveTo({0, 20});
            path.addLineTo({0, 6});
            // A quarter arc of radius 6 about (6, 6) from angle π to 3π/2 ends at (6 + 6 cos 3π/2,
            // 6 + 6 sin 3π/2) = (6, 0), the end point checked below.
            path.addArc({6, 6}, 6, std::numbers::pi, 3 * std::numbers::pi / 2, true);
            path.stroke();
        }
    };
    auto view = std::make_shared<Marks>(ui::Rect{0, 0, 50, 50});
    view->display();
    ASSERT_NE(view->lastDrawing(), nullptr);
    const auto& operations = view->lastDrawing()->operations();
    ASSERT_EQ(operations.size(), 1u);
    EXPECT_EQ(operations[0].lineWidth, 2);
    EXPECT_EQ(operations[0].color, ui::Color::systemOrangeColor().cgColor());
    // The three elements are the move, the line and the arc.
    ASSERT_EQ(operations[0].path.elements().size(), 3u);
    const auto end = *operations[0].path.currentPoint();
    EXPECT_NEAR(end.x, 6, 1e-9);
    EXPECT_NEAR(end.y, 0, 1e-9);
    EXPECT_EQ(ui::GraphicsContext::current(), nullptr);
}

TEST_F(DrawingTest, ImageContextsComposeImagesWithATransparentBorder) {
    auto source = ui::Image::make(cv::Mat(10, 10, CV_8UC1, cv::Scalar(200)), 1.0);
    ui::GraphicsContext::beginImageContext({40, 40}, false, 1);
    ui::GraphicsContext::current()->drawImage(*source, {15, 0});
    auto padded = ui::GraphicsContext::imageFromCurrentImageContext();
    ui::GraphicsContext::endImageContext();
    ASSERT_NE(padded, nullptr);
    EXPECT_EQ(padded->size(), (ui::Size{40, 40}));
    // The 10 × 10 source drawn at (15, 0) covers columns 15 to 24 and rows 0 to 9, and at takes
    // (row, column). Row 5, column 20 lies inside it, grey 200 in each colour channel with full
    // alpha, while column 5 lies outside it and is transparent.
    EXPECT_EQ(padded->mat().at<cv::Vec4b>(5, 20), (cv::Vec4b{200, 200, 200, 255}));
    EXPECT_EQ(padded->mat().at<cv::Vec4b>(5, 5)[3], 0);
    EXPECT_EQ(ui::GraphicsContext::current(), nullptr);
}

}  // namespace
}  // namespace vantelo::test
