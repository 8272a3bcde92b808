#include "platform/posix/private_memory.h"

#include <sys/prctl.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/report/report.h"

namespace kestavo::posix {

void keepMemoryPrivate() {
    if (prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0) return;
    report::warningf("other programs of this user may read the panel's memory: %s", std::strerror(errno));
}

}  // namespace kestavo::posix
