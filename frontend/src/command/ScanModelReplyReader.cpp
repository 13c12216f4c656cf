/*
 * Keeps one process-wide reader pointer, null until Install, without owning it.
 */
#include "command/ScanModelReplyReader.h"

namespace Quorvane::command {
namespace {

ScanModelReplyReader*& Slot() {
    static ScanModelReplyReader* reader = nullptr;
    return reader;
}

}  // namespace

ScanModelReplyReader* ScanModelReplyReader::Installed() {
    return Slot();
}

void ScanModelReplyReader::Install(ScanModelReplyReader* reader) {
    Slot() = reader;
}

void ScanModelReplyReader::Uninstall(ScanModelReplyReader* reader) {
    // Another reader may have been installed since, and that one has to stay.
    if (Slot() == reader) {
        Slot() = nullptr;
    }
}

}  // namespace Quorvane::command
