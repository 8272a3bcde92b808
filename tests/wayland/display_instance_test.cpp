/*
 * Checks how one running instance per display is ensured: first the path of the display's socket
 * and of the lock file derived from it, then the lock itself. The path test sets the environment
 * through ScopedEnv; the lock tests work in a temporary folder of their own and never touch the
 * real lock file.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/posix/instance_lock.h"
#include "platform/wayland/display_instance.h"
#include "platform/wayland/display_socket.h"

namespace kestavo::wayland {
namespace {

// An environment variable set for one test, and put back after.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // The old value is copied, since the setenv below may invalidate the pointer that getenv
        // returned.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnv() {
        // An empty `old_` means the variable was not set, which is not the same as set to "": it
        // is removed again, not left empty.
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    // A copy would put the old value back a second time, perhaps over a later change.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object; the tests pass literals.
    const char* name_;
    std::optional<std::string> old_;
};

// The socket a failed connection names, and the lock file beside it, as
// libwayland finds the socket.
TEST(DisplaySocket, NamesWhatLibwaylandTries) {
    struct Case {
        const char* runtime;
        const char* display;
        const char* socket;
        const char* lockFile;
    };
    // An empty display name counts as unset. An absolute one is used as it stands, and the lock
    // file then goes into that socket's folder.
    const Case cases[] = {
        {"/run/user/1000", "wayland-1", "/run/user/1000/wayland-1", "/run/user/1000/kestavo-wayland-1.lock"},
        {"/run/user/1000", nullptr, "/run/user/1000/wayland-0", "/run/user/1000/kestavo-wayland-0.lock"},
        {"/run/user/1000", "", "/run/user/1000/wayland-0", "/run/user/1000/kestavo-wayland-0.lock"},
        {"/run/user/1000", "/tmp/w/sock", "/tmp/w/sock", "/tmp/w/kestavo-sock.lock"},
        {nullptr, "wayland-7", "$XDG_RUNTIME_DIR/wayland-7 ($XDG_RUNTIME_DIR is not set)", nullptr},
    };
    for (const Case& c : cases) {
        ScopedEnv runtime("XDG_RUNTIME_DIR", c.runtime);
        ScopedEnv display("WAYLAND_DISPLAY", c.display);
        EXPECT_EQ(displaySocketPath(), c.socket) << (c.display ? c.display : "(unset)");
        if (c.lockFile != nullptr) {
            EXPECT_EQ(DisplayInstance::lockFilePath(), c.lockFile);
        }
    }
}

class InstanceLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, so it needs an array it may change.
        char name[] = "/tmp/kestavo-instance-lock.XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder_ = name;
        path_ = folder_ + "/kestavo-wayland-0.lock";
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::string folder_;
    std::string path_;
};

// One holder at a time; the next one reads what the last one recorded.
TEST_F(InstanceLockTest, OneHolderAtATimeAndTheRecordOutlivesIt) {
    {
        posix::InstanceLock first(path_);
        ASSERT_TRUE(first.taken());
        EXPECT_EQ(first.previousRecord(), "");
        // The rival is in the same process, so the lock must hold between two openings of the file
        // and not just between processes.
        posix::InstanceLock second(path_);
        EXPECT_FALSE(second.taken());
        first.record("locked 42 1234\n");
        // This must change nothing: the record read back below is still the first holder's.
        second.record("overwritten by one that does not hold it\n");
    }
    posix::InstanceLock next(path_);
    ASSERT_TRUE(next.taken());
    EXPECT_EQ(next.previousRecord(), "locked 42 1234\n");
    // An empty record clears the text but does not give up the lock, as the next attempt shows.
    next.record("");
    posix::InstanceLock busy(path_);
    EXPECT_FALSE(busy.taken());
}

// A link put where the file goes is not followed.
TEST_F(InstanceLockTest, RefusesALink) {
    std::string target = folder_ + "/elsewhere";
    // The link's target does not exist, so an open that followed the link and created the file
    // would leave it there for the last check to find.
    ASSERT_EQ(symlink(target.c_str(), path_.c_str()), 0);
    EXPECT_THROW(posix::InstanceLock lock(path_), std::runtime_error);
    EXPECT_FALSE(std::filesystem::exists(target));
}

}  // namespace
}  // namespace kestavo::wayland
