#pragma once

// One digital output line: the event that drives it, the decision it
// asserts on, pulse or level, pulse width, an optional delay in time or
// encoder distance, inversion, and the outputs that take part. Changes are
// made on a copy of the line's settings and sent; the model changes with the
// sensor's answer, and only the redraw after it shows or hides the blocks.

#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;

namespace Quorvane::outpro {
class DigitalProtocol;
}

namespace Quorvane::ui {

class DigitalTreeWidgetItem;
class DisableScrollComboBox;
class DisableScrollSlider;
class RibbonSpinBox;
class RibbonTreeWidget;

class DigitalOutput : public QWidget {
    Q_OBJECT

public:
    DigitalOutput(int channel, QWidget* parent);
    ~DigitalOutput() override;

    // Draws from the page's own protocol object.
    void UpdateProtocolInfoToUI();

    int GetChannel() const { return channel_; }
    QCheckBox* GetEnableBox() const { return enable_; }
    QCheckBox* GetScheduledBox() const { return scheduled_; }
    QCheckBox* GetInvertBox() const { return invert_; }
    DisableScrollComboBox* GetTriggerEventBox() const { return trigger_event_; }
    DisableScrollComboBox* GetAssertOnBox() const { return assert_on_; }
    DisableScrollComboBox* GetSignalBox() const { return signal_; }
    DisableScrollComboBox* GetDelayDomainBox() const { return delay_domain_; }
    DisableScrollSlider* GetPulseWidthSlider() const { return pulse_slider_; }
    RibbonSpinBox* GetPulseWidthBox() const { return pulse_box_; }
    RibbonSpinBox* GetDelayBox() const { return delay_box_; }
    QLabel* GetDelayUnitLabel() const { return delay_unit_; }
    RibbonTreeWidget* GetOutputTree() const { return tree_; }
    QWidget* GetConfigurationFrame() const { return configuration_frame_; }
    QWidget* GetPulseWidthBlock() const { return pulse_block_; }
    QWidget* GetDelayBlock() const { return delay_block_; }
    QWidget* GetOutputFrame() const { return output_frame_; }

public slots:
    void SlotItemChecked(DigitalTreeWidgetItem* item, bool checked);

private:
    using Change = std::function<void(outpro::DigitalProtocol&)>;

    void SlotEnableClicked(bool checked);
    void SlotScheduledClicked(bool checked);
    void SlotInvertOutputSignalClicked(bool checked);
    void SlotTriggerEventChanged(int index);
    void SlotAssertOnChanged(int index);
    void SlotSignalChanged(int index);
    void SlotDelayDomainChanged(int index);
    void SlotPulseWidthSliderReleased();
    void SlotPulseWidthEdited();
    void SlotDelayEdited();

    // Applies change to a copy and sends it; false when nothing went out.
    bool SendChange(const Change& change, bool withChannel = true);
    // Idle and sent, or every setting control back on the model.
    void SendOrShowModel(const Change& change);
    void ShowSettings();
    void ApplyVisibility();
    int ShownDelay() const;

    int channel_;
    QCheckBox* enable_ = nullptr;
    QCheckBox* scheduled_ = nullptr;
    QCheckBox* invert_ = nullptr;
    DisableScrollComboBox* trigger_event_ = nullptr;
    DisableScrollComboBox* assert_on_ = nullptr;
    DisableScrollComboBox* signal_ = nullptr;
    DisableScrollComboBox* delay_domain_ = nullptr;
    DisableScrollSlider* pulse_slider_ = nullptr;
    RibbonSpinBox* pulse_box_ = nullptr;
    RibbonSpinBox* delay_box_ = nullptr;
    QLabel* delay_unit_ = nullptr;
    QLabel* configuration_label_ = nullptr;
    QWidget* configuration_frame_ = nullptr;
    QWidget* pulse_block_ = nullptr;
    QWidget* delay_block_ = nullptr;
    QLabel* data_label_ = nullptr;
    QWidget* output_frame_ = nullptr;
    QLabel* assert_on_label_ = nullptr;
    QLabel* signal_label_ = nullptr;
    RibbonTreeWidget* tree_ = nullptr;
    std::shared_ptr<outpro::DigitalProtocol> protocol_;
};

}  // namespace Quorvane::ui
