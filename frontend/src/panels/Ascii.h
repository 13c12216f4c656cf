#pragma once

// The serial ASCII page of the serial port page: line rate, data format,
// custom format, special characters and the outputs sent.

#include "panels/AsciiOutputPage.h"

#include <memory>

namespace Quorvane::outpro {
class AsciiProtocol;
class IProtocol;
}  // namespace Quorvane::outpro

namespace Quorvane::ui {

class AsciiTreeWidgetItem;

class Ascii : public AsciiOutputPage {
    Q_OBJECT

public:
    explicit Ascii(QWidget* parent);
    ~Ascii() override;

    // Reads only "protocol_enable" from protocol; the rest from the page's own object.
    void UpdateProtocolInfoToUI(const std::shared_ptr<outpro::IProtocol>& protocol);
    // False when nothing went out.
    bool SetOutputEnable(bool enable);

    DisableScrollComboBox* GetRateBox() const { return rate_box_; }

    // The combo index of a stored rate (0 for one the table lacks) and back (9600 outside it).
    static int RateIndex(std::uint32_t rate);
    static std::uint32_t RateOfIndex(int index);

public slots:
    void SlotItemChecked(AsciiTreeWidgetItem* item, bool checked);

protected:
    const outpro::AsciiProtocolCommon* Common() const override;
    bool SendChange(const Change& change) override;
    CheckBoxTreeWidgetItem* MakeRow(QTreeWidget* tree, QTreeWidgetItem* parent,
                                    const QStringList& texts) override;

private:
    void SlotRateChanged(int index);

    DisableScrollComboBox* rate_box_ = nullptr;
    std::shared_ptr<outpro::AsciiProtocol> protocol_;
};

}  // namespace Quorvane::ui
