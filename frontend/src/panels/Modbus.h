#pragma once

// The Modbus TCP page of the Ethernet output page: byte order, result cache
// and server port, the sensor's register map and an explanation naming the
// sensor's address and port. Changes go out as settings commands; the model
// changes only with the sensor's answer.

#include <QWidget>

#include <memory>

class QCheckBox;
class QLabel;

namespace Quorvane::outpro {
class IProtocol;
class ModbusProtocol;
}  // namespace Quorvane::outpro

namespace Quorvane::ui {

class RibbonSpinBox;
class RibbonTreeWidget;

class Modbus : public QWidget {
    Q_OBJECT

public:
    explicit Modbus(QWidget* parent);
    ~Modbus() override;

    void UpdateProtocolInfoToUI(const std::shared_ptr<outpro::IProtocol>& protocol);
    // False when nothing went out (busy channel, no protocol object).
    bool SetOutputEnable(bool enable);

    QCheckBox* GetLittleEndianBox() const { return little_endian_; }
    QCheckBox* GetCacheBox() const { return cache_; }
    RibbonSpinBox* GetPortBox() const { return port_; }
    QLabel* GetInfoLabel() const { return info_; }
    RibbonTreeWidget* GetRegisterTree() const { return tree_; }

private:
    void SlotLittleEndianClicked(bool checked);
    void SlotCacheClicked(bool checked);
    void SlotServerPortEdited();
    bool Send(bool enable, bool littleEndian, bool cache);
    void ShowModel();
    QString InfoText() const;

    QCheckBox* little_endian_ = nullptr;
    QCheckBox* cache_ = nullptr;
    RibbonSpinBox* port_ = nullptr;
    QLabel* info_ = nullptr;
    RibbonTreeWidget* tree_ = nullptr;
    std::shared_ptr<outpro::ModbusProtocol> protocol_;
};

}  // namespace Quorvane::ui
