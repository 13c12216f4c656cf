#include "shell/QuorvaApplication.h"

namespace Quorvane::ui {

QuorvaApplication::QuorvaApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName("QuorvaMeter");
    setApplicationVersion("0.1");
}

}  // namespace Quorvane::ui
