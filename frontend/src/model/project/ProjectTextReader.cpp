#include "model/project/ProjectTextReader.h"

#include "common/utility/JsonText.h"
#include "common/utility/JsonTextReader.h"
#include "model/project/FrontendProject.h"
#include "model/project/Job.h"
#include "model/tools/Tool.h"

#include <json/value.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace Quorvane {

namespace {

using utility::JsonTextReader;

// Each held element read into its slot and, when tools is given, read as
// the job's tool of the same place (the slot then emptied unless keep);
// false when one does not parse.
bool ReadHeld(const std::vector<JsonTextReader::HeldElement>& held, std::vector<job::Job::ReadTool>* tools,
              bool keep) {
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    const auto work = [&] {
        try {
            for (std::size_t i = next++; i < held.size() && !failed; i = next++) {
                const JsonTextReader::HeldElement& element = held[i];
                if (!JsonTextReader::Read(element.text, *element.slot, element.max_depth)) {
                    failed = true;
                    return;
                }
                if (tools != nullptr) {
                    (*tools)[i] = job::Job::ReadToolElement(*element.slot, i);
                    if (!keep) {
                        *element.slot = Json::Value();
                    }
                }
            }
        } catch (const std::exception&) {
            // The whole text is read again the usual way, which reports it.
            failed = true;
        }
    };
    const unsigned hardware = std::max(1U, std::thread::hardware_concurrency());
    const std::size_t threads =
        std::min<std::size_t>({held.size(), hardware, ProjectTextReader::kMaxThreads});
    std::vector<std::thread> helpers;
    for (std::size_t i = 1; i < threads; ++i) {
        try {
            helpers.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // fewer threads, the same result
        }
    }
    work();
    for (std::thread& helper : helpers) {
        helper.join();
    }
    return !failed;
}

bool FactoryRuns() {
    return tools::ToolFactory::IsStartedUp() && !tools::ToolFactory::IsDestroyed();
}

}  // namespace

bool ProjectTextReader::Read(std::string_view text, Json::Value& value, std::shared_ptr<job::Job>& job,
                             bool keepTools) {
    job.reset();
    static const std::vector<std::string_view> kToolsPath{"cur_job", "job", "tools"};
    std::vector<JsonTextReader::HeldElement> held;
    // The quick reader's own limits, as ParseJsonText gives them.
    if (FactoryRuns() && text.size() <= utility::kMaxJsonTextBytes &&
        JsonTextReader::ReadHoldingElements(text, value, utility::kMaxJsonDepth / 2, kToolsPath, held)) {
        if (held.empty()) {
            job = FrontendProject::ReadCurrentJob(value);
            return true;
        }
        const Json::Value& list = value["cur_job"]["job"]["tools"];
        // Tools are read ahead only when every element was held.
        std::vector<job::Job::ReadTool> tools(list.size() == held.size() ? held.size() : 0);
        if (ReadHeld(held, tools.empty() ? nullptr : &tools, keepTools)) {
            job = FrontendProject::ReadCurrentJob(value, tools);
            return true;
        }
    }
    value = Json::Value();
    if (!utility::ParseJsonText(text, value)) {
        return false;
    }
    job = FrontendProject::ReadCurrentJob(value);
    return true;
}

}  // namespace Quorvane
