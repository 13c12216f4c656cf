/*
 * Registers twelve point-cloud tool classes with the tool factory, one template call for each
 * class. Nothing is created or kept here; tools are made later, when the factory is asked for a
 * type or given stored JSON. The test fixture shows the order: this function first, then
 * ToolFactory::StartUp.
 */
#include "Quorvane/Tools/PointCloud/PointCloudToolKinds.h"

#include "Quorvane/Tools/PointCloud/BlobEdgeFilter.h"
#include "Quorvane/Tools/PointCloud/FeatureCreateLine3D.h"
#include "Quorvane/Tools/PointCloud/FeatureCreatePlane.h"
#include "Quorvane/Tools/PointCloud/FeatureIntersec3D.h"
#include "Quorvane/Tools/PointCloud/FeaturePlaneIntersec.h"
#include "Quorvane/Tools/PointCloud/FeaturePointToLine3D.h"
#include "Quorvane/Tools/PointCloud/FeaturePointToPlane.h"
#include "Quorvane/Tools/PointCloud/PointSetToPlane.h"
#include "Quorvane/Tools/PointCloud/PointToPlane.h"
#include "Quorvane/Tools/PointCloud/PointToPlaneCustom.h"
#include "Quorvane/Tools/PointCloud/PointToPoint3D.h"
#include "Quorvane/Tools/PointCloud/ResectionEdge.h"
#include "Quorvane/Tools/framework/ToolFactory.h"

namespace Quorvane::tools {

void AddPointCloudToolKinds() {
    // The class is passed only as a template argument, so a further tool needs both its header
    // included above and its own line in this list.
    ToolFactory::AddToolKind<PointToPlane>();
    ToolFactory::AddToolKind<PointSetToPlane>();
    ToolFactory::AddToolKind<PointToPlaneCustom>();
    ToolFactory::AddToolKind<ResectionEdge>();
    ToolFactory::AddToolKind<PointToPoint3D>();
    ToolFactory::AddToolKind<FeaturePointToLine3D>();
    ToolFactory::AddToolKind<FeaturePointToPlane>();
    ToolFactory::AddToolKind<FeatureIntersec3D>();
    ToolFactory::AddToolKind<FeatureCreatePlane>();
    ToolFactory::AddToolKind<BlobEdgeFilter>();
    ToolFactory::AddToolKind<FeatureCreateLine3D>();
    ToolFactory::AddToolKind<FeaturePlaneIntersec>();
}

}  // namespace Quorvane::tools
