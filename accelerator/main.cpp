// The accelerator manager: registers, removes and restarts the local
// accelerator service, lists the accelerators on the network and switches
// the acceleration of their sensors. Runs as root, once per user.

#include "accelerator/ui/AcceleratorStartup.h"

#include <QApplication>

int main(int argc, char** argv) {
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps, true);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts, true);
    QApplication application(argc, argv);
    return Quorvane::ui::RunAccelerator(application);
}
