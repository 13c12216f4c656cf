#pragma once

namespace Quorvane::tools {

// An extra step that a tool adds to the processing of one of its outputs
// (taking the absolute value, say); it keeps whatever it needs itself.
class SpecialParameterCallback {
public:
    virtual ~SpecialParameterCallback() = default;
    virtual void Vek() = 0;
    virtual void CacheParamers() = 0;
    virtual void UpdateParams() = 0;
};

}  // namespace Quorvane::tools
