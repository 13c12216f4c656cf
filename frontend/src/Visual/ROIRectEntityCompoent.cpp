#include "Visual/ROIRectEntityCompoent.h"

#include <cmath>

namespace Quorvane::visual {
namespace {

constexpr double kMinSize = 0.2;

// Limits are compared in whole thousandths of a millimetre.
long long Milli(double v) {
    return static_cast<long long>(v * 1000.0);
}

bool ClampAxis(double& v, double lo, double hi) {
    if (Milli(v) < Milli(lo)) {
        v = lo;
        return true;
    }
    if (Milli(v) > Milli(hi)) {
        v = hi;
        return true;
    }
    return false;
}

bool MinSpan(double& low, double& high, bool moveLow) {
    if (high - low >= kMinSize) {
        return false;
    }
    if (moveLow) {
        low = high - kMinSize;
    } else {
        high = low + kMinSize;
    }
    return true;
}

}  // namespace

void BuildFromActiveArea(ROIRectEntityCompoent& r, const ActiveAreaValues& v) {
    const double left = v[5], bottom = v[2], width = v[11], height = v[8];
    const double right = left + width, top = bottom + height;
    r.width = width;
    r.height = height;
    r.centre = {left + width / 2, bottom + height / 2};
    r.x_min = v[4];
    r.z_min = v[1];
    r.x_max = static_cast<double>(v[5]) + v[9];
    r.z_max = static_cast<double>(v[2]) + v[6];
    r.left_bottom = {left, bottom};
    r.left_top = {left, top};
    r.right_bottom = {right, bottom};
    r.right_top = {right, top};
    r.top_line = {(left + right) / 2, top};
    r.bottom_line = {(left + right) / 2, bottom};
    r.left_line = {left, (bottom + top) / 2};
    r.right_line = {right, (bottom + top) / 2};
}

void UpdateRoiGeometry(ROIRectEntityCompoent& r) {
    const double w2 = r.width / 2, h2 = r.height / 2;
    switch (r.active) {
        case kRoiCentre:
            r.left_bottom = {r.centre.x - w2, r.centre.z - h2};
            r.left_top = {r.centre.x - w2, r.centre.z + h2};
            r.right_bottom = {r.centre.x + w2, r.centre.z - h2};
            r.right_top = {r.centre.x + w2, r.centre.z + h2};
            break;
        case kRoiLeftBottom:
            r.left_top.x = r.left_bottom.x;
            r.right_top.x = r.right_bottom.x;
            r.left_top.z = r.right_top.z;
            r.right_bottom.z = r.left_bottom.z;
            break;
        case kRoiLeftTop:
            r.left_bottom.x = r.left_top.x;
            r.right_top.x = r.right_bottom.x;
            r.left_bottom.z = r.right_bottom.z;
            r.right_top.z = r.left_top.z;
            break;
        case kRoiRightBottom:
            r.left_top.x = r.left_bottom.x;
            r.right_top.x = r.right_bottom.x;
            r.left_bottom.z = r.right_bottom.z;
            r.right_top.z = r.left_top.z;
            break;
        case kRoiRightTop:
            r.left_top.x = r.left_bottom.x;
            r.right_bottom.x = r.right_top.x;
            r.left_top.z = r.right_top.z;
            r.right_bottom.z = r.left_bottom.z;
            break;
        case kRoiLeftLine:
            r.left_bottom.x = r.left_top.x = r.left_line.x;
            break;
        case kRoiRightLine:
            r.right_bottom.x = r.right_top.x = r.right_line.x;
            break;
        case kRoiTopLine:
            r.left_top.z = r.right_top.z = r.top_line.z;
            break;
        case kRoiBottomLine:
            r.left_bottom.z = r.right_bottom.z = r.bottom_line.z;
            break;
        default:
            break;
    }
    r.width = r.right_top.x - r.left_bottom.x;
    r.height = r.right_top.z - r.left_bottom.z;
    r.centre = {(r.left_bottom.x + r.right_top.x) / 2, (r.left_bottom.z + r.right_top.z) / 2};
    r.top_line = {(r.right_top.x + r.left_top.x) / 2, r.left_top.z};
    r.bottom_line = {(r.right_bottom.x + r.left_bottom.x) / 2, r.left_bottom.z};
    r.left_line = {r.left_bottom.x, (r.left_top.z + r.left_bottom.z) / 2};
    r.right_line = {r.right_bottom.x, (r.right_top.z + r.right_bottom.z) / 2};
}

bool ClampRoi(ROIRectEntityCompoent& r) {
    bool changed = false;
    const bool leftSide = r.active == kRoiLeftBottom || r.active == kRoiLeftTop || r.active == kRoiLeftLine;
    changed |= MinSpan(r.left_bottom.x, r.right_bottom.x, leftSide);
    changed |= MinSpan(r.left_line.x, r.right_line.x, leftSide);
    changed |= MinSpan(r.left_top.x, r.right_top.x, leftSide);
    const bool bottomSide =
        r.active == kRoiLeftBottom || r.active == kRoiRightBottom || r.active == kRoiBottomLine;
    changed |= MinSpan(r.left_bottom.z, r.left_top.z, bottomSide);
    changed |= MinSpan(r.bottom_line.z, r.top_line.z, bottomSide);
    changed |= MinSpan(r.right_bottom.z, r.right_top.z, bottomSide);

    if (Milli(r.centre.x - r.width / 2) < Milli(r.x_min)) {
        r.centre.x = r.x_min + r.width / 2;
        changed = true;
    }
    if (Milli(r.centre.x + r.width / 2) > Milli(r.x_max)) {
        r.centre.x = r.x_max - r.width / 2;
        changed = true;
    }
    if (Milli(r.centre.z - r.height / 2) < Milli(r.z_min)) {
        r.centre.z = r.z_min + r.height / 2;
        changed = true;
    }
    if (Milli(r.centre.z + r.height / 2) > Milli(r.z_max)) {
        r.centre.z = r.z_max - r.height / 2;
        changed = true;
    }
    for (RoiPoint* p : {&r.left_bottom, &r.left_top, &r.right_bottom, &r.right_top, &r.top_line,
                        &r.bottom_line, &r.left_line, &r.right_line}) {
        changed |= ClampAxis(p->x, r.x_min, r.x_max);
        changed |= ClampAxis(p->z, r.z_min, r.z_max);
    }
    return changed;
}

RoiTriples RoiChangeTriples(const ROIRectEntityCompoent& r) {
    const auto f = [](double v) { return static_cast<float>(v); };
    return {{f(r.right_line.x - r.left_line.x), 0.2f, f(r.x_max - r.left_bottom.x)},
            {f(r.top_line.z - r.bottom_line.z), 0.2f, f(r.z_max - r.left_bottom.z)},
            {f(r.left_bottom.x), f(r.x_min), f(r.x_max - (r.right_bottom.x - r.left_bottom.x))},
            {f(r.left_bottom.z), f(r.z_min), f(r.z_max - (r.left_top.z - r.left_bottom.z))}};
}

}  // namespace Quorvane::visual
