#include "Quorvane/Tools/PointCloud/PointCloudParameterUtility.h"

#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/NumberValueParameter.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace Quorvane::tools {
namespace {

TEST(PointCloudParameterUtility, RegionGroupsTheirChildrenFlagsAndHandles) {
    const std::array<const char*, 7> names{"X", "Y", "Z", "Width", "Length", "Height", "Z Angle"};
    // Without a z angle: six children, no z-angle pointer; expanded gives
    // "collapsed" false.
    const auto plain = PointCloudParameterUtility::CreateAreaParameter(true, false, true, 1, 2, 3, 4, 5, 6);
    ASSERT_TRUE(plain && plain->group);
    EXPECT_EQ(plain->group->GetName(), "Region");
    EXPECT_TRUE(plain->group->IsCheckable());
    EXPECT_FALSE(plain->group->IsChecked());
    EXPECT_FALSE(plain->group->IsCollapsed());
    EXPECT_EQ(plain->group->GetParameters().size(), 6u);
    EXPECT_EQ(plain->z_angle, nullptr);
    EXPECT_EQ(*plain->x, 1.0);
    EXPECT_EQ(*plain->height, 6.0);

    // With a z angle: seven children, in order, all double values and
    // active, the angle in degrees and the others in mm.
    const auto turned =
        PointCloudParameterUtility::CreateInteractionAreaParameter(false, true, false, 1, 2, 3, 4, 5, 6, 30);
    ASSERT_TRUE(turned);
    EXPECT_TRUE(turned->IsCollapsed());
    ASSERT_EQ(turned->GetParameters().size(), 7u);
    for (std::uint32_t index = 0; index < 7; ++index) {
        SCOPED_TRACE(index);
        const auto child =
            std::dynamic_pointer_cast<parameter::DoubleValueParameter>(turned->GetParameter(index));
        ASSERT_TRUE(child);
        EXPECT_EQ(child->GetName(), names[index]);
        EXPECT_EQ(child->GetShowNameIdentify(), names[index]);
        EXPECT_TRUE(child->IsActive());
        EXPECT_EQ(child->GetUnitFlag(), index == 6 ? std::string("\u00b0") : std::string("mm"));
        EXPECT_EQ(std::get<1>(std::get<0>(child->Value())), index == 6 ? 30.0 : index + 1.0);
    }
}

}  // namespace
}  // namespace Quorvane::tools
