/*
 * Maps type names to creator functions in a table that is filled at start-up and emptied at
 * shut-down; outside that span each lookup gives a null pointer.
 */
#include "Quorvane/transport/MsgFactory.h"

#include "Quorvane/transport/TransportMsgs.h"

namespace Transport::v1 {

template <class T>
void MsgFactory::Register() {
    // A throwaway instance supplies the key, so T needs a default constructor.
    creators_[T().GetTypeName()] = [] { return std::make_shared<T>(); };
}

void MsgFactory::OnStartUp() {
    Register<DiscoveryMsg>();
    Register<TimeMsg>();
    Register<HeaderMsg>();
    Register<PublishMsg>();
    Register<PublishersMsg>();
    Register<ClockMsg>();
}

void MsgFactory::OnShutDown() { creators_.clear(); }

std::shared_ptr<IMsgInterface> MsgFactory::CreateMsgByTypeName(const std::string& name) const {
    const auto found = creators_.find(name);
    if (found == creators_.end()) {
        return nullptr;
    }
    return found->second();
}

}  // namespace Transport::v1
