/*
 * Keeps three independent stores: container variants by group and GUID, UI pairs by group and
 * run-time GUID, and companion lists by tool. Registering never replaces an entry; a second one
 * under the same key is refused with false. Container groups appear on demand, while pair groups
 * must exist from OnStartUp. Each clearing call has its own wildcard: 3 for containers, 2 for
 * pairs. A fixed table beside the stores turns container indices into the GUIDs that ContainerAt
 * looks up.
 */
#include "model/parameter2ui/UIModelAndCompoentManager.h"

#include "model/parameter2ui/ParameterUICompoent.h"
#include "model/parameter2ui/ParameterUIModel.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace Quorvane::parameter2ui {

// Handed out by reference, so callers read and set one shared string. It is empty until somebody
// assigns it.
std::string& ActiveToolRuntimeGuid() {
    static std::string guid;
    return guid;
}

namespace {

// A map rather than an array because the indices have gaps: 6 and 8 have no entry. It is not
// const, since a lookup can add to it.
std::map<std::uint32_t, std::string>& ContainerTable() {
    static std::map<std::uint32_t, std::string> table = {
        {0, "3A74201D-A5D9-435A-B8FC-40B933AE47CA"},  {1, "3A74201D-A5D9-435A-B8FC-40B933AE47C1"},
        {2, "3A74201D-A5D9-435A-B8FC-40B933AE47C2"},  {3, "3A74201D-A5D9-435A-B8FC-40B933AE47C3"},
        {4, "34E6B3F8-4D66-453A-90F8-E564C265E2BC"},  {5, "6C3D1794-510B-4E31-B462-B539F1D49C74"},
        {7, "0BFC9A9D-AD42-4663-8D12-E3ECF3ECE4B4"},  {9, "5C5807F8-7578-4A9C-A7B1-1B139A2C5433"},
        {10, "478FD942-9D71-4510-BBE1-E9B46ADA5E1B"}, {11, "49D65C90-1FA5-4BE0-A3A7-7B2AB0190D56"},
        {12, "1FE2CE23-FF1D-47C4-875A-C5857C4E377A"}, {13, "34E6B3F8-4D66-453A-90F8-E564C265E2BD"},
        {14, "D691650E-AD77-4241-8F53-F05B19950B02"}, {15, "7229AAA2-3A99-4CD7-9918-85EFB193E6C8"},
        {16, "3C875352-FD89-490A-B02A-6F0AE1E31082"}, {17, "A2662B75-BEC3-4D3B-8E3C-1F471B43F1E9"},
        {18, "0029E943-5BC1-4F14-858C-68F55E0CA59C"}, {19, "560617F6-6010-49D3-95DA-854EE2458D5D"},
        {20, "42BD11C2-90AB-43BD-B66D-98D52E19ACEA"}, {21, "CF154ABC-AD05-4CA1-BB21-885E5E2303A0"},
        {22, "F5E2A574-9728-483B-9C39-B9FA28A1B432"}, {23, "C627BA72-808E-46B9-BDD2-364AD8B1C1D2"},
        {24, "410C98D6-944A-432A-B90A-62D31DCD90F4"}, {25, "E803C9B3-0302-4B2E-A861-41FC2A7C6770"},
        {26, "2B10275A-2E80-4A01-858B-347E29E830C5"}, {27, "7DA5A0BF-7EED-460D-9B33-ECA08E826D2D"},
        {28, "00D03F97-08AC-4000-AAB9-58BC36515200"}, {29, "D3CB1D01-7028-46E8-8386-283F035490C4"},
        {30, "12CB576C-F85F-4D42-8B80-4FD576544E1A"}, {31, "FAD379B6-4788-4B15-9D43-7A78E70875E4"},
        {32, "EB0BACAC-FD5D-4A20-A810-49A118C80717"}, {33, "7F65DF4A-F314-44BB-881A-0ACE648524EC"},
        {34, "49F7A160-EB13-410B-A222-8E46F69F1375"}, {35, "28D3F3B5-7626-481A-B093-2A64437DF866"},
        {36, "EBCDA6A3-CBF3-4780-90C5-311C4A340775"},
    };
    return table;
}

// Guards the table because even reading a GUID may insert an entry.
std::mutex& ContainerTableMutex() {
    static std::mutex mutex;
    return mutex;
}

}  // namespace

// The bare operator[] calls create empty groups. For the pairs this is required:
// RegisterModelAndCompoent refuses a group that is not there.
void UIModelAndCompoentManager::OnStartUp() {
    for (const std::uint8_t group : {0, 2, 1}) {
        containers_[group];
    }
    for (const std::uint8_t group : {0, 1}) {
        model_and_compoents_[group];
    }
}

void UIModelAndCompoentManager::OnShutDown() {
    containers_.clear();
}

bool UIModelAndCompoentManager::HasContainer(const std::string& guid, std::uint8_t group) const {
    // find keeps this a pure query; a group nobody registered into counts as holding nothing.
    const auto found = containers_.find(group);
    return found != containers_.end() && found->second.contains(QString::fromStdString(guid));
}

bool UIModelAndCompoentManager::RegisterContainer(const std::string& guid, void* object, std::uint8_t group) {
    // Wrapped as a void* variant, which GetContainer can hand back without a conversion.
    return RegisterContainerValue(guid, QVariant::fromValue(object), group);
}

bool UIModelAndCompoentManager::RegisterContainerValue(const std::string& guid, const QVariant& value,
                                                       std::uint8_t group) {
    // The check comes before the insert because QHash::insert would replace the value already
    // stored under the GUID. Past it, operator[] creates the group if needed, as for a first entry
    // in group 5.
    if (HasContainer(guid, group)) {
        return false;
    }
    containers_[group].insert(QString::fromStdString(guid), value);
    return true;
}

// The fallback is returned only for a missing entry. An entry that exists but does not convert to
// a pointer gives nullptr instead, whatever the fallback is.
void* UIModelAndCompoentManager::GetContainer(const std::string& guid, void* fallback,
                                              std::uint8_t group) const {
    if (!HasContainer(guid, group)) {
        return fallback;
    }
    const QVariant& stored = containers_.at(group).value(QString::fromStdString(guid));
    if (stored.userType() == QMetaType::VoidStar) {
        return stored.value<void*>();
    }
    // convert changes the variant in place, so it works on a copy and the registered value keeps
    // its type.
    QVariant converted = stored;
    return converted.convert(QMetaType::VoidStar) ? converted.value<void*>() : nullptr;
}

QVariant UIModelAndCompoentManager::GetContainerValue(const std::string& guid, std::uint8_t group) const {
    if (!HasContainer(guid, group)) {
        return {};
    }
    return containers_.at(group).value(QString::fromStdString(guid));
}

void UIModelAndCompoentManager::ClearContainers(std::uint8_t group) {
    // Only the entries go; the groups themselves stay, and an unknown group other than 3 is
    // ignored without being created.
    if (group == 3) {
        for (auto& entry : containers_) {
            entry.second.clear();
        }
        return;
    }
    const auto found = containers_.find(group);
    if (found != containers_.end()) {
        found->second.clear();
    }
}

std::string UIModelAndCompoentManager::GetContainerGuid(std::uint32_t index) {
    std::lock_guard<std::mutex> lock(ContainerTableMutex());
    // operator[] adds an empty string for an unknown index, so 6 yields "" and leaves an entry
    // behind. The result is copied while the lock is still held.
    return ContainerTable()[index];
}

bool UIModelAndCompoentManager::RegisterModelAndCompoent(const std::string& runTimeGuid,
                                                         std::shared_ptr<ParameterUIModel> model,
                                                         std::shared_ptr<ParameterUICompoent> component,
                                                         std::uint8_t group) {
    // Fails for a group without a slot and for a GUID already present in that group; the same GUID
    // may still be registered in the other group.
    const auto found = model_and_compoents_.find(group);
    if (found == model_and_compoents_.end() || found->second.pairs.count(runTimeGuid) != 0) {
        return false;
    }
    // The map and the order list must change together, so that PairOrder names exactly the GUIDs
    // PairCount counts.
    found->second.pairs.emplace(runTimeGuid, Pair(std::move(model), std::move(component)));
    found->second.order.push_back(runTimeGuid);
    return true;
}

// Changes nothing in the registry. The returned shared pointers keep the model and component alive
// even if RemoveCategory drops the pair meanwhile, and found tells a registered null from an
// absent GUID.
RealOutputPair UIModelAndCompoentManager::UpdateRealOutputParameters(const std::string& runTimeGuid,
                                                                     std::uint8_t group) const {
    RealOutputPair result;
    const auto found = model_and_compoents_.find(group);
    if (found == model_and_compoents_.end()) {
        return result;
    }
    const auto pair = found->second.pairs.find(runTimeGuid);
    if (pair == found->second.pairs.end()) {
        return result;
    }
    result.found = true;
    result.model = pair->second.first;
    result.component = pair->second.second;
    return result;
}

void UIModelAndCompoentManager::RemoveCategory(std::uint8_t group) {
    // Moved out first: a component's destruction may reach the registry.
    std::vector<PairGroup> released;
    for (auto& entry : model_and_compoents_) {
        if (group == 2 || entry.first == group) {
            released.push_back(std::move(entry.second));
            // A moved-from group has unspecified contents, so a fresh one takes its place. The old
            // pairs are destroyed when released goes out of scope, after the loop has finished.
            entry.second = PairGroup();
        }
    }
}

std::size_t UIModelAndCompoentManager::PairCount(std::uint8_t group) const {
    const auto found = model_and_compoents_.find(group);
    return found == model_and_compoents_.end() ? 0 : found->second.pairs.size();
}

std::vector<std::string> UIModelAndCompoentManager::PairOrder(std::uint8_t group) const {
    const auto found = model_and_compoents_.find(group);
    // A copy, so the caller can walk it while pairs are registered or removed.
    return found == model_and_compoents_.end() ? std::vector<std::string>() : found->second.order;
}

bool UIModelAndCompoentManager::AddCompanionParameter(const std::string& toolRunTimeGuid,
                                                      const std::string& parameterRunTimeGuid) {
    // The first companion of a tool creates its list. The linear search lets a vector hold unique
    // entries and still keep the order of addition.
    auto& list = companion_parameters_[toolRunTimeGuid];
    if (std::find(list.begin(), list.end(), parameterRunTimeGuid) != list.end()) {
        return false;
    }
    list.push_back(parameterRunTimeGuid);
    return true;
}

void UIModelAndCompoentManager::ClearCompanionParameters() {
    companion_parameters_.clear();
}

}  // namespace Quorvane::parameter2ui
