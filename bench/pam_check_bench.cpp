// What the login check of a session lock costs, in a child process against
// a thread, under libpam_wrapper with pam_matrix (a service of the bench's
// own, nothing under /etc read):
// - kestavo-pam-check, the small program the panel runs as its PAM child;
// - a kestavo built before it, run again as its own PAM child (given as a
//   binary that still does so, with KESTAVO_PAM_CHILD);
// - pam_authenticate on a thread of this process, as a panel would.
// For each: the start, from fork (or the thread's creation) to the answer
// of a first check; a check, the median answer to a wrong password; and
// memory, the child's PSS and private dirty after the checks, or what the
// thread and PAM added to this process.
// Usage: pam_check_bench RUNS HELPER [OLD_KESTAVO]
#include <malloc.h>
#include <security/pam_appl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/children.h"
#include "bench/process_support.h"

namespace {

using namespace kestavo::bench;

constexpr const char* kPassword = "schlummer42";
constexpr const char* kFolderVariable = "KESTAVO_PAM_BENCH_FOLDER";

struct Figures {
    double startMs = 0;
    double checkUs = 0;
    MemoryUse memory;
};

void print(const char* name, const Figures& f) {
    std::printf("%-34s start %7.2f ms   check %7.1f us   PSS %6.0f kB   private dirty %6.0f kB\n", name, f.startMs,
                f.checkUs, f.memory.pssKb, f.memory.privateDirtyKb);
}

// One attempt to the child and its verdict, past any messages.
bool childChecks(int fd, const char* attempt) {
    std::string packet = std::string(1, 'A') + attempt;
    if (send(fd, packet.data(), packet.size(), 0) < 0) throw std::runtime_error("the child is gone");
    for (;;) {
        char answer[512];
        ssize_t got = recv(fd, answer, sizeof answer, 0);
        if (got <= 0) throw std::runtime_error("the child ended");
        if (answer[0] == 'Y') return true;
        if (answer[0] == 'N') return false;
    }
}

Figures child(const std::vector<std::string>& argv, const std::vector<std::string>& environment, int runs) {
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) throw std::runtime_error("socketpair");
    Clock::time_point begun = Clock::now();
    pid_t pid = forkChild();
    if (pid == 0) {
        dup2(pair[1], 3);
        close_range(4, ~0U, 0);
        for (const std::string& variable : environment) putenv(const_cast<char*>(variable.c_str()));
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    close(pair[1]);
    Figures f;
    if (childChecks(pair[0], "wrong")) throw std::runtime_error("a wrong password passed");
    f.startMs = msSince(begun);
    std::vector<double> checks;
    for (int i = 0; i < runs; ++i) {
        Clock::time_point at = Clock::now();
        childChecks(pair[0], "wrong");
        checks.push_back(microsSince(at));
    }
    if (!childChecks(pair[0], kPassword)) throw std::runtime_error("the right password failed");
    f.checkUs = median(checks);
    f.memory = memoryOf(pid);
    close(pair[0]);
    reap(pid);
    return f;
}

// pam_authenticate on a thread that waits for attempts, as a panel's
// would; the answer comes back through a condition variable.
class CheckThread {
public:
    CheckThread() : worker_([this] { serve(); }) {}
    ~CheckThread() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        worker_.join();
    }
    bool check(const char* attempt) {
        std::unique_lock lock(mutex_);
        attempt_ = attempt;
        answer_.reset();
        wake_.notify_all();
        wake_.wait(lock, [this] { return answer_.has_value(); });
        return *answer_;
    }

private:
    static int converse(int count, const pam_message** messages, pam_response** responses, void* data) {
        auto* answers = static_cast<pam_response*>(calloc(static_cast<std::size_t>(count), sizeof(pam_response)));
        for (int i = 0; i < count; ++i) {
            if (messages[i]->msg_style == PAM_PROMPT_ECHO_OFF || messages[i]->msg_style == PAM_PROMPT_ECHO_ON) {
                answers[i].resp = strdup(static_cast<const char*>(data));
            }
        }
        *responses = answers;
        return PAM_SUCCESS;
    }
    void serve() {
        const std::string user = std::getenv("KESTAVO_PAM_BENCH_USER");
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stopping_ || (attempt_ != nullptr && !answer_); });
            if (stopping_) return;
            const char* attempt = attempt_;
            attempt_ = nullptr;
            lock.unlock();
            pam_conv conversation{converse, const_cast<char*>(attempt)};
            pam_handle_t* handle = nullptr;
            int status = pam_start("kestavo", user.c_str(), &conversation, &handle);
            if (status == PAM_SUCCESS) status = pam_authenticate(handle, 0);
            pam_end(handle, status);
            lock.lock();
            answer_ = status == PAM_SUCCESS;
            wake_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    const char* attempt_ = nullptr;
    std::optional<bool> answer_;
    bool stopping_ = false;
    std::thread worker_;
};

Figures thread(int runs) {
    MemoryUse before = memoryOf(getpid());
    Figures f;
    Clock::time_point begun = Clock::now();
    {
        CheckThread checker;
        if (checker.check("wrong")) throw std::runtime_error("a wrong password passed");
        f.startMs = msSince(begun);
        std::vector<double> checks;
        for (int i = 0; i < runs; ++i) {
            Clock::time_point at = Clock::now();
            checker.check("wrong");
            checks.push_back(microsSince(at));
        }
        if (!checker.check(kPassword)) throw std::runtime_error("the right password failed");
        f.checkUs = median(checks);
        MemoryUse after = memoryOf(getpid());
        f.memory = {after.rssKb - before.rssKb, after.pssKb - before.pssKb, after.privateDirtyKb - before.privateDirtyKb};
    }
    return f;
}

// The bench runs again with pam_wrapper preloaded and a kestavo service of
// its own, whose folder it removes at the end.
void rerunUnderPamWrapper(char** argv) {
    char folderTemplate[] = "/tmp/kestavo-pam-bench.XXXXXX";
    if (mkdtemp(folderTemplate) == nullptr) throw std::runtime_error("mkdtemp");
    std::string folder = folderTemplate;
    std::string user = std::getenv("USER") != nullptr ? std::getenv("USER") : "root";
    if (getuid() == 0) user = "root";
    std::ofstream(folder + "/passdb") << user << ":" << kPassword << ":kestavo\n";
    const std::string matrix = "/usr/lib/x86_64-linux-gnu/pam_wrapper/pam_matrix.so";
    std::ofstream(folder + "/kestavo") << "auth required " << matrix << " passdb=" << folder << "/passdb\n"
                                       << "account required " << matrix << " passdb=" << folder << "/passdb\n";
    // PAM looks for its fallback service too; pam_wrapper complains without one.
    std::ofstream(folder + "/other") << "auth required pam_deny.so\naccount required pam_deny.so\n";
    setenv("LD_PRELOAD", "/usr/lib/x86_64-linux-gnu/libpam_wrapper.so", 1);
    setenv("PAM_WRAPPER", "1", 1);
    setenv("PAM_WRAPPER_SERVICE_DIR", folder.c_str(), 1);
    setenv("KESTAVO_PAM_BENCH_USER", user.c_str(), 1);
    setenv(kFolderVariable, folder.c_str(), 1);
    execv("/proc/self/exe", argv);
    throw std::runtime_error("cannot run again");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs("usage: pam_check_bench RUNS HELPER [OLD_KESTAVO]\n", stderr);
        return 2;
    }
    try {
        if (std::getenv(kFolderVariable) == nullptr) rerunUnderPamWrapper(argv);
        std::string folder = std::getenv(kFolderVariable);
        removeWithBench(folder);
        // As the panel has it: one heap arena for every thread.
        mallopt(M_ARENA_MAX, 1);
        int runs = std::max(1, std::atoi(argv[1]));
        std::printf("The login check, %d wrong passwords each, pam_matrix under pam_wrapper; load %s\n", runs,
                    loadAverage().c_str());
        print("kestavo-pam-check (child)", child({argv[2], "kestavo"}, {}, runs));
        if (argc > 3) {
            print("kestavo run again (child)", child({argv[3]}, {"KESTAVO_PAM_CHILD=kestavo"}, runs));
        }
        print("pam_authenticate on a thread", thread(runs));
        std::filesystem::remove_all(folder);
        removedByBench(folder);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "pam_check_bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
