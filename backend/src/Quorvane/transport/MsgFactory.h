#pragma once

#include "Quorvane/transport/IMsgInterface.h"
#include "common/utility/Module.h"

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

namespace Transport::v1 {

// Makes an empty message from its type name. Started with the process's shared node.
class MsgFactory : public Quorvane::utility::Module<MsgFactory> {
public:
    using Creator = std::function<std::shared_ptr<IMsgInterface>()>;

    // Empty for a name that no class is registered under.
    std::shared_ptr<IMsgInterface> CreateMsgByTypeName(const std::string& name) const;

protected:
    void OnStartUp() override;
    void OnShutDown() override;

private:
    friend class Quorvane::utility::Module<MsgFactory>;
    MsgFactory() = default;

    template <class T>
    void Register();

    // Written only by start-up and shut-down, read by lookups in between.
    std::unordered_map<std::string, Creator> creators_;
};

}  // namespace Transport::v1
