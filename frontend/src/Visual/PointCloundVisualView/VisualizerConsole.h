#pragma once

// The scene manager's messages: errors (red on a terminal) and warnings
// (yellow) to the standard error stream, notes to the standard output, each
// text complete with its line end.

namespace Quorvane::visual {

void PrintError(const char* format, ...) __attribute__((format(printf, 1, 2)));
void PrintWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));
void PrintInfo(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace Quorvane::visual
