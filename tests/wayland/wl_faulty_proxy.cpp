// A Wayland proxy for the end-to-end tests: a compositor that misbehaves
// on demand. It listens on SOCKET and passes every client's messages to
// the compositor of $WAYLAND_DISPLAY and back unchanged, but
// - while the file BREAK exists, each wl_keyboard.keymap it passes on
//   carries a keymap that does not compile instead of the compositor's;
// - on SIGUSR1 it closes every connection it passes, on both sides, as a
//   compositor that drops its clients does; new ones pass as before.
// It says on stderr when it takes a connection and when it cut them.
// Usage: wl_faulty_proxy SOCKET BREAK
#include <signal.h>
#include <sys/mman.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr char kBrokenKeymap[] = "xkb_keymap { this is no keymap at all };";
constexpr std::size_t kMaxFds = 28;

int connectTo(const std::string& path) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

int listenAt(const std::string& path) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    unlink(path.c_str());
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 8) != 0) return -1;
    return fd;
}

// Reads what the socket has, with the descriptors that came along.
ssize_t receive(int fd, std::vector<std::uint8_t>& bytes, std::deque<int>& fds) {
    std::uint8_t chunk[4096];
    iovec io{chunk, sizeof chunk};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * kMaxFds)];
    msghdr message{};
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    ssize_t got = recvmsg(fd, &message, MSG_CMSG_CLOEXEC);
    if (got <= 0) return got;
    bytes.insert(bytes.end(), chunk, chunk + got);
    for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
        if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS) continue;
        std::size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        const int* passed = reinterpret_cast<const int*>(CMSG_DATA(c));
        for (std::size_t i = 0; i < count; ++i) fds.push_back(passed[i]);
    }
    return got;
}

bool sendAll(int fd, const std::uint8_t* bytes, std::size_t size, const std::vector<int>& fds) {
    std::size_t sent = 0;
    bool fdsSent = fds.empty();
    while (sent < size) {
        iovec io{const_cast<std::uint8_t*>(bytes + sent), size - sent};
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * kMaxFds)];
        msghdr message{};
        message.msg_iov = &io;
        message.msg_iovlen = 1;
        if (!fdsSent) {
            message.msg_control = control;
            message.msg_controllen = CMSG_SPACE(sizeof(int) * fds.size());
            cmsghdr* c = CMSG_FIRSTHDR(&message);
            c->cmsg_level = SOL_SOCKET;
            c->cmsg_type = SCM_RIGHTS;
            c->cmsg_len = CMSG_LEN(sizeof(int) * fds.size());
            std::memcpy(CMSG_DATA(c), fds.data(), sizeof(int) * fds.size());
        }
        ssize_t n = sendmsg(fd, &message, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        fdsSent = true;
        sent += static_cast<std::size_t>(n);
    }
    for (int passed : fds) close(passed);
    return true;
}

std::uint32_t word(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    std::uint32_t value;
    std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}

int brokenKeymap() {
    int fd = memfd_create("broken-keymap", MFD_CLOEXEC);
    if (fd < 0 || write(fd, kBrokenKeymap, sizeof kBrokenKeymap) != static_cast<ssize_t>(sizeof kBrokenKeymap)) {
        std::perror("wl_faulty_proxy: memfd");
        std::exit(1);
    }
    return fd;
}

// One client and its own connection to the compositor. Only the objects
// that lead to keyboards are followed: the registry, the seats bound
// from it, and the keyboards asked of them.
struct Link {
    int client = -1;
    int server = -1;
    std::vector<std::uint8_t> fromClient;
    std::deque<int> clientFds;
    std::vector<std::uint8_t> fromServer;
    std::deque<int> serverFds;
    std::uint32_t registry = 0;
    std::set<std::uint32_t> seats;
    std::set<std::uint32_t> keyboards;
};

// The client's requests pass as they came; those that make a registry,
// a seat or a keyboard are noted.
bool passRequests(Link& link) {
    std::size_t at = 0;
    std::vector<std::uint8_t>& in = link.fromClient;
    while (in.size() - at >= 8) {
        std::uint32_t id = word(in, at);
        std::uint32_t size = word(in, at + 4) >> 16;
        std::uint32_t opcode = word(in, at + 4) & 0xFFFF;
        if (size < 8 || in.size() - at < size) break;
        if (id == 1 && opcode == 1) link.registry = word(in, at + 8);
        if (id == link.registry && opcode == 0 && size >= 20) {
            std::uint32_t length = word(in, at + 12);
            std::string interface(reinterpret_cast<const char*>(in.data() + at + 16), length > 0 ? length - 1 : 0);
            std::size_t after = at + 16 + ((length + 3) & ~3u);
            if (interface == "wl_seat") link.seats.insert(word(in, after + 4));
        }
        if (link.seats.count(id) != 0 && opcode == 1) link.keyboards.insert(word(in, at + 8));
        at += size;
    }
    // Descriptors go with the bytes they came with.
    std::vector<int> fds(link.clientFds.begin(), link.clientFds.end());
    link.clientFds.clear();
    bool sent = sendAll(link.server, in.data(), at, fds);
    in.erase(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(at));
    return sent;
}

// The compositor's events pass as they came, but a keymap is swapped for
// a broken one while BREAK exists. Of the events the tests' clients get,
// only the keymap carries a descriptor.
bool passEvents(Link& link, const std::string& breakPath) {
    std::size_t at = 0;
    std::size_t start = 0;
    std::vector<std::uint8_t>& in = link.fromServer;
    while (in.size() - at >= 8) {
        std::uint32_t id = word(in, at);
        std::uint32_t size = word(in, at + 4) >> 16;
        std::uint32_t opcode = word(in, at + 4) & 0xFFFF;
        if (size < 8 || in.size() - at < size) break;
        if (id == 1 && opcode == 1) {
            link.keyboards.erase(word(in, at + 8));
            link.seats.erase(word(in, at + 8));
        }
        bool keymap = link.keyboards.count(id) != 0 && opcode == 0 && size == 16 && !link.serverFds.empty();
        if (keymap) {
            if (!sendAll(link.client, in.data() + start, at - start, {})) return false;
            int fd = link.serverFds.front();
            link.serverFds.pop_front();
            struct stat info {};
            if (stat(breakPath.c_str(), &info) == 0) {
                close(fd);
                fd = brokenKeymap();
                std::uint32_t brokenSize = sizeof kBrokenKeymap;
                std::memcpy(in.data() + at + 12, &brokenSize, sizeof brokenSize);
                std::fputs("wl_faulty_proxy: sent a broken keymap\n", stderr);
            }
            if (!sendAll(link.client, in.data() + at, size, {fd})) return false;
            start = at + size;
        }
        at += size;
    }
    bool sent = sendAll(link.client, in.data() + start, at - start, {});
    in.erase(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(at));
    return sent;
}

void closeLink(Link& link) {
    for (int fd : link.clientFds) close(fd);
    for (int fd : link.serverFds) close(fd);
    close(link.client);
    close(link.server);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: wl_faulty_proxy SOCKET BREAK\n", stderr);
        return 2;
    }
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const char* display = std::getenv("WAYLAND_DISPLAY");
    if (runtime == nullptr || display == nullptr) {
        std::fputs("wl_faulty_proxy: XDG_RUNTIME_DIR and WAYLAND_DISPLAY must name the compositor\n", stderr);
        return 1;
    }
    std::string upstream = display[0] == '/' ? display : std::string(runtime) + "/" + display;
    int listener = listenAt(argv[1]);
    if (listener < 0) {
        std::perror("wl_faulty_proxy: listen");
        return 1;
    }
    sigset_t cut;
    sigemptyset(&cut);
    sigaddset(&cut, SIGUSR1);
    sigprocmask(SIG_BLOCK, &cut, nullptr);
    int cutSignal = signalfd(-1, &cut, SFD_CLOEXEC);
    std::vector<std::unique_ptr<Link>> links;
    int taken = 0;
    for (;;) {
        std::vector<pollfd> fds{{listener, POLLIN, 0}, {cutSignal, POLLIN, 0}};
        for (const auto& link : links) {
            fds.push_back({link->client, POLLIN, 0});
            fds.push_back({link->server, POLLIN, 0});
        }
        if (poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) continue;
            return 1;
        }
        if (fds[1].revents & POLLIN) {
            signalfd_siginfo info;
            [[maybe_unused]] ssize_t got = read(cutSignal, &info, sizeof info);
            for (const auto& link : links) closeLink(*link);
            std::fprintf(stderr, "wl_faulty_proxy: cut %zu connections\n", links.size());
            links.clear();
            continue;
        }
        std::size_t polled = links.size();
        for (std::size_t i = 0; i < polled; ++i) {
            Link& link = *links[i];
            bool alive = true;
            if (fds[2 + 2 * i].revents != 0) {
                alive = receive(link.client, link.fromClient, link.clientFds) > 0 && passRequests(link);
            }
            if (alive && fds[3 + 2 * i].revents != 0) {
                alive = receive(link.server, link.fromServer, link.serverFds) > 0 && passEvents(link, argv[2]);
            }
            if (!alive) {
                closeLink(link);
                links[i].reset();
            }
        }
        std::erase_if(links, [](const auto& link) { return link == nullptr; });
        if (fds[0].revents & POLLIN) {
            auto link = std::make_unique<Link>();
            link->client = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            link->server = connectTo(upstream);
            if (link->client >= 0 && link->server >= 0) {
                links.push_back(std::move(link));
                std::fprintf(stderr, "wl_faulty_proxy: took connection %d\n", ++taken);
            } else {
                closeLink(*link);
            }
        }
    }
}
