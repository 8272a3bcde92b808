// Kestavo as the session's locker beside i3lock, on one private 1024x768
// Xvfb, taking turns run by run; each checks the same pam_matrix test
// password under libpam_wrapper, with the service of its own name
// (kestavo, i3lock):
// - locked: from the start of `kestavo --locked -f`, and of
//   `i3lock -c 7e7d7c` (which forks once its window shows), to its return;
//   another client's keyboard grab then fails, or the figure is refused;
// - memory a second after the lock: PSS and private dirty of the locker
//   with its PAM child, if any;
// - unlock: from the Return that ends the password, typed through XTest,
//   until another client's keyboard grab would succeed.
// Usage: x11_session_bench RUNS KESTAVO
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "bench/session_pam.h"
#include "bench/x11_bench_support.h"

namespace {

using namespace kestavo::bench;

void typeKey(Display* display, KeySym keysym) {
    KeyCode code = XKeysymToKeycode(display, keysym);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
}

// One lock and unlock: `command` returns once it holds; `name` is the
// process that holds it then.
void run(Display* display, const std::vector<std::string>& command, const std::string& name, SessionFigures& figures) {
    Clock::time_point begun = Clock::now();
    int status = reap(spawn(command, true));
    double lockedMs = msSince(begun);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(name + " did not lock");
    if (keyboardGrabState(display) != AlreadyGrabbed) throw std::runtime_error(name + " returned before it locked");
    std::vector<pid_t> lock = adopted(name);
    if (lock.empty()) throw std::runtime_error("no " + name + " holds the lock");
    std::this_thread::sleep_for(std::chrono::seconds(1));
    figures.memory.push_back(memoryWithChildren(lock));
    for (const char* c = kSessionPassword; *c != '\0'; ++c) typeKey(display, static_cast<KeySym>(*c));
    XSync(display, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    Clock::time_point enter = Clock::now();
    typeKey(display, XK_Return);
    XFlush(display);
    while (keyboardGrabState(display) == AlreadyGrabbed) {
        if (msSince(enter) > 10000) {
            endAdopted(lock, true);
            throw std::runtime_error(name + " did not unlock");
        }
    }
    figures.unlockMs.push_back(msSince(enter));
    figures.lockedMs.push_back(lockedMs);
    endAdopted(lock);
}


}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: x11_session_bench RUNS KESTAVO\n", stderr);
        return 2;
    }
    int runs = std::max(1, std::atoi(argv[1]));
    std::string folder;
    try {
        adoptOrphans();
        char folderTemplate[] = "/tmp/kestavo-session-bench.XXXXXX";
        if (mkdtemp(folderTemplate) == nullptr) throw std::runtime_error("mkdtemp");
        folder = folderTemplate;
        removeWithBench(folder);
        PamServices pam(folder, {"kestavo", "i3lock"});
        VirtualDisplay xvfb;
        Display* display = XOpenDisplay(nullptr);
        if (display == nullptr) throw std::runtime_error("cannot open the display");
        std::vector<std::string> kestavo = pam.env();
        kestavo.insert(kestavo.end(), {argv[2], "--locked", "-f"});
        std::vector<std::string> i3lock = pam.env();
        i3lock.insert(i3lock.end(), {"i3lock", "-c", "7e7d7c"});
        SessionFigures ours, theirs;
        for (int i = 0; i < runs; ++i) {
            run(display, kestavo, "kestavo", ours);
            run(display, i3lock, "i3lock", theirs);
        }
        std::printf("X11, %d runs each, medians; load %s\n", runs, loadAverage().c_str());
        printSessionFigures("kestavo --locked -f", ours, 22);
        printSessionFigures("i3lock", theirs, 22);
        XCloseDisplay(display);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "x11_session_bench: %s\n", error.what());
        return 1;
    }
    std::filesystem::remove_all(folder);
    removedByBench(folder);
    return 0;
}
