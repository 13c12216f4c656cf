#pragma once

// Runs the programs of one scene and stops them again: when the desktop
// program ends the others stop (backend, master, assists), when the main
// backend ends or cannot start the others stop (desktop program, master,
// assists; a desktop program not yet started is not started). Each stop
// terminates, waits up to the grace time and then kills, one program after
// the other. A new run first stops the programs of the one before.

#include "emulator/run/ProgramPlan.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <memory>
#include <vector>

class QProcess;

namespace Quorvane::emulator {

class SceneRunner : public QObject {
    Q_OBJECT

public:
    // record: the file that lists the running programs for a later launcher.
    explicit SceneRunner(QString record, QObject* parent = nullptr);
    ~SceneRunner() override;

    void SetGrace(std::chrono::milliseconds grace) { grace_ = grace; }

    // Starts the programs in plan order (after the earlier run has stopped
    // and what an earlier launcher left has been stopped); does not block.
    void Start(std::vector<ProgramSpec> plan);
    // Stops the current run's programs; returns at once, RunEnded follows.
    void Stop();
    // Stops everything now and returns when it is gone (the launcher's end).
    void StopNow();

    bool IsRunning() const;
    // pid of a live program of the current run by name, 0 when none.
    qint64 ProcessId(const QString& name) const;

signals:
    void ProgramStarted(const QString& name);
    // reason: the program's path and why the system did not start it.
    void ProgramFailed(const QString& name, const QString& reason);
    // Every program of the plan was handed to the system.
    void RunStarted();
    // The run's programs have all ended.
    void RunEnded();

private:
    struct Program;
    class Run;

    void BeginRun();
    void StartNext(Run* run);
    void OnProgramEnded(Run* run, ProgramSpec::Role role);
    void StopInOrder(Run* run, std::vector<ProgramSpec::Role> order);
    void StopNextInQueue(Run* run);
    void FinishIfIdle(Run* run);
    void WriteRecord(const Run* run);
    void StopLeftOvers();

    QString record_;
    std::chrono::milliseconds grace_{5000};
    std::unique_ptr<Run> run_;
    // The plan to start once the current run has ended.
    std::unique_ptr<std::vector<ProgramSpec>> pending_;
};

}  // namespace Quorvane::emulator
