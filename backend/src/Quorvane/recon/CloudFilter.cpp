/*
 * Keeps a filter configuration and, from each step's size and the grid pitch, its window in cells.
 */
#include "Quorvane/recon/CloudFilter.h"

#include "Quorvane/recon/WindowCount.h"

namespace Quorvane::scan {
namespace {

// A step switched off gets 0 and its size is never looked at.
std::int32_t Cells(bool on, double size, double pitch) { return on ? WindowCount(size, pitch) : 0; }

}  // namespace

void CloudFilter::SetFilterMethod(const FilterMethod& method, const double& xPitch, const double& yPitch) {
    method_ = method;
    const FilterMethod& m = method;
    // Entries are read by position, so their order must stay the one WindowSizes lists.
    windows_ = {Cells(m.gap_x_on, m.gap_x_size, xPitch),           Cells(m.gap_y_on, m.gap_y_size, yPitch),
                Cells(m.median_x_on, m.median_x_size, xPitch),     Cells(m.median_y_on, m.median_y_size, yPitch),
                Cells(m.mean_x_on, m.mean_x_size, xPitch),         Cells(m.mean_y_on, m.mean_y_size, yPitch),
                Cells(m.decimation_x_on, m.decimation_x_size, xPitch),
                Cells(m.decimation_y_on, m.decimation_y_size, yPitch)};
    // Has to follow the copy into method_, which brings the caller's any_on along; valid() answers
    // from this flag.
    method_.any_on = m.gap_x_on || m.gap_y_on || m.median_x_on || m.median_y_on || m.mean_x_on || m.mean_y_on ||
                     m.decimation_x_on || m.decimation_y_on;
}

}  // namespace Quorvane::scan
