#pragma once
// What a move needs of the run around it: whether an automatic run is going
// on, whether a failed break will be tried again, and who hears of a move's
// problem by e-mail. Automatic mode installs its own context for as long as
// it runs; otherwise the default one answers: no automatic run, nothing
// pending, nobody mailed.

#include <QString>

class RunContext {
public:
    virtual ~RunContext() = default;
    // An automatic run is going on (it may be stopped at any moment): the
    // break reports without asking and labels its rows by loop and index.
    virtual bool AutomaticRun() const { return false; }
    // The break under way will be tried again if it fails: a move that ends
    // unexpectedly is not left waiting for a click.
    virtual bool RetryPending() const { return false; }
    // Tells whoever follows the run from afar of a move's problem.
    virtual void MailProblem(const QString& subject, const QString& body) {
        (void)subject;
        (void)body;
    }
};

// The context installed now, or the default one.
RunContext& CurrentRunContext();

// Installs a context for the installer's lifetime; the one before it comes
// back when the installer goes.
class RunContextInstaller {
public:
    explicit RunContextInstaller(RunContext& context);
    ~RunContextInstaller();
    RunContextInstaller(const RunContextInstaller&) = delete;
    RunContextInstaller& operator=(const RunContextInstaller&) = delete;

private:
    RunContext* previous_;
};
