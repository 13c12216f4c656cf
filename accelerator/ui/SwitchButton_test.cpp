#include "accelerator/ui/SwitchButton.h"

#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include "common/desktop/testing/GuiTesting.h"

#include <gtest/gtest.h>

namespace {

// The switch drawn on a transparent image: only what it paints has alpha.
QImage RenderSwitch(QWidget& widget) {
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

struct Probe {
    int x;
    int y;
};

QColor At(const QImage& image, Probe p) {
    return image.pixelColor(p.x, p.y);
}

constexpr Probe kOffThumb{11, 12};
constexpr Probe kOnThumb{29, 12};
constexpr Probe kBesideTrack{36, 12};
constexpr Probe kBelowOffThumb{1, 20};

bool Near(const QColor& colour, const QColor& expected, int alpha) {
    return std::abs(colour.red() - expected.red()) <= 2 && std::abs(colour.green() - expected.green()) <= 2 &&
           std::abs(colour.blue() - expected.blue()) <= 2 && std::abs(colour.alpha() - alpha) <= 2;
}

TEST(SwitchButtonWidget, ClosedFormSizesAndOpacities) {
    CSwitchButton button;
    EXPECT_EQ(button.sizeHint(), QSize(41, 25));
    EXPECT_EQ(button.objectName(), "Switch");
    EXPECT_TRUE(button.isCheckable());
    const struct {
        double opacity;
        int alpha;
    } cases[] = {{1.0, 255}, {0.5, 128}, {0.38, 97}, {0.26, 66}, {0.12, 31}};
    for (const auto& c : cases) {
        EXPECT_EQ(CSwitchButton::WithOpacity(Qt::black, c.opacity).alpha(), c.alpha) << c.opacity;
    }
}

TEST(SwitchButtonWidget, TrackAndThumbSitWhereTheyShould) {
    CSwitchButton button;
    button.resize(41, 25);
    QImage off = RenderSwitch(button);
    EXPECT_TRUE(Near(At(off, kOffThumb), QColor("#fafafa"), 255));
    EXPECT_TRUE(Near(At(off, kOnThumb), Qt::black, 97)) << "the off track under the on end";
    EXPECT_EQ(At(off, kBesideTrack).alpha(), 0) << "the track ends at x 33";
    EXPECT_EQ(off.pixelColor(30, 2).alpha(), 0) << "the track starts at y 4";

    // Hidden: the end state at once, without an animation.
    button.setChecked(true);
    QImage on = RenderSwitch(button);
    EXPECT_TRUE(Near(At(on, kOnThumb), Qt::darkGreen, 255));
    EXPECT_TRUE(Near(At(on, kOffThumb), Qt::darkGreen, 128)) << "the on track";
}

TEST(SwitchButtonWidget, AVisibleSwitchAnimatesToItsEndState) {
    CSwitchButton button;
    button.resize(41, 25);
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    QSignalSpy changed(&button, &CSwitchSelectionControl::stateChanged);
    QTest::mouseClick(&button, Qt::LeftButton);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), Qt::Checked);
    EXPECT_TRUE(Quorvane::testing::WaitFor(
        [&] { return Near(At(RenderSwitch(button), kOnThumb), Qt::darkGreen, 255); },
        std::chrono::milliseconds(5000)));
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(changed.at(1).at(0).toInt(), Qt::Unchecked);
    EXPECT_TRUE(Quorvane::testing::WaitFor(
        [&] { return Near(At(RenderSwitch(button), kOffThumb), QColor("#fafafa"), 255); },
        std::chrono::milliseconds(5000)));
}

TEST(SwitchButtonWidget, ASwitchToggledWhileHiddenShowsItsEndStateWhenShown) {
    CSwitchButton button;
    button.resize(41, 25);
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    button.hide();
    button.setChecked(true);
    button.show();
    EXPECT_TRUE(Near(At(RenderSwitch(button), kOnThumb), Qt::darkGreen, 255));
}

TEST(SwitchButtonWidget, ADisabledSwitchIsDrawnFromItsCheckState) {
    CSwitchButton button;
    button.resize(41, 25);
    button.setEnabled(false);
    button.setChecked(true);
    QImage checked = RenderSwitch(button);
    EXPECT_TRUE(Near(At(checked, kOnThumb), QColor("#bdbdbd"), 255));
    EXPECT_TRUE(Near(At(checked, kBesideTrack), QColor("#bdbdbd"), 255)) << "the disabled thumb reaches x 41";
    button.setChecked(false);
    QImage unchecked = RenderSwitch(button);
    EXPECT_TRUE(Near(At(unchecked, kOffThumb), QColor("#bdbdbd"), 255));
    EXPECT_TRUE(Near(At(unchecked, kOnThumb), Qt::black, 31)) << "the disabled track";
}

TEST(SwitchButtonWidget, RightToLeftPutsTheSwitchAtTheRightEdge) {
    CSwitchButton button;
    button.setLayoutDirection(Qt::RightToLeft);
    button.resize(100, 25);
    QImage image = RenderSwitch(button);
    EXPECT_TRUE(Near(image.pixelColor(59 + kOffThumb.x, kOffThumb.y), QColor("#fafafa"), 255));
    EXPECT_EQ(At(image, kOffThumb).alpha(), 0);
}

TEST(SwitchButtonWidget, NoShadowBeforeTheFirstResize) {
    CSwitchButton button;
    EXPECT_FALSE(button.IsShadowReady());
    button.resize(41, 25);
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    ASSERT_TRUE(button.IsShadowReady());
    const QColor shade = At(RenderSwitch(button), kBelowOffThumb);
    EXPECT_GT(shade.alpha(), 0) << "the blurred shadow reaches past the thumb";
    EXPECT_LT(shade.alpha(), 70);
}

TEST(SwitchButtonWidget, ABoundSwitchReportsItsSensorAndInterface) {
    qRegisterMetaType<Accelerator::SIdentification>();
    Quorvane::ui::BindSwitchButton button;
    button.s_id = Accelerator::SIdentification("SN-42");
    button.a_inf = {"10.1.2.3", "eth1"};
    QObject::connect(&button, &QAbstractButton::clicked, &button, &Quorvane::ui::BindSwitchButton::OnClicked);
    bool checked = false;
    std::string sn;
    Accelerator::ANetworkInterface inf;
    QObject::connect(
        &button, &Quorvane::ui::BindSwitchButton::StateChanged,
        [&](bool on, const Accelerator::SIdentification& id, const Accelerator::ANetworkInterface& a) {
            checked = on;
            sn = id.sn();
            inf = a;
        });
    button.resize(41, 25);
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_TRUE(checked);
    EXPECT_EQ(sn, "SN-42");
    EXPECT_EQ(inf.ip, "10.1.2.3");
    EXPECT_EQ(inf.name, "eth1");
}

QStringList& CapturedWarnings() {
    static QStringList warnings;
    return warnings;
}

void CaptureWarning(QtMsgType, const QMessageLogContext&, const QString& message) {
    CapturedWarnings() << message;
}

TEST(SwitchButtonAnimator, ARunningAnimationKeepsItsTarget) {
    // A shown widget accepts every step, so the animation keeps running.
    QWidget first;
    first.show();
    QObject second;
    CSwitchAnimator animator(&first);
    animator.setup(10000);
    animator.setStartValue(0);
    animator.setEndValue(10);
    animator.start();
    ASSERT_EQ(animator.state(), QAbstractAnimation::Running);
    CapturedWarnings().clear();
    const QtMessageHandler previous = qInstallMessageHandler(CaptureWarning);
    animator.setTargetObject(&second);
    qInstallMessageHandler(previous);
    EXPECT_EQ(animator.targetObject(), static_cast<QObject*>(&first));
    EXPECT_EQ(CapturedWarnings(),
              QStringList{"Animation::setTargetObject: you can't change the target of a running animation"});
    animator.stop();
    animator.setTargetObject(&second);
    EXPECT_EQ(animator.targetObject(), &second);
}

}  // namespace
