// Process entry on Linux: set up the layer, choose the user interface, run the tool.
// The build names the program and what it does in English and in Japanese
// (TOVARINE_PROGRAM, TOVARINE_SUMMARY, TOVARINE_SUMMARY_JA); version.h gives its version.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "posix.h"
#include "version.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show);

namespace {

constexpr Wording kUsage{
    "Usage: " TOVARINE_PROGRAM " PAGE...\n"
    TOVARINE_SUMMARY "\n"
    "\n"
    "Give the HTML pages of a series as arguments, in the order of the series.\n"
    "With a display the tool opens its window and asks in message boxes; without one,\n"
    "or with TOVARINE_UI=tty, it runs in the terminal: its log goes to standard error\n"
    "and each question is answered with one line on standard input.\n"
    "When standard input ends, a question takes No and a box whose OK skips the page\n"
    "takes OK, so that a run with no one to answer goes on.\n"
    "A page that names its next page (<link rel=\"next\" href=...>, or rel=\"next\" on a\n"
    "link) is not asked about, nor is one that links to the page given after it when\n"
    "that page links back; a page that names only its previous page (rel=\"prev\") is\n"
    "the last of its series. With TOVARINE_NEXT=ask every page is asked about.\n"
    "\n"
    "  -h, --help     show this text and exit\n"
    "      --version  show the version and exit\n",
    "使い方: " TOVARINE_PROGRAM " ページ...\n"
    TOVARINE_SUMMARY_JA "\n"
    "\n"
    "シリーズの HTML ページを、シリーズの順に引数で指定してください。\n"
    "ディスプレイがあればウィンドウを開き、メッセージボックスで尋ねます。ないとき、\n"
    "または TOVARINE_UI=tty のときは端末で動きます: ログは標準エラー出力に出て、\n"
    "質問には標準入力の 1 行で答えます。\n"
    "標準入力が終わると、質問には「いいえ」、OK でページを飛ばすボックスには「OK」で\n"
    "答え、答える人のいない実行も先へ進みます。\n"
    "次のページを自分で示すページ (<link rel=\"next\" href=...>、またはリンクの rel=\"next\")\n"
    "や、次に指定したページへリンクし、そのページからリンクが返っているページについては\n"
    "尋ねません。前のページだけを示すページ (rel=\"prev\") はシリーズの最後です。\n"
    "TOVARINE_NEXT=ask のときはすべてのページについて尋ねます。\n"
    "\n"
    "  -h, --help     この説明を表示して終了\n"
    "      --version  バージョンを表示して終了\n"};

constexpr Wording kNoPages{
    "No pages given: name the HTML pages as arguments, in the order of the series,\n"
    "for example: " TOVARINE_PROGRAM " index.html p1.html p2.html (--help tells more)\n",
    "ページが指定されていません: HTML ページをシリーズの順に引数で指定してください。\n"
    "例: " TOVARINE_PROGRAM " index.html p1.html p2.html (詳しくは --help)\n"};

// --help, -h and --version count only as the one argument; anything else is a page.
bool AnswersOption(int argc, char** argv) {
    if (argc != 2) return false;
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        std::fputs(InUserLanguage(kUsage).c_str(), stdout);
        return true;
    }
    if (std::strcmp(argv[1], "--version") == 0) {
        std::puts(TOVARINE_PROGRAM " " TOVARINE_VERSION_TEXT);
        return true;
    }
    return false;
}

// TOVARINE_UI=tty: the terminal; =gui: the window or nothing; unset: the window
// when a display can be opened, else the terminal.
UiBackend* ChooseBackend() {
    const char* mode = std::getenv("TOVARINE_UI");
    if (mode != nullptr && std::strcmp(mode, "tty") == 0) return TerminalBackend();
    std::string whyNot;
    if (UiBackend* window = OpenWindowBackend(&whyNot)) return window;
    if (mode != nullptr && std::strcmp(mode, "gui") == 0) {
        std::fprintf(stderr, "Cannot open the window: %s\n", whyNot.c_str());
        return nullptr;
    }
    return TerminalBackend();
}

}  // namespace

int main(int argc, char** argv) {
    PosixStart(argc, argv);  // the language and encoding of --help as well
    if (AnswersOption(argc, argv)) return 0;
    UiBackend* ui = ChooseBackend();
    if (ui == nullptr) return 2;
    if (ui == TerminalBackend() && argc < 2) std::fputs(InUserLanguage(kNoPages).c_str(), stderr);
    SetUiBackend(ui);
    return WinMain(GetModuleHandleA(nullptr), nullptr, GetCommandLineA(), SW_SHOWDEFAULT);
}
