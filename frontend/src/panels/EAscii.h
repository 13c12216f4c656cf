#pragma once

// The Ethernet ASCII page of the Ethernet output page: operating mode, data
// format, custom format, special characters, server port and the outputs
// sent, with a select-all box.

#include "panels/AsciiOutputPage.h"

#include <memory>

class QLineEdit;

namespace Quorvane::outpro {
class EthernetAsciiProtocol;
class IProtocol;
}  // namespace Quorvane::outpro

namespace Quorvane::ui {

class EAsciiTreeWidgetItem;
class RibbonCheckBox;

class EAscii : public AsciiOutputPage {
    Q_OBJECT

public:
    explicit EAscii(QWidget* parent);
    ~EAscii() override;

    // Draws from the page's own protocol object; the argument is not read.
    void UpdateProtocolInfoToUI(const std::shared_ptr<outpro::IProtocol>& protocol);
    // False when nothing went out.
    bool SetOutputEnable(bool enable);

    DisableScrollComboBox* GetOperateBox() const { return operate_box_; }
    QLineEdit* GetPortEdit() const { return port_; }
    RibbonCheckBox* GetSelectAllBox() const { return select_all_; }

public slots:
    void SlotItemChecked(EAsciiTreeWidgetItem* item, bool checked);

protected:
    const outpro::AsciiProtocolCommon* Common() const override;
    bool SendChange(const Change& change) override;
    CheckBoxTreeWidgetItem* MakeRow(QTreeWidget* tree, QTreeWidgetItem* parent,
                                    const QStringList& texts) override;

private:
    void SlotOperateChanged(int index);
    void SlotServerPortEdited();
    void SlotSelectAllClicked(bool checked);
    bool SendEthernetChange(const std::function<void(outpro::EthernetAsciiProtocol&)>& change);
    void ShowSelectAll();

    DisableScrollComboBox* operate_box_ = nullptr;
    QLineEdit* port_ = nullptr;
    RibbonCheckBox* select_all_ = nullptr;
    std::shared_ptr<outpro::EthernetAsciiProtocol> protocol_;
};

}  // namespace Quorvane::ui
