#include "panels/JobAndRecordPanel.h"

#include "command/CommandFactory.h"
#include "command/CommandManager.h"
#include "command/CommandObjectType.h"
#include "command/JobCommands.h"
#include "command/PlayJobCommands.h"
#include "common/desktop/Ribbon.h"
#include "common/desktop/RibbonInputs.h"
#include "model/global/GlobalParameterManager.h"
#include "model/global/PlayStateParameterModel.h"
#include "model/project/FrontendProject.h"
#include "model/project/Job.h"
#include "model/project/ProjectLists.h"
#include "panels/scanmodels/ScanModelParameterModel.h"
#include "panels/scanmodels/ScanParameterManager.h"
#include "shell/LogicModule.h"
#include "shell/UISignalsAndSlots.h"

#include <QCheckBox>
#include <QCompleter>
#include <QDateTime>
#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMovie>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>
#include <tuple>
#include <utility>
#include <vector>

namespace Quorvane::ui {

namespace {

template <class M>
bool IsAlive() {
    return M::IsStartedUp() && !M::IsDestroyed();
}

// The exclusive channel is idle; a stored busy handler is called instead.
bool IsExclusiveChannelIdle() {
    return IsAlive<command::CommandManager>() && command::CommandManager::Instance().CheckChannelIdle(
                                                     command::CommandObjectType::NET_WRITE, true, "");
}

bool SendToSensor(const std::shared_ptr<command::VekCommand>& command) {
    if (!command || !IsAlive<command::CommandManager>()) {
        return false;
    }
    return command::CommandManager::Instance().SendCommand(command, command::CommandManager::kLogicRoute);
}

template <class T>
std::shared_ptr<T> CreateCommand(const char* guid) {
    if (!IsAlive<command::CommandFactory>()) {
        return nullptr;
    }
    return std::dynamic_pointer_cast<T>(command::CommandFactory::Instance().CreateCommandByGuid(guid));
}

constexpr int kJobBoxMinimumWidth = 150;

bool IsEmulator() {
    return IsAlive<logic::LogicModule>() && logic::LogicModule::Instance().IsEmulator();
}

FrontendProject* Project() {
    return IsAlive<FrontendProject>() ? &FrontendProject::Instance() : nullptr;
}

bool ProjectSaved() {
    const FrontendProject* project = Project();
    return project == nullptr || project->is_save_job;
}

int ToInt(std::int64_t value) {
    return static_cast<int>(std::max<std::int64_t>(
        std::min<std::int64_t>(value, std::numeric_limits<int>::max()), std::numeric_limits<int>::min()));
}

RibbonButton* MakeRoundButton(const char* icon, const QString& tip, const char* radius, int size,
                              QWidget* parent) {
    auto* button = new RibbonButton(icon, QString(), tip, false, Qt::ToolButtonIconOnly, parent);
    button->setStyleSheet(radius);
    button->SetFixedButtonSize(size, size);
    button->setIconSize(QSize(size, size));
    return button;
}

}  // namespace

JobAndRecordPanel::JobAndRecordPanel(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    not_saved_suffix_ = tr(" [not saved]");
    BuildWidgets();
    ConnectWidgets();
    handlers_.insert(kPlayStateModelGuid, [this] { UpdatePlayStateUI(); });
    // Nothing to steer until the play-state model has been shown.
    SetReplayControlsEnabled(false);
}

void JobAndRecordPanel::BuildWidgets() {
    auto* container = new QWidget(this);
    container->setStyleSheet(".QWidget{background-color:#61656A;}");

    job_box_ = new DisableScrollComboBox(container);
    job_box_->setMinimumWidth(kJobBoxMinimumWidth);
    job_box_->setEditable(true);
    job_box_->installEventFilter(this);
    auto* completer = new QCompleter(job_box_->model(), this);
    job_box_->setCompleter(completer);
    job_box_->lineEdit()->setMaxLength(kJobNameLength);

    save_button_ = new RibbonButton(":/app/app/medium/save.png", QString(), tr("Save"), false,
                                    Qt::ToolButtonTextUnderIcon, container);
    save_button_->SetIconOnly(false);
    save_icon_path_ = ":/app/app/medium/save.png";
    auto* jobRow = new QHBoxLayout();
    jobRow->addWidget(job_box_);
    jobRow->addWidget(save_button_);

    separator_ = new QFrame(container);
    separator_->setStyleSheet("color:#21262B");
    separator_->setFixedWidth(5);
    separator_->setFrameShape(QFrame::VLine);

    frame_slider_ = new DisableScrollSlider(Qt::Horizontal, container);
    frame_slider_->setObjectName("action_recordctrl_slider");
    frame_slider_->setMinimumWidth(150);
    frame_box_ = new RibbonSpinBox(container);
    frame_box_->setMinimumWidth(50);
    frame_count_box_ = new RibbonSpinBox(container);
    frame_count_box_->setObjectName("action_recordctrl_label_sumframe");
    frame_count_box_->setReadOnly(true);
    frame_count_box_->setMinimumWidth(50);
    slash_label_ = new QLabel("/", container);

    clear_button_ = new RibbonButton(":/app/app/medium/delete.png", QString(), tr("Clear Replay Data"), false,
                                     Qt::ToolButtonTextUnderIcon, container);
    clear_button_->SetIconOnly(false);
    if (IsEmulator()) {
        clear_button_->setEnabled(false);
        job_box_->setEnabled(false);
        save_button_->setEnabled(false);
    }

    playback_label_ = new QLabel(tr("Playback"), container);
    playback_label_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    playback_box_ = new QCheckBox(QString(), container);
    playback_box_->setObjectName("action_recordctrl_playback");
    playback_box_->setStyleSheet(
        "QCheckBox::indicator:enabled:unchecked{image: "
        "url(:/app/app/medium/playback_.png);}QCheckBox::indicator:enabled:checked{image: "
        "url(:/app/app/medium/playback.png);}");

    play_button_ =
        MakeRoundButton(":/app/app/large/play.png", tr("Play"), "border-radius:23px;", 48, container);
    play_button_->setObjectName("action_recordctrl_play");
    front_button_ =
        MakeRoundButton(":/app/app/large/front.png", tr("Front"), "border-radius:20px;", 38, container);
    front_button_->setObjectName("action_recordctrl_front");
    back_button_ =
        MakeRoundButton(":/app/app/large/back.png", tr("Back"), "border-radius:20px;", 38, container);
    back_button_->setObjectName("action_recordctrl_back");

    auto* indicatorLayout = new QVBoxLayout(back_button_);
    indicatorLayout->setContentsMargins(0, 0, 0, 0);
    record_indicator_ = new QLabel(back_button_);
    record_indicator_->setStyleSheet("border-radius:23px;");
    record_indicator_->setAlignment(Qt::AlignHCenter);
    indicatorLayout->addWidget(record_indicator_);
    recording_movie_ = new QMovie(":/app/app/large/start_record.gif", QByteArray(), this);
    back_movie_ = new QMovie(":/app/app/large/back.png", QByteArray(), this);
    stop_record_movie_ = new QMovie(":/app/app/large/stop_record.png", QByteArray(), this);
    for (QMovie* movie : {recording_movie_, back_movie_, stop_record_movie_}) {
        movie->setScaledSize(QSize(38, 38));
    }
    record_indicator_->setMovie(recording_movie_);
    for (QMovie* movie : {recording_movie_, back_movie_, stop_record_movie_}) {
        movie->start();
    }

    auto* bar = new QHBoxLayout();
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(0);
    bar->addStretch(1);
    bar->addLayout(jobRow);
    bar->addSpacing(2);
    bar->addWidget(separator_);
    bar->addSpacing(2);
    bar->addWidget(clear_button_);
    bar->addWidget(frame_slider_, 1);
    bar->addWidget(frame_box_);
    bar->addWidget(slash_label_);
    bar->addWidget(frame_count_box_);
    bar->addWidget(playback_label_);
    bar->addWidget(playback_box_);
    bar->addWidget(back_button_);
    bar->addWidget(front_button_);
    bar->addWidget(play_button_);
    container->setLayout(bar);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(container);
}

void JobAndRecordPanel::ConnectWidgets() {
    if (IsAlive<UISignalsAndSlots>()) {
        auto& hub = UISignalsAndSlots::Instance();
        connect(&hub, &UISignalsAndSlots::UpdateScanSetting, this,
                &JobAndRecordPanel::UpdateScanAndProjectSetting);
        connect(&hub, &UISignalsAndSlots::UpdateProjectSetting, this,
                &JobAndRecordPanel::UpdateScanAndProjectSetting);
        connect(&hub, &UISignalsAndSlots::UpdateJobInfoToUI, this,
                &JobAndRecordPanel::UpdateJobParametersToUI);
        connect(&hub, &UISignalsAndSlots::SensorParamChanged, this, &JobAndRecordPanel::UpdateSaveStateToUI);
    }
    QLineEdit* edit = job_box_->lineEdit();
    connect(edit, &QLineEdit::editingFinished, this, [this] { creation_pending_ = false; });
    connect(edit, &QLineEdit::textChanged, edit, [edit](const QString& text) { edit->setToolTip(text); });
    connect(edit, &QLineEdit::textChanged, this, [this] { FitJobBoxToText(); });
    connect(job_box_, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &JobAndRecordPanel::SlotJobIndexChanged);
    connect(save_button_, &RibbonButton::clicked, this, &JobAndRecordPanel::SlotSaveBtnClicked);
    connect(playback_box_, &QCheckBox::clicked, this, &JobAndRecordPanel::SlotPlaybackClicked);
    connect(clear_button_, &RibbonButton::clicked, this, &JobAndRecordPanel::SlotClearReplayDataClicked);
    connect(frame_slider_, &QSlider::valueChanged, frame_box_,
            [this](int value) { frame_box_->setValue(value); });
    connect(frame_slider_, &QSlider::sliderReleased, this, &JobAndRecordPanel::SlotFrameSliderReleased);
    connect(frame_box_, &QSpinBox::editingFinished, this, &JobAndRecordPanel::SlotFrameEdited);
    connect(play_button_, &RibbonButton::clicked, this, &JobAndRecordPanel::SlotRecordPlayBtnClicked);
    connect(front_button_, &RibbonButton::clicked, this, &JobAndRecordPanel::SlotRecordFrontBtnClicked);
    connect(back_button_, &RibbonButton::clicked, this, &JobAndRecordPanel::SlotRecordBackBtnClicked);
}

// The box grows with the name it shows, " [not saved]" included, so the
// name is never cut; it never shrinks below its own width.
void JobAndRecordPanel::FitJobBoxToText() {
    QStyleOptionComboBox option;
    option.initFrom(job_box_);
    option.editable = true;
    const QLineEdit* edit = job_box_->lineEdit();
    const QFontMetrics metrics(edit->font());
    const QMargins margins = edit->textMargins();
    // The line edit keeps a little room on each side of its text.
    const int textWidth = metrics.horizontalAdvance(edit->text()) + margins.left() + margins.right() +
                          2 * metrics.horizontalAdvance(QLatin1Char(' '));
    const QSize needed = job_box_->style()->sizeFromContents(QStyle::CT_ComboBox, &option,
                                                             QSize(textWidth, metrics.height()), job_box_);
    job_box_->setMinimumWidth(std::max(kJobBoxMinimumWidth, needed.width()));
}

std::string JobAndRecordPanel::GuidAt(int index) const {
    const auto found = index_to_guid_.find(index);
    return found != index_to_guid_.end() ? found->second : std::string();
}

void JobAndRecordPanel::SetSaveIcon(const char* path) {
    save_icon_path_ = path;
    save_button_->setIcon(QIcon(path));
}

QString JobAndRecordPanel::WithoutSuffix(const QString& text) const {
    QString plain = text;
    if (!not_saved_suffix_.isEmpty() && plain.endsWith(not_saved_suffix_)) {
        plain.chop(not_saved_suffix_.size());
    }
    return plain;
}

void JobAndRecordPanel::SetJobBoxText(const QString& text) {
    // setText would cut a long name and its mark at the typing limit.
    QLineEdit* edit = job_box_->lineEdit();
    edit->setMaxLength(std::max<int>(kJobNameLength, text.size()));
    job_box_->setEditText(text);
    // The name's start, not the mark's end, in a narrow box.
    edit->setCursorPosition(0);
}

void JobAndRecordPanel::UpdateScanAndProjectSetting(QString guid) {
    const auto handler = handlers_.find(guid);
    if (handler != handlers_.end() && handler.value()) {
        handler.value()();
    }
}

void JobAndRecordPanel::UpdateJobParametersToUI() {
    FrontendProject* project = Project();
    if (project == nullptr || !project->GetCurrentJob() || !project->GetJobList() ||
        project->GetJobList()->jobs.empty()) {
        return;
    }
    const bool blocked = job_box_->blockSignals(true);
    job_box_->clear();
    index_to_guid_.clear();
    name_to_guid_.clear();
    // Jobs sharing an "index" are all listed, so every job keeps its row
    // and the box's row count matches the project's list.
    std::vector<std::tuple<std::int64_t, std::string, std::string>> ordered;
    for (const auto& [guid, info] : project->GetJobList()->jobs) {
        if (info) {
            ordered.emplace_back(info->index, info->guid, info->name);
        }
    }
    std::sort(ordered.begin(), ordered.end());
    const std::string& current = project->CurrentJob().GetGuid();
    int selected = 0;
    int n = 0;
    for (const auto& [index, guid, name] : ordered) {
        index_to_guid_[n] = guid;
        job_box_->addItem(QString::fromStdString(name));
        name_to_guid_[QString::fromStdString(name)] = guid;
        if (guid == current) {
            selected = n;
        }
        ++n;
    }
    QString text = job_box_->itemText(selected);
    if (!project->is_save_job && !text.contains(not_saved_suffix_)) {
        text += not_saved_suffix_;
        SetSaveIcon(":/app/app/medium/no_save.png");
    }
    job_box_->setCurrentIndex(selected);
    SetJobBoxText(text);
    job_box_->clearFocus();
    job_box_->blockSignals(blocked);
    UpdatePlayStateUI();
}

void JobAndRecordPanel::SlotJobIndexChanged(int index) {
    FrontendProject* project = Project();
    const std::size_t jobs =
        project != nullptr && project->GetJobList() ? project->GetJobList()->jobs.size() : 0;
    const bool countsDiffer = static_cast<std::size_t>(job_box_->count()) != jobs;
    if (creation_pending_ || countsDiffer) {
        // Undo the row the editable box inserts by itself on Return.
        if (countsDiffer && job_box_->count() > 0) {
            // Quietly: removing the current row would else move the box to
            // another job and switch to it.
            const bool blocked = job_box_->blockSignals(true);
            job_box_->removeItem(job_box_->count() - 1);
            if (project != nullptr && project->GetCurrentJob()) {
                for (const auto& [row, guid] : index_to_guid_) {
                    if (guid == project->CurrentJob().GetGuid()) {
                        job_box_->setCurrentIndex(row);
                    }
                }
            }
            job_box_->blockSignals(blocked);
            job_box_->clearFocus();
        }
        return;
    }
    if (IsExclusiveChannelIdle()) {
        if (auto command = CreateCommand<command::JobManageCmd>(command::JobManageCmd::kGuid)) {
            command->SetJobInfo(GuidAt(index));
            command->SetJobType(command::JobManageCmd::kSwitch);
            SendToSensor(command);
        }
        return;
    }
    if (project != nullptr && project->GetCurrentJob()) {
        const int found =
            job_box_->findText(QString::fromStdString(project->CurrentJob().GetShowName()), Qt::MatchExactly);
        if (found >= 0) {
            const bool blocked = job_box_->blockSignals(true);
            job_box_->setCurrentIndex(found);
            job_box_->blockSignals(blocked);
        }
    }
    job_box_->clearFocus();
}

void JobAndRecordPanel::JobKeyPressed(bool sendAllowed) {
    const bool blocked = job_box_->blockSignals(true);
    const QString text = WithoutSuffix(job_box_->currentText()).trimmed();
    const auto found = name_to_guid_.find(text);
    const bool known = found != name_to_guid_.end() && !found->second.empty();
    if (!known && !text.isEmpty()) {
        if (sendAllowed && IsExclusiveChannelIdle()) {
            if (auto command = CreateCommand<command::JobManageCmd>(command::JobManageCmd::kGuid)) {
                command->SetJobInfo(text.toStdString());
                command->SetJobType(command::JobManageCmd::kCreate);
                SendToSensor(command);
            }
        }
        creation_pending_ = true;
    }
    job_box_->blockSignals(blocked);
}

bool JobAndRecordPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == job_box_) {
        switch (event->type()) {
            case QEvent::ShortcutOverride:
            case QEvent::KeyPress:
            case QEvent::KeyRelease: {
                auto* key = static_cast<QKeyEvent*>(event);
                if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                    // One creation per press: the override and release of
                    // the same press, and auto-repeats, send nothing.
                    JobKeyPressed(event->type() == QEvent::KeyPress && !key->isAutoRepeat());
                }
                break;
            }
            case QEvent::FocusIn: {
                const QString text = job_box_->currentText();
                const QString plain = WithoutSuffix(text);
                if (plain != text) {
                    job_box_->setEditText(plain);
                }
                job_box_->lineEdit()->setMaxLength(std::max<int>(kJobNameLength, plain.size()));
                break;
            }
            case QEvent::FocusOut:
                if (FrontendProject* project = Project(); project != nullptr && project->GetCurrentJob()) {
                    QString text = QString::fromStdString(project->CurrentJob().GetShowName());
                    if (!project->is_save_job) {
                        text += not_saved_suffix_;
                        SetSaveIcon(":/app/app/medium/no_save.png");
                    }
                    SetJobBoxText(text);
                }
                break;
            default:
                break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void JobAndRecordPanel::UpdateSaveStateToUI() {
    job_box_->clearFocus();
    QString text = job_box_->currentText();
    if (ProjectSaved()) {
        text = WithoutSuffix(text);
        SetSaveIcon(":/app/app/medium/save.png");
    } else if (!text.endsWith(not_saved_suffix_)) {
        text += not_saved_suffix_;
        SetSaveIcon(":/app/app/medium/no_save.png");
    }
    SetJobBoxText(text);
}

void JobAndRecordPanel::SlotSaveBtnClicked() {
    if (!IsExclusiveChannelIdle()) {
        return;
    }
    if (auto command = CreateCommand<command::SaveCurrentJobCmd>(command::SaveCurrentJobCmd::kGuid)) {
        command->SetSaveFlag(true);
        command->SetTimestamp(static_cast<std::uint64_t>(QDateTime::currentDateTime().toMSecsSinceEpoch()));
        SendToSensor(command);
    }
}

void JobAndRecordPanel::SlotClearReplayDataClicked() {
    if (!IsExclusiveChannelIdle()) {
        return;
    }
    SendToSensor(CreateCommand<command::VekCommand>(command::RemovePlayRecordDataCmd::kGuid));
}

std::shared_ptr<PlayStateParameterModel> JobAndRecordPanel::ReplayModel() const {
    const FrontendProject* project = Project();
    if (project == nullptr || !project->GetCurrentJob() || project->CurrentJob().GetGuid().empty() ||
        !IsAlive<GlobalParameterManager>()) {
        return nullptr;
    }
    return std::dynamic_pointer_cast<PlayStateParameterModel>(
        GlobalParameterManager::Instance().GetParameterModelByGuid(kPlayStateModelGuid));
}

bool JobAndRecordPanel::SendReplay(PlayStateParameterModel& model, int code) {
    if (!model.CanSendToBackend()) {
        return false;
    }
    model.play_request = static_cast<std::uint8_t>(code);
    model.SendModelToBackend({});
    return true;
}

void JobAndRecordPanel::SlotRecordBackBtnClicked() {
    if (const auto model = ReplayModel()) {
        SendReplay(*model, 2);
    }
}

void JobAndRecordPanel::SlotRecordFrontBtnClicked() {
    if (const auto model = ReplayModel()) {
        SendReplay(*model, 3);
    }
}

void JobAndRecordPanel::SlotRecordPlayBtnClicked() {
    if (const auto model = ReplayModel()) {
        SendReplay(*model, 4);
    }
}

void JobAndRecordPanel::SlotPlaybackClicked(bool checked) {
    const std::shared_ptr<PlayStateParameterModel> model =
        IsAlive<GlobalParameterManager>()
            ? std::dynamic_pointer_cast<PlayStateParameterModel>(
                  GlobalParameterManager::Instance().GetParameterModelByGuid(kPlayStateModelGuid))
            : nullptr;
    if (!model || !SendReplay(*model, 1)) {
        playback_box_->setChecked(!checked);
    }
}

void JobAndRecordPanel::SeekFromFrameBox() {
    const auto model = ReplayModel();
    if (!model) {
        return;
    }
    if (!model->CanSendToBackend()) {
        frame_box_->setValue(ToInt(model->frame_position));
        return;
    }
    model->play_request = 0;
    if (frame_box_->value() != model->frame_position) {
        model->frame_position = frame_box_->value();
        model->SendModelToBackend({});
    }
}

void JobAndRecordPanel::SlotFrameSliderReleased() {
    frame_box_->setValue(frame_slider_->value());
    SeekFromFrameBox();
}

void JobAndRecordPanel::SlotFrameEdited() {
    SeekFromFrameBox();
}

void JobAndRecordPanel::SetReplayControlsEnabled(bool enabled) {
    for (QWidget* widget :
         std::initializer_list<QWidget*>{play_button_, front_button_, back_button_, playback_box_,
                                         frame_slider_, frame_box_, frame_count_box_}) {
        widget->setEnabled(enabled);
    }
}

void JobAndRecordPanel::UpdatePlayStateUI() {
    const auto model = ReplayModel();
    const auto scanMode =
        model && IsAlive<scan::ScanParameterManager>()
            ? std::dynamic_pointer_cast<scan::ScanModelParameterModel>(
                  scan::ScanParameterManager::Instance().GetParameterModelByGuid(kScanModeModelGuid, ""))
            : nullptr;
    if (!model || !scanMode) {
        // Nothing to show or steer: no control may send a stale request.
        SetReplayControlsEnabled(false);
        return;
    }
    model->UpdateParameterToModel();
    const bool playbackOn = model->playback_enabled && model->playback_state == 1;
    play_button_->setEnabled(model->play_enabled);
    front_button_->setEnabled(model->front_enabled && (scanMode->scan_mode != 2 || playbackOn));
    back_button_->setEnabled(model->back_enabled);
    playback_box_->setEnabled(model->playback_enabled);
    playback_box_->setChecked(playbackOn);
    if (IsEmulator()) {
        playback_box_->setAttribute(Qt::WA_TransparentForMouseEvents, true);
        playback_box_->setFocusPolicy(Qt::NoFocus);
    }
    // The state comes several times a second; an icon set again repaints.
    const QString playTip = model->play_state != 0 ? tr("Stop") : tr("Play");
    if (play_button_->toolTip() != playTip) {
        play_button_->setIcon(
            QIcon(model->play_state != 0 ? ":/app/app/large/stop.png" : ":/app/app/large/play.png"));
        play_button_->setToolTip(playTip);
    }
    // The state comes with every batch: a movie or a range set again lays
    // the ribbon out and repaints it (and with a GL view in the window, the
    // whole window) for nothing new.
    const auto showMovie = [this](QMovie* movie) {
        if (record_indicator_->movie() != movie) {
            record_indicator_->setMovie(movie);
        }
    };
    if (model->record_state < 2) {
        back_button_->setToolTip(tr("Back"));
        showMovie(back_movie_);
        back_movie_->stop();
    } else if (model->record_state == 2) {
        back_button_->setToolTip(tr("Stop Record"));
        showMovie(recording_movie_);
        recording_movie_->start();
    } else if (model->record_state == 3) {
        back_button_->setToolTip(tr("Record"));
        showMovie(stop_record_movie_);
        stop_record_movie_->stop();
    }
    frame_slider_->setEnabled(model->frame_position_enabled);
    frame_box_->setEnabled(model->frame_position_enabled);
    frame_count_box_->setEnabled(model->frame_count_enabled);
    const int count = ToInt(model->frame_count);
    const int current = ToInt(model->frame_position);
    const int low = count > 0 ? 1 : 0;
    const bool sliderBlocked = frame_slider_->blockSignals(true);
    const bool boxBlocked = frame_box_->blockSignals(true);
    if (frame_box_->minimum() != low || frame_box_->maximum() != count) {
        frame_slider_->setRange(low, count);
        frame_box_->setRange(low, count);
        frame_count_box_->setRange(low, count);
    }
    frame_slider_->setValue(current);
    // A spin box repaints on every value set, the same one too.
    for (const auto& [box, value] : {std::pair{frame_box_, current}, std::pair{frame_count_box_, count}}) {
        if (box->value() != value) {
            box->setValue(value);
        }
    }
    frame_slider_->blockSignals(sliderBlocked);
    frame_box_->blockSignals(boxBlocked);
}

}  // namespace Quorvane::ui
