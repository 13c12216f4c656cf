#include "CommonLib/protocol/GsdmlDescription.h"

#include "CommonLib/protocol/ProfinetUtility.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace Quorvane::outpro {
namespace {

using U = ProfinetUtility;

std::uint32_t Number(const pugi::xml_node& node, const char* attribute) {
    return static_cast<std::uint32_t>(std::strtoul(node.attribute(attribute).value(), nullptr, 0));
}

// The file the build wrote and packs: what a controller's engineering tool
// reads must be what the device plugs.
TEST(GsdmlDescription, TheBuiltFileNamesTheModulesSubmodulesAndLengthsTheDevicePlugs) {
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_file(QUORVANE_GSDML_FILE);
    ASSERT_TRUE(parsed) << parsed.description();
    const pugi::xml_node body = document.child("ISO15745Profile").child("ProfileBody");
    const pugi::xml_node identity = body.child("DeviceIdentity");
    EXPECT_EQ(Number(identity, "VendorID"), U::kVendorId);
    EXPECT_EQ(Number(identity, "DeviceID"), U::kDeviceId);
    const pugi::xml_node process = body.child("ApplicationProcess");
    const pugi::xml_node dap = process.child("DeviceAccessPointList").child("DeviceAccessPointItem");
    EXPECT_EQ(Number(dap, "ModuleIdentNumber"), U::kDapModule);
    EXPECT_EQ(Number(dap, "MinDeviceInterval"), U::kMinDeviceInterval);
    EXPECT_EQ(Number(dap.child("SystemDefinedSubmoduleList").child("InterfaceSubmoduleItem"),
                     "SubmoduleIdentNumber"),
              0x8000U);

    std::size_t found = 0;
    for (const pugi::xml_node module : process.child("ModuleList").children("ModuleItem")) {
        const std::uint32_t moduleId = Number(module, "ModuleIdentNumber");
        const U::IoModule* expected = nullptr;
        for (const U::IoModule& io : U::kIoModules) {
            expected = io.module_id == moduleId ? &io : expected;
        }
        ASSERT_NE(expected, nullptr) << moduleId;
        ++found;
        const pugi::xml_node sub = module.child("VirtualSubmoduleList").child("VirtualSubmoduleItem");
        EXPECT_EQ(Number(sub, "SubmoduleIdentNumber"), expected->submodule_id);
        const pugi::xml_node io = sub.child("IOData");
        const pugi::xml_node input = io.child("Input").child("DataItem");
        const pugi::xml_node output = io.child("Output").child("DataItem");
        EXPECT_EQ(input ? Number(input, "Length") : 0U, expected->input_length) << moduleId;
        EXPECT_EQ(output ? Number(output, "Length") : 0U, expected->output_length) << moduleId;
        // Placed where the device's records and the test controller expect it.
        const std::string target = "IDM_" + std::to_string(moduleId);
        const pugi::xml_node reference =
            dap.child("UseableModules")
                .find_child_by_attribute("ModuleItemRef", "ModuleItemTarget", target.c_str());
        EXPECT_EQ(Number(reference, "FixedInSlots"), expected->slot);
    }
    EXPECT_EQ(found, U::kIoModules.size());
    // Every text the file names is in its text list.
    const pugi::xml_node texts = process.child("ExternalTextList").child("PrimaryLanguage");
    for (const pugi::xpath_node named : document.select_nodes("//*[@TextId]")) {
        const char* id = named.node().attribute("TextId").value();
        EXPECT_TRUE(texts.find_child_by_attribute("Text", "TextId", id)) << id;
    }
}

TEST(GsdmlDescription, TheFileIsTheTextTheCodeWrites) {
    std::ifstream in(QUORVANE_GSDML_FILE, std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(file, GsdmlDescription::Text());
}

}  // namespace
}  // namespace Quorvane::outpro
