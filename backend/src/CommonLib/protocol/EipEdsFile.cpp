#include "CommonLib/protocol/EipEdsFile.h"

#include "CommonLib/protocol/EipDeviceProfile.h"

#include <cstdio>
#include <sstream>

namespace Quorvane::outpro {
namespace {

using namespace eipprofile;

// Kept fixed so that every build writes the same file.
constexpr const char* kFileDate = "12-29-2026";
constexpr const char* kFileTime = "12:00:00";

std::string Hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof(text), "%02X", static_cast<unsigned>(value));
    return text;
}

std::string DwordHex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof(text), "0x%08X", static_cast<unsigned>(value));
    return text;
}

// Trigger and transport: class 1, cyclic, server, and the connection's kind.
std::uint32_t TriggerAndTransport(ConnectionKind kind) {
    const std::uint32_t kindBit = kind == ConnectionKind::ExclusiveOwner ? 0x04000000U
                                  : kind == ConnectionKind::InputOnly    ? 0x02000000U
                                                                         : 0x01000000U;
    return 0x00010002U | kindBit;
}

// Connection parameters: fixed sizes both ways, point to point both ways,
// every priority; O->T with the run/idle header (owner) or a heartbeat.
std::uint32_t ConnectionParameters(ConnectionKind kind) {
    const std::uint32_t oToTFormat = kind == ConnectionKind::ExclusiveOwner ? 0x300U : 0x200U;
    return 0x77440005U | oToTFormat;
}

}  // namespace

std::string EipEdsFile::Text() {
    std::ostringstream out;
    out << "$ Electronic data sheet of the " << kProductName << " EtherNet/IP adapter\n\n";
    out << "[File]\n"
        << "        DescText = \"" << kProductName << " EtherNet/IP adapter\";\n"
        << "        CreateDate = " << kFileDate << ";\n"
        << "        CreateTime = " << kFileTime << ";\n"
        << "        ModDate = " << kFileDate << ";\n"
        << "        ModTime = " << kFileTime << ";\n"
        << "        Revision = 1.0;\n\n";
    out << "[Device]\n"
        << "        VendCode = " << kVendorId << ";\n"
        << "        VendName = \"" << kVendorName << "\";\n"
        << "        ProdType = " << kDeviceType << ";\n"
        << "        ProdTypeStr = \"Generic Device (keyable)\";\n"
        << "        ProdCode = " << kProductCode << ";\n"
        << "        MajRev = " << unsigned{kRevisionMajor} << ";\n"
        << "        MinRev = " << unsigned{kRevisionMinor} << ";\n"
        << "        ProdName = \"" << kProductName << "\";\n"
        << "        Catalog = \"" << kProductName << "\";\n\n";
    out << "[Device Classification]\n"
        << "        Class1 = EtherNetIP;\n\n";
    out << "[Port]\n"
        << "        Port1 = TCP, \"EtherNet/IP port\", \"20 F5 24 01\", 1;\n\n";
    out << "[Assembly]\n"
        << "        Object_Name = \"Assembly Object\";\n"
        << "        Object_Class_Code = 0x04;\n";
    for (const AssemblyEntry& assembly : kAssemblies) {
        out << "        Assem" << assembly.instance << " = \"" << assembly.name << "\", \"20 04 24 "
            << Hex(assembly.instance) << " 30 03\", " << assembly.size << ", 0x0000, , ;\n";
    }
    out << "\n[Connection Manager]\n"
        << "        Object_Name = \"Connection Manager Object\";\n"
        << "        Object_Class_Code = 0x06;\n";
    int number = 0;
    for (const ConnectionPointEntry& point : kConnectionPoints) {
        const bool heartbeat = point.kind != ConnectionKind::ExclusiveOwner;
        out << "        Connection" << ++number << " =\n"
            << "                " << DwordHex(TriggerAndTransport(point.kind))
            << ",   $ trigger and transport\n"
            << "                " << DwordHex(ConnectionParameters(point.kind))
            << ",   $ connection parameters\n"
            << "                , " << (heartbeat ? "0" : "") << ", Assem" << point.output
            << ",   $ O->T RPI, size, format\n"
            << "                , , Assem" << point.input << ",   $ T->O RPI, size, format\n"
            << "                , ,   $ proxy configuration size, format\n"
            << "                , Assem" << point.config << ",   $ target configuration size, format\n"
            << "                \"" << point.name << "\",   $ connection name\n"
            << "                \"\",   $ help\n"
            << "                \"20 04 24 " << Hex(point.config) << " 2C " << Hex(point.output) << " 2C "
            << Hex(point.input) << "\";   $ path\n";
    }
    out << "\n[Capacity]\n"
        << "        MaxIOConnections = 16;\n"
        << "        MaxMsgConnections = 16;\n";
    return out.str();
}

}  // namespace Quorvane::outpro
