#pragma once

// The main window's output page: a list of output channels (Ethernet, the
// two digital outputs, the serial port) beside one page per channel. It
// routes the hub's refresh signals to the pages' redraws.

#include <QDialog>

#include <cstdint>

class QListWidget;
class QStackedWidget;

namespace Quorvane::ui {

class DigitalOutput;
class EthernetOutput;
class LocalizedDock;
class SerialPortOutput;

class OutputPanel : public QDialog {
    Q_OBJECT

public:
    OutputPanel();

    QListWidget* GetChannelList() const { return list_; }
    QStackedWidget* GetStack() const { return stack_; }
    EthernetOutput* GetEthernetPage() const { return ethernet_; }
    SerialPortOutput* GetSerialPortPage() const { return serial_; }
    DigitalOutput* GetDigitalPage(int channel) const;

public slots:
    void UpdateToolOutputInfoToUI();
    void UpdateDigitalOutputInfoToUI(std::uint8_t channel);
    void UpdateSerialOutputInfoToUI();

private:
    QWidget* container_ = nullptr;
    QListWidget* list_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    EthernetOutput* ethernet_ = nullptr;
    SerialPortOutput* serial_ = nullptr;
    DigitalOutput* digital3_ = nullptr;
    DigitalOutput* digital4_ = nullptr;
};

}  // namespace Quorvane::ui
