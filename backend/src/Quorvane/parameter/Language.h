#pragma once

#include <cstddef>
#include <cstdint>

namespace Quorvane::localization {

// 185 languages, numbered 0 to 184; the numbers are only indexes into the
// string tables' language lists.
enum class Language : std::uint16_t {};

inline constexpr std::size_t kLanguageCount = 185;

inline constexpr bool IsKnownLanguage(long long number) {
    return number >= 0 && number < static_cast<long long>(kLanguageCount);
}

inline constexpr std::size_t LanguageIndex(Language language) {
    return static_cast<std::size_t>(language);
}

}  // namespace Quorvane::localization
