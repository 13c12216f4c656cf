/*
 * Refills the lists from which a tool's reference is picked and ties the picked entry to the live
 * parameter behind it. The choosing methods share one path: remember the active key, empty the
 * list, add the "" entry and the current candidates, then make the remembered key active again if
 * its candidate can still be used. Otherwise the list falls back to "" and nothing stays bound.
 * List keys are run-time GUIDs of shared parameters, and each accepted choice is also appended to
 * the caller's selections.
 */
#include "Quorvane/Tools/framework/ToolReferenceChoice.h"

#include "Quorvane/Tools/framework/ToolJobAccess.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/parameter/ListOneActiveValueParameter.h"
#include "Quorvane/parameter/NumberValueParameter.h"

namespace Quorvane::tools {

using parameter::DoubleValueParameter;
using parameter::StringListOneActiveValueParameter;

namespace {

// These numbers serve both as item keys in the list and as keys of the map of allowed sources.
constexpr std::uint8_t kTop = 0;
constexpr std::uint8_t kBottom = 1;
constexpr std::uint8_t kTopAndBottom = 2;

// No active item and the active default entry both give "", and callers treat both as nothing
// chosen.
std::string RememberedKey(const StringListOneActiveValueParameter& list) {
    const auto [has, key] = list.GetActiveItemKey();
    return has ? key : std::string();
}

// A source missing from the map counts as not allowed.
bool Allows(const std::unordered_map<std::uint8_t, bool>& allowed, std::uint8_t source) {
    const auto found = allowed.find(source);
    return found != allowed.end() && found->second;
}

}  // namespace

std::shared_ptr<StringListOneActiveValueParameter> ToolReferenceChoice::MakeChoiceList(
    const std::string& name, const std::string& first, const std::string& description) {
    auto list = MakeNamed<StringListOneActiveValueParameter>(name);
    list->AddListValue("", first, description);
    // Makes the default entry active, so a new list reads as having no choice until a GUID is
    // picked.
    list->ActiveListItemByKey("");
    return list;
}

// Null stands for a missing index as well as for an empty pointer stored there.
std::shared_ptr<parameter::Parameter> ToolReferenceChoice::At(const Tool::ParameterMap& map,
                                                              std::uint32_t index) {
    const auto found = map.find(index);
    return found == map.end() ? nullptr : found->second;
}

void ToolReferenceChoice::AddDataSourceItems(parameter::Int32ListOneActiveValueParameter& list,
                                             const std::unordered_map<std::uint8_t, bool>& allowed) {
    auto& settings = setting::CoreSettingManager::Instance();
    const bool top = settings.HasTopDataSource(false);
    const bool bottom = settings.HasBottomDataSource(false);
    if (top && Allows(allowed, kTop)) {
        list.AddListValue(kTop, "Top", "Data source on top");
    }
    if (bottom && Allows(allowed, kBottom)) {
        list.AddListValue(kBottom, "Bottom", "Data source on bottom");
    }
    if (top && bottom && Allows(allowed, kTopAndBottom)) {
        list.AddListValue(kTopAndBottom, "TopAndBottom", "Data source of top and bottom");
    }
    // The top source is preferred whenever it exists. With both sources present the active key is
    // 0, not the combined entry.
    list.ActiveListItemByKey(top ? kTop : kBottom);
}

void ToolReferenceChoice::ChooseAnchor(StringListOneActiveValueParameter* list,
                                       const std::vector<std::uint64_t>& tags, const char* text,
                                       const ReferenceRuleUtility::ParameterCandidates& candidates,
                                       ProfileAnchor& anchor, Selections& selected, bool bindOwner) {
    if (list == nullptr) {
        // Without a list there is no choice to honour, so an earlier binding must not live on.
        anchor.Unbind();
        return;
    }
    // Has to be read before the items are removed, because the choice is looked up again among the
    // new ones.
    const std::string remembered = RememberedKey(*list);
    list->RemoveAllItems();
    list->AddListValue("", "forbidden", text);
    bool matched = false;
    // The order of the tags sets the order of the items, and the first usable match wins if a GUID
    // turns up under several tags.
    for (const std::uint64_t tag : tags) {
        const auto found = candidates.find(tag);
        if (found == candidates.end()) {
            continue;
        }
        for (const auto& [owner, displayName, shared, callback] : found->second) {
            if (!shared) {
                continue;
            }
            const std::string& guid = shared->GetRunTimeGuid();
            const auto value = TypedAs<DoubleValueParameter>(shared);
            // A shared parameter that is not a double value is still listed below, but it cannot
            // be bound; if it was the remembered one, the choice falls back to "".
            if (!matched && !remembered.empty() && remembered == guid && value) {
                anchor.Bind(value, bindOwner ? ToolJobAccess::GetDefaultJobTool(owner) : nullptr);
                selected.emplace_back(tag, owner, guid);
                matched = true;
            }
            list->AddListValue(guid, displayName, text);
        }
    }
    if (matched) {
        list->ActiveListItemByKey(remembered);
    } else {
        list->ActiveListItemByKey("");
        anchor.Unbind();
    }
}

void ToolReferenceChoice::ChooseOfferedSource(StringListOneActiveValueParameter* list, std::uint64_t tag,
                                              std::uint64_t recordedTag, const std::string& defaultText,
                                              const std::string& itemText,
                                              const ReferenceRuleUtility::ParameterCandidates& candidates,
                                              Selections& selected, OfferedSource& source,
                                              bool ownerInDefaultJob) {
    // Reset comes before the null check, so that each way out without a match leaves the source
    // empty.
    source.Reset();
    if (list == nullptr) {
        return;
    }
    const std::string remembered = RememberedKey(*list);
    list->RemoveAllItems();
    list->AddListValue("", defaultText, defaultText);
    bool matched = false;
    const auto found = candidates.find(tag);
    if (found != candidates.end()) {
        for (const auto& [owner, displayName, shared, callback] : found->second) {
            if (!shared) {
                continue;
            }
            const std::string& guid = shared->GetRunTimeGuid();
            list->AddListValue(guid, displayName, itemText);
            // The item is already in the list at this point, so a candidate without a callback is
            // shown but cannot become the source.
            if (matched || remembered.empty() || remembered != guid || !callback) {
                continue;
            }
            // The provider belongs to the offering tool: called only while
            // that tool and its parameter live.
            const auto ownerTool = ToolJobAccess::GetDefaultJobTool(owner);
            // With ownerInDefaultJob set, an owner that the running job does not have rules the
            // candidate out. Without it the candidate is taken with a null owner, and owned is
            // false to record that.
            if (!ownerTool && ownerInDefaultJob) {
                continue;
            }
            source.provider = callback;
            source.parameter = shared;
            source.owner = ownerTool;
            source.owned = ownerTool != nullptr;
            // Recorded under recordedTag, which may differ from the tag used to find the
            // candidates.
            selected.emplace_back(recordedTag, owner, guid);
            matched = true;
        }
    }
    // Activated only now, when all items are in the list, and only if a source was really taken; a
    // remembered key without one gives way to "".
    list->ActiveListItemByKey(matched ? remembered : std::string());
}

}  // namespace Quorvane::tools
