// Process entry on Linux: set up the layer, choose the user interface, run the tool.
// The build names the program and what it does in English and in Japanese
// (TOVARINE_PROGRAM, TOVARINE_SUMMARY, TOVARINE_SUMMARY_JA); version.h gives its version.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "posix.h"
#include "version.h"

// Carries the process from argv to the tool's WinMain and returns its exit status. main first lets
// PosixStart record the locale and arguments, then AnswersOption may end the run with the help or
// version text, and after that ChooseBackend picks a window or the terminal. The chosen backend is
// installed before WinMain starts. The usage and hint texts are pairs of English and Japanese
// wording, passed through InUserLanguage as they are printed, so PosixStart must have run before
// they are shown.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show);

namespace {

// Adjacent literals are joined by the compiler, so the program and summary macros must themselves
// be string literals. The one comma after the last English line divides en from ja; without it the
// two texts would merge and ja would be null. An option added here needs a line in both languages.
constexpr Wording kAddUsage{
    "Usage: " TOVARINE_PROGRAM " [OPTION]... PAGE-OR-FOLDER...\n"
    TOVARINE_SUMMARY "\n"
    "\n"
    "Give the HTML pages of a series as arguments, in the order of the series, or the\n"
    "folder that holds them. A folder stands for its .html and .htm pages and those of\n"
    "its subfolders (its own pages first, each folder's in name order, 2 before 10;\n"
    "hidden folders and links to folders are not followed), and is the site root of\n"
    "the links that begin with \"/\".\n"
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
    "  -n, --dry-run  say for each page what the run would do (its next page and by\n"
    "                 which rule, the images it would preload, the questions it would\n"
    "                 ask, or why it would leave the page), and change nothing\n"
    "      --         the arguments after it are pages or folders, even with a \"-\"\n"
    "  -h, --help     show this text and exit\n"
    "      --version  show the version and exit\n"
    "\n"
    "Exit status: 0 when every page was converted or needed nothing (already set, last\n"
    "page, no next page); 1 when a page could not be read or written, or the batch was\n"
    "stopped; 2 for an unknown option or no page given (no page is touched).\n",
    "使い方: " TOVARINE_PROGRAM " [オプション]... ページまたはフォルダ...\n"
    TOVARINE_SUMMARY_JA "\n"
    "\n"
    "シリーズの HTML ページを、シリーズの順に引数で指定するか、それを収めたフォルダを\n"
    "指定してください。フォルダはその中の .html と .htm のページとサブフォルダのページ\n"
    "を表します (自身のページが先、各フォルダのページは名前順で 2 は 10 の前; 隠しフォルダ\n"
    "とフォルダへのリンクはたどりません)。\"/\" で始まるリンクはそのフォルダから読みます。\n"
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
    "  -n, --dry-run  各ページで何をするか (次のページとその決め手、先読みする画像、\n"
    "                 尋ねる質問、ページを変換しない理由) を示し、何も変更しない\n"
    "      --         これより後の引数は \"-\" で始まってもページかフォルダ\n"
    "  -h, --help     この説明を表示して終了\n"
    "      --version  バージョンを表示して終了\n"
    "\n"
    "終了コード: すべてのページを変換したか変換の要らないとき (設置済み、最後のページ、\n"
    "次のページなし) 0、読めない・書けないページがあったか途中で止めたとき 1、\n"
    "知らないオプションかページの指定がないとき 2 (ページには触れません)。\n"};

// Both usage texts are compiled into each tool and kUsage picks one, so a change to the options or
// exit codes the tools share has to be made here and in kAddUsage.
constexpr Wording kRemoveUsage{
    "Usage: " TOVARINE_PROGRAM " [OPTION]... PAGE-OR-FOLDER...\n"
    TOVARINE_SUMMARY "\n"
    "\n"
    "Give the HTML pages as arguments, in any order, or the folders that hold them.\n"
    "From each page the tool takes out the preload block and the onLoad attribute\n"
    "that addTovarineLite put in, and leaves the rest of the page as it was. A folder\n"
    "stands for its .html and .htm pages and those of its subfolders (hidden folders\n"
    "and links to folders are not followed); there, a page without a block is counted\n"
    "\"never converted\" with no box, while a page named itself gets a box.\n"
    "With a display the tool opens its window and shows its boxes there; without one,\n"
    "or with TOVARINE_UI=tty, it runs in the terminal: its log goes to standard error\n"
    "and a box is answered with one line on standard input (when it ends, OK).\n"
    "\n"
    "  -n, --dry-run  say which pages hold a block, and change nothing\n"
    "      --         the arguments after it are pages or folders, even with a \"-\"\n"
    "  -h, --help     show this text and exit\n"
    "      --version  show the version and exit\n"
    "\n"
    "Exit status: 0 when every page was given back or needed nothing (no block in it);\n"
    "1 when a page could not be read or written; 2 for an unknown option or no page\n"
    "given (no page is touched).\n",
    "使い方: " TOVARINE_PROGRAM " [オプション]... ページまたはフォルダ...\n"
    TOVARINE_SUMMARY_JA "\n"
    "\n"
    "HTML ページを任意の順で引数に指定するか、それを収めたフォルダを指定してください。\n"
    "各ページから addTovarineLite が入れた先読みブロックと onLoad 属性を取り除き、\n"
    "残りはそのままにします。フォルダはその中の .html と .htm のページとサブフォルダの\n"
    "ページを表します (隠しフォルダとフォルダへのリンクはたどりません)。フォルダの中の\n"
    "ブロックのないページはボックスなしで「never converted」と数え、直接指定したページ\n"
    "にはボックスを出します。\n"
    "ディスプレイがあればウィンドウを開いてボックスを出します。ないとき、または\n"
    "TOVARINE_UI=tty のときは端末で動きます: ログは標準エラー出力に出て、ボックスには\n"
    "標準入力の 1 行で答えます (入力が終わると OK)。\n"
    "\n"
    "  -n, --dry-run  ブロックのあるページを示し、何も変更しない\n"
    "      --         これより後の引数は \"-\" で始まってもページかフォルダ\n"
    "  -h, --help     この説明を表示して終了\n"
    "      --version  バージョンを表示して終了\n"
    "\n"
    "終了コード: すべてのページを元に戻したか戻す必要のないとき (ブロックなし) 0、\n"
    "読めない・書けないページがあったとき 1、知らないオプションかページの指定がない\n"
    "とき 2 (ページには触れません)。\n"};

// Each tool's own text: the remove tool knows nothing of the add tool's choice.
constexpr bool kRemoveTool = std::string_view(TOVARINE_PROGRAM) == "delTovarineLite";
// Settled at compile time by an exact, case-sensitive match of the whole name; a build with any
// other program name gets the add tool's text. string_view compares the characters, where == on
// two literals would compare addresses.
constexpr const Wording& kUsage = kRemoveTool ? kRemoveUsage : kAddUsage;

// A hint, not an error: main prints it for the terminal backend alone and then still runs the
// tool, whose exit status stands.
constexpr Wording kNoPages{
    "No pages given: name the HTML pages, or the folder that holds them, as arguments,\n"
    "for example: " TOVARINE_PROGRAM " index.html p1.html p2.html, or " TOVARINE_PROGRAM " site\n"
    "(--help tells more)\n",
    "ページが指定されていません: HTML ページか、それを収めたフォルダを引数で指定してください。\n"
    "例: " TOVARINE_PROGRAM " index.html p1.html p2.html、または " TOVARINE_PROGRAM " site\n"
    "(詳しくは --help)\n"};

// --help, -h and --version among the options (before "--") are answered here, and the
// tool does not run; the run's own options are the driver's.
bool AnswersOption(int argc, char** argv) {
    // Starts at 1 to pass over the program name and stops at "--", so in "-- --help" the second
    // word stays a page name. The first match wins: "--version --help" prints the version alone.
    // Words are compared whole, so "-nh" matches nothing here.
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(InUserLanguage(kUsage).c_str(), stdout);
            return true;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::puts(TOVARINE_PROGRAM " " TOVARINE_VERSION_TEXT);
            return true;
        }
    }
    return false;
}

// TOVARINE_UI=tty: the terminal; =gui: the window or nothing; unset: the window
// when a display can be opened, else the terminal.
UiBackend* ChooseBackend() {
    const char* mode = std::getenv("TOVARINE_UI");
    // Decided before any display is tried, so the terminal can be forced even where a window would
    // open.
    if (mode != nullptr && std::strcmp(mode, "tty") == 0) return TerminalBackend();
    std::string whyNot;
    if (UiBackend* window = OpenWindowBackend(&whyNot)) return window;
    // Only "gui" makes a failed window fatal. Unset, or with another value such as "auto", the
    // reason in whyNot is dropped and the run goes on in the terminal.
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
    // Comes after the options, so that --help and --version work without a display and never open
    // one.
    UiBackend* ui = ChooseBackend();
    if (ui == nullptr) return 2;
    // TerminalBackend returns the address of one static object at each call, so comparing pointers
    // tells which backend was chosen. argc counts the program name: a bare run has 1 and gets the
    // hint, while "-n" alone makes 2 and does not.
    if (ui == TerminalBackend() && argc < 2) std::fputs(InUserLanguage(kNoPages).c_str(), stderr);
    SetUiBackend(ui);
    // The command line passed on starts with the program name, since PosixStart stored the whole
    // of argv.
    return WinMain(GetModuleHandleA(nullptr), nullptr, GetCommandLineA(), SW_SHOWDEFAULT);
}
