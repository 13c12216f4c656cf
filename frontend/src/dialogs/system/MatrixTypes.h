#pragma once

// What the matrix editor and its cells exchange.

#include <QString>

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>

namespace Quorvane::ui {

struct MatrixCellValue {
    bool placed = false;
    std::int32_t row = 0;
    std::int32_t column = 0;
    bool reversed = false;
    std::int32_t bank = 0;
    bool operator==(const MatrixCellValue& other) const {
        return placed == other.placed && row == other.row && column == other.column &&
               reversed == other.reversed && bank == other.bank;
    }
};

// Device id to its cell: the page's copy of the model's map.
using MatrixInfo = std::unordered_map<std::string, MatrixCellValue>;
// Column to the devices shown at its top and bottom ("Empty" for none).
using MatrixComboIndex = std::map<std::uint64_t, std::pair<QString, QString>>;

struct MatrixCellRecord {
    QString device;
    int bank = 0;
    bool reversed = false;
    int column = 0;
    int row = 0;
    bool valid = false;
};

}  // namespace Quorvane::ui
