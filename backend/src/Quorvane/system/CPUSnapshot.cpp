#include "Quorvane/system/CPUSnapshot.h"

#include "Quorvane/system/ProcFiles.h"

namespace Quorvane {

void CPUData::ReadData(const std::string& line) {
    const std::vector<std::string> words = procfiles::Words(line);
    if (words.empty()) {
        return;
    }
    label = words[0].size() <= LEN_STR_CPU ? std::string(STR_TOT) : words[0].substr(LEN_STR_CPU);
    for (std::size_t i = 0; i < times.size() && i + 1 < words.size(); ++i) {
        unsigned long long value = 0;
        if (!procfiles::ParseUnsigned(words[i + 1], value)) {
            break;
        }
        times[i] = value;
    }
}

CPUSnapshot::CPUSnapshot() : CPUSnapshot(procfiles::ReadSystemFile("/proc/stat")) {}

CPUSnapshot::CPUSnapshot(const std::string& text) {
    for (const std::string& line : procfiles::Lines(text)) {
        if (line.compare(0, CPUData::LEN_STR_CPU, CPUData::STR_CPU) == 0) {
            CPUData entry;
            entry.ReadData(line);
            entries_.push_back(std::move(entry));
        }
    }
}

}  // namespace Quorvane
