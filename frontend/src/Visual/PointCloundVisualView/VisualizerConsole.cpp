#include "Visual/PointCloundVisualView/VisualizerConsole.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdio>

namespace Quorvane::visual {
namespace {

// colour is an ANSI attribute sequence, used only on a terminal; empty for plain text.
void Print(std::FILE* stream, const char* colour, const char* format, std::va_list arguments) {
    const bool coloured = colour[0] != '\0' && ::isatty(::fileno(stream)) == 1;
    if (coloured) {
        std::fputs(colour, stream);
    }
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wformat-nonliteral"
    std::vfprintf(stream, format, arguments);
#pragma clang diagnostic pop
    if (coloured) {
        std::fputs("\x1b[0m", stream);
    }
    std::fflush(stream);
}

}  // namespace

void PrintError(const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    Print(stderr, "\x1b[1;31m", format, arguments);
    va_end(arguments);
}

void PrintWarning(const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    Print(stderr, "\x1b[1;33m", format, arguments);
    va_end(arguments);
}

void PrintInfo(const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    Print(stdout, "", format, arguments);
    va_end(arguments);
}

}  // namespace Quorvane::visual
