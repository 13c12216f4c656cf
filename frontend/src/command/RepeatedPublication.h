#pragma once

#include <mutex>
#include <string>
#include <utility>

namespace Quorvane::command {

// The last publication of one kind and what it decoded to. A stopped sensor
// sends its last frame again every batch; the same bytes decode to the same
// thing, so they are compared instead of parsed again.
template <class Decoded>
class RepeatedPublication {
public:
    // True, with the decoding, when the text equals the last one remembered.
    bool Find(const std::string& text, Decoded& out) const {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!known_ || text.size() != text_.size() || text != text_) {
            return false;
        }
        out = decoded_;
        return true;
    }

    void Remember(const std::string& text, Decoded decoded) {
        std::lock_guard<std::mutex> lock(mutex_);
        text_ = text;
        decoded_ = std::move(decoded);
        known_ = true;
    }

    // Another publication of the kind came that decodes to nothing.
    void Forget() {
        std::lock_guard<std::mutex> lock(mutex_);
        known_ = false;
        text_.clear();
        decoded_ = Decoded();
    }

private:
    mutable std::mutex mutex_;
    bool known_ = false;
    std::string text_;
    Decoded decoded_{};
};

}  // namespace Quorvane::command
