#pragma once

#include <string>
#include <vector>

// Bounded reads of the kernel's text files below the system files root; a file of
// another process may say anything, so nothing past the cap is read.
namespace Quorvane::procfiles {

inline constexpr std::size_t kMaxProcFileBytes = 1 << 20;

// The file's text up to the cap; empty when it cannot be read.
std::string ReadSystemFile(const std::string& absolutePath);
// Lines of the text, without their line ends.
std::vector<std::string> Lines(const std::string& text);
// Whitespace-separated words.
std::vector<std::string> Words(const std::string& text);
// A whole decimal number of the word, or false (signs allowed only when signed).
bool ParseUnsigned(const std::string& word, unsigned long long& value);
bool ParseSigned(const std::string& word, long long& value);

}  // namespace Quorvane::procfiles
