#pragma once

// The output panel's Ethernet page: the choice among Modbus TCP, Ethernet
// ASCII, PROFINET and EtherNet/IP, one "Enable" box for the chosen one, and
// that protocol's page below. A redraw brings an enabled protocol to the front.

#include <QWidget>

class QCheckBox;
class QStackedWidget;

namespace Quorvane::ui {

class DisableScrollComboBox;
class EAscii;
class EthernetIp;
class Modbus;
class Profinet;

class EthernetOutput : public QWidget {
    Q_OBJECT

public:
    explicit EthernetOutput(QWidget* parent);

    void UpdateAllOutputInfoToUI();

    DisableScrollComboBox* GetProtocolBox() const { return protocol_box_; }
    QCheckBox* GetEnableBox() const { return enable_; }
    QStackedWidget* GetStack() const { return stack_; }
    Modbus* GetModbusPage() const { return modbus_; }
    EAscii* GetEAsciiPage() const { return eascii_; }
    Profinet* GetProfinetPage() const { return profinet_; }
    EthernetIp* GetEthernetIpPage() const { return ethernet_ip_; }

public slots:
    void UpdateModbusOutputInfoToUI();
    void UpdateEthernetAsciiOutputInfoToUI();
    void UpdateEthernetProfinetOutputInfoToUI();
    void UpdateEthernetEthernetIpOutputInfoToUI();

private:
    void SlotProtocolChanged(int index);
    void SlotEnableClicked(bool checked);
    // Redraws one page; an enabled protocol becomes the chosen one.
    void Redraw(int index);
    // The "Enable" box from the protocol of index.
    void ShowEnable(int index);

    DisableScrollComboBox* protocol_box_ = nullptr;
    QCheckBox* enable_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    Modbus* modbus_ = nullptr;
    EAscii* eascii_ = nullptr;
    Profinet* profinet_ = nullptr;
    EthernetIp* ethernet_ip_ = nullptr;
};

}  // namespace Quorvane::ui
