#include "CommonLib/protocol/EipEdsFile.h"

#include "CommonLib/protocol/EipDeviceProfile.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace Quorvane::outpro {
namespace {

// An EDS read as a tool reads it: "[Section]" headers, "Key = value;"
// entries that may run over several lines, "$" comments outside quotes,
// values split at the commas outside quotes.
using Fields = std::vector<std::string>;
using Section = std::map<std::string, Fields>;

std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    const auto last = text.find_last_not_of(" \t\r\n");
    return first == std::string::npos ? "" : text.substr(first, last - first + 1);
}

std::map<std::string, Section> ParseEds(const std::string& text, std::string& error) {
    std::map<std::string, Section> sections;
    std::string uncommented;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '"') {
            quoted = !quoted;
        } else if (text[i] == '$' && !quoted) {
            while (i < text.size() && text[i] != '\n') {
                ++i;
            }
        }
        if (i < text.size()) {
            uncommented += text[i];
        }
    }
    std::string current;
    std::string statement;
    for (std::size_t i = 0; i < uncommented.size(); ++i) {
        const char c = uncommented[i];
        if (c == '"') {
            quoted = !quoted;
        }
        if (!quoted && c == '[' && Trim(statement).empty()) {
            const auto end = uncommented.find(']', i);
            if (end == std::string::npos) {
                error = "an unclosed section header";
                return {};
            }
            current = uncommented.substr(i + 1, end - i - 1);
            sections[current];
            i = end;
            statement.clear();
            continue;
        }
        if (!quoted && c == ';') {
            const auto equals = statement.find('=');
            if (equals == std::string::npos || current.empty()) {
                error = "an entry without a key or section: " + statement;
                return {};
            }
            Fields fields;
            std::string field;
            bool inQuotes = false;
            for (const char v : statement.substr(equals + 1)) {
                if (v == '"') {
                    inQuotes = !inQuotes;
                } else if (v == ',' && !inQuotes) {
                    fields.push_back(Trim(field));
                    field.clear();
                    continue;
                }
                field += v;
            }
            fields.push_back(Trim(field));
            sections[current][Trim(statement.substr(0, equals))] = fields;
            statement.clear();
            continue;
        }
        statement += c;
    }
    if (quoted || !Trim(statement).empty()) {
        error = "text after the last entry: " + statement;
    }
    return sections;
}

std::string Unquoted(const std::string& field) {
    return field.size() >= 2 && field.front() == '"' ? field.substr(1, field.size() - 2) : field;
}

TEST(EipEdsFile, HoldsTheIdentityTheAssembliesAndTheConnectionPointsOfTheAdapter) {
    std::string error;
    const auto eds = ParseEds(EipEdsFile::Text(), error);
    ASSERT_EQ(error, "");
    for (const char* section :
         {"File", "Device", "Device Classification", "Port", "Assembly", "Connection Manager"}) {
        EXPECT_EQ(eds.count(section), 1U) << section;
    }
    const Section& device = eds.at("Device");
    EXPECT_EQ(device.at("VendCode"), Fields{std::to_string(eipprofile::kVendorId)});
    EXPECT_EQ(device.at("ProdType"), Fields{std::to_string(eipprofile::kDeviceType)});
    EXPECT_EQ(device.at("ProdCode"), Fields{std::to_string(eipprofile::kProductCode)});
    EXPECT_EQ(device.at("MajRev"), Fields{std::to_string(eipprofile::kRevisionMajor)});
    EXPECT_EQ(device.at("MinRev"), Fields{std::to_string(eipprofile::kRevisionMinor)});
    EXPECT_EQ(Unquoted(device.at("ProdName").at(0)), eipprofile::kProductName);
    EXPECT_EQ(eds.at("Device Classification").at("Class1"), Fields{"EtherNetIP"});

    // Every assembly the adapter creates, with its size and its data path.
    const Section& assemblies = eds.at("Assembly");
    const std::map<std::uint32_t, std::size_t> expected = {{100, 420}, {150, 32}, {151, 10},
                                                           {152, 0},   {153, 0},  {154, 32}};
    for (const auto& [instance, size] : expected) {
        const std::string key = "Assem" + std::to_string(instance);
        ASSERT_EQ(assemblies.count(key), 1U) << key;
        const Fields& fields = assemblies.at(key);
        ASSERT_GE(fields.size(), 4U) << key;
        EXPECT_EQ(fields[2], std::to_string(size)) << key;
        char path[32];
        std::snprintf(path, sizeof(path), "20 04 24 %02X 30 03", static_cast<unsigned>(instance));
        EXPECT_EQ(Unquoted(fields[1]), path) << key;
    }
    for (const auto& assembly : eipprofile::kAssemblies) {
        EXPECT_EQ(expected.at(assembly.instance), assembly.size) << assembly.instance;
    }

    // Three connection points: owner 150/100, input only 152/100, listen only
    // 153/100, all with configuration 151.
    const Section& connections = eds.at("Connection Manager");
    const struct {
        const char* key;
        const char* name;
        const char* path;
        std::uint32_t transportKind;
    } points[] = {
        {"Connection1", "Exclusive Owner", "20 04 24 97 2C 96 2C 64", 0x04000000},
        {"Connection2", "Input Only", "20 04 24 97 2C 98 2C 64", 0x02000000},
        {"Connection3", "Listen Only", "20 04 24 97 2C 99 2C 64", 0x01000000},
    };
    for (const auto& point : points) {
        ASSERT_EQ(connections.count(point.key), 1U) << point.key;
        const Fields& fields = connections.at(point.key);
        ASSERT_EQ(fields.size(), 15U) << point.key;
        const std::uint32_t transport = std::stoul(fields[0], nullptr, 16);
        EXPECT_EQ(transport & 0x0F000000U, point.transportKind) << point.key;
        EXPECT_EQ(transport & 0x0000FFFFU, 0x0002U) << "class 1";
        EXPECT_EQ(Unquoted(fields[12]), point.name);
        EXPECT_EQ(Unquoted(fields[14]), point.path);
        EXPECT_EQ(fields[7], "Assem100") << point.key;
        EXPECT_EQ(fields[11], "Assem151") << point.key;
    }
}

TEST(EipEdsFile, TheParserRefusesABrokenFile) {
    for (const char* broken : {"[Device\nVendCode = 1;", "VendCode = 1;", "[Device]\nVendCode = \"open;"}) {
        std::string error;
        ParseEds(broken, error);
        EXPECT_NE(error, "") << broken;
    }
}

}  // namespace
}  // namespace Quorvane::outpro
