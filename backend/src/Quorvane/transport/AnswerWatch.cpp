#include "Quorvane/transport/AnswerWatch.h"

namespace Transport::v1 {

bool AnswerWatch::IsNew(const std::vector<std::string>& answer) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (last_ && *last_ == answer) {
        return false;
    }
    last_ = answer;
    return true;
}

}  // namespace Transport::v1
