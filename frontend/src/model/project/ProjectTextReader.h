#pragma once

// A project image's text read on the logic thread: the tree and its current
// job, the job's tools (most of the text) parsed and read side by side on a
// few threads while the rest is read. The tree and the job are those of ParseJsonText followed by
// FrontendProject::ReadCurrentJob; only the time differs, and, unless the
// tools are kept, the tree's tool elements that the job read are left null
// (their hundred thousand nodes released on those threads).

#include <memory>
#include <string_view>

namespace Json {
class Value;
}

namespace Quorvane {
namespace job {
class Job;
}

class ProjectTextReader {
public:
    // False when the text does not parse (value is then unspecified); job is
    // empty when the current job does not read.
    static bool Read(std::string_view text, Json::Value& value, std::shared_ptr<job::Job>& job,
                     bool keepTools = true);
    // The most threads one read runs on, the caller's own among them.
    static constexpr unsigned kMaxThreads = 8;
};

}  // namespace Quorvane
