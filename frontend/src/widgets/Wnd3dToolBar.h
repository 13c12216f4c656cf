#pragma once

// The strip above the views: per scan mode (0 video, 1 profile, 2 surface)
// the buttons that steer the camera image, the profile plot or the 3-D
// point cloud, popups with display options, the profile choices sent as
// ShowProfileCmd, and the point-cloud processing progress. It never calls a
// view: everything leaves as a hub signal or a command. GUI thread only.

#include <QWidget>

#include <cstddef>
#include <cstdint>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QFrame;
class QHBoxLayout;
class QLayout;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace Quorvane::ui {

class DisableScrollComboBox;
class ProfileCheckBox;
class QSexyToolTip;
class RibbonButton;
class RibbonCheckBox;
class RibbonDoubleSpinBox;

class Wnd3dToolBar : public QWidget {
    Q_OBJECT

public:
    explicit Wnd3dToolBar(QWidget* parent = nullptr);

    std::size_t GetScanMode() const { return scan_mode_; }
    QProgressBar* GetProgressBar() const { return progress_bar_; }
    DisableScrollComboBox* GetRangeBox() const { return range_; }
    RibbonDoubleSpinBox* GetMinBox() const { return min_; }
    RibbonDoubleSpinBox* GetMaxBox() const { return max_; }
    ProfileCheckBox* GetTopBox() const { return top_; }
    ProfileCheckBox* GetBottomBox() const { return bottom_; }
    ProfileCheckBox* GetTopAndBottomBox() const { return top_and_bottom_; }
    // The per-sensor boxes in their order.
    std::vector<ProfileCheckBox*> GetSensorBoxes() const;
    QSexyToolTip* GetDataShowPopup() const { return data_show_popup_; }
    QSexyToolTip* GetProfilePopup() const { return profile_popup_; }
    // The widgets the main layout holds now, left to right.
    std::vector<QWidget*> ShownControls() const;

private slots:
    void ScanModeChanged(size_t mode);
    void SelectProfile(Quorvane::ui::ProfileCheckBox* ProfilePos, bool checked);
    void ShowControlInfo();
    void SlotHideProgress();
    void SlotUpdatePointCloudProcessStage(int stage);

private:
    RibbonButton* MakeButton(const char* icon, const QString& tip, const char* text, bool checkable,
                             int iconSize);
    QSexyToolTip* MakePopup(const QString& contentStyle, QWidget** content);
    // Takes every item out: widgets stay hidden children of the toolbar.
    void EmptyLayout(QLayout* layout);
    void WholeProfileChoice(ProfileCheckBox* box, const char* name, bool checked);
    bool SendShowProfile(std::uint32_t type, const std::string& name, bool show);
    void RangeChanged(int index);
    void EmitColourInfo(int type);
    void JobReset();
    void RenderWindowReset();
    void CollectIntensityChanged(bool intensity);
    void UniformSpacingChanged(bool spacing);

    QWidget* parent_ = nullptr;
    std::size_t scan_mode_ = 0;
    QSexyToolTip* settings_popup_ = nullptr;
    QSexyToolTip* profile_popup_ = nullptr;
    QSexyToolTip* data_show_popup_ = nullptr;
    QSexyToolTip* save_popup_ = nullptr;
    RibbonButton* save_image_ = nullptr;
    RibbonButton* configure_view_ = nullptr;
    RibbonButton* fit_views_ = nullptr;
    RibbonCheckBox* exposure_ = nullptr;
    RibbonCheckBox* spots_ = nullptr;
    RibbonCheckBox* dropouts_ = nullptr;
    RibbonButton* heightmap_ = nullptr;
    RibbonButton* grayscale_ = nullptr;
    RibbonButton* uniform_ = nullptr;
    RibbonButton* intensity_ = nullptr;
    RibbonButton* view_3d_ = nullptr;
    RibbonButton* points_ = nullptr;
    RibbonButton* mesh_ = nullptr;
    RibbonButton* data_show_ = nullptr;
    RibbonButton* save_point_cloud_ = nullptr;
    RibbonButton* fit_3d_ = nullptr;
    RibbonButton* profiles_ = nullptr;
    DisableScrollComboBox* range_ = nullptr;
    RibbonDoubleSpinBox* min_ = nullptr;
    RibbonDoubleSpinBox* max_ = nullptr;
    QPushButton* save_cloud_push_ = nullptr;
    QPushButton* save_depth_push_ = nullptr;
    QPushButton* save_brightness_push_ = nullptr;
    std::uint8_t handled_range_index_ = 0;
    float applied_min_ = -10.0f;
    float applied_max_ = 10.0f;
    QButtonGroup* colour_group_ = nullptr;
    QButtonGroup* primitive_group_ = nullptr;
    QProgressBar* progress_bar_ = nullptr;
    QHBoxLayout* main_layout_ = nullptr;
    QVBoxLayout* profile_popup_layout_ = nullptr;
    QVBoxLayout* sensor_layout_ = nullptr;
    ProfileCheckBox* top_ = nullptr;
    ProfileCheckBox* bottom_ = nullptr;
    ProfileCheckBox* top_and_bottom_ = nullptr;
    QFrame* separator_a_ = nullptr;
    QFrame* separator_b_ = nullptr;
    std::vector<ProfileCheckBox*> sensor_boxes_;
};

}  // namespace Quorvane::ui
