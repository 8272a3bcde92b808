// A stand-in for the system log's socket, for the test that catches the
// program's record of attempts from outside: binds a datagram socket at
// PATH and prints each message it receives on a line of its own, at once.
//
//   syslog_reader PATH
//
// It runs until it is killed.

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: syslog_reader PATH\n", stderr);
        return 2;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (std::strlen(argv[1]) >= sizeof address.sun_path) {
        std::fprintf(stderr, "syslog_reader: the path '%s' is too long for a socket\n", argv[1]);
        return 1;
    }
    std::strcpy(address.sun_path, argv[1]);
    int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        std::fprintf(stderr, "syslog_reader: cannot listen on '%s': %s\n", argv[1], std::strerror(errno));
        return 1;
    }
    char buffer[8192];
    for (;;) {
        ssize_t length = recv(fd, buffer, sizeof buffer, 0);
        if (length < 0) {
            if (errno == EINTR) continue;
            std::fprintf(stderr, "syslog_reader: %s\n", std::strerror(errno));
            return 1;
        }
        std::string line(buffer, static_cast<std::size_t>(length));
        while (!line.empty() && (line.back() == '\n' || line.back() == '\0')) line.pop_back();
        line += '\n';
        if (write(STDOUT_FILENO, line.data(), line.size()) < 0) return 1;
    }
}
