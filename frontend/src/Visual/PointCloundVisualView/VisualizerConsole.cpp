#include "Visual/PointCloundVisualView/VisualizerConsole.h"

#include <cstdarg>
#include <cstdio>

namespace Quorvane::visual {
namespace {

void Print(std::FILE* stream, const char* format, std::va_list arguments) {
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wformat-nonliteral"
    std::vfprintf(stream, format, arguments);
#pragma clang diagnostic pop
    std::fflush(stream);
}

}  // namespace

void PrintError(const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    Print(stderr, format, arguments);
    va_end(arguments);
}

void PrintWarning(const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    Print(stderr, format, arguments);
    va_end(arguments);
}

void PrintInfo(const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    Print(stdout, format, arguments);
    va_end(arguments);
}

}  // namespace Quorvane::visual
