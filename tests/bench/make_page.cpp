// Writes the pages the benchmark runs on: a page of about SIZE bytes made of Shift-JIS
// text, tags, comments and one link to next.html, or with SIZE 0 a one-line page.
// Usage: make_page SIZE OUT
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_page SIZE OUT\n");
        return 2;
    }
    const long size = std::atol(argv[1]);
    std::FILE* out = std::fopen(argv[2], "wb");
    if (out == nullptr) {
        std::perror(argv[2]);
        return 1;
    }
    std::string page = "<html><head><title>bench</title></head>\r\n<body bgcolor=white>";
    if (size == 0) {
        page += "<a href=\"next.html\">next</a></body></html>\r\n";
    } else {
        page += "\r\n<p><a href=\"next.html\">next</a></p>\r\n";
        // Shift-JIS text (some second bytes are 0x5C and 0x7C), tags and a comment.
        const std::string paragraph =
            "<p class=\"text\">\x93\xfa\x96\x7b\x8c\xea\x82\xcc\x95\xb6\x8f\xcd\x82\xc6"
            "\x95\x5c\x82\xc6\x83\x7c\x83\x43\x83\x93\x83\x67. Plain words, <b>bold</b> "
            "and <i>italic</i> text; a <br> break.</p>\r\n"
            "<!-- a comment with <b>markup</b> and \x95\x5c inside -->\r\n"
            "<div><span>&amp; more text to read here</span></div>\r\n";
        while (static_cast<long>(page.size()) < size) page += paragraph;
        page += "</body></html>\r\n";
    }
    const bool ok = std::fwrite(page.data(), 1, page.size(), out) == page.size();
    return std::fclose(out) == 0 && ok ? 0 : 1;
}
