// The tag pages that every tool's tests read: pages whose only body tag a browser does
// not read (it stands in another tag's name, or after a quoted value that never
// closes), and pages whose body tag it reads, beside tags whose quoted values hold
// "<body" or ">". Each page ends with the ">" of its last tag.
#pragma once

#include <string>
#include <vector>

inline const std::vector<std::string>& PagesWithoutBodyTag() {
    static const std::vector<std::string> pages = {
        "<title<body>",
        "<script<body>",
        "<noscript<body>",
        "<TITLE<body class=a>",
        "<p<body>",
        "</p<body>",
        "<bo<body>",
        "<script =\"></script><body>",
        "<body title=\"x></body><body>",
        "<SCRIPT src=\"a>b\xB5><!--</Script ><body>",
        "<script></script x='><body>",
        "<p title=\"never closed><body>",
    };
    return pages;
}

// ... each with the body tag that a browser reads in it, its last.
inline const std::vector<std::string>& PagesWithBodyTag() {
    static const std::vector<std::string> pages = {
        "<title>t</title><body>",
        "<script src=\"a.js\"></script><body>",
        "<body title=\"a>b\">",
        "<img alt=\"see <body> here\" src=\"x.gif\"><body>",
        "<p title=\"use <body onload=init()> to start\"><body>",
        "<a title=\"next >\" href=\"n.html\"><body>",
        "<p title=\"\x8e\x9f\x82\xd6 >\"><body>",
    };
    return pages;
}

// The last body tag of a page of PagesWithBodyTag, from its "<".
inline std::string LastBodyTag(const std::string& page) { return page.substr(page.rfind("<body")); }
