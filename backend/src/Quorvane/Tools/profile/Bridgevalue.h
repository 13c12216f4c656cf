#pragma once

#include "Quorvane/Tools/profile/algorithms/FitLine.h"

#include <memory>

namespace Quorvane {

// Settings of one roughness measurement. Percent ranks count the distinct
// values from the largest down (0 the largest, 100 the smallest).
struct BridgeValue {
    double lowerEdgeRankPercent = 100.0;
    double upperEdgeRankPercent = 0.0;
    double maxHeightDifference = 200.0;
    double nullWidthPercent = 50.0;
    double roiX = 0.0;
    double roiZ = 0.0;
    double roiWidth = 0.0;
    double roiHeight = 0.0;
    bool useRoi = false;
    bool normalizeTilt = false;  // values are distances from a fitted line
    double dataWidth = 0.0;      // reference width of the coverage check without a region
};

struct MeasureResult {
    double offset = 0.0;
    double angle = 0.0;
    double averageDeviation = 0.0;
    double maxHeightDifference = 0.0;
    double maxValue = 0.0;
    double minValue = 0.0;
    double stdDev = 0.0;
    double slope = 0.0;       // line mode only
    double fullOffset = 0.0;  // line mode only
};

namespace tools {

// Roughness figures of the valid points in a region: the level of a band of
// the distinct heights (or distances from a fitted line) between two rank
// percentages, with the tilt, spread and deviations. Keeps only its line
// fitter between calls, whose region the owner sets.
class Bridgevalue {
public:
    Bridgevalue() : fit_line(std::make_shared<FitLine>()) {}

    // True when the result holds a measurement; some fields may be written
    // on false.
    bool GetBridgevalue(const FitLine::ProfileList& profiles, BridgeValue param, MeasureResult& result) const;

    std::shared_ptr<FitLine> fit_line;
};

}  // namespace tools
}  // namespace Quorvane
