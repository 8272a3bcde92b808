#pragma once

// A relay between X clients and a real X server that counts what the
// clients send. Every byte the server receives from them passes through
// it, so the count is exact, and it covers the X connection alone: nothing
// else a client writes (a log, a pipe) is in it. The relay costs a client
// time on every round trip, so timings are taken without it.
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/process_support.h"

namespace kestavo::bench {

// Cuts one direction of an X connection into its messages as they pass
// (little-endian clients only, as on every machine the bench runs on).
class MessageCutter {
public:
    enum class From { Client, Server };
    explicit MessageCutter(From from) : from_(from) {}

    // Calls onMessage(header, size) for every message that starts in data.
    template <class OnMessage>
    void feed(const unsigned char* data, std::size_t size, OnMessage&& onMessage) {
        while (size > 0) {
            if (rest_ > 0) {
                std::size_t skipped = std::min(size, rest_);
                rest_ -= skipped;
                data += skipped;
                size -= skipped;
                continue;
            }
            header_.push_back(*data++);
            --size;
            std::size_t total = sizeOf(header_);
            if (total == 0) continue;  // the header does not tell yet
            onMessage(header_, total);
            rest_ = total - header_.size();
            header_.clear();
            started_ = true;
        }
    }

private:
    static std::size_t u16(const std::vector<unsigned char>& h, std::size_t at) {
        return h[at] | std::size_t{h[at + 1]} << 8;
    }
    static std::size_t u32(const std::vector<unsigned char>& h, std::size_t at) {
        return u16(h, at) | u16(h, at + 2) << 16;
    }
    static std::size_t padded(std::size_t n) { return (n + 3) & ~std::size_t{3}; }

    // A message's whole size, once its header says it; 0 before.
    std::size_t sizeOf(const std::vector<unsigned char>& h) const {
        if (from_ == From::Client) {
            if (!started_) {  // the connection setup: names and data of its authorization
                if (h.size() == 1 && h[0] != 'l') throw std::runtime_error("relay: a big-endian client");
                return h.size() < 12 ? 0 : 12 + padded(u16(h, 6)) + padded(u16(h, 8));
            }
            if (h.size() < 4) return 0;
            if (u16(h, 2) != 0) return 4 * u16(h, 2);
            return h.size() < 8 ? 0 : 4 * u32(h, 4);  // BIG-REQUESTS: the length follows
        }
        if (h.size() < 8) return 0;
        if (!started_) return 8 + 4 * u16(h, 6);  // the server's answer to the setup
        bool longer = h[0] == 1 || (h[0] & 0x7F) == 35;  // a reply or a GenericEvent
        return longer ? 32 + 4 * u32(h, 4) : 32;
    }

    From from_;
    bool started_ = false;
    std::vector<unsigned char> header_;
    std::size_t rest_ = 0;
};

class WireCounter {
public:
    // What the clients sent from the first key press the server handed to
    // one of them after arm(), until now.
    struct Count {
        bool keySeen = false;
        Clock::time_point keyAt{};
        Clock::time_point lastByteAt{};
        std::uint64_t bytes = 0;
        std::uint64_t requests = 0;
        std::uint64_t putImageBytes = 0;
    };

    // Relays to the X server listening on the Unix socket `serverSocket`.
    explicit WireCounter(std::string serverSocket) : serverSocket_(std::move(serverSocket)) {
        wake_ = eventfd(0, EFD_CLOEXEC);
        takeDisplayNumber();
        thread_ = std::thread([this] {
            runAheadOfOrdinaryThreads();
            relay();
        });
    }
    ~WireCounter() {
        std::uint64_t one = 1;
        if (write(wake_, &one, sizeof one) < 0) std::perror("relay: wake");
        thread_.join();
        for (Link& link : links_) closeLink(link);
        close(listen_);
        close(wake_);
        unlink(lockFile_.c_str());
    }
    WireCounter(const WireCounter&) = delete;
    WireCounter& operator=(const WireCounter&) = delete;

    // DISPLAY for a client that is to go through the relay.
    std::string display() const { return std::string(":").append(std::to_string(number_)); }

    void arm() {
        std::lock_guard lock(mutex_);
        count_ = {};
        armed_ = true;
    }
    Count count() const {
        std::lock_guard lock(mutex_);
        return count_;
    }

private:
    struct Link {
        int client;
        int server;
        MessageCutter fromClient{MessageCutter::From::Client};
        MessageCutter fromServer{MessageCutter::From::Server};
    };

    // A display number no X server uses: its lock file is ours, as an X
    // server's would be, so that no server starting meanwhile takes it.
    // Clients find the relay on the abstract socket of that number.
    void takeDisplayNumber() {
        for (number_ = 100; number_ < 1000; ++number_) {
            lockFile_ = "/tmp/.X" + std::to_string(number_) + "-lock";
            if (!lockerAlive(lockFile_)) unlink(lockFile_.c_str());
            int fd = open(lockFile_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0444);
            if (fd < 0) continue;
            char pid[16];
            int n = std::snprintf(pid, sizeof pid, "%10d\n", static_cast<int>(getpid()));
            bool written = write(fd, pid, static_cast<std::size_t>(n)) == n;
            close(fd);
            listen_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            Address address = socketAddress("/tmp/.X11-unix/X" + std::to_string(number_), true);
            if (written && bind(listen_, reinterpret_cast<sockaddr*>(&address.un), address.size) == 0 &&
                ::listen(listen_, 8) == 0) {
                return;
            }
            close(listen_);
            unlink(lockFile_.c_str());
        }
        throw std::runtime_error("relay: no free display number");
    }

    // A lock file left by a process that is gone is free, as X servers
    // take it; one that cannot be read is not.
    static bool lockerAlive(const std::string& lockFile) {
        FILE* file = std::fopen(lockFile.c_str(), "r");
        if (file == nullptr) return true;
        int pid = 0;
        bool read = std::fscanf(file, "%d", &pid) == 1;
        std::fclose(file);
        return !read || pid <= 0 || kill(pid, 0) == 0 || errno != ESRCH;
    }

    // An abstract name starts with a zero byte and ends where the address
    // does, as clients measure it.
    struct Address {
        sockaddr_un un{};
        socklen_t size = 0;
    };
    static Address socketAddress(const std::string& path, bool abstract) {
        Address address;
        address.un.sun_family = AF_UNIX;
        std::size_t at = abstract ? 1 : 0;
        std::size_t length = std::min(path.size(), sizeof address.un.sun_path - at - 1);
        std::memcpy(address.un.sun_path + at, path.c_str(), length);
        address.size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + at + length + (abstract ? 0 : 1));
        return address;
    }

    void relay() {
        for (;;) {
            std::vector<pollfd> fds = {{wake_, POLLIN, 0}, {listen_, POLLIN, 0}};
            for (const Link& link : links_) {
                fds.push_back({link.client, POLLIN, 0});
                fds.push_back({link.server, POLLIN, 0});
            }
            if (poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) return;
            if (fds[0].revents != 0) return;
            if ((fds[1].revents & POLLIN) != 0) accept();
            for (std::size_t i = 0; i < links_.size(); ++i) {
                Link& link = links_[i];
                bool open = true;
                if (fds[2 + 2 * i].revents != 0) open = pass(link, link.client, link.server, link.fromClient);
                if (open && fds[3 + 2 * i].revents != 0) open = pass(link, link.server, link.client, link.fromServer);
                if (!open) closeLink(link);
            }
            std::erase_if(links_, [](const Link& link) { return link.client < 0; });
        }
    }

    void accept() {
        int client = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) return;
        int server = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        Address address = socketAddress(serverSocket_, false);
        if (connect(server, reinterpret_cast<sockaddr*>(&address.un), address.size) != 0) {
            close(server);
            close(client);
            return;
        }
        links_.push_back(Link{client, server});
    }

    // Moves what `from` has to `to`, counting on the way; false once the
    // connection is over.
    bool pass(Link& link, int from, int to, MessageCutter& cutter) {
        unsigned char buffer[65536];
        ssize_t n = read(from, buffer, sizeof buffer);
        if (n <= 0) return n < 0 && errno == EINTR;
        auto size = static_cast<std::size_t>(n);
        {
            std::lock_guard lock(mutex_);
            if (from == link.client) {
                countRequests(buffer, size, cutter);
            } else {
                watchForKey(buffer, size, cutter);
            }
        }
        for (std::size_t sent = 0; sent < size;) {
            ssize_t m = write(to, buffer + sent, size - sent);
            if (m < 0 && errno == EINTR) continue;
            if (m <= 0) return false;
            sent += static_cast<std::size_t>(m);
        }
        return true;
    }

    void countRequests(const unsigned char* data, std::size_t size, MessageCutter& cutter) {
        bool counting = count_.keySeen;
        cutter.feed(data, size, [&](const std::vector<unsigned char>& header, std::size_t total) {
            if (!counting) return;
            ++count_.requests;
            if (header[0] == 72) count_.putImageBytes += total;  // PutImage
        });
        if (counting) {
            count_.bytes += size;
            count_.lastByteAt = Clock::now();
        }
    }

    void watchForKey(const unsigned char* data, std::size_t size, MessageCutter& cutter) {
        cutter.feed(data, size, [&](const std::vector<unsigned char>& header, std::size_t) {
            if (armed_ && !count_.keySeen && (header[0] & 0x7F) == KeyPressCode) {
                count_.keySeen = true;
                count_.keyAt = Clock::now();
            }
        });
    }

    static void closeLink(Link& link) {
        close(link.client);
        close(link.server);
        link.client = link.server = -1;
    }

    static constexpr unsigned char KeyPressCode = 2;

    std::string serverSocket_;
    int wake_ = -1;
    int listen_ = -1;
    int number_ = 0;
    std::string lockFile_;
    std::vector<Link> links_;
    std::thread thread_;
    mutable std::mutex mutex_;
    bool armed_ = false;
    Count count_;
};

}  // namespace kestavo::bench
