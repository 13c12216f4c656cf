// Writes the adapter's electronic data sheet to the file the build names.

#include "CommonLib/protocol/EipEdsFile.h"

#include <cstdio>
#include <fstream>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <file.eds>\n", argv[0]);
        return 2;
    }
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out << Quorvane::outpro::EipEdsFile::Text();
    out.close();
    return out ? 0 : 1;
}
