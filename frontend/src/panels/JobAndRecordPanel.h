#pragma once

// The ribbon's strip for jobs and replay: pick, create and save the job,
// and steer the replay of recorded frames. It keeps no job or replay state
// of its own: it shows the project image and the play-state model and
// turns every action into a command (the replay controls through the
// play-state model's own send).

#include <QHash>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

class QCheckBox;
class QFrame;
class QLabel;
class QMovie;

namespace Quorvane {
class PlayStateParameterModel;
}

namespace Quorvane::ui {

class DisableScrollComboBox;
class DisableScrollSlider;
class RibbonButton;
class RibbonSpinBox;

class JobAndRecordPanel : public QWidget {
    Q_OBJECT

public:
    static constexpr const char* kPlayStateModelGuid = "BE69CBCC-76D9-45E8-95DD-923DFA1F7731";
    static constexpr const char* kScanModeModelGuid = "3576AAC7-1247-4BA6-A038-A80EBCE98714";
    // Typed job names; the " [not saved]" mark never counts against it.
    static constexpr int kJobNameLength = 20;

    explicit JobAndRecordPanel(QWidget* parent);

    DisableScrollComboBox* GetJobBox() const { return job_box_; }
    RibbonButton* GetSaveButton() const { return save_button_; }
    RibbonButton* GetClearButton() const { return clear_button_; }
    DisableScrollSlider* GetFrameSlider() const { return frame_slider_; }
    RibbonSpinBox* GetFrameBox() const { return frame_box_; }
    RibbonSpinBox* GetFrameCountBox() const { return frame_count_box_; }
    QCheckBox* GetPlaybackBox() const { return playback_box_; }
    RibbonButton* GetBackButton() const { return back_button_; }
    RibbonButton* GetFrontButton() const { return front_button_; }
    RibbonButton* GetPlayButton() const { return play_button_; }
    QLabel* GetRecordIndicator() const { return record_indicator_; }
    QMovie* GetRecordingMovie() const { return recording_movie_; }
    QMovie* GetBackMovie() const { return back_movie_; }
    QMovie* GetStopRecordMovie() const { return stop_record_movie_; }
    QString GetNotSavedSuffix() const { return not_saved_suffix_; }
    bool IsCreationPending() const { return creation_pending_; }
    // The save button's icon path as last set.
    QString GetSaveIconPath() const { return save_icon_path_; }
    // The GUID listed at a job box index; empty when none is.
    std::string GuidAt(int index) const;

public slots:
    void UpdateScanAndProjectSetting(QString guid);
    void UpdateJobParametersToUI();
    void SlotRecordPlayBtnClicked();
    void SlotRecordFrontBtnClicked();
    void SlotRecordBackBtnClicked();
    void UpdatePlayStateUI();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void SlotJobIndexChanged(int index);
    void UpdateSaveStateToUI();
    void SlotSaveBtnClicked();
    void SlotClearReplayDataClicked();
    void SlotPlaybackClicked(bool checked);
    void SlotFrameSliderReleased();
    void SlotFrameEdited();

private:
    void BuildWidgets();
    void ConnectWidgets();
    void FitJobBoxToText();
    void SetReplayControlsEnabled(bool enabled);
    void SetSaveIcon(const char* path);
    // Shows text in the job box; the mark does not count against the name length.
    void SetJobBoxText(const QString& text);
    QString WithoutSuffix(const QString& text) const;
    void JobKeyPressed(bool sendAllowed);
    // The play-state model when a current job with a GUID is there.
    std::shared_ptr<PlayStateParameterModel> ReplayModel() const;
    // Sends the model with the control code when the channel is idle; false when busy.
    bool SendReplay(PlayStateParameterModel& model, int code);
    void SeekFromFrameBox();

    QString not_saved_suffix_;
    DisableScrollComboBox* job_box_ = nullptr;
    RibbonButton* save_button_ = nullptr;
    QFrame* separator_ = nullptr;
    RibbonButton* clear_button_ = nullptr;
    DisableScrollSlider* frame_slider_ = nullptr;
    RibbonSpinBox* frame_box_ = nullptr;
    QLabel* slash_label_ = nullptr;
    RibbonSpinBox* frame_count_box_ = nullptr;
    QLabel* playback_label_ = nullptr;
    QCheckBox* playback_box_ = nullptr;
    RibbonButton* back_button_ = nullptr;
    RibbonButton* front_button_ = nullptr;
    RibbonButton* play_button_ = nullptr;
    QLabel* record_indicator_ = nullptr;
    QMovie* recording_movie_ = nullptr;
    QMovie* back_movie_ = nullptr;
    QMovie* stop_record_movie_ = nullptr;
    QString save_icon_path_;

    std::map<int, std::string> index_to_guid_;
    std::map<QString, std::string> name_to_guid_;
    bool creation_pending_ = false;
    QHash<QString, std::function<void()>> handlers_;
};

}  // namespace Quorvane::ui
