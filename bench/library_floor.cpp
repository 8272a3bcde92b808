// Links every library the X11 panel (kestavo-x11) links and does nothing but wait: what its
// memory shows is what loading those libraries costs any program, the
// floor under kestavo's own figures.
#include <unistd.h>

int main() {
    for (;;) pause();
}
