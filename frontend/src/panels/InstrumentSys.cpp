/*
 * Fills a two-group property table with the device's live figures and its processing counters, and
 * mirrors CPU and memory load on two LCD displays in the main window's ribbon. The constructor
 * creates every row once and connects two slots to the signal hub; from then on updates only
 * replace row texts. System figures are matched to their rows by position, so the label table and
 * the text array must keep the same order. Counters are matched by key, so their order in the
 * incoming array is free. The ribbon is looked up again at each update and may be absent, in which
 * case the table still works.
 */
#include "panels/InstrumentSys.h"

#include "common/desktop/Ribbon.h"
#include "propertybrowser/QtProperty.h"
#include "propertybrowser/QtPropertyManagers.h"
#include "propertybrowser/QtTreePropertyBrowser.h"
#include "shell/QuorvaMeterApp.h"
#include "shell/UISignalsAndSlots.h"

#include <QLCDNumber>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Quorvane::ui {

namespace {

// Must hold before Instance() is used. Both halves are needed, because a singleton that was
// started may since have been destroyed.
template <class M>
bool IsAlive() {
    return M::IsStartedUp() && !M::IsDestroyed();
}

// The order is a contract with texts[] in UpdateSystemInfoToUI(): entry i here is filled from
// entry i there, 19 in each. A new row must go in at the same place in both. QT_TRANSLATE_NOOP
// only marks the string for translation, so the array holds the source text, which tr() and
// RowText() use as their key; altering a spelling affects both.
const char* const kGeneralLabels[] = {
    QT_TRANSLATE_NOOP("Quorvane::ui::InstrumentSys", "Uptime"),
    QT_TRANSLATE_NOOP("Quorvane::ui::InstrumentSys", "Internal Temperature"),
    QT_TRANSLATE_NOOP("Quorvane::ui::InstrumentSys", "Memory Usage"),
    QT_TRANSLATE_NOOP("Quorvane::ui::InstrumentSys", "CPU Usage"),
    QT_TRANSLATE_NOOP("Quorvane::ui::InstrumentSys", "Storage Usage"),
    QT_TRANSLATE_NOOP("Quorvane::ui::InstrumentSys", "ApplicationVersion"),
    QT_TRANSLATE_NOOP("Quorvane::ui::InstrumentSys", "SDK Version"),
    QT_TRANSLATE_NOOP("Quorvane::ui::InstrumentSys", "Net Up Current"),
    QT_TRANSLATE_NOOP("Quorvane::ui::InstrumentSys", "Net Up Avg"),
    QT_TRANSLATE_NOOP("Quorvane::ui::InstrumentSys", "Net Up Max Speed"),
    QT_TRANSLATE_NOOP("Quorvane::ui::InstrumentSys", "Net Up Total"),
    QT_TRANSLATE_NOOP("Quorvane::ui::InstrumentSys", "Net Up Error Total"),
    QT_TRANSLATE_NOOP("Quorvane::ui::InstrumentSys", "Net Up Drop Total"),
    QT_TRANSLATE_NOOP("Quorvane::ui::InstrumentSys", "Net Dowm Current"),
    QT_TRANSLATE_NOOP("Quorvane::ui::InstrumentSys", "Net Dowm Avg"),
    QT_TRANSLATE_NOOP("Quorvane::ui::InstrumentSys", "Net Dowm Max Speed"),
    QT_TRANSLATE_NOOP("Quorvane::ui::InstrumentSys", "Net Dowm Total"),
    QT_TRANSLATE_NOOP("Quorvane::ui::InstrumentSys", "Net Dowm Error Total"),
    QT_TRANSLATE_NOOP("Quorvane::ui::InstrumentSys", "Net Dowm Drop Total"),
};

// Ties a row's label to the name of its counter. The key must match an entry of
// TraceStatusInfo::kKeys exactly, or the row stays blank; the label is free text that tr()
// translates.
struct HistoryRow {
    const char* label;
    const char* key;
};

// The rows as the sensor's counters have always been labelled, also where
// a label and its key use different words.
const HistoryRow kHistoryRows[] = {
    {QT_TRANSLATE_NOOP("Quorvane::ui::InstrumentSys", "Profile Trigger Count"), "profile_call_back_trigger"},
    {QT_TRANSLATE_NOOP("Quorvane::ui::InstrumentSys", "Profile Trigger Drop"),
     "profile_reconstruction_trigger_drop"},
    {QT_TRANSLATE_NOOP("Quorvane::ui::InstrumentSys", "Profile Processing Drop"),
     "profile_reconstruction_trigger"},
    {QT_TRANSLATE_NOOP("Quorvane::ui::InstrumentSys", "Profile Measure Processing Drop"),
     "profile_measure_trigger"},
    {QT_TRANSLATE_NOOP("Quorvane::ui::InstrumentSys", "Camera Profile Transport Drop"),
     "camera_profile_transport_drop"},
    {QT_TRANSLATE_NOOP("Quorvane::ui::InstrumentSys", "Profile Measure Drop"),
     "profile_measure_drop_trigger"},
    {QT_TRANSLATE_NOOP("Quorvane::ui::InstrumentSys", "Camera Trigger Drop"), "camera_trigger_drop"},
    {QT_TRANSLATE_NOOP("Quorvane::ui::InstrumentSys", "Profile Call Back Drop"), "profile_call_back_drop"},
    {QT_TRANSLATE_NOOP("Quorvane::ui::InstrumentSys", "Profile Sync Success Count"),
     "profile_syn_success_trigger"},
    {QT_TRANSLATE_NOOP("Quorvane::ui::InstrumentSys", "Point Cloud Generation Trigger Drop"),
     "point_cloud_gen_trigger_drop"},
    {QT_TRANSLATE_NOOP("Quorvane::ui::InstrumentSys", "Point Cloud Enq Job Trigger"),
     "point_cloud_enq_job_trigger"},
    {QT_TRANSLATE_NOOP("Quorvane::ui::InstrumentSys", "Point Cloud Enq Job Drop Trigger"),
     "point_cloud_enq_job_drop_trigger"},
    {QT_TRANSLATE_NOOP("Quorvane::ui::InstrumentSys", "Protocol Output Result Input Queue Count"),
     "ethernet_protocol_output_result_input_queue"},
    {QT_TRANSLATE_NOOP("Quorvane::ui::InstrumentSys", "Protocol Output Result Input Drop Queue Count"),
     "ethernet_protocol_output_result_drop_input_queue"},
    {QT_TRANSLATE_NOOP("Quorvane::ui::InstrumentSys", "Digital1 Output Result Input Queue Count"),
     "digital1_output_result_input_queue"},
    {QT_TRANSLATE_NOOP("Quorvane::ui::InstrumentSys", "Digital1 Output Result Input Drop Queue Count"),
     "digital1_output_result_drop_input_queue"},
    {QT_TRANSLATE_NOOP("Quorvane::ui::InstrumentSys", "Digital2 Output Result Input Queue Count"),
     "digital2_output_result_input_queue"},
    {QT_TRANSLATE_NOOP("Quorvane::ui::InstrumentSys", "Digital2 Output Result Input Drop Queue Count"),
     "digital2_output_result_drop_input_queue"},
    {QT_TRANSLATE_NOOP("Quorvane::ui::InstrumentSys", "Analog Output Result Input Queue Count"),
     "analog_output_result_input_queue"},
    {QT_TRANSLATE_NOOP("Quorvane::ui::InstrumentSys", "Analog Output Result Input Drop Queue Count"),
     "analog_output_result_drop_input_queue"},
    {QT_TRANSLATE_NOOP("Quorvane::ui::InstrumentSys", "SerialPort Output Result Input Queue Count"),
     "serialport_output_result_input_queue"},
    {QT_TRANSLATE_NOOP("Quorvane::ui::InstrumentSys", "SerialPort Output Result Input Drop Queue Count"),
     "serialport_output_result_drop_input_queue"},
    {QT_TRANSLATE_NOOP("Quorvane::ui::InstrumentSys", "SDK Realtime Data Sent Success Count"),
     "sdk_real_time_send_success_count"},
    {QT_TRANSLATE_NOOP("Quorvane::ui::InstrumentSys", "SDK Realtime Data Sent Drop Count"),
     "sdk_real_time_send_dropp_count"},
};

// Rounds to two decimals, so 79.996 becomes "80.00". It does not look for NaN or infinity;
// FigureText() does that first.
QString F2(float value) {
    return QString::number(static_cast<double>(value), 'f', 2);
}

// Returns kCounterCount, one past the last valid index, when no key matches. Callers must test for
// that before they index the counters.
std::size_t CounterIndex(const char* key) {
    for (std::size_t i = 0; i < staticstics::TraceStatusInfo::kCounterCount; ++i) {
        if (std::strcmp(staticstics::TraceStatusInfo::kKeys[i], key) == 0) {
            return i;
        }
    }
    return staticstics::TraceStatusInfo::kCounterCount;
}

}  // namespace

// The general rows are added before the history rows, and labels_ and rows_ grow in step, so one
// index fits both; RowText() depends on that. mainWindow may be null, which merely leaves the
// ribbon displays out.
InstrumentSys::InstrumentSys(QWidget* parent, QuorvaMeterApp* mainWindow)
    : QWidget(parent), main_window_(mainWindow) {
    setStyleSheet("background-color:#61656A;");
    QFont font("Microsoft YaHei");
    font.setPointSize(10);
    font.setWeight(50);
    setFont(font);
    // Both managers are created without a parent, so the destructor has to delete them.
    strings_ = new QtStringPropertyManager();
    groups_ = new QtGroupPropertyManager();
    QtProperty* general = groups_->addProperty(tr("General"));
    QtProperty* history = groups_->addProperty(tr("History"));
    for (const char* label : kGeneralLabels) {
        QtProperty* row = strings_->addProperty(tr(label), QString());
        general->addSubProperty(row);
        // general_ and history_ are indexed by position within their own table, while rows_ runs
        // across both. They all hold the same plain pointers, and the properties belong to the
        // managers.
        general_.push_back(row);
        labels_.push_back(label);
        rows_.push_back(row);
    }
    for (const HistoryRow& entry : kHistoryRows) {
        QtProperty* row = strings_->addProperty(tr(entry.label), QString());
        history->addSubProperty(row);
        history_.push_back(row);
        labels_.push_back(entry.label);
        rows_.push_back(row);
    }
    browser_ = new QtTreePropertyBrowser();
    browser_->SetRowOption(21);
    browser_->addProperty(general);
    browser_->addProperty(history);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The layout makes this widget the browser's parent, yet the destructor still deletes the
    // browser by hand to control the order.
    layout->addWidget(browser_);
    // Checked only here: a page built before the hub starts never gets connected. With direct
    // connections the slots run inside the emit, on the emitting thread, so the rows are current
    // when the emit returns. Because the slots touch widgets, the signals must be emitted on the
    // GUI thread.
    if (IsAlive<UISignalsAndSlots>()) {
        UISignalsAndSlots& hub = UISignalsAndSlots::Instance();
        connect(&hub, &UISignalsAndSlots::UpdateSystemRealTimeInfo, this,
                &InstrumentSys::UpdateSystemInfoToUI, Qt::DirectConnection);
        connect(&hub, &UISignalsAndSlots::UpdateTrackStatisRealTimeInfo, this,
                &InstrumentSys::UpdateTrackStatisToUI, Qt::DirectConnection);
    }
}

// Left to the QWidget destructor, the browser would be deleted as a child only after this body,
// when the managers and their properties are already gone. Deleting it here also takes it off the
// child list, so it is not deleted twice.
InstrumentSys::~InstrumentSys() {
    // The browser goes first: it holds items of the managers' properties.
    delete browser_;
    browser_ = nullptr;
    delete strings_;
    delete groups_;
}

// Expects the untranslated label, such as "Uptime", whatever language is shown. An unknown label
// gives an empty string, and so does a row that has not been filled yet.
QString InstrumentSys::RowText(const QString& label) const {
    for (std::size_t i = 0; i < labels_.size(); ++i) {
        if (labels_[i] == label) {
            return strings_->value(rows_[i]);
        }
    }
    return QString();
}

QString InstrumentSys::FigureText(float figure) {
    // A figure the sensor has not got reads as not known, never as "nan".
    return std::isfinite(figure) ? F2(figure) : QString("--");
}

// Both limits belong to the higher range: 60 is already amber and 80 already red. NaN fails both
// comparisons and would come out green, so the caller has to rule it out beforehand.
QString InstrumentSys::LoadStyle(float percent) {
    if (percent >= 80.0f) {
        return "border:0px;color:red;";
    }
    if (percent >= 60.0f) {
        return "border:0px;color:#FFBA02;";
    }
    return "border:0px;color:lightgreen;";
}

void InstrumentSys::UpdateSystemInfoToUI(const command::SystemRealTimeInfo& info) {
    // One text per entry of kGeneralLabels, in that order. The loop below runs over
    // general_.size(), so a label without a text here would read past the end of this array.
    const QString texts[] = {
        QString::number(info.up_time / 60) + " min",
        FigureText(info.sensor_temperature) + QString(" \u00B0C"),
        FigureText(info.memory_usage) + " %",
        FigureText(info.cpu_usage) + " %",
        FigureText(info.storage_used) + " / " + FigureText(info.storage_all) + " MB",
        QString::fromStdString(info.main_program_version),
        QString::fromStdString(info.camera_sdk_version),
        FigureText(info.net_up_current) + " KByte/s",
        FigureText(info.net_up_avg) + " KByte/s",
        FigureText(info.net_up_max_speed) + " KByte/s",
        FigureText(info.net_up_total) + " MByte",
        QString::number(info.net_up_error_total),
        QString::number(info.net_up_drop_total),
        FigureText(info.net_dowm_current) + " KByte/s",
        FigureText(info.net_dowm_avg) + " KByte/s",
        FigureText(info.net_dowm_max_speed) + " KByte/s",
        FigureText(info.net_dowm_total) + " MByte",
        QString::number(info.net_down_error_total),
        QString::number(info.net_down_drop_total),
    };
    for (std::size_t i = 0; i < general_.size(); ++i) {
        strings_->setValue(general_[i], texts[i]);
    }

    RibbonPage* page = main_window_ != nullptr && main_window_->GetRibbon() != nullptr
                           ? main_window_->GetRibbon()->PageAt(0)
                           : nullptr;
    // The table rows are already set at this point, so without a window, ribbon or first page only
    // the displays miss the update.
    if (page == nullptr) {
        return;
    }
    auto* cpu = page->findChild<QLCDNumber*>("action_sensor_cpu");
    auto* memory = page->findChild<QLCDNumber*>("action_sensor_memory");
    const QString cpuText = FigureText(info.cpu_usage);
    const QString memoryText = FigureText(info.memory_usage);
    // Both displays share the longer length, so their digits come out the same size: "5.00" beside
    // "100.00" gives 6 for each. The decimal point counts as a place of its own.
    const int digits = static_cast<int>(std::max(cpuText.size(), memoryText.size()));
    const std::pair<QLCDNumber*, float> displays[] = {{cpu, info.cpu_usage}, {memory, info.memory_usage}};
    for (const auto& [display, value] : displays) {
        if (display == nullptr) {
            continue;
        }
        const QString shown = FigureText(value);
        // The count is set before the text, because QLCDNumber cuts a text longer than its current
        // count and would lose the leading digits.
        display->setDigitCount(digits);
        display->display(shown);
        // A figure that is not finite shows "--" and leaves the colour of the last known load in
        // place.
        if (std::isfinite(value)) {
            const QString style = LoadStyle(value);
            if (display->styleSheet() != style) {  // set again, it repaints the window
                display->setStyleSheet(style);
            }
        }
    }
}

void InstrumentSys::UpdateTrackStatisToUI(const staticstics::TrackStaticsObject& counters) {
    // Without a counter block the rows keep their last values rather than being cleared.
    if (!counters.info) {
        return;
    }
    for (std::size_t i = 0; i < history_.size(); ++i) {
        // i is the same position in kHistoryRows and history_, since the constructor walked that
        // table in order; the place in the counter array comes from the key alone. With the key
        // profile_reconstruction_trigger at index 6, "Profile Processing Drop" shows counters[6].
        // A key that is not found leaves its row untouched.
        const std::size_t index = CounterIndex(kHistoryRows[i].key);
        if (index < staticstics::TraceStatusInfo::kCounterCount) {
            strings_->setValue(history_[i], QString::number(counters.info->counters[index]));
        }
    }
}

}  // namespace Quorvane::ui
