// The output panel and its protocol pages against a recording command sink
// and the real protocol manager: what each control sends while the channel
// is idle, that a busy channel sends nothing and shows the model again,
// that redraws never send, and how the pages draw the model.

#include "panels/OutputPanel.h"

#include "command/CommandFactory.h"
#include "command/CommandManager.h"
#include "command/JobCommands.h"
#include "command/OutputProtocolCommands.h"
#include "common/desktop/BusyEditNotice.h"
#include "common/desktop/RibbonInputs.h"
#include "common/desktop/RibbonTreeWidget.h"
#include "model/outpro/AsciiProtocol.h"
#include "model/outpro/DigitalProtocol.h"
#include "model/outpro/EthernetAsciiProtocol.h"
#include "model/outpro/EthernetIpProtocol.h"
#include "model/outpro/ModbusProtocol.h"
#include "model/outpro/ProfinetProtocol.h"
#include "model/outpro/ProtocolManager.h"
#include "model/project/FrontendProject.h"
#include "model/project/ProjectModulesTesting.h"
#include "panels/Ascii.h"
#include "panels/DigitalOutput.h"
#include "panels/EAscii.h"
#include "panels/EthernetIp.h"
#include "panels/EthernetOutput.h"
#include "panels/MapTreeWidget.h"
#include "panels/Modbus.h"
#include "panels/OutputTreeWidgetItem.h"
#include "panels/Profinet.h"
#include "panels/ProtocolPageSupport.h"
#include "panels/SerialPortOutput.h"
#include "shell/FrontendResources.h"
#include "shell/MetaTypes.h"
#include "shell/UISignalsAndSlots.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QToolTip>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Quorvane::ui {
namespace {

using namespace outpro;

// One list shared by the whole test program. The creators made by Recorder append to it, and the
// fixture's SetUp, TearDown and FreeChannel empty it. It holds shared pointers, so a command's
// body can still be read after the page that asked for it has let go of it.
std::vector<std::shared_ptr<command::VekCommand>>& Recorded() {
    static std::vector<std::shared_ptr<command::VekCommand>> sent;
    return sent;
}

// Gives the factory a creator that builds a real command of type T and notes it at the moment of
// creation, not of sending. An empty list after a click therefore means the page did not even ask
// the factory for a command. The creator keeps the guid as a bare pointer, so the text must
// outlive the registration; the kGuid constants do.
template <class T>
command::CommandFactory::Creator Recorder(const char* guid) {
    return [guid]() -> std::shared_ptr<command::VekCommand> {
        auto made = std::make_shared<T>(guid);
        Recorded().push_back(made);
        return made;
    };
}

// Serialises the command at the time of this call, so the value is a snapshot for the caller to
// keep. An index past the end throws from at(), which fails the test; that is why most callers
// assert the size of the list first.
Json::Value BodyOf(std::size_t index) {
    Json::Value value;
    Recorded().at(index)->ConvertToJsonValue(value);
    return value;
}

// The lookup key is the protocol type plus a sub type. The cast gives null when the object found
// is of another class, and the tests use the result unchecked, so the project modules must be
// running and T must match the sub type.
template <class T>
std::shared_ptr<T> Object(std::uint8_t type, std::uint8_t subType) {
    return std::dynamic_pointer_cast<T>(ProtocolManager::Instance().GetProtocol(type, subType));
}

// This and the next three helpers return the manager's own object, not a copy. Writing a field
// through them changes the model at once, but the widgets follow only after a redraw signal or a
// direct update call.
std::shared_ptr<ModbusProtocol> TheModbus() {
    return Object<ModbusProtocol>(EProtocolType_Ethernet, EThernetSubType_Modbus);
}
std::shared_ptr<EthernetAsciiProtocol> TheEAscii() {
    return Object<EthernetAsciiProtocol>(EProtocolType_Ethernet, EThernetSubType_EthernetAscii);
}
std::shared_ptr<AsciiProtocol> TheSerialAscii() {
    return Object<AsciiProtocol>(EProtocolType_SerialPort, EThernetSubType_SerialPortAscii);
}
// For digital outputs the channel number itself is the sub type. The tests use 3 and 4, the two
// channels that have a page.
std::shared_ptr<DigitalProtocol> TheDigital(std::uint8_t channel) {
    return Object<DigitalProtocol>(EProtocolType_Digital, channel);
}

// Two groups of outputs, ids given out of order within the first.
MapGroups<ParameterMapEntity> Outputs() {
    MapGroups<ParameterMapEntity> groups;
    // Width (9) stands before Height (3), so the order of the rows differs from the order of the
    // ids. Tests can then tell a list sent in ascending ids (3, 5, 9) from one sent in row order
    // (9, 3, 5).
    groups[EMapGroupType_MeasureValue] = {"Values", {{"Width", 9}, {"Height", 3}}};
    groups[EMapGroupType_MeasureDecision] = {"Decisions", {{"Width ok", 5}}};
    // A group without outputs: the ASCII output trees must leave it out, so this model draws two
    // top-level rows, not three.
    groups[EMapGroupType_Stamp] = {"Empty", {}};
    return groups;
}

// Starts the project modules around each test with recording creators in the command factory. A
// typical test writes the model, builds the panel, redraws, operates a control, and reads the list
// of recorded commands. FreeChannel and MakeChannelBusy switch between the two states in which a
// control is tried.
class OutputPages : public ::testing::Test {
protected:
    void SetUp() override {
        InitFrontendResources();
        RegisterHubMetaTypes();
        Recorded().clear();
        // Replaces the creators of the six protocol control commands with recording ones. The
        // command that MakeChannelBusy uses is not among them, as it is constructed directly and
        // so never shows up in the recorded list.
        command::CommandFactory::SetTestFamilies([](command::CommandFactory& factory) {
            using namespace command;
            factory.RegisterCmd(ModbusControlCmd::kGuid, Recorder<ModbusControlCmd>(ModbusControlCmd::kGuid));
            factory.RegisterCmd(EthernetAsciiControlCmd::kGuid,
                                Recorder<EthernetAsciiControlCmd>(EthernetAsciiControlCmd::kGuid));
            factory.RegisterCmd(ProfinetControlCmd::kGuid,
                                Recorder<ProfinetControlCmd>(ProfinetControlCmd::kGuid));
            factory.RegisterCmd(EthernetIpControlCmd::kGuid,
                                Recorder<EthernetIpControlCmd>(EthernetIpControlCmd::kGuid));
            factory.RegisterCmd(SerialPortAsciiControlCmd::kGuid,
                                Recorder<SerialPortAsciiControlCmd>(SerialPortAsciiControlCmd::kGuid));
            factory.RegisterCmd(DigitalControlCmd::kGuid,
                                Recorder<DigitalControlCmd>(DigitalControlCmd::kGuid));
        });
        testing::StartProjectModules();
    }
    void TearDown() override {
        // The panel goes first, while the project modules its pages draw from are still running.
        // Left to the fixture's destructor, it would be destroyed only after TearDown had stopped
        // them.
        panel_.reset();
        testing::StopProjectModules();
        // The list is static and outlives the fixture, so commands left in it would stay alive
        // into the next test.
        Recorded().clear();
    }

    // Builds the panel on the first call and returns the same one afterwards. A test can therefore
    // prepare or even shut down the project before the panel exists. A bare Panel() call at the
    // start of a test is there for this effect: the page must exist before a redraw signal is
    // emitted, or nobody hears it. The size and show() give the widgets a real layout.
    OutputPanel& Panel() {
        if (!panel_) {
            panel_ = std::make_unique<OutputPanel>();
            panel_->resize(1200, 700);
            panel_->show();
        }
        return *panel_;
    }
    EthernetOutput& Ethernet() { return *Panel().GetEthernetPage(); }
    Modbus& ModbusPage() { return *Ethernet().GetModbusPage(); }
    EAscii& EAsciiPage() { return *Ethernet().GetEAsciiPage(); }
    Ascii& SerialPage() { return *Panel().GetSerialPortPage()->GetAsciiPage(); }
    // Dereferences the page without a check, so pass only 3 or 4; the panel returns null for the
    // analog sub type.
    DigitalOutput& Digital(int channel) { return *Panel().GetDigitalPage(channel); }

    // Forgets the commands in flight: the exclusive channel is idle again.
    static void FreeChannel() {
        // Dropping the commands in flight does not redraw anything: the controls keep what the
        // last click left in them. Tests that need the model's values on screen redraw separately.
        // Clearing the list as well lets the next size check count from zero.
        command::CommandManager::Instance().OnShutDown();
        Recorded().clear();
    }
    // Occupies the channel with a job command that stays unanswered until FreeChannel drops it.
    // Since it does not pass through the factory, the recorded list is still empty afterwards and
    // can be checked with empty().
    static void MakeChannelBusy() {
        command::CommandManager::Instance().SendCommand(std::make_shared<command::JobManageCmd>(),
                                                        command::CommandManager::kLogicRoute);
    }
    static void LeaveEdit(QLineEdit* edit, const QString& text) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        emit edit->editingFinished();
    }

    // Null until Panel() is first called.
    std::unique_ptr<OutputPanel> panel_;
};

// ---- the panel ----

TEST_F(OutputPages, ListRowsMatchStackPagesAndTheAnalogOutputHasNoPage) {
    OutputPanel& panel = Panel();
    ASSERT_EQ(panel.GetChannelList()->count(), 4);
    ASSERT_EQ(panel.GetStack()->count(), 4);
    EXPECT_EQ(panel.GetStack()->currentIndex(), 0);
    // The expected page for each list row in order: row 0 is Ethernet, rows 1 and 2 are digital
    // channels 3 and 4, row 3 is the serial port. The loop compares pointers, so a swapped pair of
    // pages fails even though the counts still match.
    const std::vector<QWidget*> pages = {panel.GetEthernetPage(), panel.GetDigitalPage(3),
                                         panel.GetDigitalPage(4), panel.GetSerialPortPage()};
    for (int row = 0; row < 4; ++row) {
        panel.GetChannelList()->setCurrentRow(row);
        EXPECT_EQ(panel.GetStack()->currentWidget(), pages[static_cast<std::size_t>(row)]) << row;
    }
    EXPECT_EQ(panel.GetDigitalPage(EThernetSubType_Analog), nullptr);
    EXPECT_NE(panel.findChild<QWidget*>("output_widget"), nullptr);
    EXPECT_NE(panel.findChild<QWidget*>("OUTPUT_PANEL"), nullptr);
}

TEST_F(OutputPages, DigitalRefreshReachesOnlyItsChannelAndRedrawsNeverSend) {
    Panel();
    TheDigital(3)->enable = true;
    TheDigital(4)->enable = true;
    // Channel 5 has no page. Both models are already enabled, so a page that ignored the channel
    // number and redrew anyway would show a checked box here.
    emit UISignalsAndSlots::Instance().UpdateDigitalOutputProtocol(5);
    EXPECT_FALSE(Digital(3).GetEnableBox()->isChecked());
    EXPECT_FALSE(Digital(4).GetEnableBox()->isChecked());
    emit UISignalsAndSlots::Instance().UpdateDigitalOutputProtocol(4);
    EXPECT_FALSE(Digital(3).GetEnableBox()->isChecked());
    EXPECT_TRUE(Digital(4).GetEnableBox()->isChecked());

    // Whole-panel redraws with every kind of content send nothing.
    TheModbus()->protocol_enable = true;
    TheEAscii()->map_groups = Outputs();
    TheSerialAscii()->map_groups = Outputs();
    TheDigital(3)->map_groups = Outputs();
    // The first pass moves the widgets from their old values to the new ones, the second sets
    // values already shown. Neither may be taken for an edit by the user, even though setting a Qt
    // widget from code emits change signals too.
    for (int i = 0; i < 2; ++i) {
        emit UISignalsAndSlots::Instance().UpdateJobInfoToUI();
        emit UISignalsAndSlots::Instance().UpdateToolOutputInfo();
        emit UISignalsAndSlots::Instance().UpdateSerialAsciiOutputProtocol();
        emit UISignalsAndSlots::Instance().UpdateEthernetEthernetIpOutputProtocol();
    }
    EXPECT_TRUE(Recorded().empty());
}

// The program builds its window before the project image starts the manager.
TEST_F(OutputPages, APanelBuiltBeforeTheManagerIsDisabledAndBindsOnTheFirstRedrawAfter) {
    // SetUp has already started the project, so it is shut down again before the panel is first
    // built. That gives the pages no protocol objects to bind to.
    FrontendProject::ShutDown();
    Panel();
    EXPECT_FALSE(EAsciiPage().isEnabled());
    EXPECT_FALSE(Digital(3).isEnabled());
    EXPECT_FALSE(ModbusPage().isEnabled());
    // A redraw while the project is still down: the pages have nothing to show and must get
    // through it without dereferencing a missing object.
    Panel().UpdateToolOutputInfoToUI();
    FrontendProject::StartUp();
    // Has to come after StartUp, because the object is looked up in the running manager. The
    // checked box further down proves that the page bound to this object and did not merely become
    // enabled.
    TheDigital(3)->enable = true;
    Panel().UpdateToolOutputInfoToUI();
    EXPECT_TRUE(EAsciiPage().isEnabled());
    EXPECT_TRUE(SerialPage().isEnabled());
    EXPECT_TRUE(ModbusPage().isEnabled());
    EXPECT_TRUE(Digital(3).isEnabled());
    EXPECT_TRUE(Digital(3).GetEnableBox()->isChecked());
    EXPECT_TRUE(Recorded().empty());
}

// ---- the Ethernet page ----

TEST_F(OutputPages, AFullRedrawChoosesTheEnabledProtocolAndUnchecksWhenNoneIs) {
    Panel();
    // Modbus is switched off explicitly so that PROFINET is the one the redraw has to find.
    TheModbus()->protocol_enable = false;
    Object<ProfinetProtocol>(EProtocolType_Ethernet, EThernetSubType_Profinet)->protocol_enable = true;
    Panel().UpdateToolOutputInfoToUI();
    // The protocol box lists Modbus at 0, Ethernet ASCII at 1, PROFINET at 2 and EtherNet/IP at 3.
    EXPECT_EQ(Ethernet().GetProtocolBox()->currentIndex(), 2);
    EXPECT_EQ(Ethernet().GetStack()->currentWidget(), Ethernet().GetProfinetPage());
    EXPECT_TRUE(Ethernet().GetEnableBox()->isChecked());

    Object<ProfinetProtocol>(EProtocolType_Ethernet, EThernetSubType_Profinet)->protocol_enable = false;
    // With no protocol enabled there is nothing to choose, so the selection stays on PROFINET
    // where it was; only the Enable box changes.
    Panel().UpdateToolOutputInfoToUI();
    EXPECT_EQ(Ethernet().GetProtocolBox()->currentIndex(), 2);
    EXPECT_FALSE(Ethernet().GetEnableBox()->isChecked());

    // Choosing ASCII shows its page and state, sending nothing.
    TheEAscii()->protocol_enable = true;
    // No redraw signal is emitted after the model was changed, so the choice alone must fetch the
    // protocol's enabled state.
    Ethernet().GetProtocolBox()->setCurrentIndex(1);
    EXPECT_EQ(Ethernet().GetStack()->currentWidget(), Ethernet().GetEAsciiPage());
    EXPECT_TRUE(Ethernet().GetEnableBox()->isChecked());
    EXPECT_TRUE(Recorded().empty());
}

// Enable on each Ethernet protocol: idle sends that protocol's command, busy
// sends nothing and the box shows the model again.
TEST_F(OutputPages, EnableGoesToTheChosenProtocolOrBackToTheModel) {
    struct Case {
        int index;
        const char* guid;
    };
    // Builds the panel and draws it before the two fields below are changed. The commands must
    // then carry true and 1 from the model, although no redraw signal has announced them.
    Panel().UpdateToolOutputInfoToUI();
    TheModbus()->little_endian = true;
    Object<EthernetIpProtocol>(EProtocolType_Ethernet, EThernetSubType_EthernetIp)->byte_order = 1;
    for (const Case& c :
         {Case{0, command::ModbusControlCmd::kGuid}, Case{1, command::EthernetAsciiControlCmd::kGuid},
          Case{2, command::ProfinetControlCmd::kGuid}, Case{3, command::EthernetIpControlCmd::kGuid}}) {
        SCOPED_TRACE(c.index);
        FreeChannel();
        Ethernet().GetProtocolBox()->setCurrentIndex(c.index);
        // A precondition for the click: it toggles the box, so it must start unchecked for the
        // command to carry enable = true.
        ASSERT_FALSE(Ethernet().GetEnableBox()->isChecked());
        Ethernet().GetEnableBox()->click();
        ASSERT_EQ(Recorded().size(), 1u);
        EXPECT_EQ(Recorded()[0]->GetGuid(), c.guid);
        const Json::Value body = BodyOf(0);
        EXPECT_TRUE(body["enable"].asBool());
        if (c.index == 0) {
            // The model's byte order, whatever the box shows.
            ModbusPage().GetLittleEndianBox()->setChecked(false);
            EXPECT_TRUE(body["little_endian"].asBool());
        }
        if (c.index == 3) {
            EXPECT_EQ(body["byte_order"].asUInt64(), 1u);
        }
        // The idle click left the box checked while the model stayed disabled. Setting it back by
        // hand makes the busy click check it again, which the page then has to undo. setChecked
        // does not emit clicked, unlike click(), and FreeChannel clears the list in any case.
        Ethernet().GetEnableBox()->setChecked(false);
        FreeChannel();
        MakeChannelBusy();
        Ethernet().GetEnableBox()->click();
        EXPECT_TRUE(Recorded().empty());
        EXPECT_FALSE(Ethernet().GetEnableBox()->isChecked());
    }
}

// ---- Modbus ----

TEST_F(OutputPages, ModbusSettingsAreLockedWhileItRunsAndTheMapIsDrawnAsHeld) {
    auto modbus = TheModbus();
    modbus->protocol_enable = true;
    modbus->server_port = 502;
    // The group name contains a tag on purpose: a tree cell shows it literally. Of the register's
    // values, 7 is expected in column 1 and int16 in column 2.
    modbus->map_groups[EMapGroupType_Control] = {"Control <b>", {{"Start", 7, 1, "int16"}}};
    // Unlike the ASCII output trees, the register tree keeps a row for a group with no entries,
    // hence two top-level items.
    modbus->map_groups[EMapGroupType_State] = {"State", {}};
    Panel().UpdateToolOutputInfoToUI();
    Modbus& page = ModbusPage();
    EXPECT_FALSE(page.GetLittleEndianBox()->isEnabled());
    EXPECT_FALSE(page.GetPortBox()->isEnabled());
    EXPECT_FALSE(page.GetCacheBox()->isEnabled());
    EXPECT_EQ(page.GetPortBox()->value(), 502);
    RibbonTreeWidget* tree = page.GetRegisterTree();
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), "Control <b>");
    ASSERT_EQ(tree->topLevelItem(0)->childCount(), 1);
    EXPECT_EQ(tree->topLevelItem(0)->child(0)->text(1), "7");
    EXPECT_EQ(tree->topLevelItem(0)->child(0)->text(2), "int16");
    EXPECT_EQ(tree->topLevelItem(1)->childCount(), 0);
    // The port appears inside the label's own markup, so this compares the raw rich text and
    // depends on its exact spelling, spaces included.
    EXPECT_TRUE(page.GetInfoLabel()->text().contains("<font color = #88FF88>502</font>"));

    modbus->protocol_enable = false;
    // The signal for this one protocol is enough to unlock the settings; no redraw of the whole
    // panel is needed.
    emit UISignalsAndSlots::Instance().UpdateModbusOutputProtocol();
    EXPECT_TRUE(page.GetPortBox()->isEnabled());
    EXPECT_TRUE(Recorded().empty());
}

TEST_F(OutputPages, ModbusControlsSendTheFullSettingsOrShowTheModelWhenBusy) {
    auto modbus = TheModbus();
    modbus->little_endian = false;
    modbus->enable_cache = true;
    modbus->server_port = 10051;
    Panel().UpdateToolOutputInfoToUI();
    Modbus& page = ModbusPage();

    // The box goes from off to on. The command must carry the new state of this box together with
    // the stored port and cache setting, because the settings travel as one set and not as single
    // changes.
    page.GetLittleEndianBox()->click();
    ASSERT_EQ(Recorded().size(), 1u);
    Json::Value body = BodyOf(0);
    EXPECT_FALSE(body["enable"].asBool());
    EXPECT_TRUE(body["little_endian"].asBool());
    EXPECT_EQ(body["server_port"].asUInt(), 10051u);
    EXPECT_TRUE(body["enable_cache"].asBool());
    EXPECT_FALSE(modbus->little_endian) << "the model waits for the answer";

    FreeChannel();
    // No redraw happened since the first click, so the Little Endian box is still checked while
    // the model says false. The command takes the state of the box, so it carries little_endian =
    // true along with the cache switched off.
    page.GetCacheBox()->click();
    ASSERT_EQ(Recorded().size(), 1u);
    body = BodyOf(0);
    EXPECT_TRUE(body["little_endian"].asBool()) << "the box's state goes with it";
    EXPECT_FALSE(body["enable_cache"].asBool());

    // An unchanged port sends nothing; a changed one sends it.
    FreeChannel();
    // setValue does not emit editingFinished, so the tests emit it themselves to stand for leaving
    // the field. The value is compared with the model: 10051 equals it and is dropped, 1502
    // differs and is sent.
    page.GetPortBox()->setValue(10051);
    emit page.GetPortBox()->editingFinished();
    EXPECT_TRUE(Recorded().empty());
    page.GetPortBox()->setValue(1502);
    emit page.GetPortBox()->editingFinished();
    ASSERT_EQ(Recorded().size(), 1u);
    EXPECT_EQ(BodyOf(0)["server_port"].asUInt(), 1502u);
    EXPECT_EQ(page.GetPortBox()->maximum(), 65535);
    EXPECT_EQ(page.GetPortBox()->minimum(), 100);

    // Busy: nothing goes out and every control shows the model.
    FreeChannel();
    // By now the controls have drifted from the model: cache off, little endian on, port 1502.
    // Undoing only the last click would therefore leave wrong values; for the cache box it would
    // give off. The page has to read the model again, which yields cache on, little endian off and
    // port 10051.
    MakeChannelBusy();
    page.GetCacheBox()->click();
    page.GetLittleEndianBox()->click();
    page.GetPortBox()->setValue(2000);
    emit page.GetPortBox()->editingFinished();
    EXPECT_TRUE(Recorded().empty());
    EXPECT_TRUE(page.GetCacheBox()->isChecked());
    EXPECT_FALSE(page.GetLittleEndianBox()->isChecked());
    EXPECT_EQ(page.GetPortBox()->value(), 10051);
}

TEST_F(OutputPages, ModbusInfoEscapesTheSensorsTexts) {
    TheModbus()->map_groups[EMapGroupType_Control] = {"<script>", {}};
    Panel().UpdateToolOutputInfoToUI();
    // Only the absence of the raw tag is checked. Neither the escaped form nor the presence of the
    // group name in the label is pinned down here.
    EXPECT_FALSE(ModbusPage().GetInfoLabel()->text().contains("<script>"));
}

// ---- Ethernet ASCII ----

TEST_F(OutputPages, EAsciiOperateAndFormatSwitchTreeTitleAndSelectAll) {
    // The inputs are operate and format; the rest is what the page must show for that pair: the
    // tree page, its title, whether select-all is visible and whether the format text can be
    // edited.
    struct Case {
        std::uint32_t operate;
        std::uint32_t format;
        int page;
        const char* title;
        bool selectAll;
        bool textEditable;
    };
    auto protocol = TheEAscii();
    protocol->map_groups = Outputs();
    // The two trees have separate sources: custom_groups fills the pattern tree and map_groups the
    // output tree. Each holds one empty group, which leaves one row in the first and two in the
    // second.
    protocol->custom_groups[EMapGroupType_MeasureValue] = {"Patterns", {{"Width", "%W"}}};
    protocol->custom_groups[EMapGroupType_Stamp] = {"None", {}};
    Panel();
    // operate = 1 shows the patterns even with format 0, and the text stays locked. With operate =
    // 0 the format decides: 2 shows the patterns and unlocks the text, while 0 and 1 show the
    // outputs with select-all.
    for (const Case& c : {Case{1, 0, 1, "Replacement Patterns", false, false},
                          Case{0, 2, 1, "Replacement Patterns", false, true},
                          Case{0, 1, 0, "Data", true, false}, Case{0, 0, 0, "Data", true, false}}) {
        SCOPED_TRACE(std::to_string(c.operate) + "/" + std::to_string(c.format));
        protocol->operate = c.operate;
        protocol->format = c.format;
        emit UISignalsAndSlots::Instance().UpdateEthernetAsciiOutputProtocol();
        EXPECT_EQ(EAsciiPage().GetTreeStack()->currentIndex(), c.page);
        EXPECT_EQ(EAsciiPage().GetTitleLabel()->text(), c.title);
        // isVisibleTo asks whether the box would be visible if the page were. Plain isVisible
        // would also depend on which page the surrounding stacks happen to show.
        EXPECT_EQ(EAsciiPage().GetSelectAllBox()->isVisibleTo(&EAsciiPage()), c.selectAll);
        EXPECT_EQ(EAsciiPage().GetFormatText()->isEnabled(), c.textEditable);
        if (c.page == 1) {
            ASSERT_EQ(EAsciiPage().GetPatternTree()->topLevelItemCount(), 1) << "an empty group has no row";
        } else {
            ASSERT_EQ(EAsciiPage().GetOutputTree()->topLevelItemCount(), 2) << "an empty group has no row";
        }
    }
    EXPECT_TRUE(Recorded().empty());
}

TEST_F(OutputPages, EAsciiSelectAllIsCheckedOnlyWhenEveryRowOfEveryGroupIs) {
    auto protocol = TheEAscii();
    protocol->map_groups = Outputs();
    // The rows are 9 and 3 in the first group and 5 in the second. Id 9 is off, so a page that let
    // the last group alone decide would wrongly check the box.
    protocol->param_enable_send = {{3, true}, {9, false}, {5, true}};
    Panel();
    emit UISignalsAndSlots::Instance().UpdateEthernetAsciiOutputProtocol();
    // The last group is all checked, the first is not.
    EXPECT_FALSE(EAsciiPage().GetSelectAllBox()->isChecked());
    EXPECT_EQ(EAsciiPage().GetSelectAllBox()->text(), "All Selelct");
    protocol->param_enable_send[9] = true;
    emit UISignalsAndSlots::Instance().UpdateEthernetAsciiOutputProtocol();
    EXPECT_TRUE(EAsciiPage().GetSelectAllBox()->isChecked());
    // The caption follows the check state: with everything selected, the next click clears the
    // selection.
    EXPECT_EQ(EAsciiPage().GetSelectAllBox()->text(), "Cancel");

    // Clicking sets every stored flag, the rows wait for the answer.
    EAsciiPage().GetSelectAllBox()->click();
    // The click unchecks the box, so the command carries false for the three outputs. The stored
    // flags stay true until the sensor answers.
    ASSERT_EQ(Recorded().size(), 1u);
    const Json::Value switches = BodyOf(0)["param_enable_send"];
    ASSERT_EQ(switches.size(), 3u);
    for (const Json::Value& entry : switches) {
        EXPECT_FALSE(entry["enable_send"].asBool());
    }
    EXPECT_TRUE(protocol->param_enable_send[9]);

    FreeChannel();
    MakeChannelBusy();
    EAsciiPage().GetSelectAllBox()->click();
    EXPECT_TRUE(Recorded().empty());
    EXPECT_TRUE(EAsciiPage().GetSelectAllBox()->isChecked());
}

TEST_F(OutputPages, AnOutputCheckSendsEveryShownRowInAscendingIds) {
    auto protocol = TheEAscii();
    protocol->map_groups = Outputs();
    // Ids 9 and 5 are shown but have no entry, and 77 has an entry but no row. The command is
    // built from the rows shown: 3, 5 and 9 go out and 77 is left behind.
    protocol->param_enable_send = {{3, true}, {77, true}};
    Panel();
    emit UISignalsAndSlots::Instance().UpdateEthernetAsciiOutputProtocol();
    // Rows keep the order of the model, so the first child of the first group is Width with id 9,
    // although 3 is the smaller id.
    QTreeWidgetItem* width = EAsciiPage().GetOutputTree()->topLevelItem(0)->child(0);
    auto* row = dynamic_cast<EAsciiTreeWidgetItem*>(width);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->GetOutputId(), 9u);
    EXPECT_FALSE(row->IsChecked()) << "no entry shows unchecked";
    row->GetCheckBox()->click();
    ASSERT_EQ(Recorded().size(), 1u);
    const Json::Value switches = BodyOf(0)["param_enable_send"];
    ASSERT_EQ(switches.size(), 3u) << "the id not shown is dropped";
    // In the tree the ids run 9, 3, 5. The command lists them as 3, 5, 9, which puts the clicked
    // row last.
    EXPECT_EQ(switches[0]["id"].asUInt64(), 3u);
    EXPECT_EQ(switches[1]["id"].asUInt64(), 5u);
    EXPECT_EQ(switches[2]["id"].asUInt64(), 9u);
    EXPECT_TRUE(switches[2]["enable_send"].asBool());
    EXPECT_EQ(protocol->param_enable_send.count(9), 0u) << "the model waits for the answer";

    FreeChannel();
    MakeChannelBusy();
    row->GetCheckBox()->click();
    EXPECT_TRUE(Recorded().empty());
    EXPECT_FALSE(row->IsChecked()) << "the box shows the model again";
}

TEST_F(OutputPages, EAsciiPortTakesOnlyAReachablePortAndEditsSendOnlyChanges) {
    struct Case {
        const char* typed;
        bool sent;
    };
    auto protocol = TheEAscii();
    protocol->control_port = 8000;
    protocol->data_port = 8001;
    protocol->health_port = 8002;
    protocol->delimiter_string = ",";
    Panel();
    emit UISignalsAndSlots::Instance().UpdateEthernetAsciiOutputProtocol();
    QLineEdit* port = EAsciiPage().GetPortEdit();
    // Covers text that is no number, both sides of the range 1 to 65535, a negative number, and a
    // port equal to the stored one. Only 9000 and 65535 pass. As the model never changes, each
    // case is compared with 8000, not with the previous case.
    for (const Case& c : {Case{"abc", false}, Case{"0", false}, Case{"65536", false}, Case{"8000", false},
                          Case{"-5", false}, Case{"9000", true}, Case{"65535", true}}) {
        SCOPED_TRACE(c.typed);
        FreeChannel();
        port->setText(c.typed);
        emit port->editingFinished();
        ASSERT_EQ(Recorded().size(), c.sent ? 1u : 0u);
        if (c.sent) {
            const Json::Value body = BodyOf(0);
            // The control port travels as text, while the data and health ports are numbers and
            // come unchanged from the model.
            EXPECT_EQ(body["control_port"].asString(), std::string(c.typed));
            EXPECT_EQ(body["data_port"].asUInt(), 8001u);
            EXPECT_EQ(body["health_port"].asUInt(), 8002u);
            EXPECT_EQ(body["delimiter_string"].asString(), ",");
        } else {
            // A refused text does not stay in the field: the stored port is written back. For the
            // case "8000" this looks the same as leaving it alone.
            EXPECT_EQ(port->text(), "8000");
        }
    }
    FreeChannel();
    // Setting the text from code does not emit editingFinished, so it is emitted by hand. The
    // comma equals the stored delimiter and must not be sent.
    EAsciiPage().GetDelimiterEdit()->setText(",");
    emit EAsciiPage().GetDelimiterEdit()->editingFinished();
    EXPECT_TRUE(Recorded().empty());
    EAsciiPage().GetDelimiterEdit()->setText(";");
    emit EAsciiPage().GetDelimiterEdit()->editingFinished();
    ASSERT_EQ(Recorded().size(), 1u);
    EXPECT_EQ(BodyOf(0)["delimiter_string"].asString(), ";");
    EXPECT_EQ(protocol->delimiter_string, ",");

    protocol->protocol_enable = true;
    emit UISignalsAndSlots::Instance().UpdateEthernetAsciiOutputProtocol();
    // While the protocol runs only the port is locked; the delimiter can still be changed.
    EXPECT_FALSE(port->isEnabled());
    EXPECT_TRUE(EAsciiPage().GetDelimiterEdit()->isEnabled());
}

TEST_F(OutputPages, EAsciiCombosAndFormatTextSendOrShowTheModel) {
    auto protocol = TheEAscii();
    protocol->format = 2;
    // Texts are stored by format index and only index 0 has one. With format 2 chosen, the page
    // has to cope with the missing entry and treat it as an empty text.
    protocol->format_string = {{0, "std"}};
    Panel();
    emit UISignalsAndSlots::Instance().UpdateEthernetAsciiOutputProtocol();
    // No entry for the custom index: an empty text, compared as empty.
    EXPECT_TRUE(EAsciiPage().GetFormatText()->toPlainText().isEmpty());

    EAsciiPage().GetOperateBox()->setCurrentIndex(1);
    ASSERT_EQ(Recorded().size(), 1u);
    EXPECT_EQ(BodyOf(0)["operate"].asUInt(), 1u);
    EXPECT_EQ(protocol->operate, 0u);

    FreeChannel();
    // Going back to 0 is itself a change that the page may send. The channel is freed before it
    // and again after it, so that command neither blocks the next step nor counts in its size
    // check.
    EAsciiPage().GetOperateBox()->setCurrentIndex(0);
    FreeChannel();
    QTextEdit* text = EAsciiPage().GetFormatText();
    text->setPlainText("  <b>%W</b>  ");
    // QTextEdit has no editingFinished signal, so the page takes leaving the field as the end of
    // an edit. The event is delivered directly and synchronously, which needs no real focus and
    // lets one local event object be reused below.
    QEvent focusOut(QEvent::FocusOut);
    QCoreApplication::sendEvent(text, &focusOut);
    ASSERT_EQ(Recorded().size(), 1u);
    const Json::Value items = BodyOf(0)["format_string"];
    // The sensor reads the texts by position: the missing index 1 keeps its place.
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0]["string"].asString(), "std");
    EXPECT_EQ(items[1]["string"].asString(), "");
    EXPECT_EQ(items[2]["string"].asString(), "<b>%W</b>") << "plain text, trimmed";

    FreeChannel();
    // Blanks trim to an empty text, which equals the missing entry, so there is no change to send.
    // The field keeps the blanks as typed, because nothing triggers a redraw.
    text->setPlainText("   ");
    QCoreApplication::sendEvent(text, &focusOut);
    EXPECT_TRUE(Recorded().empty());
    EXPECT_EQ(text->toPlainText(), "   ");

    // Three controls are changed one after another while the channel is busy. Each must return to
    // the model: format 2, operate 0 and an empty format text.
    MakeChannelBusy();
    EAsciiPage().GetFormatBox()->setCurrentIndex(0);
    EAsciiPage().GetOperateBox()->setCurrentIndex(1);
    text->setPlainText("other");
    QCoreApplication::sendEvent(text, &focusOut);
    EXPECT_TRUE(Recorded().empty());
    EXPECT_EQ(EAsciiPage().GetFormatBox()->currentIndex(), 2);
    EXPECT_EQ(EAsciiPage().GetOperateBox()->currentIndex(), 0);
    EXPECT_TRUE(text->toPlainText().isEmpty());
}

// ---- serial port ----

TEST_F(OutputPages, SerialRatesMapBothWaysAndTheRateLocksWhileRunning) {
    struct Case {
        std::uint32_t stored;
        int shown;
    };
    auto protocol = TheSerialAscii();
    Panel();
    // 4800 and 0 are not in the list of rates and fall back to the first entry, 9600. The others
    // map to their place, for example 115200 to index 4. The zero comes last, so the stored rate
    // is 0 for the steps below.
    for (const Case& c : {Case{4800, 0}, Case{9600, 0}, Case{115200, 4}, Case{230400, 5}, Case{0, 0}}) {
        protocol->rate = c.stored;
        Panel().UpdateSerialOutputInfoToUI();
        EXPECT_EQ(SerialPage().GetRateBox()->currentIndex(), c.shown) << c.stored;
        EXPECT_EQ(SerialPage().GetRateBox()->currentText(),
                  c.stored == 4800 || c.stored == 0 ? QString("9600") : QString::number(c.stored));
    }
    // The list has six entries, 0 to 5. An index on either side of it, such as the -1 of an empty
    // combo box, also gives 9600.
    EXPECT_EQ(Ascii::RateOfIndex(-1), 9600u);
    EXPECT_EQ(Ascii::RateOfIndex(6), 9600u);
    EXPECT_TRUE(Recorded().empty());

    // The box stands at 0 after the loop, so moving it to 2 is a real change and sends 38400.
    SerialPage().GetRateBox()->setCurrentIndex(2);
    ASSERT_EQ(Recorded().size(), 1u);
    EXPECT_EQ(BodyOf(0)["rate"].asUInt(), 38400u);
    FreeChannel();
    MakeChannelBusy();
    SerialPage().GetRateBox()->setCurrentIndex(3);
    EXPECT_TRUE(Recorded().empty());
    // Back to index 0, which is how the stored rate of 0 is shown, and not to index 2 from the
    // earlier choice.
    EXPECT_EQ(SerialPage().GetRateBox()->currentIndex(), 0);

    protocol->protocol_enable = true;
    Panel().UpdateSerialOutputInfoToUI();
    EXPECT_FALSE(SerialPage().GetRateBox()->isEnabled());
    EXPECT_TRUE(Panel().GetSerialPortPage()->GetEnableBox()->isChecked());
}

TEST_F(OutputPages, SerialEnableSendsTheSettingsOrShowsTheModel) {
    auto protocol = TheSerialAscii();
    protocol->rate = 19200;
    protocol->map_groups = Outputs();
    protocol->param_enable_send = {{5, true}};
    Panel().UpdateSerialOutputInfoToUI();
    QCheckBox* enable = Panel().GetSerialPortPage()->GetEnableBox();
    enable->click();
    ASSERT_EQ(Recorded().size(), 1u);
    const Json::Value body = BodyOf(0);
    EXPECT_TRUE(body["enable"].asBool());
    EXPECT_EQ(body["rate"].asUInt(), 19200u);
    // Enable passes on the stored switches as they are: one entry, although three rows are shown.
    // A click on a row, in contrast, sends an entry for each shown row.
    ASSERT_EQ(body["param_enable_send"].size(), 1u);
    EXPECT_FALSE(protocol->enable);
    FreeChannel();
    // The idle click left the box checked. It is unchecked by hand so that the busy click checks
    // it again and the page has something to take back.
    enable->setChecked(false);
    MakeChannelBusy();
    enable->click();
    EXPECT_TRUE(Recorded().empty());
    EXPECT_FALSE(enable->isChecked());
}

TEST_F(OutputPages, SerialTextEditsSendOnlyChangesAndGoBackWhenBusy) {
    struct Case {
        const char* name;
        // A pointer to the getter rather than to the widget, so the table can be built without
        // touching the page and the field is fetched inside the loop.
        QLineEdit* (Ascii::*edit)() const;
        const char* key;
    };
    auto protocol = TheSerialAscii();
    protocol->delimiter_string = ",";
    // These are four visible characters, backslash r backslash n, and not a carriage return and a
    // line feed.
    protocol->termination_string = "\\r\\n";
    protocol->invalid_value_string = "NaN";
    protocol->format = 2;  // custom: the format text is editable
    Panel().UpdateSerialOutputInfoToUI();
    for (const Case& c : {Case{"delimiter", &Ascii::GetDelimiterEdit, "delimiter_string"},
                          Case{"termination", &Ascii::GetTerminationEdit, "termination_string"},
                          Case{"invalid value", &Ascii::GetInvalidValueEdit, "invalid_value_string"}}) {
        SCOPED_TRACE(c.name);
        QLineEdit* edit = (SerialPage().*c.edit)();
        // Taken before anything is typed, so it is the model's text as the page displays it. The
        // busy part below compares against this.
        const QString stored = edit->text();
        FreeChannel();
        emit edit->editingFinished();
        EXPECT_TRUE(Recorded().empty()) << "unchanged text";

        edit->setText("#");
        emit edit->editingFinished();
        ASSERT_EQ(Recorded().size(), 1u);
        const Json::Value body = BodyOf(0);
        EXPECT_EQ(body[c.key].asString(), "#");
        // The edited field carries the new text and the others keep theirs. In the termination
        // case, for example, the delimiter must still go out as a comma.
        EXPECT_EQ(body["delimiter_string"].asString(), c.key == std::string("delimiter_string") ? "#" : ",");
        EXPECT_EQ(body["invalid_value_string"].asString(),
                  c.key == std::string("invalid_value_string") ? "#" : "NaN");

        FreeChannel();
        MakeChannelBusy();
        // The field holds "#" from the idle part, and "?" is typed over it. Falling back to the
        // previous text would give "#"; the page must show the stored text instead.
        edit->setText("?");
        emit edit->editingFinished();
        EXPECT_TRUE(Recorded().empty());
        EXPECT_EQ(edit->text(), stored) << "the model's text again";
    }
    EXPECT_EQ(protocol->delimiter_string, ",") << "the page never writes the shared object";

    FreeChannel();
    QTextEdit* text = SerialPage().GetFormatText();
    text->setPlainText(" %W;%H ");
    QEvent focusOut(QEvent::FocusOut);
    QCoreApplication::sendEvent(text, &focusOut);
    ASSERT_EQ(Recorded().size(), 1u);
    bool found = false;
    // The body is kept in a named variable because the loop below runs over a reference into it.
    // Looping over BodyOf(0)["format_string"] directly would leave that reference pointing into a
    // temporary already destroyed.
    const Json::Value formatBody = BodyOf(0);
    for (const Json::Value& item : formatBody["format_string"]) {
        found = found || item["string"].asString() == "%W;%H";
    }
    EXPECT_TRUE(found) << "the custom text, trimmed";
}

// ---- digital outputs ----

TEST_F(OutputPages, DigitalBlocksFollowTriggerSignalAndSchedule) {
    // The three model fields that decide the layout, followed by the visibility expected for each
    // block of the page.
    struct Case {
        std::uint32_t trigger;
        std::uint32_t signal;
        bool scheduled;
        bool assertOn, configuration, signalRow, scheduledBox, pulse, delay;
    };
    auto protocol = TheDigital(3);
    Panel();
    DigitalOutput& page = Digital(3);
    // Visibility is measured relative to the digital page, because the panel itself still shows
    // its first page, Ethernet.
    const QWidget* top = &page;
    // With trigger 0, signal 0 shows everything, and the delay only while scheduling is on; signal
    // 1 hides the schedule, the pulse width and the delay. Triggers 1 and 2 leave just the pulse
    // width, whatever the signal. Trigger 4 shows the signal row without the assert choice and
    // keeps the pulse width even with signal 1, which is where it differs from trigger 0.
    for (const Case& c : {Case{0, 0, true, true, true, true, true, true, true},
                          Case{0, 0, false, true, true, true, true, true, false},
                          Case{0, 1, true, true, true, true, false, false, false},
                          Case{1, 1, true, false, true, false, false, true, false},
                          Case{2, 0, true, false, true, false, false, true, false},
                          // Alignment hides the whole configuration frame.
                          Case{3, 0, true, false, false, false, false, false, false},
                          Case{4, 1, true, false, true, true, false, true, false},
                          Case{4, 0, true, false, true, true, true, true, true}}) {
        SCOPED_TRACE(std::to_string(c.trigger) + "/" + std::to_string(c.signal) + "/" +
                     std::to_string(c.scheduled));
        protocol->trigger_event = c.trigger;
        protocol->signal = c.signal;
        protocol->scheduled_enable = c.scheduled;
        emit UISignalsAndSlots::Instance().UpdateDigitalOutputProtocol(3);
        EXPECT_EQ(page.GetAssertOnBox()->isVisibleTo(top), c.assertOn);
        EXPECT_EQ(page.GetOutputFrame()->isVisibleTo(top), c.assertOn);
        EXPECT_EQ(page.GetConfigurationFrame()->isVisibleTo(top), c.configuration);
        EXPECT_EQ(page.GetSignalBox()->isVisibleTo(top), c.signalRow);
        EXPECT_EQ(page.GetScheduledBox()->isVisibleTo(top), c.scheduledBox);
        EXPECT_EQ(page.GetPulseWidthBlock()->isVisibleTo(top), c.pulse);
        EXPECT_EQ(page.GetDelayBlock()->isVisibleTo(top), c.delay);
        // Enable, invert and the trigger choice stay visible in each of these cases. Otherwise
        // trigger 3 could hide the very box needed to choose another trigger.
        EXPECT_TRUE(page.GetEnableBox()->isVisibleTo(top));
        EXPECT_TRUE(page.GetInvertBox()->isVisibleTo(top));
        EXPECT_TRUE(page.GetTriggerEventBox()->isVisibleTo(top));
    }
    EXPECT_TRUE(Recorded().empty());
}

// Hides the tool tip at once (hideText only starts its fade).
void HideToolTipNow() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // Qt's tool tip window is a private class, so it can only be recognised by its class name
        // among the top-level widgets.
        if (window->inherits("QTipLabel")) {
            window->hide();
        }
    }
}

TEST_F(OutputPages, DigitalControlsSendTheWholeLineOrShowTheModel) {
    auto protocol = TheDigital(4);
    // The channel goes into the command from this field, so it is set here and the check below
    // expects 4.
    protocol->channel = 4;
    protocol->pulsed_width_min = 10;
    protocol->pulsed_width_max = 5000;
    protocol->pulsed_width = 100;
    protocol->scheduled_enable = true;
    protocol->scheduled_time_value = 250;
    protocol->scheduled_encoder_value = 7;
    protocol->param_enable_send = {{3, true}};
    Panel();
    DigitalOutput& page = Digital(4);
    page.UpdateProtocolInfoToUI();

    // One control each: the edit to perform, the key it must change, and the value expected under
    // that key. Switches are compared as numbers, so true is 1 and false is 0.
    struct Case {
        const char* what;
        std::function<void()> act;
        const char* key;
        Json::UInt64 expected;
    };
    // Each edit differs from the model, since a Qt combo box or check box set to what it already
    // shows emits no change. The delay is expected under the time key because the model's delay
    // domain is 0 and every case starts from a fresh redraw, after the domain case too.
    const std::vector<Case> cases = {
        {"enable", [&] { page.GetEnableBox()->click(); }, "enable", true},
        {"trigger", [&] { page.GetTriggerEventBox()->setCurrentIndex(2); }, "trigger_event", 2},
        {"assert", [&] { page.GetAssertOnBox()->setCurrentIndex(3); }, "assert_on", 3},
        {"signal", [&] { page.GetSignalBox()->setCurrentIndex(1); }, "signal", 1},
        {"domain", [&] { page.GetDelayDomainBox()->setCurrentIndex(1); }, "scheduled_type", 1},
        {"scheduled", [&] { page.GetScheduledBox()->click(); }, "scheduled_enable", false},
        {"invert", [&] { page.GetInvertBox()->click(); }, "invert_output_signal", true},
        {"pulse box",
         [&] {
             page.GetPulseWidthBox()->setValue(300);
             emit page.GetPulseWidthBox()->editingFinished();
         },
         "pulsed_width", 300},
        {"delay",
         [&] {
             page.GetDelayBox()->setValue(900);
             emit page.GetDelayBox()->editingFinished();
         },
         "scheduled_time_value", 900},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FreeChannel();
        // Clears what the previous case left on the page. Without it, the signal chosen in one
        // case would still be set in the next and travel along in its command.
        page.UpdateProtocolInfoToUI();
        c.act();
        ASSERT_EQ(Recorded().size(), 1u);
        const Json::Value body = BodyOf(0);
        EXPECT_EQ(body[c.key].asLargestUInt(), c.expected);
        EXPECT_EQ(body["channel"].asUInt(), 4u);
        EXPECT_EQ(body["pulsed_width_max"].asUInt(), 5000u);
        EXPECT_EQ(body["param_enable_send"].size(), 1u);
        // The shared object is untouched until the answer.
        EXPECT_EQ(protocol->trigger_event, 0u);
        // Sending must leave the model alone. The stored values change when the answer arrives,
        // and none arrives in this test.
        EXPECT_EQ(protocol->pulsed_width, 100u);
        EXPECT_FALSE(protocol->enable);

        FreeChannel();
        // The same edit runs a second time, so the controls must first return to the model.
        // Choosing trigger 2 in a box that already shows 2 would emit nothing, and the busy path
        // would not run.
        page.UpdateProtocolInfoToUI();
        MakeChannelBusy();
        // A tip left from an earlier step would spoil the check below, which looks for a visible
        // tip carrying the busy notice.
        HideToolTipNow();
        c.act();
        EXPECT_TRUE(Recorded().empty());
        EXPECT_FALSE(QToolTip::isVisible() && QToolTip::text() == BusyEditNoticeText())
            << "a busy channel is not reported";
        EXPECT_FALSE(page.GetEnableBox()->isChecked());
        EXPECT_EQ(page.GetTriggerEventBox()->currentIndex(), 0);
        EXPECT_EQ(page.GetSignalBox()->currentIndex(), 0);
        // Busy must bring back the model, not a default: scheduling is on again, the pulse width
        // is 100 and the delay is 250, whichever control was touched.
        EXPECT_TRUE(page.GetScheduledBox()->isChecked());
        EXPECT_EQ(page.GetPulseWidthBox()->value(), 100);
        EXPECT_EQ(page.GetDelayBox()->value(), 250);
    }
}

TEST_F(OutputPages, DigitalSliderSendsOnceOnReleaseAndFarDelaysStayUntilEdited) {
    auto protocol = TheDigital(3);
    protocol->pulsed_width_min = 0;
    protocol->pulsed_width_max = 1000;
    protocol->pulsed_width = 100;
    protocol->scheduled_enable = true;
    protocol->scheduled_type = 1;
    // Larger than a 32-bit integer can hold and than the box's limit of 100000000. The box must
    // stop at that limit; a plain narrowing would show an unrelated number.
    protocol->scheduled_encoder_value = 5000000000ull;
    Panel();
    DigitalOutput& page = Digital(3);
    page.UpdateProtocolInfoToUI();
    EXPECT_EQ(page.GetDelayBox()->value(), 100000000) << "at the limit, not wrapped";
    EXPECT_EQ(page.GetDelayUnitLabel()->text(), "mm");
    // The box shows 100000000 but the model holds 5000000000. Leaving the field without an edit
    // must not count this difference as a change, or just passing through would overwrite the
    // stored delay.
    emit page.GetDelayBox()->editingFinished();
    EXPECT_TRUE(Recorded().empty()) << "an unedited delay is not sent";

    // Moving the slider updates the number box at once but sends nothing. Otherwise one drag would
    // put a command on the exclusive channel for each step.
    for (int value : {200, 300, 400}) {
        page.GetPulseWidthSlider()->setValue(value);
        EXPECT_EQ(page.GetPulseWidthBox()->value(), value);
    }
    EXPECT_TRUE(Recorded().empty());
    emit page.GetPulseWidthSlider()->sliderReleased();
    ASSERT_EQ(Recorded().size(), 1u);
    const Json::Value body = BodyOf(0);
    EXPECT_EQ(body["pulsed_width"].asUInt(), 400u);
    // The pulse command also carries the delay, and it must be the stored value rather than the
    // limited one in the box.
    EXPECT_EQ(body["scheduled_encoder_value"].asUInt64(), 5000000000ull);

    FreeChannel();
    // The redraw puts the slider back to the stored 100, so this release finds nothing changed.
    page.UpdateProtocolInfoToUI();
    emit page.GetPulseWidthSlider()->sliderReleased();
    EXPECT_TRUE(Recorded().empty()) << "no change, nothing sent";
}

// The serial and digital rows send like the Ethernet ones and go back on the model when busy.
TEST_F(OutputPages, SerialAndDigitalOutputChecksSendTheShownRowsOrGoBack) {
    // The tree and the redraw are functions, so they are evaluated when used and the same loop can
    // serve both pages.
    struct Case {
        const char* page;
        std::function<RibbonTreeWidget*()> tree;
        std::function<void()> redraw;
    };
    TheSerialAscii()->map_groups = Outputs();
    TheSerialAscii()->param_enable_send = {{5, true}};
    TheDigital(3)->map_groups = Outputs();
    TheDigital(3)->param_enable_send = {{5, true}};
    Panel();
    const std::vector<Case> cases = {
        {"serial", [&] { return SerialPage().GetOutputTree(); },
         [&] { Panel().UpdateSerialOutputInfoToUI(); }},
        {"digital", [&] { return Digital(3).GetOutputTree(); }, [&] { Digital(3).UpdateProtocolInfoToUI(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        FreeChannel();
        c.redraw();
        // The second child of the first group is Height, id 3, which has no stored switch and
        // therefore starts unchecked.
        auto* row = dynamic_cast<CheckBoxTreeWidgetItem*>(c.tree()->topLevelItem(0)->child(1));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->GetOutputId(), 3u);
        row->GetCheckBox()->click();
        ASSERT_EQ(Recorded().size(), 1u);
        const Json::Value switches = BodyOf(0)["param_enable_send"];
        // The ids are 3, 5 and 9. Id 3 is on because it was just clicked and 5 because it is
        // stored as on; 9 goes out as well, though it has no stored entry.
        ASSERT_EQ(switches.size(), 3u);
        EXPECT_EQ(switches[0]["id"].asUInt64(), 3u);
        EXPECT_TRUE(switches[0]["enable_send"].asBool());
        EXPECT_TRUE(switches[1]["enable_send"].asBool());
        FreeChannel();
        c.redraw();
        // The row is looked up again because a redraw may replace the tree items, and the old
        // pointer must not be used afterwards.
        row = dynamic_cast<CheckBoxTreeWidgetItem*>(c.tree()->topLevelItem(0)->child(1));
        EXPECT_FALSE(row->IsChecked()) << "the model did not change";
        MakeChannelBusy();
        row->GetCheckBox()->click();
        EXPECT_TRUE(Recorded().empty());
        EXPECT_FALSE(row->IsChecked());
    }
}

// The output tree as drawn: group names, then per output its name, id and switch.
std::vector<std::vector<QString>> Drawn(QTreeWidget* tree) {
    // A row becomes a text such as "Width/9/on/9". The id appears twice on purpose: once as
    // displayed in column 2 and once as held by the row, which is what a click would send.
    std::vector<std::vector<QString>> groups;
    for (int g = 0; g < tree->topLevelItemCount(); ++g) {
        QTreeWidgetItem* group = tree->topLevelItem(g);
        std::vector<QString> shown{group->text(0)};
        for (int i = 0; i < group->childCount(); ++i) {
            auto* row = dynamic_cast<CheckBoxTreeWidgetItem*>(group->child(i));
            // A child of another class gives "?", so the comparison fails with a readable
            // difference instead of crashing on a null pointer.
            shown.push_back(row == nullptr ? "?"
                                           : row->text(1) + "/" + row->text(2) + "/" +
                                                 (row->IsChecked() ? "on" : "off") + "/" +
                                                 QString::number(row->GetOutputId()));
        }
        groups.push_back(shown);
    }
    return groups;
}

// What a tree drawn from nothing shows for the model.
std::vector<std::vector<QString>> Expected(const MapGroups<ParameterMapEntity>& model,
                                           const ParamEnableSend& switches) {
    // Builds the same texts as Drawn, but straight from the model. Empty groups are skipped and
    // the outputs keep the order of the model, so comparing the two also checks the order of the
    // rows.
    std::vector<std::vector<QString>> groups;
    for (const auto& [type, group] : model) {
        if (group.second.empty()) {
            continue;
        }
        std::vector<QString> shown{QString::fromStdString(group.first)};
        for (const auto& output : group.second) {
            // An output without an entry counts as off, the same as one stored as false.
            const auto flag = switches.find(output.param_id);
            const bool on = flag != switches.end() && flag->second;
            shown.push_back(QString::fromStdString(output.show_name) + "/" +
                            QString::number(output.param_id) + "/" + (on ? "on" : "off") + "/" +
                            QString::number(output.param_id));
        }
        groups.push_back(shown);
    }
    return groups;
}

TEST_F(OutputPages, RedrawsShowTheModelOnTheRowsTheyKeepOrMakeAnew) {
    // Adds 60 outputs with ids 100 to 159 to the three from Outputs(). That makes the tree long
    // enough to scroll and gives 63 switches in total.
    MapGroups<ParameterMapEntity> many = Outputs();
    for (std::uint64_t id = 100; id < 160; ++id) {
        many[EMapGroupType_State].second.push_back({"Output " + std::to_string(id), id});
    }
    many[EMapGroupType_State].first = "State";
    // The groups and switches point into the live protocol objects, so assigning through them
    // changes the model the page draws. The objects must stay in the manager for as long as this
    // table is used.
    struct Page {
        const char* name;
        MapGroups<ParameterMapEntity>* groups;
        ParamEnableSend* switches;
        std::function<RibbonTreeWidget*()> tree;
        std::function<void()> redraw;
        // The serial page returns to the top after a redraw; the other two stay where the user had
        // scrolled.
        bool keepsScroll;
    };
    Panel();
    const std::vector<Page> pages = {
        {"ethernet ascii", &TheEAscii()->map_groups, &TheEAscii()->param_enable_send,
         [&] { return EAsciiPage().GetOutputTree(); }, [&] { EAsciiPage().UpdateProtocolInfoToUI(nullptr); },
         true},
        {"serial", &TheSerialAscii()->map_groups, &TheSerialAscii()->param_enable_send,
         [&] { return SerialPage().GetOutputTree(); }, [&] { Panel().UpdateSerialOutputInfoToUI(); }, false},
        {"digital", &TheDigital(3)->map_groups, &TheDigital(3)->param_enable_send,
         [&] { return Digital(3).GetOutputTree(); }, [&] { Digital(3).UpdateProtocolInfoToUI(); }, true},
    };
    for (const Page& page : pages) {
        SCOPED_TRACE(page.name);
        QTreeWidget* tree = page.tree();
        tree->window()->show();
        *page.groups = many;
        *page.switches = {{9, true}, {120, true}};
        page.redraw();
        ASSERT_EQ(Drawn(tree), Expected(*page.groups, *page.switches));
        // Remembered to compare identity later: the same pointer after the redraw means the row
        // was kept and not made anew.
        QTreeWidgetItem* kept = tree->topLevelItem(0)->child(3);

        // The same outputs with other switches: the rows stay and show the
        // model, not what the user clicked; nothing stays selected.
        static_cast<CheckBoxTreeWidgetItem*>(tree->topLevelItem(0)->child(0))->SetChecked(true);
        tree->setCurrentItem(kept);
        // Set after the current item, because making an item current can scroll the tree by
        // itself. Half of the maximum is neither the top nor the end, so a jump to either one is
        // noticed.
        tree->verticalScrollBar()->setValue(tree->verticalScrollBar()->maximum() / 2);
        const int scrolled = tree->verticalScrollBar()->value();
        // Without a scrollable range, the checks below would compare 0 with 0 and prove nothing.
        ASSERT_GT(scrolled, 0);
        *page.switches = {{3, true}, {5, true}, {159, true}};
        page.redraw();
        EXPECT_EQ(Drawn(tree), Expected(*page.groups, *page.switches));
        EXPECT_EQ(tree->topLevelItem(0)->child(3), kept);
        // The current item was set just above, so the redraw itself must clear it even though the
        // row survives.
        EXPECT_EQ(tree->currentItem(), nullptr);
        EXPECT_TRUE(tree->selectedItems().isEmpty());
        EXPECT_EQ(tree->verticalScrollBar()->value(), page.keepsScroll ? scrolled : 0);
        EXPECT_TRUE(Recorded().empty()) << "a redraw never sends";

        // A renamed output, an output gone and one back, a group gone and back.
        (*page.groups)[EMapGroupType_State].second[2].show_name = "Renamed";
        page.redraw();
        EXPECT_EQ(Drawn(tree), Expected(*page.groups, *page.switches));
        auto& values = (*page.groups)[EMapGroupType_MeasureValue].second;
        // A copy, not a reference: pop_back destroys the element, and it is put back a few lines
        // later.
        const ParameterMapEntity height = values.back();
        values.pop_back();
        page.redraw();
        EXPECT_EQ(Drawn(tree), Expected(*page.groups, *page.switches));
        values.push_back(height);
        // Copied before the erase so that the identical group can return. The redraw in between
        // has to remove a whole top-level row.
        const auto decisions = (*page.groups)[EMapGroupType_MeasureDecision];
        page.groups->erase(EMapGroupType_MeasureDecision);
        page.redraw();
        EXPECT_EQ(Drawn(tree), Expected(*page.groups, *page.switches));
        (*page.groups)[EMapGroupType_MeasureDecision] = decisions;
        page.redraw();
        EXPECT_EQ(Drawn(tree), Expected(*page.groups, *page.switches));

        // A click on a kept row still sends every shown switch.
        auto* row = dynamic_cast<CheckBoxTreeWidgetItem*>(tree->topLevelItem(0)->child(0));
        ASSERT_NE(row, nullptr);
        row->GetCheckBox()->click();
        ASSERT_EQ(Recorded().size(), 1u);
        // 60 added outputs, two values and one decision make 63. The count would be off if rows
        // removed and brought back were lost or listed twice.
        EXPECT_EQ(BodyOf(0)["param_enable_send"].size(), 63u);
        // Releases the channel and empties the list, so the next page starts idle and its checks
        // for no sending hold.
        FreeChannel();
    }
}

// ---- field-bus pages ----

TEST_F(OutputPages, FieldBusPagesShowTheProjectAddressAndTheMapAndByteOrderWaitsForTheAnswer) {
    // Set before the first redraw, because the labels take the project's address once and keep it.
    FrontendProject::Instance().ip_address = "192.168.3.7";
    FrontendProject::Instance().mask_address = "255.255.255.0";
    auto profinet = Object<ProfinetProtocol>(EProtocolType_Ethernet, EThernetSubType_Profinet);
    // The name contains an image tag. The label must show it literally, which the plain text
    // format below guarantees.
    profinet->protocol_name = "line-7 <img src=\":/x.png\">";
    profinet->map_groups[EMapGroupType_MeasureValue] = {"Values", {{"Width", 12, 3, "float"}}};
    auto ethernetIp = Object<EthernetIpProtocol>(EProtocolType_Ethernet, EThernetSubType_EthernetIp);
    ethernetIp->byte_order = 1;
    Panel().UpdateToolOutputInfoToUI();
    Profinet& page = *Ethernet().GetProfinetPage();
    EXPECT_EQ(page.GetDeviceNameLabel()->text(), "line-7 <img src=\":/x.png\">");
    EXPECT_EQ(page.GetDeviceNameLabel()->textFormat(), Qt::PlainText) << "the sensor's text is no markup";
    EXPECT_EQ(page.GetIpLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(page.GetIpLabel()->text(), "192.168.3.7");
    EXPECT_EQ(page.GetMaskLabel()->text(), "255.255.255.0");
    ASSERT_EQ(page.GetMapTree()->topLevelItemCount(), 1);
    EXPECT_EQ(page.GetMapTree()->topLevelItem(0)->child(0)->text(1), "12");
    EXPECT_EQ(page.GetMapTree()->topLevelItem(0)->child(0)->text(2), "float");

    // Filled once: a later change of the project's address leaves the labels.
    FrontendProject::Instance().ip_address = "10.0.0.9";
    FrontendProject::Instance().mask_address = "255.0.0.0";
    // A redraw of the PROFINET page after the address has changed. The labels must keep the first
    // values.
    emit UISignalsAndSlots::Instance().UpdateEthernetProfinetOutputProtocol();
    EXPECT_EQ(page.GetIpLabel()->text(), "192.168.3.7");
    EXPECT_EQ(page.GetMaskLabel()->text(), "255.255.255.0");
    // The project object is shared, so the first address is put back before the EtherNet/IP page
    // is compared with it.
    FrontendProject::Instance().ip_address = "192.168.3.7";
    FrontendProject::Instance().mask_address = "255.255.255.0";

    EthernetIp& eip = *Ethernet().GetEthernetIpPage();
    EXPECT_EQ(eip.GetByteOrderBox()->currentIndex(), 1);
    EXPECT_EQ(eip.GetIpLabel()->text(), "192.168.3.7");
    // The box shows 1 from the model, so choosing 0 is a real change. The command carries 0 while
    // the stored order stays at 1.
    eip.GetByteOrderBox()->setCurrentIndex(0);
    ASSERT_EQ(Recorded().size(), 1u);
    EXPECT_EQ(BodyOf(0)["byte_order"].asUInt64(), 0u);
    EXPECT_EQ(ethernetIp->byte_order, 1) << "the model waits for the answer";
    FreeChannel();
    // Brings the box back to 1 from the object passed in. Without this it would still show 0, and
    // choosing 0 again would emit no signal, so the busy path would stay untested.
    eip.UpdateProtocolInfoToUI(ethernetIp);
    MakeChannelBusy();
    eip.GetByteOrderBox()->setCurrentIndex(0);
    EXPECT_TRUE(Recorded().empty());
    EXPECT_EQ(eip.GetByteOrderBox()->currentIndex(), 1);
}

TEST_F(OutputPages, APageGivenAnObjectOfAnotherKindIsDisabledAndDoesNotSend) {
    Panel();
    // A Modbus object handed to the PROFINET page. The page has to notice the wrong class and
    // disable itself, just as the EtherNet/IP page does for null.
    auto wrong = ProtocolManager::CreateProtocol(EThernetSubType_Modbus);
    Ethernet().GetProfinetPage()->UpdateProtocolInfoToUI(wrong);
    EXPECT_FALSE(Ethernet().GetProfinetPage()->isEnabled());
    Ethernet().GetEthernetIpPage()->UpdateProtocolInfoToUI(nullptr);
    EXPECT_FALSE(Ethernet().GetEthernetIpPage()->isEnabled());
    ModbusPage().UpdateProtocolInfoToUI(
        Object<ProfinetProtocol>(EProtocolType_Ethernet, EThernetSubType_Profinet));
    EXPECT_FALSE(ModbusPage().isEnabled());
    // Qt ignores click() on a disabled button, and disabling the page disables its boxes, so
    // nothing can go out.
    ModbusPage().GetCacheBox()->click();
    EXPECT_TRUE(Recorded().empty());
}

// ---- every control of every page ----

// The keys each settings command carries besides the common command keys.
std::set<std::string> OwnKeys(const Json::Value& body) {
    // Leaves out the five keys common to the commands, so that the rest can be compared as a set.
    // A setting missing from the command then fails the test just as an unexpected one does.
    std::set<std::string> keys;
    for (const std::string& key : body.getMemberNames()) {
        if (key != "group" && key != "name" && key != "description" && key != "guid" &&
            key != "run_time_guid") {
            keys.insert(key);
        }
    }
    return keys;
}

// Idle: one command of the page's protocol with its whole settings, the model
// untouched. Busy: nothing goes out and the control shows the model again.
TEST_F(OutputPages, EveryControlSendsTheWholeSettingsOrShowsTheModelWhenBusy) {
    const std::set<std::string> modbusKeys{"enable", "little_endian", "server_port", "enable_cache"};
    const std::set<std::string> asciiKeys{"enable",
                                          "format",
                                          "format_string",
                                          "delimiter_string",
                                          "termination_string",
                                          "invalid_value_string",
                                          "param_enable_send"};
    // Ethernet ASCII and the serial port share seven keys. The first adds operate and its three
    // ports, the second only the rate.
    std::set<std::string> eAsciiKeys = asciiKeys;
    eAsciiKeys.insert({"operate", "control_port", "data_port", "health_port"});
    std::set<std::string> serialKeys = asciiKeys;
    serialKeys.insert("rate");
    const std::set<std::string> digitalKeys{"channel",
                                            "enable",
                                            "trigger_event",
                                            "assert_on",
                                            "signal",
                                            "pulsed_width",
                                            "pulsed_width_min",
                                            "pulsed_width_max",
                                            "scheduled_enable",
                                            "scheduled_type",
                                            "scheduled_time_value",
                                            "scheduled_encoder_value",
                                            "invert_output_signal",
                                            "param_enable_send"};

    auto modbus = TheModbus();
    modbus->server_port = 10051;
    // The raw pointers only borrow the objects, and the temporary shared pointers are gone before
    // the loop runs; the manager keeps the objects alive.
    for (AsciiProtocolCommon* ascii : {static_cast<AsciiProtocolCommon*>(TheEAscii().get()),
                                       static_cast<AsciiProtocolCommon*>(TheSerialAscii().get())}) {
        // Each format index has its own text. The boxes stand at format 0, so "std" is what the
        // format fields must show again after a refused edit.
        ascii->format_string = {{0, "std"}, {1, "stamp"}, {2, "%W"}};
        ascii->delimiter_string = ",";
        ascii->termination_string = "\\r\\n";
        ascii->invalid_value_string = "NaN";
        ascii->map_groups = Outputs();
        // With every switch on, the rows and the select-all box start checked, and a click always
        // means switching off.
        ascii->param_enable_send = {{3, true}, {5, true}, {9, true}};
    }
    auto eascii = TheEAscii();
    eascii->control_port = 8000;
    eascii->data_port = 8001;
    eascii->health_port = 8002;
    auto serial = TheSerialAscii();
    // Shown as index 1 in the rate box, which is what the serial rate case checks for.
    serial->rate = 19200;
    auto digital = TheDigital(3);
    digital->channel = 3;
    digital->pulsed_width_min = 0;
    digital->pulsed_width_max = 1000;
    digital->pulsed_width = 100;
    // Keeps the delay controls in use, with 250 as the value they must return to.
    digital->scheduled_enable = true;
    digital->scheduled_time_value = 250;
    digital->map_groups = Outputs();
    digital->param_enable_send = {{3, true}, {5, true}, {9, true}};
    Panel();

    const auto edit = [](QLineEdit* line, const QString& text) {
        line->setText(text);
        emit line->editingFinished();
    };
    // The text field reports the end of an edit through a lost focus, so the event is sent
    // straight to it; this works whether or not the field has the focus.
    const auto leaveText = [](QTextEdit* text, const QString& typed) {
        text->setPlainText(typed);
        QEvent focusOut(QEvent::FocusOut);
        QCoreApplication::sendEvent(text, &focusOut);
    };
    // Looks up the first output row on every call, because the redraws between the steps may
    // replace the items.
    const auto row = [](RibbonTreeWidget* tree) {
        return dynamic_cast<CheckBoxTreeWidgetItem*>(tree->topLevelItem(0)->child(0));
    };
    // Choosing a protocol sends nothing; the click on Enable does. Both are done in one step so
    // that the click reaches the intended protocol after each redraw.
    const auto enableThrough = [this](int index) {
        Ethernet().GetProtocolBox()->setCurrentIndex(index);
        Ethernet().GetEnableBox()->click();
    };

    struct Case {
        const char* control;
        const char* guid;
        // Null for PROFINET and EtherNet/IP, whose key sets are declared after this table; the
        // loop picks the set by the guid.
        const std::set<std::string>* keys;
        std::function<void()> act;
        // True while the control shows the model's value. It is used twice: after the redraw, to
        // prove that the case starts from the model, and after the refused edit.
        std::function<bool()> showsModel;
    };
    // Each edit must move its control away from the model's value. An edit to the same value would
    // emit no signal or be dropped as unchanged, and the check for one command would fail.
    const std::vector<Case> cases = {
        {"Modbus Little Endian", command::ModbusControlCmd::kGuid, &modbusKeys,
         [&] { ModbusPage().GetLittleEndianBox()->click(); },
         [&] { return !ModbusPage().GetLittleEndianBox()->isChecked(); }},
        {"Modbus Cache", command::ModbusControlCmd::kGuid, &modbusKeys,
         [&] { ModbusPage().GetCacheBox()->click(); },
         [&] { return !ModbusPage().GetCacheBox()->isChecked(); }},
        {"Modbus port", command::ModbusControlCmd::kGuid, &modbusKeys,
         [&] {
             ModbusPage().GetPortBox()->setValue(1502);
             emit ModbusPage().GetPortBox()->editingFinished();
         },
         [&] { return ModbusPage().GetPortBox()->value() == 10051; }},
        {"Modbus Enable", command::ModbusControlCmd::kGuid, &modbusKeys, [&] { enableThrough(0); },
         [&] { return !Ethernet().GetEnableBox()->isChecked(); }},
        {"EAscii operate", command::EthernetAsciiControlCmd::kGuid, &eAsciiKeys,
         [&] { EAsciiPage().GetOperateBox()->setCurrentIndex(1); },
         [&] { return EAsciiPage().GetOperateBox()->currentIndex() == 0; }},
        {"EAscii format", command::EthernetAsciiControlCmd::kGuid, &eAsciiKeys,
         [&] { EAsciiPage().GetFormatBox()->setCurrentIndex(1); },
         [&] { return EAsciiPage().GetFormatBox()->currentIndex() == 0; }},
        {"EAscii delimiter", command::EthernetAsciiControlCmd::kGuid, &eAsciiKeys,
         [&] { edit(EAsciiPage().GetDelimiterEdit(), ";"); },
         [&] { return EAsciiPage().GetDelimiterEdit()->text() == ","; }},
        {"EAscii termination", command::EthernetAsciiControlCmd::kGuid, &eAsciiKeys,
         [&] { edit(EAsciiPage().GetTerminationEdit(), "#"); },
         [&] { return EAsciiPage().GetTerminationEdit()->text() == "\\r\\n"; }},
        {"EAscii invalid value", command::EthernetAsciiControlCmd::kGuid, &eAsciiKeys,
         [&] { edit(EAsciiPage().GetInvalidValueEdit(), "-"); },
         [&] { return EAsciiPage().GetInvalidValueEdit()->text() == "NaN"; }},
        {"EAscii port", command::EthernetAsciiControlCmd::kGuid, &eAsciiKeys,
         [&] { edit(EAsciiPage().GetPortEdit(), "9000"); },
         [&] { return EAsciiPage().GetPortEdit()->text() == "8000"; }},
        {"EAscii format text", command::EthernetAsciiControlCmd::kGuid, &eAsciiKeys,
         [&] { leaveText(EAsciiPage().GetFormatText(), "%H"); },
         [&] { return EAsciiPage().GetFormatText()->toPlainText() == "std"; }},
        {"EAscii output check", command::EthernetAsciiControlCmd::kGuid, &eAsciiKeys,
         [&] { row(EAsciiPage().GetOutputTree())->GetCheckBox()->click(); },
         [&] { return row(EAsciiPage().GetOutputTree())->IsChecked(); }},
        {"EAscii select-all", command::EthernetAsciiControlCmd::kGuid, &eAsciiKeys,
         [&] { EAsciiPage().GetSelectAllBox()->click(); },
         [&] { return EAsciiPage().GetSelectAllBox()->isChecked(); }},
        {"EAscii Enable", command::EthernetAsciiControlCmd::kGuid, &eAsciiKeys, [&] { enableThrough(1); },
         [&] { return !Ethernet().GetEnableBox()->isChecked(); }},
        {"PROFINET Enable", command::ProfinetControlCmd::kGuid, nullptr, [&] { enableThrough(2); },
         [&] { return !Ethernet().GetEnableBox()->isChecked(); }},
        {"EtherNet/IP Enable", command::EthernetIpControlCmd::kGuid, nullptr, [&] { enableThrough(3); },
         [&] { return !Ethernet().GetEnableBox()->isChecked(); }},
        {"EtherNet/IP byte order", command::EthernetIpControlCmd::kGuid, nullptr,
         [&] { Ethernet().GetEthernetIpPage()->GetByteOrderBox()->setCurrentIndex(1); },
         [&] { return Ethernet().GetEthernetIpPage()->GetByteOrderBox()->currentIndex() == 0; }},
        {"serial rate", command::SerialPortAsciiControlCmd::kGuid, &serialKeys,
         [&] { SerialPage().GetRateBox()->setCurrentIndex(4); },
         [&] { return SerialPage().GetRateBox()->currentIndex() == 1; }},
        {"serial format", command::SerialPortAsciiControlCmd::kGuid, &serialKeys,
         [&] { SerialPage().GetFormatBox()->setCurrentIndex(1); },
         [&] { return SerialPage().GetFormatBox()->currentIndex() == 0; }},
        {"serial delimiter", command::SerialPortAsciiControlCmd::kGuid, &serialKeys,
         [&] { edit(SerialPage().GetDelimiterEdit(), ";"); },
         [&] { return SerialPage().GetDelimiterEdit()->text() == ","; }},
        {"serial termination", command::SerialPortAsciiControlCmd::kGuid, &serialKeys,
         [&] { edit(SerialPage().GetTerminationEdit(), "#"); },
         [&] { return SerialPage().GetTerminationEdit()->text() == "\\r\\n"; }},
        {"serial invalid value", command::SerialPortAsciiControlCmd::kGuid, &serialKeys,
         [&] { edit(SerialPage().GetInvalidValueEdit(), "-"); },
         [&] { return SerialPage().GetInvalidValueEdit()->text() == "NaN"; }},
        {"serial format text", command::SerialPortAsciiControlCmd::kGuid, &serialKeys,
         [&] { leaveText(SerialPage().GetFormatText(), "%H"); },
         [&] { return SerialPage().GetFormatText()->toPlainText() == "std"; }},
        {"serial output check", command::SerialPortAsciiControlCmd::kGuid, &serialKeys,
         [&] { row(SerialPage().GetOutputTree())->GetCheckBox()->click(); },
         [&] { return row(SerialPage().GetOutputTree())->IsChecked(); }},
        {"serial Enable", command::SerialPortAsciiControlCmd::kGuid, &serialKeys,
         [&] { Panel().GetSerialPortPage()->GetEnableBox()->click(); },
         [&] { return !Panel().GetSerialPortPage()->GetEnableBox()->isChecked(); }},
        {"digital Enable", command::DigitalControlCmd::kGuid, &digitalKeys,
         [&] { Digital(3).GetEnableBox()->click(); },
         [&] { return !Digital(3).GetEnableBox()->isChecked(); }},
        {"digital trigger event", command::DigitalControlCmd::kGuid, &digitalKeys,
         [&] { Digital(3).GetTriggerEventBox()->setCurrentIndex(3); },
         [&] { return Digital(3).GetTriggerEventBox()->currentIndex() == 0; }},
        {"digital assert on", command::DigitalControlCmd::kGuid, &digitalKeys,
         [&] { Digital(3).GetAssertOnBox()->setCurrentIndex(2); },
         [&] { return Digital(3).GetAssertOnBox()->currentIndex() == 0; }},
        {"digital signal", command::DigitalControlCmd::kGuid, &digitalKeys,
         [&] { Digital(3).GetSignalBox()->setCurrentIndex(1); },
         [&] { return Digital(3).GetSignalBox()->currentIndex() == 0; }},
        {"digital slider", command::DigitalControlCmd::kGuid, &digitalKeys,
         [&] {
             Digital(3).GetPulseWidthSlider()->setValue(700);
             emit Digital(3).GetPulseWidthSlider()->sliderReleased();
         },
         [&] {
             // Slider and number box show the same width, so both must return to 100; either one
             // left at 700 fails the case.
             return Digital(3).GetPulseWidthSlider()->value() == 100 &&
                    Digital(3).GetPulseWidthBox()->value() == 100;
         }},
        {"digital pulse width", command::DigitalControlCmd::kGuid, &digitalKeys,
         [&] {
             Digital(3).GetPulseWidthBox()->setValue(600);
             emit Digital(3).GetPulseWidthBox()->editingFinished();
         },
         [&] { return Digital(3).GetPulseWidthBox()->value() == 100; }},
        {"digital Scheduled", command::DigitalControlCmd::kGuid, &digitalKeys,
         [&] { Digital(3).GetScheduledBox()->click(); },
         [&] { return Digital(3).GetScheduledBox()->isChecked(); }},
        {"digital delay", command::DigitalControlCmd::kGuid, &digitalKeys,
         [&] {
             Digital(3).GetDelayBox()->setValue(900);
             emit Digital(3).GetDelayBox()->editingFinished();
         },
         [&] { return Digital(3).GetDelayBox()->value() == 250; }},
        {"digital delay domain", command::DigitalControlCmd::kGuid, &digitalKeys,
         [&] { Digital(3).GetDelayDomainBox()->setCurrentIndex(1); },
         [&] { return Digital(3).GetDelayDomainBox()->currentIndex() == 0; }},
        {"digital invert", command::DigitalControlCmd::kGuid, &digitalKeys,
         [&] { Digital(3).GetInvertBox()->click(); },
         [&] { return !Digital(3).GetInvertBox()->isChecked(); }},
        {"digital output check", command::DigitalControlCmd::kGuid, &digitalKeys,
         [&] { row(Digital(3).GetOutputTree())->GetCheckBox()->click(); },
         [&] { return row(Digital(3).GetOutputTree())->IsChecked(); }},
    };
    const std::set<std::string> profinetKeys{"enable"};
    const std::set<std::string> ethernetIpKeys{"enable", "byte_order"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        FreeChannel();
        // Redraws the whole panel, which removes whatever the previous case left in any control.
        Panel().UpdateToolOutputInfoToUI();
        ASSERT_TRUE(c.showsModel()) << "the redraw shows the model";
        c.act();
        // Exactly one: a control that updates others while sending must not set off a second
        // command through them.
        ASSERT_EQ(Recorded().size(), 1u);
        EXPECT_EQ(Recorded()[0]->GetGuid(), c.guid);
        const std::set<std::string>* keys = c.keys;
        if (keys == nullptr) {
            keys =
                c.guid == std::string(command::ProfinetControlCmd::kGuid) ? &profinetKeys : &ethernetIpKeys;
        }
        EXPECT_EQ(OwnKeys(BodyOf(0)), *keys);

        FreeChannel();
        // The idle edit is still on screen although the model never changed. The redraw restores
        // the starting point, so the same edit is a real change again in the busy round.
        Panel().UpdateToolOutputInfoToUI();
        MakeChannelBusy();
        c.act();
        EXPECT_TRUE(Recorded().empty());
        EXPECT_TRUE(c.showsModel()) << "busy: the control shows the model again";
    }
    // The pages never wrote the shared objects.
    EXPECT_EQ(modbus->server_port, 10051u);
    EXPECT_EQ(eascii->operate, 0u);
    EXPECT_EQ(eascii->control_port, 8000u);
    EXPECT_EQ(serial->rate, 19200u);
    EXPECT_EQ(digital->trigger_event, 0u);
    EXPECT_EQ(digital->pulsed_width, 100u);
    EXPECT_EQ(eascii->param_enable_send.at(3), true);
}

// The description copy: found in the working directory, replacing a file the
// user agreed to replace; a missing source is reported, not passed over.
TEST(OutputDescriptions, CopyReplacesTheTargetAndReportsAMissingSource) {
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    // The working directory belongs to the whole process, so the old one is kept and set again at
    // the end; later tests could otherwise run in a deleted folder.
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(work.path()));
    ASSERT_TRUE(QDir().mkpath("Profinet"));
    {
        // The inner scope closes the file, which writes its buffered content to disk before the
        // copy reads it.
        QFile source("Profinet/GSD.zip");
        ASSERT_TRUE(source.open(QIODevice::WriteOnly));
        source.write("new description");
    }
    const QString target = work.filePath("saved.zip");
    {
        // The target exists already. QFile::copy refuses to overwrite a file, so replacing it
        // takes a step of its own in CopyDescription.
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    // The function returns a message: empty means the copy succeeded, anything else describes the
    // failure. The relative source is found because the working directory is the temporary one.
    EXPECT_TRUE(protocolpage::CopyDescription("Profinet/GSD.zip", target).isEmpty());
    QFile copied(target);
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), QByteArray("new description"));
    EXPECT_FALSE(
        protocolpage::CopyDescription("EthernetIp/EthernetIp.zip", work.filePath("eds.zip")).isEmpty());
    // A failed copy must not leave an empty or partial target behind.
    EXPECT_FALSE(QFile::exists(work.filePath("eds.zip")));
    QDir::setCurrent(before);
}

}  // namespace
}  // namespace Quorvane::ui
