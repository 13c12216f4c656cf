#pragma once

#include <string>

namespace Quorvane::command {

// Where the scan-setting commands hand the models their replies carry. The
// scan parameter manager implements it and installs itself while it runs,
// so the command layer never links the models.
class ScanModelReplyReader {
public:
    virtual ~ScanModelReplyReader() = default;

    // GUI thread. modelsText is the reply's text {"models": [{"guid", "value"}, ...]}:
    // each model named is rewritten and reported on the hub. False when the
    // text is unusable or no model was read; nothing escapes as an exception.
    virtual bool ReadModelsReply(const std::string& modelsText) = 0;

    // GUI thread only. Uninstall removes the reader only when it is the installed one.
    static ScanModelReplyReader* Installed();
    static void Install(ScanModelReplyReader* reader);
    static void Uninstall(ScanModelReplyReader* reader);
};

}  // namespace Quorvane::command
