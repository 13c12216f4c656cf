/*
 * Registers the surface tool classes with ToolFactory, one AddToolKind call for each class. A kind
 * is passed as a template argument and nothing else, so the class definitions must be visible
 * here, which is why the list of headers mirrors the list of calls. The function makes no tool
 * itself and keeps no state of its own; everything it does ends up in the factory.
 */
#include "Quorvane/Tools/surface/SurfaceToolKinds.h"

#include "Quorvane/Tools/surface/SurfaceBlob.h"
#include "Quorvane/Tools/surface/SurfaceBounds.h"
#include "Quorvane/Tools/surface/SurfaceCircleEdge.h"
#include "Quorvane/Tools/surface/SurfaceCircleRegion.h"
#include "Quorvane/Tools/surface/SurfaceCone.h"
#include "Quorvane/Tools/surface/SurfaceCurvature.h"
#include "Quorvane/Tools/surface/SurfaceCustomBlob.h"
#include "Quorvane/Tools/surface/SurfaceCylinder.h"
#include "Quorvane/Tools/surface/SurfaceDimension.h"
#include "Quorvane/Tools/surface/SurfaceEasyFlatness.h"
#include "Quorvane/Tools/surface/SurfaceEdge.h"
#include "Quorvane/Tools/surface/SurfaceEdgeDimension.h"
#include "Quorvane/Tools/surface/SurfaceEdgeDistance.h"
#include "Quorvane/Tools/surface/SurfaceFilter.h"
#include "Quorvane/Tools/surface/SurfaceFilterCut.h"
#include "Quorvane/Tools/surface/SurfaceFlatness.h"
#include "Quorvane/Tools/surface/SurfaceHeight.h"
#include "Quorvane/Tools/surface/SurfaceMatchShapes.h"
#include "Quorvane/Tools/surface/SurfacePhotovoltaicPanel.h"
#include "Quorvane/Tools/surface/SurfacePlane.h"
#include "Quorvane/Tools/surface/SurfacePosition.h"
#include "Quorvane/Tools/surface/SurfaceRaise.h"
#include "Quorvane/Tools/surface/SurfaceSectionIntersec.h"
#include "Quorvane/Tools/surface/SurfaceSphere.h"
#include "Quorvane/Tools/surface/SurfaceVolume.h"
#include "Quorvane/Tools/framework/ToolFactory.h"

namespace Quorvane::tools {

// A new surface tool needs both its header above and a line in this function. A header without a
// line still compiles, but this function then never tells the factory about the class.
void AddSurfaceToolKinds() {
    ToolFactory::AddToolKind<SurfacePosition>();
    ToolFactory::AddToolKind<SurfaceDimension>();
    ToolFactory::AddToolKind<SurfaceEdge>();
    ToolFactory::AddToolKind<SurfaceEdgeDimension>();
    ToolFactory::AddToolKind<SurfaceCircleEdge>();
    ToolFactory::AddToolKind<SurfaceVolume>();
    ToolFactory::AddToolKind<SurfacePlane>();
    ToolFactory::AddToolKind<SurfaceFlatness>();
    ToolFactory::AddToolKind<SurfaceCurvature>();
    ToolFactory::AddToolKind<SurfaceSphere>();
    ToolFactory::AddToolKind<SurfaceCylinder>();
    ToolFactory::AddToolKind<SurfaceCone>();
    ToolFactory::AddToolKind<SurfaceFilter>();
    ToolFactory::AddToolKind<SurfaceBlob>();
    ToolFactory::AddToolKind<SurfaceCustomBlob>();
    ToolFactory::AddToolKind<SurfaceMatchShapes>();
    ToolFactory::AddToolKind<SurfaceRaise>();
    ToolFactory::AddToolKind<SurfaceSectionIntersec>();
    ToolFactory::AddToolKind<SurfaceEdgeDistance>();
    ToolFactory::AddToolKind<SurfacePhotovoltaicPanel>();
    ToolFactory::AddToolKind<SurfaceEasyFlatness>();
    // The one class in the list whose name matches none of the included header names; look for it
    // under the cut filter, not under a header of its own name.
    ToolFactory::AddToolKind<CloudCut>();
    ToolFactory::AddToolKind<SurfaceHeight>();
    ToolFactory::AddToolKind<SurfaceCircleRegion>();
    ToolFactory::AddToolKind<SurfaceBounds>();
}

}  // namespace Quorvane::tools
