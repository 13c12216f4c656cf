#pragma once

#include <string>
#include <string_view>

namespace Quorvane::utility {

// Standard Base64 (alphabet "A-Za-z0-9+/", "=" padding, no line breaks), as
// the scan-data stream travels to the desktop program and comes back as a
// scene file.
std::string Base64Encode(std::string_view bytes);

// False, with out left empty, for text that is not standard Base64: a
// character outside the alphabet, a length that is no multiple of four, or
// padding anywhere but at the end. Line-end characters at the end are
// ignored, so a file's first line can be passed as read.
bool Base64Decode(std::string_view text, std::string& out);

}  // namespace Quorvane::utility
