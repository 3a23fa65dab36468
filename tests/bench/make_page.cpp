// Writes the pages the benchmark runs on: a page of about SIZE bytes made of Shift-JIS
// text, tags, comments and one link to next.html, or with SIZE 0 a one-line page; with
// "links", a gallery's page of the same size with a link and an image every few tags.
// Usage: make_page SIZE OUT [links]
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    const bool links = argc == 4 && std::string(argv[3]) == "links";
    if (argc != 3 && !links) {
        std::fprintf(stderr, "usage: make_page SIZE OUT [links]\n");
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
        // A thumbnail linked to its photo's page, a caption and a link on, as galleries
        // and manuals hold them.
        const std::string gallery =
            "<td><a href=\"photo12.html\" title=\"\x8e\xca\x90\x5e 12\"><img src=\"thumbs/t12.jpg\" "
            "alt=\"\x8e\xca\x90\x5e\" width=\"80\" height=\"60\"></a><br>\r\n"
            "<span class=\"cap\">\x93\xfa\x96\x7b\x8c\xea <b>12</b></span> <a href=\"p13.html\">next</a></td>\r\n";
        while (static_cast<long>(page.size()) < size) page += links ? gallery : paragraph;
        page += "</body></html>\r\n";
    }
    const bool ok = std::fwrite(page.data(), 1, page.size(), out) == page.size();
    return std::fclose(out) == 0 && ok ? 0 : 1;
}
