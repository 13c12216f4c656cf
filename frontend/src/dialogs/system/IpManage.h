#pragma once

// The "Networking" page: the sensor's IPv4 address, mask and gateway,
// checked while typed and sent as a network-address command. "Save" is
// enabled only while every check passes, and runs the checks again itself.

#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace Quorvane::NetWork {
class NetWorkObject;
}

namespace Quorvane::ui {

class IpManage : public QWidget {
    Q_OBJECT

public:
    explicit IpManage(QWidget* parent = nullptr);

    // The live check; the message it found (empty when the input is good).
    QString CheckAddresses();
    void SaveAddresses();
    // The fields from the sensor, then the check.
    void ShowNetWorkSetting(const QString& ip, const QString& mask, const QString& gateway);

    QLineEdit* IpField() const { return ip_; }
    QLineEdit* MaskField() const { return mask_; }
    QLineEdit* GatewayField() const { return gateway_; }
    QLabel* MessageLabel() const { return message_; }
    QPushButton* SaveButton() const { return save_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* ip_ = nullptr;
    QLineEdit* mask_ = nullptr;
    QLineEdit* gateway_ = nullptr;
    QLabel* message_ = nullptr;
    QPushButton* save_ = nullptr;
};

}  // namespace Quorvane::ui
