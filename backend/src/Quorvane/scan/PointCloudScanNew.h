#pragma once

// Writes the profiles of one data source row by row into the current cloud
// buffer and, with part detection on, connects the runs of part points from
// row to row into labelled parts.

#include "Quorvane/records/ProfileData.h"
#include "Quorvane/scan/ScanProPointCloud.h"

#include <cstdint>
#include <map>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

namespace Quorvane::scan {

class PointCloudScanAdapter;

class PointCloudScanNew {
public:
    struct PartDetectParam {
        bool enabled = false;
        bool keepAtOrAbove = true;  // keep codes at or above the threshold, else at or below
        bool partFrameOfReference = false;
        double heightThreshold = 0.0;  // mm
        double gapWidth = 0.0;         // mm
        double gapLength = 0.0;        // mm
        double minArea = 0.0;          // mm^2
        double maxPartLength = 0.0;    // mm, 0 = no limit
        bool operator==(const PartDetectParam& other) const;
        bool operator!=(const PartDetectParam& other) const { return !(*this == other); }
    };

    // One part.
    struct ConnectInform {
        bool partFrameOfReference = false;
        double boxXMin = InvalidValue;
        double boxYMin = InvalidValue;
        double boxXMax = -InvalidValue;
        double boxYMax = -InvalidValue;
        std::int32_t minColumn = 0;
        std::int32_t maxColumn = 0;
        bool gridGeometry = false;  // made from unrotated rows: area from the spans
        bool finished = false;
        std::int32_t label = 0;
        std::int32_t minRow = 0;
        std::int32_t maxRow = 0;
        std::int32_t lastRow = 0;
        double lastRowY = 0.0;
        std::vector<std::pair<std::int32_t, std::int32_t>> lastRowRuns;          // (first, last) column
        std::vector<std::tuple<std::int32_t, std::int32_t, std::int32_t>> runs;  // (row, first, last)
        std::vector<std::pair<std::int32_t, std::int32_t>> cells;                // (row, column)
    };

    // One column of a rotated row.
    struct RotatePoint {
        double y = InvalidValue;  // offset from the row position, mm
        double z = InvalidValue;  // Z code
        std::uint8_t intensity = 0;
    };
    struct RotateRow {
        std::int32_t count = 0;
        std::vector<RotatePoint> points;
    };
    // What one run of a rotated row wrote into the grid.
    struct RotateRowConnectInform {
        std::int32_t label = 0;
        std::int32_t minColumn = 0;
        std::int32_t maxColumn = 0;
        std::int32_t minRow = 0;
        std::int32_t maxRow = 0;
        std::vector<std::pair<std::int32_t, std::int32_t>> cells;
    };

    using Row = std::pair<bool, ProfileData>;  // (continues the previous row, profile)
    using Run = std::tuple<std::int32_t, std::int32_t, std::int32_t>;  // (label, first, last)
    using CarryRange = std::pair<bool, std::pair<std::int32_t, std::int32_t>>;
    using Contributions = std::vector<std::pair<std::int32_t, RotateRowConnectInform>>;

    // Attaches a buffer's cloud, resetting its storage to empty cells.
    void SetCurrentPointCloud(std::shared_ptr<ScanProPointCloud> cloud);

    // One row at buffer row rowIndex; false when a gate refused it.
    bool GenScanPointCloudNoEncode(const Row& row, const std::int32_t& rowIndex, const double& y,
                                   std::vector<std::int32_t>& finishedLabels) {
        return GenScanPointCloudNoEncode(row.first, row.second, rowIndex, y, finishedLabels);
    }
    // The part-start form: the buffer begins at the first row holding a part point.
    bool GenScanPointCloudNoEncode(const Row& row, const std::int32_t& rowIndex, const double& y,
                                   std::vector<std::int32_t>& finishedLabels, std::int32_t& openPartCount,
                                   std::int32_t& rowOffset, CarryRange& carryRange) {
        return GenScanPointCloudNoEncode(row.first, row.second, rowIndex, y, finishedLabels, openPartCount,
                                         rowOffset, carryRange);
    }
    // The same two forms on a profile the caller keeps (continuity flag and
    // profile apart), so no row is made of a copy.
    bool GenScanPointCloudNoEncode(bool continues, const ProfileData& profile, const std::int32_t& rowIndex,
                                   const double& y, std::vector<std::int32_t>& finishedLabels);
    bool GenScanPointCloudNoEncode(bool continues, const ProfileData& profile, const std::int32_t& rowIndex,
                                   const double& y, std::vector<std::int32_t>& finishedLabels,
                                   std::int32_t& openPartCount, std::int32_t& rowOffset,
                                   CarryRange& carryRange);

    // The same two forms on the profile's millimetre values, encoded with the
    // cloud's own encoding.
    bool GenScanPointCloud(const Row& row, const std::int32_t& rowIndex, const double& y,
                           std::vector<std::int32_t>& finishedLabels);
    bool GenScanPointCloud(const Row& row, const std::int32_t& rowIndex, const double& y,
                           std::vector<std::int32_t>& finishedLabels, std::int32_t& openPartCount,
                           std::int32_t& rowOffset, CarryRange& carryRange);

    // Ends every open part; returns the size of labels.
    std::int32_t GetNoFinishedPartLables(std::vector<std::int32_t>& labels);

    // Each label of the pairs to the smallest label it is joined with.
    static void ReplaceSameLabel(std::map<std::int32_t, std::int32_t>& representative,
                                 const std::vector<std::pair<std::int32_t, std::int32_t>>& sameLabels);

    // Fill the grid rows between two rotated rows, every column or only the
    // columns of each run.
    bool SampleYDirectNoEncode(const RotateRow& previous, const RotateRow& current, const double& ypos,
                               const double& yStep, const bool& reversed);
    bool SampleYDirectNoEncode(const RotateRow& previous, const RotateRow& current,
                               const std::vector<Run>& runs, Contributions& out, const double& ypos,
                               const double& yStep, const bool& reversed);

    // The samplers on millimetre heights, each written as the cloud's 16-bit code.
    bool SampleYDirect(const RotateRow& previous, const RotateRow& current, const double& ypos,
                       const double& yStep, const bool& reversed);
    bool SampleYDirect(const RotateRow& previous, const RotateRow& current, const std::vector<Run>& runs,
                       Contributions& out, const double& ypos, const double& yStep, const bool& reversed);

    const PartDetectParam& GetDetectParam() const { return detect_param_; }
    void SetDetectParam(const PartDetectParam& param) { detect_param_ = param; }
    const std::map<std::int32_t, ConnectInform>& GetParts() const { return parts_; }
    const std::shared_ptr<ScanProPointCloud>& GetCurrentPointCloud() const { return current_cloud_; }
    std::int32_t GetGapColumns() const { return gap_columns_; }
    std::int32_t GetGapRows() const { return gap_rows_; }

private:
    friend class PointCloudScanAdapter;

    bool Rotated() const { return rotate_x_ != 0.0 || rotate_z_ != 0.0; }
    bool TransformMatches(const ProfileData& profile, double tolerance) const;
    // Every cell of a cloud empty, in the arrays its form writes.
    static void ResetStorage(ScanProPointCloud& cloud);
    bool StorageFits() const;
    std::int16_t ThresholdCode(const ProfileData& profile) const;
    bool Rejected(std::int16_t code, std::int16_t threshold) const;
    // Runs of accepted points into runs; rejected codes become 32000 in codes.
    void BuildRuns(std::vector<std::int16_t>& codes, const ProfileData& profile,
                   std::vector<Run>& runs) const;
    void LabelRuns(std::vector<Run>& runs, bool rotated);
    void UpdateParts(const std::vector<Run>& runs, std::int32_t row, double ypos);
    void AddContributions(const Contributions& contributions, std::int32_t row, double ypos);
    double PartLength(const ConnectInform& part) const;
    double PartArea(const ConnectInform& part) const;
    // Ends one part: finished (label reported) or removed; returns whether it stays.
    bool EndPart(std::map<std::int32_t, ConnectInform>::iterator& it,
                 std::vector<std::int32_t>& finishedLabels);
    void CompletionPass(std::int32_t rowIndex, std::vector<std::int32_t>& finishedLabels);
    void WriteRow(const std::vector<std::int16_t>& codes, const ProfileData& profile, std::int32_t row);
    void WriteScatteredRow(const ProfileData& profile, std::int32_t row, double ypos);
    // The row's millimetre heights as codes of the cloud, missing and rejected points 32000.
    bool EncodeRow(Row& row) const;
    bool RejectedHeight(double z) const;
    bool RotatedRow(bool continues, const ProfileData& profile, std::int32_t storeRow, double ypos);
    double YPosition(double y) const;
    template <bool Labelled>
    void SampleColumn(const RotatePoint& a, const RotatePoint& b, std::int32_t column, double ypos,
                      double yStep, bool reversed, RotateRowConnectInform* contribution, bool& any);

    std::shared_ptr<ScanProPointCloud> current_cloud_;
    PartDetectParam detect_param_;
    std::int32_t next_label_ = 1;
    std::map<std::int32_t, ConnectInform> parts_;
    std::int32_t gap_columns_ = 0;
    std::int32_t gap_rows_ = 0;
    bool part_started_ = false;
    std::int32_t start_row_ = 0;
    double start_y_ = 0.0;
    bool grid_mode_ = true;
    double x_pitch_ = 0.0;
    bool y_pitch_set_ = false;
    double y_pitch_ = 0.0;
    std::int32_t rows_ = 0;
    std::int32_t columns_ = 0;
    double x_min_ = 0.0;
    double x_max_ = 0.0;
    double y_min_ = 0.0;
    double y_max_ = 0.0;
    double max_distance_ = 0.0;
    double rotate_x_ = 0.0;
    double rotate_y_ = 0.0;
    double rotate_z_ = 0.0;
    double offset_x_ = 0.0;
    double offset_y_ = 0.0;
    double offset_z_ = 0.0;
    bool encoding_ = false;  // rotated rows and samplers work on millimetres
    RotateRow previous_row_;
    RotateRow current_row_;
    // One row's codes, runs, open parts' last runs (label, first, last
    // widened by the gap) and joined labels, kept so a row allocates nothing.
    std::vector<std::int16_t> row_codes_;
    std::vector<Run> row_runs_;
    std::vector<Run> open_runs_;
    std::vector<std::pair<std::int32_t, std::int32_t>> same_labels_;
};

}  // namespace Quorvane::scan
