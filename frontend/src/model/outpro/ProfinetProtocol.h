#pragma once

#include "model/outpro/IProtocol.h"
#include "model/outpro/MapGroups.h"

namespace Quorvane::outpro {

// PROFINET (type 0, sub-type 6): its data map beside the common settings.
class ProfinetProtocol : public IProtocol {
public:
    ProfinetProtocol();

    MapGroups<RegisterMapEntity> map_groups;

protected:
    void ReadOwnKeys(const Json::Value& value, command::RecordFieldReader& reader) override;
    void WriteOwnKeys(Json::Value& value) const override;
};

}  // namespace Quorvane::outpro
