// The run in the main window: Convert (the button, F5) applies the settings
// and starts it, the timer converts one glyph a tick, the controls that
// change the settings wait while it runs (what a run writes is what it
// started with), and the finished table is delivered. The window hands it
// how the settings are applied and what follows a delivery.
#pragma once

#include "ui/MainLayout.h"
#include "ui/model/MainModel.h"

#include <functional>

class Dialogs;
class QWidget;

class RunControls {
public:
    struct Hooks {
        // Runs a command that applies the settings, reporting its failure.
        std::function<void(const std::function<void()>&)> handle;
        // Applies the boxes and the choices; false when the person keeps
        // their edited table. Throws where the apply fails.
        std::function<bool()> apply;
        // After a delivery: what the run did with the fixes.
        std::function<void()> delivered;
    };
    RunControls(fc::ui::MainModel& model, MainWidgets& widgets, Dialogs& dialogs, QWidget& window, Hooks hooks);

    // Convert: applies the settings and starts a run.
    void Start();
    // The timer: one glyph more; the table delivered after the last.
    void Tick();
    // Stops a run that cannot go on, leaving the controls usable.
    void End();
    // Convert: the button and F5.
    void SetConvertEnabled(bool enabled);
    // Font, size and style boxes and Convert during a run (and the commands
    // that change the settings with them).
    void SetSettingsEnabled(bool enabled);

private:
    // The focus after a run: on Convert, ready for the next one.
    void Ended();

    fc::ui::MainModel& model_;
    MainWidgets& w_;
    Dialogs& dialogs_;
    QWidget& window_;
    Hooks hooks_;
};
