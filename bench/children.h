#pragma once

// Every process a bench starts ends with the bench, however the bench
// ends: by returning, by an exception, by a signal, or killed outright.
// Each child leads a process group of its own, which goes whole when the
// bench stops the child; the kernel kills each child when the bench dies
// (its parent-death signal). A child that changes its user loses that
// signal, which `setpriv --pdeathsig KILL` gives back, and bubblewrap ends
// all it runs with --die-with-parent --unshare-pid. Behind all that a
// janitor, started with the first child, learns of every group and folder
// and, once the bench has gone (its end of a pipe closes), kills the
// groups still there and removes the folders.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>

namespace kestavo::bench {
namespace children {

// Lines of "+PID", "-PID" (a group to kill, or one stopped already) and
// "dPATH", "rPATH" (a folder to remove, or removed already).
inline void janitor(int from) {
    std::set<pid_t> groups;
    std::set<std::string> folders;
    FILE* in = fdopen(from, "r");
    char line[4096];
    while (in != nullptr && std::fgets(line, sizeof line, in) != nullptr) {
        line[std::strcspn(line, "\n")] = '\0';
        if (line[0] == '+') groups.insert(std::atoi(line + 1));
        if (line[0] == '-') groups.erase(std::atoi(line + 1));
        if (line[0] == 'd') folders.insert(line + 1);
        if (line[0] == 'r') folders.erase(line + 1);
    }
    for (pid_t group : groups) kill(-group, SIGKILL);
    std::error_code ignored;
    for (const std::string& folder : folders) std::filesystem::remove_all(folder, ignored);
    _exit(0);
}

// The pipe to the janitor, started at the first use.
inline int janitorPipe() {
    static const int fd = [] {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
        pid_t pid = fork();
        if (pid < 0) throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
        if (pid == 0) {
            // Apart from the bench's group, deaf to what ends it, and holding
            // none of its files but the pipe's end.
            setpgid(0, 0);
            for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) ::signal(signal, SIG_IGN);
            dup2(fds[0], STDIN_FILENO);
            close_range(STDERR_FILENO + 1, ~0U, 0);
            janitor(STDIN_FILENO);
        }
        close(fds[0]);
        return fds[1];
    }();
    return fd;
}

inline void tell(char what, const std::string& about) {
    std::string line = what + about + "\n";
    if (write(janitorPipe(), line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
        throw std::runtime_error("the janitor is gone");
    }
}

}  // namespace children

// fork(), with the child tied to the bench: 0 in the child, as fork says.
inline pid_t forkChild() {
    children::janitorPipe();
    pid_t parent = getpid();
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
    if (pid == 0) {
        setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The bench may have ended before the signal was asked for.
        if (getppid() != parent) _exit(127);
        return 0;
    }
    setpgid(pid, pid);
    children::tell('+', std::to_string(pid));
    return pid;
}

// Waits for a child to end; its status, as waitpid gives it.
inline int reap(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    children::tell('-', std::to_string(pid));
    return status;
}

// Ends a child and whatever it started in its group.
inline void stop(pid_t pid) {
    if (pid <= 0) return;
    kill(-pid, SIGKILL);
    reap(pid);
}

// A folder the bench made, removed if the bench ends before it does.
inline void removeWithBench(const std::string& folder) { children::tell('d', folder); }
// The bench removed it itself.
inline void removedByBench(const std::string& folder) { children::tell('r', folder); }

}  // namespace kestavo::bench
