#include "model/project/ProjectTextReader.h"

#include "common/utility/JsonText.h"
#include "common/utility/JsonTextReader.h"
#include "model/project/FrontendProject.h"
#include "model/project/Job.h"
#include "model/tools/Tool.h"

#include <json/value.h>

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace Quorvane {

namespace {

using utility::JsonTextReader;

// The tools as the text reader finds them, read by the threads while it
// reads on: each element parsed into its slot and read as the job's tool of
// the same place (the slot then emptied unless keep).
class ToolReading : public JsonTextReader::HeldElementSink {
public:
    explicit ToolReading(bool keep) : keep_(keep) {}

    void Held(const JsonTextReader::HeldElement& element) override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            elements_.push_back(element);
            tools_.emplace_back();
        }
        changed_.notify_one();
    }

    // A repeated member of the path: nothing more is read, and the slots
    // go only once no thread reads into them.
    void Dropped() override {
        std::unique_lock<std::mutex> lock(mutex_);
        failed_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return active_ == 0; });
    }

    // No more elements come; with failed, the rest is not read either.
    void Finish(bool failed = false) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            finished_ = true;
            failed_ = failed_ || failed;
        }
        changed_.notify_all();
    }

    // A thread's work: elements until none is left or one fails; each
    // thread reads on a lane of its own.
    void Work(unsigned lane) {
        std::unique_lock<std::mutex> lock(mutex_);
        while (true) {
            changed_.wait(lock, [this] { return failed_ || finished_ || next_ < elements_.size(); });
            if (failed_ || next_ >= elements_.size()) {
                return;
            }
            const std::size_t i = next_++;
            const JsonTextReader::HeldElement element = elements_[i];
            ++active_;
            lock.unlock();
            job::Job::ReadTool tool;
            bool read = false;
            try {
                read = JsonTextReader::Read(element.text, *element.slot, element.max_depth, lane);
                if (read) {
                    tool = job::Job::ReadToolElement(*element.slot, i);
                    if (!keep_) {
                        *element.slot = Json::Value();
                    }
                }
            } catch (const std::exception&) {
                // The whole text is read again the usual way, which reports it.
                read = false;
            }
            lock.lock();
            --active_;
            if (read) {
                tools_[i] = std::move(tool);
            } else {
                failed_ = true;
            }
            changed_.notify_all();
        }
    }

    // After every thread is done: whether each element read, and the tools.
    bool Failed() const { return failed_; }
    std::vector<job::Job::ReadTool>& Tools() { return tools_; }

private:
    const bool keep_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<JsonTextReader::HeldElement> elements_;
    std::vector<job::Job::ReadTool> tools_;
    std::size_t next_ = 0;
    std::size_t active_ = 0;
    bool finished_ = false;
    bool failed_ = false;
};

static_assert(ProjectTextReader::kMaxThreads <= JsonTextReader::kLanes, "a lane for each thread");

bool FactoryRuns() {
    return tools::ToolFactory::IsStartedUp() && !tools::ToolFactory::IsDestroyed();
}

// The helper threads of one read (the caller works beside them); fewer when
// the system gives none.
std::vector<std::thread> StartHelpers(ToolReading& reading) {
    const unsigned hardware = std::max(1U, std::thread::hardware_concurrency());
    const unsigned threads = std::min(hardware, ProjectTextReader::kMaxThreads);
    std::vector<std::thread> helpers;
    for (unsigned i = 1; i < threads; ++i) {
        try {
            helpers.emplace_back([&reading, i] { reading.Work(i); });
        } catch (const std::system_error&) {
            break;
        }
    }
    return helpers;
}

}  // namespace

bool ProjectTextReader::Read(std::string_view text, Json::Value& value, std::shared_ptr<job::Job>& job,
                             bool keepTools) {
    job.reset();
    static const std::vector<std::string_view> kToolsPath{"cur_job", "job", "tools"};
    // The quick reader's own limits, as ParseJsonText gives them.
    if (FactoryRuns() && text.size() <= utility::kMaxJsonTextBytes) {
        ToolReading reading(keepTools);
        std::vector<std::thread> helpers = StartHelpers(reading);
        const auto join = [&helpers] {
            for (std::thread& helper : helpers) {
                helper.join();
            }
        };
        std::vector<JsonTextReader::HeldElement> held;
        bool read = false;
        try {
            read = JsonTextReader::ReadHoldingElements(text, value, utility::kMaxJsonDepth / 2, kToolsPath,
                                                       held, &reading);
        } catch (...) {
            reading.Finish(true);
            join();
            throw;
        }
        reading.Finish();
        reading.Work(0);
        join();
        if (read && !reading.Failed()) {
            if (held.empty()) {
                job = FrontendProject::ReadCurrentJob(value);
                return true;
            }
            // The tools were read by their place among the held elements:
            // right only when every element of the list was held.
            const Json::Value& list = value["cur_job"]["job"]["tools"];
            if (list.size() == held.size()) {
                job = FrontendProject::ReadCurrentJob(value, reading.Tools());
                return true;
            }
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
