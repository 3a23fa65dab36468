// Holds the lock on a page, as a run of either tool does while it works on it, until
// its standard input ends: the other process of the tests of one run per page.
// Usage: hold_page_lock PAGE (prints "held" once it holds the lock)
#include <cstdio>

#include "page_lock.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    PageLock lock;
    if (lock.Take(argv[1]) != PageLock::Held) {
        std::puts("not held");
        return 1;
    }
    std::puts("held");
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    return 0;
}
