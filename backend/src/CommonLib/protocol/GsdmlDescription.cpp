#include "CommonLib/protocol/GsdmlDescription.h"

#include "CommonLib/protocol/ProfinetUtility.h"

#include <cstdio>
#include <sstream>

namespace Quorvane::outpro {
namespace {

std::string Hex(std::uint32_t value, int digits) {
    char text[16];
    std::snprintf(text, sizeof(text), "0x%0*X", digits, value);
    return text;
}

void Module(std::ostringstream& out, const ProfinetUtility::IoModule& module) {
    const std::string id = std::to_string(module.module_id);
    const std::string sub = std::to_string(module.submodule_id);
    const bool output = module.output_length > 0;
    out << "        <ModuleItem ID=\"IDM_" << id << "\" ModuleIdentNumber=\"" << Hex(module.module_id, 8)
        << "\">\n"
        << "          <ModuleInfo>\n"
        << "            <Name TextId=\"IDT_NAME_M" << id << "\"/>\n"
        << "            <InfoText TextId=\"IDT_INFO_M" << id << "\"/>\n"
        << "          </ModuleInfo>\n"
        << "          <VirtualSubmoduleList>\n"
        << "            <VirtualSubmoduleItem ID=\"IDS_" << sub << "\" SubmoduleIdentNumber=\""
        << Hex(module.submodule_id, 8) << "\" MayIssueProcessAlarm=\"false\">\n"
        << "              <IOData>\n"
        << "                <" << (output ? "Output" : "Input") << " Consistency=\"All items consistency\">\n"
        << "                  <DataItem DataType=\"OctetString\" Length=\""
        << (output ? module.output_length : module.input_length) << "\" TextId=\"IDT_DATA_" << sub << "\"/>\n"
        << "                </" << (output ? "Output" : "Input") << ">\n"
        << "              </IOData>\n"
        << "              <ModuleInfo>\n"
        << "                <Name TextId=\"IDT_NAME_S" << sub << "\"/>\n"
        << "                <InfoText TextId=\"IDT_INFO_S" << sub << "\"/>\n"
        << "              </ModuleInfo>\n"
        << "            </VirtualSubmoduleItem>\n"
        << "          </VirtualSubmoduleList>\n"
        << "        </ModuleItem>\n";
}

void PutText(std::ostringstream& out, const std::string& id, const std::string& value) {
    out << "          <Text TextId=\"" << id << "\" Value=\"" << value << "\"/>\n";
}

}  // namespace

std::string GsdmlDescription::Text() {
    using U = ProfinetUtility;
    ProfinetUtility::pnet_cfg cfg;
    ProfinetUtility::app_pnet_cfg_init_default(cfg);
    std::uint32_t inputs = 0;
    std::uint32_t outputs = 0;
    for (const auto& module : U::kIoModules) {
        inputs += module.input_length;
        outputs += module.output_length;
    }
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        << "<ISO15745Profile xmlns=\"http://www.profibus.com/GSDML/2003/11/DeviceProfile\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
           "xsi:schemaLocation=\"http://www.profibus.com/GSDML/2003/11/DeviceProfile "
           "..\\xsd\\GSDML-DeviceProfile-V2.35.xsd\">\n"
        << "  <ProfileHeader>\n"
        << "    <ProfileIdentification>PROFINET Device Profile</ProfileIdentification>\n"
        << "    <ProfileRevision>1.00</ProfileRevision>\n"
        << "    <ProfileName>Device Profile for PROFINET Devices</ProfileName>\n"
        << "    <ProfileSource>PROFIBUS Nutzerorganisation e. V. (PNO)</ProfileSource>\n"
        << "    <ProfileClassID>Device</ProfileClassID>\n"
        << "    <ISO15745Reference>\n"
        << "      <ISO15745Part>4</ISO15745Part>\n"
        << "      <ISO15745Edition>1</ISO15745Edition>\n"
        << "      <ProfileTechnology>GSDML</ProfileTechnology>\n"
        << "    </ISO15745Reference>\n"
        << "  </ProfileHeader>\n"
        << "  <ProfileBody>\n"
        << "    <DeviceIdentity VendorID=\"" << Hex(U::kVendorId, 4) << "\" DeviceID=\""
        << Hex(U::kDeviceId, 4) << "\">\n"
        << "      <InfoText TextId=\"IDT_INFO_Device\"/>\n"
        << "      <VendorName Value=\"" << cfg.product_name << "\"/>\n"
        << "    </DeviceIdentity>\n"
        << "    <DeviceFunction>\n"
        << "      <Family MainFamily=\"General\" ProductFamily=\"Sensor\"/>\n"
        << "    </DeviceFunction>\n"
        << "    <ApplicationProcess>\n"
        << "      <DeviceAccessPointList>\n"
        << "        <DeviceAccessPointItem ID=\"IDD_1\" PNIO_Version=\"V2.35\" PhysicalSlots=\"0..4\" "
           "ModuleIdentNumber=\""
        << Hex(U::kDapModule, 8) << "\" MinDeviceInterval=\"" << U::kMinDeviceInterval
        << "\" DNS_CompatibleName=\"sensor-3d\" FixedInSlots=\"0\" ObjectUUID_LocalIndex=\"1\" "
           "DeviceAccessSupported=\"false\" MultipleWriteSupported=\"true\" CheckDeviceID_Allowed=\"true\" "
           "NameOfStationNotTransferable=\"false\" LLDP_NoD_Supported=\"false\">\n"
        << "          <ModuleInfo>\n"
        << "            <Name TextId=\"IDT_NAME_DAP\"/>\n"
        << "            <InfoText TextId=\"IDT_INFO_DAP\"/>\n"
        << "            <VendorName Value=\"" << cfg.product_name << "\"/>\n"
        << "            <OrderNumber Value=\"" << cfg.im.order_id << "\"/>\n"
        << "            <HardwareRelease Value=\"" << cfg.im.hardware_revision << "\"/>\n"
        << "            <SoftwareRelease Value=\"" << cfg.im.software_prefix
        << int{cfg.im.software_revision[0]} << "." << int{cfg.im.software_revision[1]} << "."
        << int{cfg.im.software_revision[2]} << "\"/>\n"
        << "          </ModuleInfo>\n"
        << "          <CertificationInfo ConformanceClass=\"A\" ApplicationClass=\"\" NetloadClass=\"I\"/>\n"
        << "          <IOConfigData MaxInputLength=\"" << inputs + 16 << "\" MaxOutputLength=\""
        << outputs + 16 << "\"/>\n"
        << "          <UseableModules>\n";
    for (const auto& module : U::kIoModules) {
        out << "            <ModuleItemRef ModuleItemTarget=\"IDM_" << module.module_id
            << "\" AllowedInSlots=\"" << module.slot << "\" FixedInSlots=\"" << module.slot << "\"/>\n";
    }
    out << "          </UseableModules>\n"
        << "          <VirtualSubmoduleList>\n"
        << "            <VirtualSubmoduleItem ID=\"IDS_1\" SubmoduleIdentNumber=\"" << Hex(1, 8)
        << "\" MayIssueProcessAlarm=\"false\">\n"
        << "              <IOData/>\n"
        << "              <ModuleInfo>\n"
        << "                <Name TextId=\"IDT_NAME_DAP\"/>\n"
        << "                <InfoText TextId=\"IDT_INFO_DAP\"/>\n"
        << "              </ModuleInfo>\n"
        << "            </VirtualSubmoduleItem>\n"
        << "          </VirtualSubmoduleList>\n"
        << "          <SystemDefinedSubmoduleList>\n"
        << "            <InterfaceSubmoduleItem ID=\"IDS_I\" SubmoduleIdentNumber=\"" << Hex(0x8000, 8)
        << "\" SubslotNumber=\"32768\" TextId=\"IDT_NAME_IS\" SupportedRT_Classes=\"RT_CLASS_1\" "
           "SupportedProtocols=\"\" PTP_BoundarySupported=\"false\" DCP_BoundarySupported=\"false\">\n"
        << "              <ApplicationRelations StartupMode=\"Advanced\">\n"
        << "                <TimingProperties SendClock=\"32\" ReductionRatio=\"32 64 128 256 512\"/>\n"
        << "              </ApplicationRelations>\n"
        << "            </InterfaceSubmoduleItem>\n"
        << "            <PortSubmoduleItem ID=\"IDS_P1\" SubmoduleIdentNumber=\"" << Hex(0x8001, 8)
        << "\" SubslotNumber=\"32769\" TextId=\"IDT_NAME_PS1\" MaxPortRxDelay=\"350\" "
           "MaxPortTxDelay=\"160\">\n"
        << "              <MAUTypeList>\n"
        << "                <MAUTypeItem Value=\"16\"/>\n"
        << "              </MAUTypeList>\n"
        << "            </PortSubmoduleItem>\n"
        << "          </SystemDefinedSubmoduleList>\n"
        << "        </DeviceAccessPointItem>\n"
        << "      </DeviceAccessPointList>\n"
        << "      <ModuleList>\n";
    for (const auto& module : U::kIoModules) {
        Module(out, module);
    }
    out << "      </ModuleList>\n"
        << "      <ExternalTextList>\n"
        << "        <PrimaryLanguage>\n";
    PutText(out, "IDT_INFO_Device", "3-D line-laser profile sensor");
    PutText(out, "IDT_NAME_DAP", "DAP 1");
    PutText(out, "IDT_INFO_DAP", "3-D line-laser profile sensor");
    PutText(out, "IDT_NAME_IS", "Interface");
    PutText(out, "IDT_NAME_PS1", "Port 1");
    for (const auto& module : U::kIoModules) {
        const std::string id = std::to_string(module.module_id);
        const std::string sub = std::to_string(module.submodule_id);
        PutText(out, "IDT_NAME_M" + id, module.module_name);
        PutText(out, "IDT_INFO_M" + id, module.module_name);
        PutText(out, "IDT_NAME_S" + sub, module.submodule_name);
        PutText(out, "IDT_INFO_S" + sub, module.submodule_name);
        PutText(out, "IDT_DATA_" + sub, module.submodule_name);
    }
    out << "        </PrimaryLanguage>\n"
        << "      </ExternalTextList>\n"
        << "    </ApplicationProcess>\n"
        << "  </ProfileBody>\n"
        << "</ISO15745Profile>\n";
    return out.str();
}

}  // namespace Quorvane::outpro
