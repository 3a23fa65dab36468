#include "insert.h"

#include <cstdio>

#include "collect.h"
#include "console.h"
#include "rewrite.h"
#include "scan.h"
#include "streams.h"

namespace {

int tempSerial = 0;

bool OutputEndsInBlankLine() {
    return WrFile::Last(1) == '\n' && WrFile::Last(2) == '\r' && WrFile::Last(3) == '\n' &&
           WrFile::Last(4) == '\r';
}

void PutImageLine(int k, const char* linkDir, const char* source) {
    char name[24];
    std::snprintf(name, sizeof name, "nextImg%d", k);
    WrFile::PutString("  ");
    WrFile::PutString(name);
    WrFile::PutString("= new Image;  ");
    WrFile::PutString(name);
    WrFile::PutString(".src=\"");
    if (ComparePrefix(source, "http://") != 0) WrFile::PutString(linkDir);
    WrFile::PutString(source);
    WrFile::PutString("\";\r\n");
}

void PutPreloadBlock(const char* linkDir, int m) {
    if (!OutputEndsInBlankLine()) WrFile::PutString("\r\n");
    WrFile::PutString("<!-- Tovarine insert -->\r\n");
    WrFile::PutString("<script language=\"Javascript\">\r\n");
    WrFile::PutString("<!-- \r\n");
    WrFile::PutString("function preloadNext()  {\r\n");
    for (int k = 1; k <= m; ++k) PutImageLine(k, linkDir, ImageTable[k - 1]);
    WrFile::PutString("}\r\n");
    WrFile::PutString("// --></script>\r\n");
    WrFile::PutString("\r\n");
}

// After "<" with "!" peeked: copies what comes, a whole comment through its "-->".
void CopyComment() {
    RdFile::Advance();
    if (RdFile::Peek() != '-') return WrFile::PutString("<!");
    RdFile::Advance();
    if (RdFile::Peek() != '-') return WrFile::PutString("<!-");
    RdFile::Advance();
    WrFile::PutString("<!--");
    int a = -1, b = -1, c = -1;
    while (RdFile::Peek() != -1) {
        const int byte = RdFile::Advance();
        WrFile::Put(byte);
        a = b;
        b = c;
        c = MarkAfter(b, byte);
        if (a == '-' && b == '-' && c == '>') return;
    }
}

// After "<" with "b" peeked: a body tag gets the block in front and the attribute.
void RewriteBodyTag(const char* linkDir, int m) {
    char letters[5] = {static_cast<char>(RdFile::Advance())};
    for (int i = 1; i < 4; ++i) {
        const int c = RdFile::Peek();
        if (c < 0 || !IsLetter(c, "BODY"[i])) {
            WrFile::Put('<');
            return WrFile::PutString(letters);
        }
        letters[i] = static_cast<char>(RdFile::Advance());
    }
    PutPreloadBlock(linkDir, m);
    WrFile::Put('<');
    WrFile::PutString(letters);
    CopyUntil('>');
    WrFile::PutString(" onLoad=\"preloadNext()\"");
    RdFile::Advance();
    WrFile::Put('>');
}

void RewritePage(const char* linkDir, int m) {
    ScanTopLevel(kRdReader, WrFile::Put, [&](int ch) {
        if (ch == '!')
            CopyComment();
        else if (ch >= 0 && IsLetter(ch, 'B'))
            RewriteBodyTag(linkDir, m);
        else
            WrFile::Put('<');
        return false;
    });
}

}  // namespace

int ComparePrefix(const char* text, const char* prefix) {
    auto upper = [](signed char c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; };
    for (int i = 0; prefix[i] != 0; ++i)
        if (text[i] == 0 || upper(text[i]) != upper(prefix[i])) return -1;
    return 0;
}

int InsertPreload(char* outPath, const char* page, const char* curDir, const char* linkDir, int m) {
    char tempPath[kPathSize];
    switch (BeginRewrite(outPath, page, curDir, "addtov%d.tmp", &tempSerial, tempPath)) {
        case RewriteStart::Ready: break;
        case RewriteStart::CannotCopy: return -5;
        case RewriteStart::CannotReadCopy: return -6;
        case RewriteStart::CannotWrite: return -7;
    }
    RewritePage(linkDir, m);
    return FinishRewrite(outPath, tempPath, &tempSerial) ? 0 : -8;
}

void ResetInsertState() { tempSerial = 0; }
