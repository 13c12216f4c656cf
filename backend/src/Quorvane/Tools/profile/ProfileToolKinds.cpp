/*
 * Passes the profile tool classes to ToolFactory, one AddToolKind call per class, with the class
 * itself as the template argument. Because the types are named directly, the header of each listed
 * tool is included here, while a caller needs only the parameterless AddProfileToolKinds. Control
 * runs straight down the list without branches, and the function keeps no state of its own.
 */
#include "Quorvane/Tools/profile/ProfileToolKinds.h"

#include "Quorvane/Tools/profile/AdvancedAreaTool.h"
#include "Quorvane/Tools/profile/AdvancedHeightTool.h"
#include "Quorvane/Tools/profile/AreaTool.h"
#include "Quorvane/Tools/profile/BoundingboxTool.h"
#include "Quorvane/Tools/profile/BridgeValueTool.h"
#include "Quorvane/Tools/profile/CircleCrackTool.h"
#include "Quorvane/Tools/profile/CircleGapTool.h"
#include "Quorvane/Tools/profile/CircleRadiiTool.h"
#include "Quorvane/Tools/profile/CircleRadiusConstraintsTool.h"
#include "Quorvane/Tools/profile/CircleTool.h"
#include "Quorvane/Tools/profile/ClosedAreaTool.h"
#include "Quorvane/Tools/profile/CurveStrip.h"
#include "Quorvane/Tools/profile/DimensionTool.h"
#include "Quorvane/Tools/profile/EdgeGrooveTool.h"
#include "Quorvane/Tools/profile/EdgeTool.h"
#include "Quorvane/Tools/profile/EllipseTool.h"
#include "Quorvane/Tools/profile/FeatureCircleTool.h"
#include "Quorvane/Tools/profile/FeatureCreateTool.h"
#include "Quorvane/Tools/profile/FeatureDimensionTool.h"
#include "Quorvane/Tools/profile/FeatureIntersectTool.h"
#include "Quorvane/Tools/profile/FeaturePointAndLineRelation.h"
#include "Quorvane/Tools/profile/FeaturePointFilterTool.h"
#include "Quorvane/Tools/profile/FeaturePointTool.h"
#include "Quorvane/Tools/profile/FindGapTool.h"
#include "Quorvane/Tools/profile/GrooveTool.h"
#include "Quorvane/Tools/profile/IntersectTool.h"
#include "Quorvane/Tools/profile/LineTool.h"
#include "Quorvane/Tools/profile/MachineSteelPlateCustom.h"
#include "Quorvane/Tools/profile/MissingAreaTool.h"
#include "Quorvane/Tools/profile/PanelTool.h"
#include "Quorvane/Tools/profile/PositionTool.h"
#include "Quorvane/Tools/profile/QuorvaPartTool.h"
#include "Quorvane/Tools/profile/RoundCornerTool.h"
#include "Quorvane/Tools/profile/StripTool.h"
#include "Quorvane/Tools/profile/TemplateMatchingTool.h"
#include "Quorvane/Tools/profile/VShapeGrooveTool.h"
#include "Quorvane/Tools/framework/ToolFactory.h"

namespace Quorvane::tools {

// Nothing is returned and no tool object is created in this body; it deals in types alone. Adding
// a profile tool takes two edits, the include above and a line in this list, and without the line
// this function does not pass the class on. Each class is listed once, so look for an existing
// line before adding one.
void AddProfileToolKinds() {
    ToolFactory::AddToolKind<PositionTool>();
    ToolFactory::AddToolKind<DimensionTool>();
    ToolFactory::AddToolKind<AdvancedHeightTool>();
    ToolFactory::AddToolKind<BoundingboxTool>();
    ToolFactory::AddToolKind<EdgeTool>();
    ToolFactory::AddToolKind<CircleTool>();
    ToolFactory::AddToolKind<CircleRadiiTool>();
    ToolFactory::AddToolKind<EllipseTool>();
    ToolFactory::AddToolKind<LineTool>();
    ToolFactory::AddToolKind<IntersectTool>();
    ToolFactory::AddToolKind<BridgeValueTool>();
    ToolFactory::AddToolKind<AreaTool>();
    ToolFactory::AddToolKind<AdvancedAreaTool>();
    ToolFactory::AddToolKind<ClosedAreaTool>();
    ToolFactory::AddToolKind<StripTool>();
    ToolFactory::AddToolKind<GrooveTool>();
    ToolFactory::AddToolKind<EdgeGrooveTool>();
    ToolFactory::AddToolKind<VShapeGrooveTool>();
    ToolFactory::AddToolKind<RoundCornerTool>();
    ToolFactory::AddToolKind<PanelTool>();
    ToolFactory::AddToolKind<TemplateMatchingTool>();
    ToolFactory::AddToolKind<FeaturePointFilterTool>();
    ToolFactory::AddToolKind<FeaturePointTool>();
    // QuorvaPartTool is an example of what a listed class brings along: it derives from
    // CommonProfileTool, has a kToolType constant (33) and is constructed from a type GUID and a
    // run-time GUID.
    ToolFactory::AddToolKind<QuorvaPartTool>();
    ToolFactory::AddToolKind<FeatureDimensionTool>();
    ToolFactory::AddToolKind<FeatureCreateTool>();
    ToolFactory::AddToolKind<FeatureIntersectTool>();
    ToolFactory::AddToolKind<FeatureCircleTool>();
    // Some class names in this list, such as this one, MachineSteelPlateCustom and CurveStrip, do
    // not end in Tool, so a search by that suffix misses them.
    ToolFactory::AddToolKind<FeaturePointAndLineRelation>();
    ToolFactory::AddToolKind<MachineSteelPlateCustom>();
    ToolFactory::AddToolKind<MissingAreaTool>();
    ToolFactory::AddToolKind<CircleRadiusConstraintsTool>();
    ToolFactory::AddToolKind<CircleGapTool>();
    ToolFactory::AddToolKind<CircleCrackTool>();
    ToolFactory::AddToolKind<CurveStrip>();
    ToolFactory::AddToolKind<FindGapTool>();
}

}  // namespace Quorvane::tools
