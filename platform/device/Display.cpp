#include "platform/device/Display.h"

namespace device {
namespace {

struct DisplayRow {
    std::string_view displayName;
    Display display;
};

// The displays of the catalogue's models, from the makers' published technical specifications:
// portrait points, scale, native scale, native pixels, then the portrait safe area's top and bottom
// insets in points (the status bar on a model with a home button; the sensor housing and the home
// indicator on one without), and whether the panel's corners are rounded.
constexpr Display kClassic{320, 480, 2, 2, 640, 960, 20, 0};  // 3.5-inch
constexpr Display kFourInch{320, 568, 2, 2, 640, 1136, 20, 0};  // 4-inch
constexpr Display kFourSeven{375, 667, 2, 2, 750, 1334, 20, 0};  // 4.7-inch
constexpr Display kFiveFive{414, 736, 3, 1080.0 / 414, 1080, 1920, 20, 0};  // 5.5-inch, drawn at 3x, shown on 1080 × 1920
constexpr Display kFiveEight{375, 812, 3, 3, 1125, 2436, 44, 34, true};  // 5.8-inch
constexpr Display kSixFive{414, 896, 3, 3, 1242, 2688, 44, 34, true};  // 6.5-inch
constexpr Display kSixOneLcd{414, 896, 2, 2, 828, 1792, 48, 34, true};  // 6.1-inch LCD
constexpr Display kFiveFour{375, 812, 3, 2.88, 1080, 2340, 50, 34, true};  // 5.4-inch, drawn at 3x, shown on 1080 × 2340
constexpr Display kSixOne{390, 844, 3, 3, 1170, 2532, 47, 34, true};  // 6.1-inch
constexpr Display kSixSeven{428, 926, 3, 3, 1284, 2778, 47, 34, true};  // 6.7-inch
constexpr Display kSixOneTall{393, 852, 3, 3, 1179, 2556, 59, 34, true};  // 6.1-inch, taller
constexpr Display kSixSevenTall{430, 932, 3, 3, 1290, 2796, 59, 34, true};  // 6.7-inch, taller
constexpr Display kSixThree{402, 874, 3, 3, 1206, 2622, 62, 34, true};  // 6.3-inch
constexpr Display kSixNine{440, 956, 3, 3, 1320, 2868, 62, 34, true};  // 6.9-inch

constexpr Display kPadSingle{768, 1024, 1, 1, 768, 1024, 20, 0};  // 9.7-inch and 7.9-inch at scale 1
constexpr Display kPadDouble{768, 1024, 2, 2, 1536, 2048, 20, 0};  // 9.7-inch and 7.9-inch at scale 2
constexpr Display kPadTenTwo{810, 1080, 2, 2, 1620, 2160, 20, 0};  // 10.2-inch
constexpr Display kPadTenFive{834, 1112, 2, 2, 1668, 2224, 20, 0};  // 10.5-inch
constexpr Display kPadTenNine{820, 1180, 2, 2, 1640, 2360, 24, 20, true};  // 10.9-inch and 11-inch Air
constexpr Display kPadEleven{834, 1194, 2, 2, 1668, 2388, 24, 20, true};  // 11-inch Pro
constexpr Display kPadElevenM4{834, 1210, 2, 2, 1668, 2420, 24, 20, true};  // 11-inch Pro (M4)
constexpr Display kPadTwelveNine{1024, 1366, 2, 2, 2048, 2732, 24, 20, true};  // 12.9-inch and 13-inch Air
// The first two 12.9-inch iPad Pros have a home button and a status bar only.
constexpr Display kPadTwelveNineHome{1024, 1366, 2, 2, 2048, 2732, 20, 0};
constexpr Display kPadThirteenM4{1032, 1376, 2, 2, 2064, 2752, 24, 20, true};  // 13-inch Pro (M4)
constexpr Display kPadMiniSix{744, 1133, 2, 2, 1488, 2266, 24, 20, true};  // 8.3-inch

constexpr DisplayRow kDisplays[] = {
    {"iPod touch (5th generation)", kFourInch},
    {"iPod touch (6th generation)", kFourInch},
    {"iPod touch (7th generation)", kFourInch},

    {"iPhone 4", kClassic},
    {"iPhone 4s", kClassic},
    {"iPhone 5", kFourInch},
    {"iPhone 5c", kFourInch},
    {"iPhone 5s", kFourInch},
    {"iPhone 6", kFourSeven},
    {"iPhone 6 Plus", kFiveFive},
    {"iPhone 6s", kFourSeven},
    {"iPhone 6s Plus", kFiveFive},
    {"iPhone SE", kFourInch},
    {"iPhone 7", kFourSeven},
    {"iPhone 7 Plus", kFiveFive},
    {"iPhone 8", kFourSeven},
    {"iPhone 8 Plus", kFiveFive},
    {"iPhone X", kFiveEight},
    {"iPhone Xs", kFiveEight},
    {"iPhone Xs Max", kSixFive},
    {"iPhone X\u0280", kSixOneLcd},
    {"iPhone 11", kSixOneLcd},
    {"iPhone 11 Pro", kFiveEight},
    {"iPhone 11 Pro Max", kSixFive},
    {"iPhone SE (2nd generation)", kFourSeven},
    {"iPhone 12 mini", kFiveFour},
    {"iPhone 12", kSixOne},
    {"iPhone 12 Pro", kSixOne},
    {"iPhone 12 Pro Max", kSixSeven},
    {"iPhone 13 Pro", kSixOne},
    {"iPhone 13 Pro Max", kSixSeven},
    {"iPhone 13 mini", kFiveFour},
    {"iPhone 13", kSixOne},
    {"iPhone SE (3rd generation)", kFourSeven},
    {"iPhone 14", kSixOne},
    {"iPhone 14 Plus", kSixSeven},
    {"iPhone 14 Pro", kSixOneTall},
    {"iPhone 14 Pro Max", kSixSevenTall},
    {"iPhone 15", kSixOneTall},
    {"iPhone 15 Plus", kSixSevenTall},
    {"iPhone 15 Pro", kSixOneTall},
    {"iPhone 15 Pro Max", kSixSevenTall},
    {"iPhone 16 Pro", kSixThree},
    {"iPhone 16 Pro Max", kSixNine},
    {"iPhone 16", kSixOneTall},
    {"iPhone 16 Plus", kSixSevenTall},

    {"iPad 2", kPadSingle},
    {"iPad (3rd generation)", kPadDouble},
    {"iPad (4th generation)", kPadDouble},
    {"iPad Air", kPadDouble},
    {"iPad Air 2", kPadDouble},
    {"iPad (5th generation)", kPadDouble},
    {"iPad (6th generation)", kPadDouble},
    {"iPad Air (3rd generation)", kPadTenFive},
    {"iPad (7th generation)", kPadTenTwo},
    {"iPad (8th generation)", kPadTenTwo},
    {"iPad (9th generation)", kPadTenTwo},
    {"iPad (10th generation)", kPadTenNine},
    {"iPad Air (4th generation)", kPadTenNine},
    {"iPad Air (5th generation)", kPadTenNine},
    {"iPad Air (11-inch) (M2)", kPadTenNine},
    {"iPad Air (13-inch) (M2)", kPadTwelveNine},
    {"iPad Mini", kPadSingle},
    {"iPad Mini 2", kPadDouble},
    {"iPad Mini 3", kPadDouble},
    {"iPad Mini 4", kPadDouble},
    {"iPad Mini (5th generation)", kPadDouble},
    {"iPad Mini (6th generation)", kPadMiniSix},
    {"iPad Pro (9.7-inch)", kPadDouble},
    {"iPad Pro (12.9-inch)", kPadTwelveNineHome},
    {"iPad Pro (12.9-inch) (2nd generation)", kPadTwelveNineHome},
    {"iPad Pro (10.5-inch)", kPadTenFive},
    {"iPad Pro (11-inch)", kPadEleven},
    {"iPad Pro (12.9-inch) (3rd generation)", kPadTwelveNine},
    {"iPad Pro (11-inch) (2nd generation)", kPadEleven},
    {"iPad Pro (12.9-inch) (4th generation)", kPadTwelveNine},
    {"iPad Pro (11-inch) (3rd generation)", kPadEleven},
    {"iPad Pro (12.9-inch) (5th generation)", kPadTwelveNine},
    {"iPad Pro (11-inch) (4th generation)", kPadEleven},
    {"iPad Pro (12.9-inch) (6th generation)", kPadTwelveNine},
    {"iPad Pro (11-inch) (M4)", kPadElevenM4},
    {"iPad Pro (13-inch) (M4)", kPadThirteenM4},
};

}  // namespace

std::optional<Display> displayOf(std::string_view displayName) {
    for (const auto& row : kDisplays) {
        if (row.displayName == displayName) return row.display;
    }
    return std::nullopt;
}

}  // namespace device
