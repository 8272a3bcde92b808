#include "platform/pam/pam_child.h"

#include <fcntl.h>
#include <pwd.h>
#include <security/pam_appl.h>
#include <signal.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/report/report.h"

namespace kestavo::pam {
namespace {

constexpr int kSocket = 3;
// Names the service for the program run as the PAM child.
constexpr const char* kChildVariable = "KESTAVO_PAM_CHILD";

// The attempt, where the conversation finds it; wiped after each check.
char attempt[kMaxAttempt + 1];

void say(char kind, const char* text) {
    char packet[512];
    packet[0] = kind;
    std::size_t length = text != nullptr ? strnlen(text, sizeof packet - 1) : 0;
    if (length > 0) memcpy(packet + 1, text, length);
    send(kSocket, packet, length + 1, MSG_NOSIGNAL);
}

// Prompts get the attempt; what PAM says for the user goes to the panel
// and to the system log.
int converse(int count, const struct pam_message** messages, struct pam_response** responses, void*) {
    auto* answers = static_cast<pam_response*>(calloc(static_cast<std::size_t>(count), sizeof(pam_response)));
    if (answers == nullptr) return PAM_BUF_ERR;
    for (int i = 0; i < count; ++i) {
        const pam_message& message = *messages[i];
        switch (message.msg_style) {
        case PAM_PROMPT_ECHO_OFF:
        case PAM_PROMPT_ECHO_ON:
            answers[i].resp = strdup(attempt);
            if (answers[i].resp == nullptr) {
                for (int j = 0; j < i; ++j) free(answers[j].resp);
                free(answers);
                return PAM_BUF_ERR;
            }
            break;
        case PAM_ERROR_MSG:
        case PAM_TEXT_INFO:
            if (message.msg != nullptr && *message.msg != '\0') {
                report::warning(std::string("PAM: ") + message.msg);
                say(kMessage, message.msg);
            }
            break;
        default:
            break;
        }
    }
    *responses = answers;
    return PAM_SUCCESS;
}

void check(const std::string& service, const char* user) {
    pam_conv conversation{converse, nullptr};
    pam_handle_t* handle = nullptr;
    int status = pam_start(service.c_str(), user, &conversation, &handle);
    if (status == PAM_SUCCESS) status = pam_authenticate(handle, 0);
    explicit_bzero(attempt, sizeof attempt);
    if (status == PAM_SUCCESS) {
        pam_setcred(handle, PAM_REFRESH_CRED);
        pam_end(handle, status);
        say(kAccepted, nullptr);
        return;
    }
    // A plain wrong password needs no words: the panel's blink says it.
    std::string error;
    if (status != PAM_AUTH_ERR) error = std::string("PAM: ") + pam_strerror(handle, status);
    if (handle != nullptr) pam_end(handle, status);
    if (!error.empty()) report::warning(error);
    say(kRefused, error.empty() ? nullptr : error.c_str());
}

}  // namespace

void execChild(int socket, const std::string& service) {
    // Nothing of the panel's: its descriptors (the display, the signals,
    // a sleep lock to be closed only once locked) close here.
    if (socket != kSocket) dup2(socket, kSocket);
    fcntl(kSocket, F_SETFD, 0);
    close_range(kSocket + 1, ~0U, 0);
    // It goes with the panel, and a close signal ends it.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    setenv(kChildVariable, service.c_str(), 1);
    char name[] = "kestavo";
    char* argv[] = {name, nullptr};
    execv("/proc/self/exe", argv);
    _exit(127);
}

void runChildIfAsked() {
    const char* named = std::getenv(kChildVariable);
    if (named == nullptr) return;
    std::string service = named;
    unsetenv(kChildVariable);
    prctl(PR_SET_DUMPABLE, 0);
    signal(SIGPIPE, SIG_IGN);
    const passwd* account = getpwuid(getuid());
    std::string user = account != nullptr ? account->pw_name : "";
    for (;;) {
        ssize_t length = recv(kSocket, attempt, sizeof attempt - 1, 0);
        if (length <= 0) _exit(0);
        char kind = attempt[0];
        memmove(attempt, attempt + 1, static_cast<std::size_t>(length - 1));
        attempt[length - 1] = '\0';
        if (kind == kTooLong || user.empty()) {
            explicit_bzero(attempt, sizeof attempt);
            say(kRefused, user.empty() ? "the user running Kestavo has no account name" : "the password is too long");
            continue;
        }
        check(service, user.c_str());
    }
}

}  // namespace kestavo::pam
