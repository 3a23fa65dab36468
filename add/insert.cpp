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
    return WrFile.Last(1) == '\n' && WrFile.Last(2) == '\r' && WrFile.Last(3) == '\n' &&
           WrFile.Last(4) == '\r';
}

void PutImageLine(int k, const char* linkDir, const char* source) {
    char name[24];
    std::snprintf(name, sizeof name, "nextImg%d", k);
    WrFile.PutString("  ");
    WrFile.PutString(name);
    WrFile.PutString("= new Image;  ");
    WrFile.PutString(name);
    WrFile.PutString(".src=\"");
    if (ComparePrefix(source, "http://") != 0) WrFile.PutString(linkDir);
    WrFile.PutString(source);
    WrFile.PutString("\";\r\n");
}

void PutPreloadBlock(const char* linkDir, int m) {
    if (!OutputEndsInBlankLine()) WrFile.PutString("\r\n");
    WrFile.PutString("<!-- Tovarine insert -->\r\n");
    WrFile.PutString("<script language=\"Javascript\">\r\n");
    WrFile.PutString("<!-- \r\n");
    WrFile.PutString("function preloadNext()  {\r\n");
    for (int k = 1; k <= m; ++k) PutImageLine(k, linkDir, ImageTable[k - 1]);
    WrFile.PutString("}\r\n");
    WrFile.PutString("// --></script>\r\n");
    WrFile.PutString("\r\n");
}

void Put(const unsigned char* bytes, int n) { WrFile.PutBytes(bytes, n); }

// After "<" with "!" peeked: copies what comes, a whole comment through its "-->".
void CopyComment() {
    const int taken = TakeCommentStart(RdFile);
    WrFile.PutString(taken == 1 ? "<!" : taken == 2 ? "<!-" : "<!--");
    if (taken == 3) TakeCommentRest(RdFile, TakeCommentOpening(RdFile), Put);
}

// After "<" with "b" peeked: a body tag gets the block in front and the attribute.
void RewriteBodyTag(const char* linkDir, int m) {
    char letters[5] = {static_cast<char>(RdFile.Advance())};
    for (int i = 1; i < 4; ++i) {
        const int c = RdFile.Peek();
        if (c < 0 || !IsLetter(c, "BODY"[i])) {
            WrFile.Put('<');
            return WrFile.PutString(letters);
        }
        letters[i] = static_cast<char>(RdFile.Advance());
    }
    PutPreloadBlock(linkDir, m);
    WrFile.Put('<');
    WrFile.PutString(letters);
    CopyUntil('>');
    WrFile.PutString(" onLoad=\"preloadNext()\"");
    RdFile.Advance();
    WrFile.Put('>');
}

void RewritePage(const char* linkDir, int m) {
    ScanTopLevel(RdFile, MessagePacer(RdFile), Put, [&](int ch) {
        if (ch == '!')
            CopyComment();
        else if (ch >= 0 && IsLetter(ch, 'B'))
            RewriteBodyTag(linkDir, m);
        else
            WrFile.Put('<');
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

AddResult InsertPreload(char* outPath, const char* page, const char* curDir, const char* linkDir,
                        int m) {
    char tempPath[kPathSize];
    switch (BeginRewrite(outPath, page, curDir, "addtov%d.tmp", &tempSerial, tempPath)) {
        case RewriteStart::Ready: break;
        case RewriteStart::CannotCopy: return AddResult::CannotCopy;
        case RewriteStart::CannotReadCopy: return AddResult::CannotReadCopy;
        case RewriteStart::CannotWrite: return AddResult::CannotWrite;
    }
    RewritePage(linkDir, m);
    return FinishRewrite(outPath, tempPath, &tempSerial) ? AddResult::Rewritten : AddResult::WriteFailed;
}

void ResetInsertState() { tempSerial = 0; }
