// Writes the device description file to the path given; the build packs it
// into the desktop program's archive.

#include "CommonLib/protocol/GsdmlDescription.h"

#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <file>\n", argv[0]);
        return 2;
    }
    const std::string path = argv[1];
    std::ofstream out(path, std::ios::binary);
    out << Quorvane::outpro::GsdmlDescription::Text();
    out.close();
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return 1;
    }
    return 0;
}
