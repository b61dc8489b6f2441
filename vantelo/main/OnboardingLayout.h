#pragma once
// The walkthrough's arithmetic: where its panels end and where their texts and pictures sit. H is
// the main view's height, t its own top safe-area inset, as it lays out.
namespace vantelo {

class OnboardingLayout {
public:
    OnboardingLayout() = delete;

    // The top panel ends at `m`, just above the element being explained, with the picture and the
    // text stacked above its lower edge.
    struct PanelGeometry {
        double topHeight;
        double topImageConstant;
        double topLabelConstant;
    };
    static PanelGeometry panelGeometry(double m, double t, double topLabelHeight);
    static double whyFrontCamLabelConstant(bool isPad, double H, double topLabelHeight);
    static double swipeToChangeLabelConstant(bool isShortScreen, double t, double containerMinY, double topLabelHeight);
    static double proTipLabelConstant(bool isShortScreen, double containerMinY);
};

}  // namespace vantelo
