#pragma once

#include "Quorvane/recon/CalPlaneParam.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Quorvane::scan {

class DetectPolygonFeature;

// Transforms of the sensors of a layout from one convex calibration polygon
// with known corners: each sensor sees one corner, named after its device id;
// the measured corner and its two edge directions, matched with the corner's
// place and its neighbours on the polygon, give the sensor's rotation and
// translation. Stateless between calls.
class CalPolygon {
public:
    // The corner (x, z) and its previous and next neighbour on the
    // clockwise hull.
    struct CornerInform {
        double x = 0.0;
        double z = 0.0;
        double previous_x = 0.0;
        double previous_z = 0.0;
        double next_x = 0.0;
        double next_z = 0.0;
    };
    // Device id seeing the corner ("None" for a corner no sensor sees), (x, z).
    using Vertex = std::pair<std::string, std::pair<double, double>>;
    // Device id, measured (corner x, corner z, first edge, second edge in degrees).
    struct Measured {
        std::string device_id;
        double x = 0.0;
        double z = 0.0;
        double first_edge = 0.0;
        double second_edge = 0.0;
    };

    CalPolygon();

    // False with fewer than three corners, a profile without a corner, a
    // polygon that is not strictly convex, a sensor without a named corner,
    // edges that disagree by more than the tolerance, or no sensor at all.
    bool Compute(const CalPlaneParam::Input& profiles, const std::vector<Vertex>& vertices,
                 CalPlaneParam::Output& results) const;
    // Sorts the vertices by x, then z, and gives the clockwise hull as
    // indices into the sorted list; collinear and repeated corners are left
    // out, and a corner that is not finite gives an empty hull.
    static void ConvexHull(std::vector<Vertex>& vertices, std::vector<int>& hull);
    bool CalTrans(const std::vector<Measured>& measured,
                  const std::unordered_map<std::string, CornerInform>& corners,
                  CalPlaneParam::Output& results) const;

    std::shared_ptr<DetectPolygonFeature> detector;
    double angle_tolerance = 20.0;  // degrees
};

}  // namespace Quorvane::scan
