#pragma once

#include "Quorvane/Tools/framework/ToolJobAccess.h"

#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

namespace Quorvane::tools {

// What the parameter and the feature share managers have in common: the
// shared items of the current confluence pass and one observer per tool,
// called with all items when the job has collected them. No locks: the job,
// its tools and their commands run on one thread.
template <class Item>
class ShareRegistry {
public:
    using Callback = std::function<void(void*, void*)>;
    // owner tool run-time GUID, display name, item, callback
    using Entry = std::tuple<std::string, std::string, std::shared_ptr<Item>, Callback>;
    using ItemMap = std::unordered_map<std::string, Entry>;
    using Observer = std::function<void(const ItemMap&)>;

    void Register(const std::string& key, Entry entry) { items_[key] = std::move(entry); }
    bool UnRegister(const std::string& key) { return items_.erase(key) != 0; }
    bool IsRegisted(const std::string& key) const { return items_.count(key) != 0; }
    bool BindCallback(const std::string& key, Callback callback) {
        const auto found = items_.find(key);
        if (found == items_.end()) {
            return false;
        }
        std::get<3>(found->second) = std::move(callback);
        return true;
    }
    void ClearCollected() { items_.clear(); }
    const ItemMap& Items() const { return items_; }

    bool RegisterObserver(const std::string& key, Observer observer) {
        return observers_.emplace(key, std::move(observer)).second;
    }
    bool UnRegisterObserver(const std::string& key) { return observers_.erase(key) != 0; }
    bool IsObserverExisted(const std::string& key) const { return observers_.count(key) != 0; }

    // Empty key: every observer; otherwise only the one under the key.
    void ApplyInfluence(const std::string& key) const {
        if (key.empty()) {
            for (const auto& entry : observers_) {
                entry.second(items_);
            }
            return;
        }
        const auto found = observers_.find(key);
        if (found != observers_.end()) {
            found->second(items_);
        }
    }

    // Empty GUID: removes every observer; otherwise keeps only the observers
    // of that job's tools (all of them when no job has the GUID).
    void ClearObserversWithJobGuid(const std::string& jobGuid);

private:
    ItemMap items_;
    std::unordered_map<std::string, Observer> observers_;
};

template <class Item>
void ShareRegistry<Item>::ClearObserversWithJobGuid(const std::string& jobGuid) {
    if (jobGuid.empty()) {
        observers_.clear();
        return;
    }
    std::unordered_set<std::string> keep;
    if (!ToolJobAccess::CollectJobToolGuids(jobGuid, keep)) {
        return;
    }
    for (auto it = observers_.begin(); it != observers_.end();) {
        it = keep.count(it->first) != 0 ? std::next(it) : observers_.erase(it);
    }
}

}  // namespace Quorvane::tools
