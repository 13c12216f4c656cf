#pragma once

// SIGINT and SIGTERM end the program as its window's close does (without
// the save question): the handler only notes the signal, and the close runs
// on the GUI thread from the event loop. A second signal while the program
// ends takes the system's default action. The previous handlers come back
// when the object goes.

#include <QObject>

#include <functional>
#include <memory>

namespace Quorvane::ui {

class TerminationSignals : public QObject {
    Q_OBJECT

public:
    // close runs once per signal on the GUI thread; the object belongs to it.
    explicit TerminationSignals(std::function<void(int signal)> close, QObject* parent = nullptr);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    bool IsInstalled() const;

private:
    void OnSignalNoted();

    struct Handlers;
    std::unique_ptr<Handlers> handlers_;
    std::function<void(int)> close_;
};

}  // namespace Quorvane::ui
