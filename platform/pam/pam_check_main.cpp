// kestavo-pam-check: the login password checked through PAM for a session
// lock of Kestavo, in a process of its own that links nothing but PAM and
// the C library. Kestavo starts it with a socket as descriptor 3 and the
// PAM service's name as its only argument; it checks each attempt with
// pam_authenticate for the user running it, and ends when Kestavo closes
// its end or dies.
#include <fcntl.h>
#include <pwd.h>
#include <security/pam_appl.h>
#include <signal.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <syslog.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/pam/pam_protocol.h"

namespace {

using namespace kestavo::pam;

// The program's warning as Kestavo's own reporting says it, written out
// here so that this program needs no C++ runtime.
void warn(const char* message) {
    std::fprintf(stderr, "kestavo: warning: %s\n", message);
    syslog(LOG_USER | LOG_WARNING, "warning: %s", message);
}

// The attempt, where the conversation finds it; wiped after each check.
char attempt[kMaxAttempt + 1];

void say(char kind, const char* text) {
    char packet[kMaxPacket];
    packet[0] = kind;
    std::size_t length = text != nullptr ? strnlen(text, sizeof packet - 1) : 0;
    if (length > 0) memcpy(packet + 1, text, length);
    send(kChildSocket, packet, length + 1, MSG_NOSIGNAL);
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
                char line[kMaxPacket];
                std::snprintf(line, sizeof line, "PAM: %s", message.msg);
                warn(line);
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

void check(const char* service, const char* user) {
    pam_conv conversation{converse, nullptr};
    pam_handle_t* handle = nullptr;
    int status = pam_start(service, user, &conversation, &handle);
    if (status == PAM_SUCCESS) status = pam_authenticate(handle, 0);
    explicit_bzero(attempt, sizeof attempt);
    if (status == PAM_SUCCESS) {
        pam_setcred(handle, PAM_REFRESH_CRED);
        pam_end(handle, status);
        say(kAccepted, nullptr);
        return;
    }
    // A plain wrong password needs no words: the panel's blink says it.
    char error[kMaxPacket] = "";
    if (status != PAM_AUTH_ERR) std::snprintf(error, sizeof error, "PAM: %s", pam_strerror(handle, status));
    if (handle != nullptr) pam_end(handle, status);
    if (*error != '\0') warn(error);
    say(kRefused, *error != '\0' ? error : nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    // No other program of the user may read the attempts from our memory.
    prctl(PR_SET_DUMPABLE, 0);
    if (argc != 2 || fcntl(kChildSocket, F_GETFD) == -1) {
        std::fputs("kestavo-pam-check: Kestavo runs this program; it is not for use by hand\n", stderr);
        return 2;
    }
    signal(SIGPIPE, SIG_IGN);
    const char* service = argv[1];
    const passwd* account = getpwuid(getuid());
    char user[256] = "";
    if (account != nullptr && account->pw_name != nullptr) std::snprintf(user, sizeof user, "%s", account->pw_name);
    for (;;) {
        ssize_t length = recv(kChildSocket, attempt, sizeof attempt - 1, 0);
        if (length <= 0) return 0;
        char kind = attempt[0];
        memmove(attempt, attempt + 1, static_cast<std::size_t>(length - 1));
        attempt[length - 1] = '\0';
        if (kind == kTooLong || *user == '\0') {
            explicit_bzero(attempt, sizeof attempt);
            say(kRefused, *user == '\0' ? "the user running Kestavo has no account name" : "the password is too long");
            continue;
        }
        check(service, user);
    }
}
