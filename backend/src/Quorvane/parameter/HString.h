#pragma once

#include "Quorvane/parameter/LocalizedStringData.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Quorvane::localization {

// Handle of a localised text: bound for its whole life to the text that its
// identifier had in the string table when it was built, with its own
// placeholder texts. One handle is used by one thread at a time.
class HString {
public:
    HString();
    explicit HString(std::uint32_t table);
    explicit HString(const std::string& identifier, std::uint32_t table = 0);
    // Makes text the identifier's default-language text first.
    HString(const std::string& identifier, const std::string& text, std::uint32_t table);
    HString(const HString& other);
    HString& operator=(const HString& other);
    virtual ~HString() = default;

    void SetParameter(std::uint32_t slot, const std::string& text);
    const std::string& GetValue() const;
    operator const std::string&() const { return GetValue(); }

    static HString& Dummy();

private:
    void Bind(const std::string& identifier, std::uint32_t table);

    std::shared_ptr<LocalizedStringData> string_data_;
    std::vector<std::string> parameters_;
    mutable bool dirty_ = true;
    mutable std::string cached_;
    mutable const std::string* current_ = nullptr;
};

}  // namespace Quorvane::localization
