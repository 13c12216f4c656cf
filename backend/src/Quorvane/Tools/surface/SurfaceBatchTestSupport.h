#pragma once

// The surface tools' display batches as text, one primitive a line, for
// golden comparisons.

#include "common/primitive/PrimitiveBatch.h"
#include "common/primitive/Primitives3D.h"

#include <sstream>
#include <string>

namespace Quorvane::tools::testing {

// Each primitive as a line: kind, target, pin, colour and points.
inline std::string DrawnBatch(const primitive::PrimitiveBatch& batch, std::size_t from = 0) {
    std::ostringstream out;
    out.precision(4);
    const auto point = [&out](const primitive::Point3f& p) {
        out << " (" << p[0] << "," << p[1] << "," << p[2] << ")";
    };
    const auto& primitives = batch.GetPrimitives();
    for (std::size_t i = from; i < primitives.size(); ++i) {
        const auto& p = primitives[i];
        out << static_cast<int>(p->GetTarget()) << (p->IsPin() ? "p " : " ");
        if (const auto* line = dynamic_cast<const primitive::Line3DPrimitive*>(p.get())) {
            out << "line" << (line->start_arrow_visible ? "<" : "") << (line->end_arrow_visible ? ">" : "")
                << " c" << line->color[2];
            point(line->start_point), point(line->end_point);
        } else if (const auto* marker = dynamic_cast<const primitive::PointMarker3DPrimitive*>(p.get())) {
            out << "marker";
            point(marker->position);
        } else if (const auto* points = dynamic_cast<const primitive::Points3DPrimitive*>(p.get())) {
            out << "points c" << points->color[2] << " n" << points->points.size();
        } else if (const auto* text = dynamic_cast<const primitive::FloatValueTextWithChecked3D*>(p.get())) {
            out << "label " << text->value_tag << text->float_value << " q" << text->qualitifiled;
            point(text->text_center_position);
        } else if (const auto* angle = dynamic_cast<const primitive::Angle3DPrimitive*>(p.get())) {
            out << "angle";
            point(angle->point0), point(angle->point1), point(angle->point2);
        } else {
            out << "other";
        }
        out << "\n";
    }
    return out.str();
}

}  // namespace Quorvane::tools::testing
