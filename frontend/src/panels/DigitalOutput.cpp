#include "panels/DigitalOutput.h"

#include "command/OutputProtocolCommands.h"
#include "common/desktop/RibbonInputs.h"
#include "common/desktop/RibbonTreeWidget.h"
#include "model/outpro/DigitalProtocol.h"
#include "panels/OutputTreeWidgetItem.h"
#include "panels/ProtocolPageSupport.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace Quorvane::ui {

namespace pp = protocolpage;

namespace {

constexpr int kLongestDelay = 100000000;
constexpr std::uint32_t kAlignment = 3;

int ClampToInt(std::uint64_t value, int highest) {
    return static_cast<int>(std::min<std::uint64_t>(value, static_cast<std::uint64_t>(highest)));
}

command::DigitalControlCmd::Output OutputOf(const outpro::DigitalProtocol& protocol) {
    command::DigitalControlCmd::Output output;
    output.channel = protocol.channel;
    output.enable = protocol.enable;
    output.trigger_event = protocol.trigger_event;
    output.assert_on = protocol.assert_on;
    output.signal = protocol.signal;
    output.pulsed_width = protocol.pulsed_width;
    output.pulsed_width_min = protocol.pulsed_width_min;
    output.pulsed_width_max = protocol.pulsed_width_max;
    output.scheduled_enable = protocol.scheduled_enable;
    output.scheduled_type = protocol.scheduled_type;
    output.scheduled_time_value = protocol.scheduled_time_value;
    output.scheduled_encoder_value = protocol.scheduled_encoder_value;
    output.invert_output_signal = protocol.invert_output_signal;
    output.param_enable_send = protocol.param_enable_send;
    return output;
}

}  // namespace

DigitalOutput::DigitalOutput(int channel, QWidget* parent) : QWidget(parent), channel_(channel) {
    enable_ = new QCheckBox(tr("Enable"), this);
    trigger_event_ = new DisableScrollComboBox(this);
    trigger_event_->addItems({tr("Measurement"), tr("Exposure Begin"), tr("Exposure End"), tr("Alignment")});

    auto* left = new QVBoxLayout();
    auto* triggerRow = new QHBoxLayout();
    triggerRow->addWidget(new QLabel(tr("Trigger Event:"), this));
    triggerRow->addWidget(trigger_event_);
    left->addLayout(triggerRow);
    configuration_label_ = new QLabel(tr("Configuration"), this);
    left->addWidget(configuration_label_);
    configuration_frame_ = new QFrame(this);
    static_cast<QFrame*>(configuration_frame_)->setFrameShape(QFrame::Panel);
    static_cast<QFrame*>(configuration_frame_)->setFrameShadow(QFrame::Raised);
    left->addWidget(configuration_frame_);
    left->addStretch(1);

    auto* settings = new QVBoxLayout(configuration_frame_);
    auto* decision = new QGridLayout();
    assert_on_label_ = new QLabel(tr("Assert On:"), configuration_frame_);
    assert_on_ = new DisableScrollComboBox(configuration_frame_);
    assert_on_->addItems({tr("All Pass"), tr("Pass"), tr("Fail or Invalid"), tr("Always")});
    signal_label_ = new QLabel(tr("Signal:"), configuration_frame_);
    signal_ = new DisableScrollComboBox(configuration_frame_);
    signal_->addItems({tr("Pulsed"), tr("Continuous")});
    decision->addWidget(assert_on_label_, 0, 0);
    decision->addWidget(assert_on_, 0, 1);
    decision->addWidget(signal_label_, 1, 0);
    decision->addWidget(signal_, 1, 1);
    settings->addLayout(decision);

    pulse_block_ = new QWidget(configuration_frame_);
    auto* pulse = new QVBoxLayout(pulse_block_);
    pulse->setContentsMargins(0, 0, 0, 0);
    pulse->addWidget(new QLabel(tr("Pulse Width:"), pulse_block_));
    auto* pulseRow = new QHBoxLayout();
    pulseRow->setContentsMargins(0, 0, 0, 0);
    pulse_slider_ = new DisableScrollSlider(Qt::Horizontal, pulse_block_);
    pulse_box_ = new RibbonSpinBox(pulse_block_);
    pulseRow->addWidget(pulse_slider_, 1);
    pulseRow->addWidget(pulse_box_);
    pulseRow->addWidget(new QLabel(tr("us"), pulse_block_));
    pulse->addLayout(pulseRow);
    settings->addWidget(pulse_block_);

    scheduled_ = new QCheckBox(tr("Scheduled"), configuration_frame_);
    settings->addWidget(scheduled_);
    delay_block_ = new QWidget(configuration_frame_);
    auto* delay = new QGridLayout(delay_block_);
    delay->setContentsMargins(5, 0, 0, 0);
    delay->setColumnStretch(0, 1);
    delay->setColumnStretch(1, 1);
    delay_box_ = new RibbonSpinBox(delay_block_);
    delay_box_->setRange(0, kLongestDelay);
    delay_unit_ = new QLabel(delay_block_);
    delay_unit_->setMinimumWidth(30);
    delay_domain_ = new DisableScrollComboBox(delay_block_);
    delay_domain_->addItems({tr("time"), tr("encoder")});
    delay->addWidget(new QLabel(tr("Delay:"), delay_block_), 0, 0);
    delay->addWidget(delay_box_, 0, 1);
    delay->addWidget(delay_unit_, 0, 2);
    delay->addWidget(new QLabel(tr("Delay Domain:"), delay_block_), 1, 0);
    delay->addWidget(delay_domain_, 1, 1);
    settings->addWidget(delay_block_);

    auto* right = new QVBoxLayout();
    right->setContentsMargins(0, 0, 0, 0);
    invert_ = new QCheckBox(tr("Invert Output Signal"), this);
    right->addWidget(invert_);
    data_label_ = new QLabel(tr("Data"), this);
    right->addWidget(data_label_);
    tree_ = new RibbonTreeWidget();
    output_frame_ = pp::FrameAround(tree_, this);
    right->addWidget(output_frame_, 1);
    right->addStretch(0);
    pp::StyleTree(tree_);
    tree_->setIndentation(0);
    tree_->setColumnCount(3);
    tree_->setHeaderLabels({tr("Send"), tr("Name"), "ID"});
    tree_->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    tree_->header()->resizeSection(0, 100);
    tree_->header()->resizeSection(2, 80);

    auto* columns = new QHBoxLayout();
    columns->setContentsMargins(0, 0, 0, 0);
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 10, 0, 0);
    layout->addWidget(enable_);
    layout->addLayout(columns);

    protocol_ = pp::As<outpro::DigitalProtocol>(
        pp::CurrentProtocol(outpro::EProtocolType_Digital, static_cast<std::uint8_t>(channel)),
        "DigitalOutput");
    setEnabled(protocol_ != nullptr);

    connect(enable_, &QCheckBox::clicked, this, &DigitalOutput::SlotEnableClicked);
    connect(trigger_event_, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &DigitalOutput::SlotTriggerEventChanged);
    connect(assert_on_, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &DigitalOutput::SlotAssertOnChanged);
    connect(signal_, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &DigitalOutput::SlotSignalChanged);
    connect(delay_domain_, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &DigitalOutput::SlotDelayDomainChanged);
    connect(pulse_slider_, &QSlider::valueChanged, pulse_box_, &QSpinBox::setValue);
    connect(pulse_slider_, &QSlider::sliderReleased, this, &DigitalOutput::SlotPulseWidthSliderReleased);
    connect(pulse_box_, &QSpinBox::editingFinished, this, &DigitalOutput::SlotPulseWidthEdited);
    connect(scheduled_, &QCheckBox::clicked, this, &DigitalOutput::SlotScheduledClicked);
    connect(delay_box_, &QSpinBox::editingFinished, this, &DigitalOutput::SlotDelayEdited);
    connect(invert_, &QCheckBox::clicked, this, &DigitalOutput::SlotInvertOutputSignalClicked);
}

DigitalOutput::~DigitalOutput() = default;

int DigitalOutput::ShownDelay() const {
    // A delay beyond the box is shown at its limit, never wrapped.
    return ClampToInt(
        protocol_->scheduled_type != 0 ? protocol_->scheduled_encoder_value : protocol_->scheduled_time_value,
        kLongestDelay);
}

void DigitalOutput::ShowSettings() {
    const QSignalBlocker triggerBlocker(trigger_event_);
    const QSignalBlocker assertBlocker(assert_on_);
    const QSignalBlocker signalBlocker(signal_);
    const QSignalBlocker domainBlocker(delay_domain_);
    const QSignalBlocker sliderBlocker(pulse_slider_);
    enable_->setChecked(protocol_->enable);
    trigger_event_->setCurrentIndex(static_cast<int>(protocol_->trigger_event));
    assert_on_->setCurrentIndex(static_cast<int>(protocol_->assert_on));
    signal_->setCurrentIndex(static_cast<int>(protocol_->signal));
    const int highest = std::numeric_limits<int>::max();
    const int low = ClampToInt(protocol_->pulsed_width_min, highest);
    const int high = std::max(low, ClampToInt(protocol_->pulsed_width_max, highest));
    pulse_slider_->setRange(low, high);
    pulse_box_->setRange(low, high);
    pulse_slider_->setValue(ClampToInt(protocol_->pulsed_width, highest));
    pulse_box_->setValue(ClampToInt(protocol_->pulsed_width, highest));
    scheduled_->setChecked(protocol_->scheduled_enable);
    delay_domain_->setCurrentIndex(static_cast<int>(protocol_->scheduled_type));
    invert_->setChecked(protocol_->invert_output_signal);
    delay_unit_->setText(protocol_->scheduled_type != 0 ? tr("mm") : tr("us"));
    delay_box_->setValue(ShownDelay());
}

void DigitalOutput::ApplyVisibility() {
    const std::uint32_t trigger = protocol_->trigger_event;
    const bool pulsed = protocol_->signal == 0;
    const bool measurementLike = trigger == 0 || trigger == 4;
    assert_on_label_->setVisible(trigger == 0);
    assert_on_->setVisible(trigger == 0);
    data_label_->setVisible(trigger == 0);
    output_frame_->setVisible(trigger == 0);
    configuration_label_->setVisible(trigger != kAlignment);
    configuration_frame_->setVisible(trigger != kAlignment);
    signal_label_->setVisible(measurementLike);
    signal_->setVisible(measurementLike);
    scheduled_->setVisible(measurementLike && pulsed);
    pulse_block_->setVisible(trigger != 0 || pulsed);
    delay_block_->setVisible(measurementLike && protocol_->scheduled_enable && pulsed);
}

void DigitalOutput::UpdateProtocolInfoToUI() {
    // The manager may have come up after the page.
    if (!protocol_) {
        protocol_ = std::dynamic_pointer_cast<outpro::DigitalProtocol>(
            pp::CurrentProtocol(outpro::EProtocolType_Digital, static_cast<std::uint8_t>(channel_)));
        setEnabled(protocol_ != nullptr);
    }
    if (!protocol_) {
        return;
    }
    const int scroll = tree_->verticalScrollBar()->value();
    ShowSettings();
    ApplyVisibility();
    if (!pp::RefreshOutputTree(tree_, protocol_->map_groups, protocol_->param_enable_send, "#74777B")) {
        tree_->clear();
        pp::FillOutputTree(tree_, protocol_->map_groups, protocol_->param_enable_send, "#74777B",
                           [this](QTreeWidget* tree, QTreeWidgetItem* parent, const QStringList& texts) {
                               auto* row = new DigitalTreeWidgetItem(tree, parent, texts);
                               connect(row, &DigitalTreeWidgetItem::signalItemChecked, this,
                                       &DigitalOutput::SlotItemChecked);
                               return row;
                           });
    }
    pp::ExpandAllFixed(tree_);
    tree_->verticalScrollBar()->setValue(scroll);
}

bool DigitalOutput::SendChange(const Change& change, bool withChannel) {
    if (!protocol_) {
        return false;
    }
    if (!pp::IsExclusiveChannelIdle()) {
        // The caller shows the stored value again; nothing is reported.
        return false;
    }
    auto command = pp::CreateCommand<command::DigitalControlCmd>(command::DigitalControlCmd::kGuid);
    if (!command) {
        return false;
    }
    outpro::DigitalProtocol copy = *protocol_;
    change(copy);
    if (withChannel) {
        copy.channel = static_cast<std::uint8_t>(channel_);
    }
    command->SetOutput(OutputOf(copy));
    return pp::SendCommand(command);
}

void DigitalOutput::SendOrShowModel(const Change& change) {
    if (protocol_ && !SendChange(change)) {
        ShowSettings();
    }
}

void DigitalOutput::SlotEnableClicked(bool checked) {
    SendOrShowModel([checked](outpro::DigitalProtocol& copy) { copy.enable = checked; });
}

void DigitalOutput::SlotScheduledClicked(bool checked) {
    SendOrShowModel([checked](outpro::DigitalProtocol& copy) { copy.scheduled_enable = checked; });
}

void DigitalOutput::SlotInvertOutputSignalClicked(bool checked) {
    SendOrShowModel([checked](outpro::DigitalProtocol& copy) { copy.invert_output_signal = checked; });
}

void DigitalOutput::SlotTriggerEventChanged(int index) {
    SendOrShowModel(
        [index](outpro::DigitalProtocol& copy) { copy.trigger_event = static_cast<std::uint32_t>(index); });
}

void DigitalOutput::SlotAssertOnChanged(int index) {
    SendOrShowModel(
        [index](outpro::DigitalProtocol& copy) { copy.assert_on = static_cast<std::uint32_t>(index); });
}

void DigitalOutput::SlotSignalChanged(int index) {
    SendOrShowModel(
        [index](outpro::DigitalProtocol& copy) { copy.signal = static_cast<std::uint32_t>(index); });
}

void DigitalOutput::SlotDelayDomainChanged(int index) {
    SendOrShowModel(
        [index](outpro::DigitalProtocol& copy) { copy.scheduled_type = static_cast<std::uint32_t>(index); });
}

void DigitalOutput::SlotPulseWidthSliderReleased() {
    if (!protocol_ || static_cast<std::uint32_t>(pulse_slider_->value()) == protocol_->pulsed_width) {
        return;
    }
    const auto width = static_cast<std::uint32_t>(pulse_slider_->value());
    SendOrShowModel([width](outpro::DigitalProtocol& copy) { copy.pulsed_width = width; });
}

void DigitalOutput::SlotPulseWidthEdited() {
    if (!protocol_ || static_cast<std::uint32_t>(pulse_box_->value()) == protocol_->pulsed_width) {
        return;
    }
    const auto width = static_cast<std::uint32_t>(pulse_box_->value());
    SendOrShowModel([width](outpro::DigitalProtocol& copy) { copy.pulsed_width = width; });
}

void DigitalOutput::SlotDelayEdited() {
    // Compared with what the box showed, so an unedited out-of-range delay stays as stored.
    if (!protocol_ || delay_box_->value() == ShownDelay()) {
        return;
    }
    const auto delay = static_cast<std::uint64_t>(delay_box_->value());
    const bool encoder = delay_domain_->currentIndex() == 1;
    SendOrShowModel([delay, encoder](outpro::DigitalProtocol& copy) {
        (encoder ? copy.scheduled_encoder_value : copy.scheduled_time_value) = delay;
    });
}

void DigitalOutput::SlotItemChecked(DigitalTreeWidgetItem* item, bool) {
    if (!protocol_) {
        return;
    }
    const outpro::ParamEnableSend switches = pp::CollectSwitches(tree_);
    if (SendChange([&](outpro::DigitalProtocol& copy) { copy.param_enable_send = switches; }, false)) {
        return;
    }
    const auto stored = protocol_->param_enable_send.find(item->GetOutputId());
    item->SetChecked(stored != protocol_->param_enable_send.end() && stored->second);
}

}  // namespace Quorvane::ui
