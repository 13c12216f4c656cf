#include "Quorvane/recon/ImgLightLineParseThread.h"

#include "Quorvane/camera/RebuildSeriesStrategyImpl.h"
#include "Quorvane/camera/SeriesStrategyManager.h"
#include "common/runtime/StringUtility.h"

#include <spdlog/spdlog.h>

namespace Quorvane {

ImgLightLineParseThread::~ImgLightLineParseThread() {
    ShutDown();
}

void ImgLightLineParseThread::WorkThread() {
    // The strategy in force serves every buffer of this run.
    std::shared_ptr<SeriesStrategy> strategy;
    try {
        strategy = SeriesStrategyManager::Instance().GetSeriesStrategy();
    } catch (const std::exception& error) {
        spdlog::error("ImgLightLineParseThread: {}", error.what());
    }
    const std::shared_ptr<RebuildSeriesStrategyImpl> parser =
        strategy ? strategy->rebuild_series_strategy_impl_ : nullptr;
    if (!parser) {
        spdlog::error("ImgLightLineParseThread: no line-data parsing strategy in force");
        return;
    }
    const auto resetParser = [&] {
        parser->ResetParam(exposure_group_size_.load(), min_time_stamp_.load(), x_code_resolution_.load(),
                           z_code_resolution_.load());
    };
    resetParser();
    while (running_) {
        if (!ReadyToConsume(false)) {
            continue;
        }
        if (clear_request_) {
            resetParser();
            clear_request_ = false;
        }
        try {
            const RawLineBufferPtr buffer = WaitForBuffer();
            if (!buffer) {
                continue;
            }
            if (capture_) {
                parser->ParseLightLineData(buffer);
            } else {
                paused_acknowledged_ = true;
            }
        } catch (const std::exception& error) {
            // A module that is gone ends this pass only; the worker waits to be stopped.
            spdlog::error("ImgLightLineParseThread: {}", error.what());
            utility::Sleep(100);
        }
    }
}

}  // namespace Quorvane
