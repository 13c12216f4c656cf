#pragma once

#include "common/utility/Module.h"

#include <json/value.h>

#include <cstdint>
#include <set>
#include <string>

namespace Quorvane {

// Numbered copies ("records") of the project file beside it,
// "Project_<number>.json", and which of them equals the project file (the
// active record). Used on the core actor's thread only; rebuilt from the
// folder at every start.
class ProjectRecord : public utility::Module<ProjectRecord> {
public:
    // Copies the project file into record number; when more than
    // max_records are kept then, the smallest other than this one goes.
    // False, nothing changed, when the project file cannot be read or the
    // record not written.
    bool Record(std::uint64_t number);
    // Copies the record over the project file. False, nothing changed, for
    // a number that is not kept or a record that is no JSON object, so a
    // damaged record never replaces a good project file.
    bool Load(std::uint64_t number);
    // "project_record" (the numbers, ascending) and "active_pro_record_index".
    bool ConvertToJsonValue(Json::Value& value) const;

    const std::set<std::uint64_t>& GetRecords() const { return records_; }
    std::uint64_t GetActiveRecord() const { return active_record_; }
    std::string RecordPath(std::uint64_t number) const;
    std::string ProjectPath() const { return base_path_ + ".json"; }

protected:
    void OnStartUp() override;

private:
    std::set<std::uint64_t> records_;
    std::string base_path_;
    std::uint8_t max_records_ = 5;
    std::uint64_t active_record_ = 0;
};

}  // namespace Quorvane
