// The tag pages that every tool's tests read, as html5lib and parse5 build them: pages
// whose last body tag a browser does not read (it stands in another tag's name, after
// a quoted value that never closes, in a comment or a script, or is a custom element's
// tag), and pages whose last body tag it reads. Each page ends with the ">" of its
// last tag. tests/e2e/tag_pages_test.sh checks each against parse5.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

// How a browser reads a page's last body tag.
enum class Shape {
    Read,              // as the body's tag
    None,           // as no tag (inside a name, a comment, a script, or a quoted value
                    // that never closes)
    CustomElement,  // as a custom element's tag, where the remove tool still takes an
                    // onload of ours that an older add tool put
};

struct TagShape {
    std::string page;
    Shape shape;
};

// The shapes, each page read in either code page alike.
inline const std::vector<TagShape>& TagShapes() {
    static const std::vector<TagShape> shapes = {
        // No body tag.
        {"<title<body>", Shape::None},
        {"<script<body>", Shape::None},
        {"<noscript<body>", Shape::None},
        {"<TITLE<body class=a>", Shape::None},
        {"<p<body>", Shape::None},
        {"</p<body>", Shape::None},
        {"<bo<body>", Shape::None},
        {"<body title=\"x></body><body>", Shape::None},
        {"<SCRIPT src=\"a>b\xB5><!--</Script ><body>", Shape::None},
        {"<script></script x='><body>", Shape::None},
        {"<p title=\"never closed><body>", Shape::None},
        // Comments, and what a browser reads as comments of their own through the first ">".
        {"<!--!><body>", Shape::None},
        {"<!---!><body>", Shape::None},
        {"<!-- a --!-><body>", Shape::None},
        {"<!x <body>", Shape::None},
        {"<?x <body>", Shape::None},
        {"</ x <body>", Shape::None},
        {"<![CDATA[ <body>", Shape::None},
        {"<!- <body>", Shape::None},
        // A script's escaped text, and one double-escaped past its "</script>".
        {"<script>var a=\"<!--<script>\";</script><body>", Shape::None},
        {"<script><!--\ndocument.write(\"<script src=c.js></script><body>", Shape::None},
        // Custom elements.
        {"<bodyx>", Shape::CustomElement},
        {"<body-wrapper>", Shape::CustomElement},
        {"<BODYguard>", Shape::CustomElement},
        {"<body:x>", Shape::CustomElement},
        // Raw text outside svg.
        {"<svg/><style><body>", Shape::None},
        {"<svg></svg><style><body>", Shape::None},
        {"<svg><p><style><body>", Shape::None},
        {"<svg><![CDATA[<body>", Shape::None},
        // A body tag a browser reads.
        {"<title>t</title><body>", Shape::Read},
        {"<script src=\"a.js\"></script><body>", Shape::Read},
        {"<body title=\"a>b\">", Shape::Read},
        {"<img alt=\"see <body> here\" src=\"x.gif\"><body>", Shape::Read},
        {"<p title=\"use <body onload=init()> to start\"><body>", Shape::Read},
        {"<a title=\"next >\" href=\"n.html\"><body>", Shape::Read},
        {"<p title=\"\x8e\x9f\x82\xd6 >\"><body>", Shape::Read},
        {"<script =\"></script><body>", Shape::Read},
        // Comments end where a browser ends them.
        {"<!--><body>", Shape::Read},
        {"<!---><body>", Shape::Read},
        {"<!-- a --!><body>", Shape::Read},
        {"<!x <body>><body>", Shape::Read},
        {"<?x <body>><body>", Shape::Read},
        {"</ x <body>><body>", Shape::Read},
        {"<![CDATA[ <body> ]]><body>", Shape::Read},
        {"<!DOCTYPE html PUBLIC \"a>b\"><body>", Shape::Read},
        // A quote opens a value only where a value begins.
        {"<p a=b=\"><body>", Shape::Read},
        {"<x =\"><body>", Shape::Read},
        {"<x a=\"1\"=\"2><body>", Shape::Read},
        {"<x a= =\"><body>", Shape::Read},
        {"<x/=\"><body>", Shape::Read},
        {"<x a=\"1\"b=\"<body>\"/><body>", Shape::Read},
        // Scripts escaped with "<!--" end at their own "</script>".
        {"<script><!--\ndocument.write(\"<script src=c.js></script><body>\");\n// --></script>\n<body>", Shape::Read},
        {"<script><!-- <script> --></script><body>", Shape::Read},
        {"<script><!--></script><body>", Shape::Read},
        {"<script>x<!-- </script><body>", Shape::Read},
        // Inside svg and math no element has raw text.
        {"<svg><style></style></svg><body>", Shape::Read},
        {"<svg><style><body>", Shape::Read},
        {"<math><title><b></title><body>", Shape::Read},
        // A lead byte before a quote, ">" or "<" stands alone.
        {"ab\x83<body>", Shape::Read},
        {"<p title=\"\x83\"><body>", Shape::Read},
        {"<!-- \x81--><body>", Shape::Read},
        {"<custom-el a=\"1\"><body>", Shape::Read},
        // A quote in a longer name than BODY is a byte of the name.
        {"<body\xb6title='a=x><body>", Shape::Read},
    };
    return shapes;
}

inline std::vector<std::string> PagesOfShape(std::initializer_list<Shape> wanted) {
    std::vector<std::string> pages;
    for (const TagShape& s : TagShapes())
        for (const Shape w : wanted)
            if (s.shape == w) pages.push_back(s.page);
    return pages;
}

// The pages whose last body tag a browser does not read as the body's.
inline const std::vector<std::string>& PagesWithoutBodyTag() {
    static const std::vector<std::string> pages = PagesOfShape({Shape::None, Shape::CustomElement});
    return pages;
}

// ... and those whose last body tag it reads.
inline const std::vector<std::string>& PagesWithBodyTag() {
    static const std::vector<std::string> pages = PagesOfShape({Shape::Read});
    return pages;
}

// The last body tag of a page of PagesWithBodyTag, from its "<".
inline std::string LastBodyTag(const std::string& page) { return page.substr(page.rfind("<body")); }
