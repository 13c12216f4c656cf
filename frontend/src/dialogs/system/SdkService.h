#pragma once

// The system management dialog's SDK service page: switches the sensor's
// SDK servers, chooses what their data server sends, sets their ports,
// lists the connected clients and copies the client SDK package out. It
// changes nothing itself: every edit goes to the sensor as the SDK server
// setting, and the page follows what the sensor reports back.

#include "dialogs/startup/StartUpCommandPort.h"
#include "dialogs/system/PagePrompts.h"

#include <QWidget>

#include <cstdint>
#include <set>
#include <string>
#include <tuple>
#include <utility>

class QCheckBox;
class QLabel;
class QPushButton;
class QSettings;

namespace Quorvane::ui {

class QRibbonGroupBox;
class RibbonSpinBox;
class RibbonTreeWidget;

class SdkService : public QWidget {
    Q_OBJECT

public:
    // The working folder's SDK package, copied out by "SDK Download".
    static constexpr const char* kSdkPackage = "./user/VelnorProfileSDK.zip";

    explicit SdkService(QWidget* parent = nullptr,
                        StartUpCommandPort commands = StartUpCommandPort::Default(),
                        PagePrompts prompts = PagePrompts::Default());
    ~SdkService() override;

    QCheckBox* EnableBox() const { return enable_; }
    QCheckBox* ScanSourceBox() const { return scan_source_; }
    QCheckBox* MeasureDataBox() const { return measure_data_; }
    QWidget* DataOptions() const;
    QWidget* ServiceInfo() const;
    RibbonSpinBox* ControlPort() const { return control_port_; }
    RibbonSpinBox* DataPort() const { return data_port_; }
    RibbonSpinBox* NotifyPort() const { return notify_port_; }
    RibbonTreeWidget* ClientList() const { return clients_; }
    QPushButton* DownloadButton() const { return download_; }
    QLabel* DownloadLabel() const { return download_label_; }
    QLabel* MessageLabel() const { return message_; }

public slots:
    void SlotSdkServiceClientsConnect(std::set<std::string> control_conn_clients,
                                      std::set<std::string> data_conn_clients,
                                      std::set<std::string> notify_conn_clients);
    void SlotSdkServerEnableState(std::pair<bool, std::tuple<bool, bool>> state,
                                  std::tuple<uint32_t, uint32_t, uint32_t> port);

private:
    void SendSetting();
    void CheckPort(RibbonSpinBox* box, std::uint32_t reported);
    void CopyPackage();
    void ShowState(bool enabled, bool scan, bool measure, std::uint32_t control, std::uint32_t data,
                   std::uint32_t notify);
    void ShowMessage(const QString& text);

    StartUpCommandPort commands_;
    PagePrompts prompts_;
    QCheckBox* enable_ = nullptr;
    QCheckBox* scan_source_ = nullptr;
    QCheckBox* measure_data_ = nullptr;
    QRibbonGroupBox* data_options_ = nullptr;
    QRibbonGroupBox* service_info_ = nullptr;
    RibbonSpinBox* control_port_ = nullptr;
    RibbonSpinBox* data_port_ = nullptr;
    RibbonSpinBox* notify_port_ = nullptr;
    RibbonTreeWidget* clients_ = nullptr;
    QPushButton* download_ = nullptr;
    QLabel* download_label_ = nullptr;
    QLabel* message_ = nullptr;
    QSettings* settings_ = nullptr;
    std::uint32_t reported_control_ = 0;
    std::uint32_t reported_data_ = 0;
    std::uint32_t reported_notify_ = 0;
};

}  // namespace Quorvane::ui
