// Prints the tag shapes (tag_pages.h) for tests/e2e/tag_shapes_test.sh: one line each,
// the shape's word, a blank and the page's bytes in hex.
#include <cstdio>

#include "tag_pages.h"

int main() {
    for (const TagShape& s : TagShapes()) {
        std::printf("%s ", s.shape == Shape::Read ? "read" : "none");
        for (const char c : s.page) std::printf("%02x", static_cast<unsigned char>(c));
        std::printf("\n");
    }
    return 0;
}
