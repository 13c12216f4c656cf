/*
 * Keeps a table from a one-byte job kind to a function that builds such a job, and makes jobs from
 * it bare or filled from JSON. OnStartUp has to run first: before it the table is empty and every
 * lookup gives null.
 */
#include "Quorvane/project/JobFactory.h"

#include "Quorvane/project/DefaultJob.h"
#include "common/runtime/UUID.h"

namespace Quorvane::job {

void JobFactory::OnStartUp() {
    creators_[static_cast<std::uint8_t>(Job::JobType::DefaultJob)] = &JobFactory::CreateNewDefaultJob;
}

std::shared_ptr<Job> JobFactory::CreateNewDefaultJob() {
    auto job = std::make_shared<DefaultJob>(utility::UUID::GenerateUUID());
    job->SetName("New job");
    job->SetShowNameIdentify("New job");
    return job;
}

std::shared_ptr<Job> JobFactory::CreateJobFromType(Job::JobType type) const {
    const auto found = creators_.find(static_cast<std::uint8_t>(type));
    return found == creators_.end() ? nullptr : found->second();
}

std::shared_ptr<Job> JobFactory::CreateJobFromJson(const Json::Value& value) const {
    // The type is tested first because asInt64 throws for a number outside the signed 64-bit
    // range.
    if (!value.isObject() || !value["type"].isInt64()) {
        return nullptr;
    }
    // A stored 257 is 0x101, so it is read as kind 1.
    const auto kind = static_cast<std::uint8_t>(value["type"].asInt64() & 0xFF);
    auto job = CreateJobFromType(static_cast<Job::JobType>(kind));
    if (job) {
        job->ConvertFromJsonValue(value);  // a job read in part still counts
    }
    return job;
}

}  // namespace Quorvane::job
