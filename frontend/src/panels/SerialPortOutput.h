#pragma once

// The output panel's serial port page: the protocol choice (serial ASCII
// only), its "Enable" box and the ASCII page below.

#include "panels/ProtocolPageSupport.h"

#include <QWidget>

class QCheckBox;
class QStackedWidget;

namespace Quorvane::ui {

class Ascii;
class DisableScrollComboBox;

class SerialPortOutput : public QWidget {
    Q_OBJECT

public:
    explicit SerialPortOutput(QWidget* parent);

    // group: the protocol manager's type-1 group.
    void UpdateProtocolInfoToUI(protocolpage::ProtocolGroup group);

    DisableScrollComboBox* GetProtocolBox() const { return protocol_box_; }
    QCheckBox* GetEnableBox() const { return enable_; }
    Ascii* GetAsciiPage() const { return ascii_; }

public slots:
    void UpdateSerialAsciiOutputInfoToUI();

private:
    void SlotProtocolChanged(int index);
    void SlotEnableClicked(bool checked);
    void ShowEnable();

    DisableScrollComboBox* protocol_box_ = nullptr;
    QCheckBox* enable_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    Ascii* ascii_ = nullptr;
};

}  // namespace Quorvane::ui
