#include <cstdio>
#include <exception>
#include <span>

#include "app/choose_backend.h"
#include "app/command_line.h"
#include "app/lock_handover.h"
#include "app/run_panel.h"
#include "app/screenshot.h"
#include "platform/posix/freed_heap.h"
#include "platform/posix/private_memory.h"
#include "platform/report/report.h"

// Exit statuses: 0 done, 1 failed at run time, 2 a wrong command line.
int main(int argc, char** argv) {
    // Before anything else: the panel holds passwords. (Every program
    // that kestavo runs in its place says it again: exec forgets it.)
    kestavo::posix::keepMemoryPrivate();
    kestavo::posix::useOneHeapArena();
    using kestavo::CommandLine;
    CommandLine command;
    try {
        command = kestavo::parseCommandLine(std::span<const char* const>(argv + 1, argv + argc));
    } catch (const kestavo::UsageError& error) {
        kestavo::report::usage(error.what());
        return 2;
    }
    try {
        switch (command.action) {
        case CommandLine::Action::Help:
            std::fputs(kestavo::helpText().c_str(), stdout);
            return 0;
        case CommandLine::Action::Version:
            std::printf("kestavo %s\n", KESTAVO_VERSION);
            return 0;
        case CommandLine::Action::Screenshot:
            kestavo::renderScreenshot(command.screenshot);
            return 0;
        case CommandLine::Action::RunPanel: {
            kestavo::BackendChoice backend = kestavo::chooseBackend(command.backend);
            if (!backend.warning.empty()) kestavo::report::warning(backend.warning);
            kestavo::runBackendProgram(backend, argv);
            kestavo::SessionOptions session{command.sessionLock, command.fork, command.exitChord};
            kestavo::LockHandover handover;
            if (session.locked && session.fork) handover.forkAndWait();
            return kestavo::runPanel(backend, session, handover);
        }
        }
    } catch (const kestavo::NoDisplayError& error) {
        kestavo::report::error(error.what());
        kestavo::report::notice("run it inside a desktop session, where WAYLAND_DISPLAY or DISPLAY names the display");
        return 1;
    } catch (const std::exception& error) {
        kestavo::report::error(error.what());
        return 1;
    }
    return 1;
}
