/*
 * Starts the programs of a plan one by one and stops them again, driven by the signals of their
 * QProcess objects. BeginRun turns the pending plan into a run, StartNext starts one program, and
 * its started or errorOccurred handler leads to the next. A stop fills a queue from which one
 * program at a time is terminated, with OnProgramEnded moving it on. FinishIfIdle then ends the
 * run and begins a plan that waits. StopNow bypasses the queue: it blocks and marks the run
 * abandoned, so that its handlers do nothing.
 */
#include "emulator/run/SceneRunner.h"

#include "emulator/run/ProgramRecord.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include <deque>

namespace Quorvane::emulator {

// process stays null until StartNext reaches the program, so Live is false for one never started
// and a stop passes over it. A process still starting counts as live.
struct SceneRunner::Program {
    ProgramSpec spec;
    std::unique_ptr<QProcess> process;

    bool Live() const { return process && process->state() != QProcess::NotRunning; }
};

// The state of one run. As a QObject it is the context of the run's timers, so those still waiting
// when it is deleted never fire. BeginRun fills the vector and nothing adds to it later, which
// keeps the Program pointers below valid.
class SceneRunner::Run : public QObject {
public:
    std::vector<Program> programs;
    std::size_t next = 0;
    bool stopping = false;
    // Set by StopNow: the handlers leave this run alone.
    bool abandoned = false;
    // Set once the end is scheduled, so that a later FinishIfIdle does not schedule it twice.
    bool finished = false;
    std::deque<Program*> stop_queue;
    Program* stopping_now = nullptr;
};

SceneRunner::SceneRunner(QString record, QObject* parent) : QObject(parent), record_(std::move(record)) {}

SceneRunner::~SceneRunner() {
    StopNow();
}

bool SceneRunner::IsRunning() const {
    return run_ != nullptr;
}

qint64 SceneRunner::ProcessId(const QString& name) const {
    if (!run_) {
        return 0;
    }
    for (const Program& program : run_->programs) {
        if (program.spec.name == name && program.Live()) {
            return program.process->processId();
        }
    }
    return 0;
}

void SceneRunner::Start(std::vector<ProgramSpec> plan) {
    // Parked in both cases; a second call during a stop replaces the waiting plan, so only the
    // latest one begins.
    pending_ = std::make_unique<std::vector<ProgramSpec>>(std::move(plan));
    if (run_) {
        // The earlier run's programs go first; its end begins this one.
        Stop();
        return;
    }
    BeginRun();
}

void SceneRunner::Stop() {
    if (!run_ || run_->stopping) {
        return;
    }
    using Role = ProgramSpec::Role;
    StopInOrder(run_.get(), {Role::Frontend, Role::Backend, Role::Master, Role::Assist});
}

void SceneRunner::StopNow() {
    pending_.reset();
    // Without a run the record file stays as it is, so programs listed there by an earlier
    // launcher are still found by the next Start.
    if (!run_) {
        return;
    }
    run_->abandoned = true;
    using Role = ProgramSpec::Role;
    for (const Role role : {Role::Backend, Role::Frontend, Role::Master, Role::Assist}) {
        for (Program& program : run_->programs) {
            if (program.spec.role != role || !program.Live()) {
                continue;
            }
            // Cuts the signals to the runner, which waitForFinished would otherwise deliver in the
            // middle of this loop.
            program.process->disconnect(this);
            program.process->terminate();
            if (!program.process->waitForFinished(static_cast<int>(grace_.count()))) {
                program.process->kill();
                program.process->waitForFinished(30000);
            }
        }
    }
    run_.reset();
    WriteProgramRecord(record_.toStdString(), {});
}

void SceneRunner::StopLeftOvers() {
    const std::string record = record_.toStdString();
    for (const RecordedProgram& program : ReadProgramRecord(record)) {
        StopRecordedProgram(program, grace_);
    }
    WriteProgramRecord(record, {});
}

void SceneRunner::BeginRun() {
    if (!pending_) {
        return;
    }
    // Must come before the first start: WriteRecord replaces the file that lists the old programs.
    StopLeftOvers();
    run_ = std::make_unique<Run>();
    for (ProgramSpec& spec : *pending_) {
        run_->programs.push_back({std::move(spec), nullptr});
    }
    pending_.reset();
    StartNext(run_.get());
}

void SceneRunner::StartNext(Run* run) {
    if (run->stopping || run->abandoned) {
        return;
    }
    // next also counts programs that failed to start: with four programs and the second failing it
    // still goes 0, 1, 2, 3, 4, and RunStarted follows at 4.
    if (run->next >= run->programs.size()) {
        emit RunStarted();
        return;
    }
    Program& program = run->programs[run->next];
    program.process = std::make_unique<QProcess>();
    QProcess* process = program.process.get();
    const ProgramSpec& spec = program.spec;
    QDir().mkpath(QFileInfo(spec.log_file).absolutePath());
    // Output goes to a file: an unread pipe would stall the program.
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->setStandardOutputFile(spec.log_file, QIODevice::Truncate);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setWorkingDirectory(spec.working_dir);
    const ProgramSpec::Role role = spec.role;
    const QString name = spec.name;
    connect(process, &QProcess::started, this, [this, run, process, name] {
        if (run->abandoned) {
            return;
        }
        WriteRecord(run);
        emit ProgramStarted(name);
        // A stop may arrive while the program is still starting; next then stays put and nothing
        // further starts.
        if (run->stopping) {
            process->terminate();
            QTimer::singleShot(grace_, run, [process] { process->kill(); });
            return;
        }
        ++run->next;
        QTimer::singleShot(0, run, [this, run] { StartNext(run); });
    });
    const QString path = spec.program;
    const QString logFile = spec.log_file;
    connect(process, &QProcess::errorOccurred, this,
            [this, run, role, name, path, logFile, process](QProcess::ProcessError error) {
                // A program that failed to start raises no finished signal, so it is handled here;
                // a crash raises finished as well and is left to that handler.
                if (run->abandoned || error != QProcess::FailedToStart) {
                    return;
                }
                const QString reason = path + ": " + process->errorString();
                // The log says why it stays empty.
                QFile log(logFile);
                if (log.open(QIODevice::Append | QIODevice::Text)) {
                    log.write(("cannot start " + reason + "\n").toUtf8());
                }
                emit ProgramFailed(name, reason);
                if (run->stopping) {
                    FinishIfIdle(run);
                    return;
                }
                // Without the main backend the desktop program would wait on an
                // empty start page over the warning: the run ends as when the
                // backend ends. The others start all the same.
                if (role == ProgramSpec::Role::Backend) {
                    using Role = ProgramSpec::Role;
                    StopInOrder(run, {Role::Frontend, Role::Master, Role::Assist});
                    return;
                }
                ++run->next;
                QTimer::singleShot(0, run, [this, run] { StartNext(run); });
            });
    connect(process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
            [this, run, role](int, QProcess::ExitStatus) {
                if (!run->abandoned) {
                    OnProgramEnded(run, role);
                }
            });
    // Comes after the connects, because a failure may be signalled from within this call.
    process->start(spec.program, spec.arguments, QIODevice::ReadWrite);
}

void SceneRunner::OnProgramEnded(Run* run, ProgramSpec::Role role) {
    using Role = ProgramSpec::Role;
    if (!run->stopping) {
        if (role == Role::Frontend) {
            StopInOrder(run, {Role::Backend, Role::Master, Role::Assist});
        } else if (role == Role::Backend) {
            StopInOrder(run, {Role::Frontend, Role::Master, Role::Assist});
        } else {
            // A master or assist that ends by itself does not end the run; it only drops out of
            // the record.
            WriteRecord(run);
        }
        return;
    }
    // Only the end of the awaited program moves the queue on. If an assist ends while the backend
    // is still in its grace time, the order is kept and the assist is skipped later as no longer
    // live.
    if (run->stopping_now != nullptr && !run->stopping_now->Live()) {
        run->stopping_now = nullptr;
        StopNextInQueue(run);
        return;
    }
    FinishIfIdle(run);
}

// Programs of one role keep their plan order: for the plan A, B, Master, Vek with the order
// backend, master, assist the queue is Vek, Master, A, B. Callers check stopping first, so it is
// filled once per run.
void SceneRunner::StopInOrder(Run* run, std::vector<ProgramSpec::Role> order) {
    run->stopping = true;
    for (const ProgramSpec::Role role : order) {
        for (Program& program : run->programs) {
            if (program.spec.role == role) {
                run->stop_queue.push_back(&program);
            }
        }
    }
    StopNextInQueue(run);
}

void SceneRunner::StopNextInQueue(Run* run) {
    while (!run->stop_queue.empty()) {
        Program* program = run->stop_queue.front();
        run->stop_queue.pop_front();
        if (!program->Live()) {
            continue;
        }
        run->stopping_now = program;
        QProcess* process = program->process.get();
        process->terminate();
        // The program may have ended long before the timer fires, hence the check that it is still
        // the awaited one. Each program gets a full grace time of its own.
        QTimer::singleShot(grace_, run, [run, program, process] {
            if (run->stopping_now == program && process->state() != QProcess::NotRunning) {
                process->kill();
            }
        });
        return;
    }
    FinishIfIdle(run);
}

void SceneRunner::FinishIfIdle(Run* run) {
    if (run->finished || !run->stop_queue.empty() || run->stopping_now != nullptr) {
        return;
    }
    for (const Program& program : run->programs) {
        if (program.Live()) {
            return;
        }
    }
    run->finished = true;
    WriteProgramRecord(record_.toStdString(), {});
    // The run's processes are deleted outside their own signal handlers.
    QTimer::singleShot(0, this, [this, run] {
        // StopNow may have removed the run in the meantime.
        if (run_.get() == run) {
            // Taken out of run_ before the signal, so IsRunning is already false for listeners. A
            // Start made from one begins at once, and BeginRun below then finds no pending plan.
            std::unique_ptr<Run> ended = std::move(run_);
            ended.reset();
            emit RunEnded();
            BeginRun();
        }
    });
}

// Lists the programs alive now from scratch, so ended ones need no removal. One that disappears
// before DescribeProcess reads it is left out.
void SceneRunner::WriteRecord(const Run* run) {
    std::vector<RecordedProgram> programs;
    for (const Program& program : run->programs) {
        if (program.Live() && program.process->processId() > 0) {
            if (auto described = DescribeProcess(static_cast<pid_t>(program.process->processId()))) {
                programs.push_back(*described);
            }
        }
    }
    WriteProgramRecord(record_.toStdString(), programs);
}

}  // namespace Quorvane::emulator
