// The window backend: the tool's window and its message boxes on FLTK 1.3 over X11.
//
// The window procedure paints into an offscreen pixmap of the window's outer size, as
// the tool asks for it (more than the client area it draws in); the window shows that
// pixmap whenever the display asks for it. So a paint is what the tool drew last, and
// exposing the window never needs the tool.
//
// TOVARINE_LOG=stderr also copies everything written to the log console to standard
// error, as the terminal mode always does (scripts that drive the window read it).
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <unistd.h>

#include "language.h"
#include "posix.h"

namespace {

// The tools ask for an outer size; the frame a window manager adds is taken off it.
constexpr int kFrameWidth = 8;
constexpr int kFrameHeight = 26;
constexpr int kCellHeight = 13;
// IPA Gothic: fixed pitch, half-width ASCII and katakana, and the kanji of the boxes.
constexpr Fl_Font kTextFont = FL_FREE_FONT;
constexpr long kPollEveryMs = 4;

long CoarseMs() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return now.tv_sec * 1000L + now.tv_nsec / 1000000L;
}

bool HoldsNonAscii(const std::string& s) {
    for (unsigned char c : s)
        if (c >= 0x80) return true;
    return false;
}

// The largest font size whose lines fit the 13-pixel rows.
int CellFontSize() {
    int size = kCellHeight;
    fl_font(kTextFont, size);
    while (size > 6 && fl_height() > kCellHeight) fl_font(kTextFont, --size);
    return size;
}

// Runs one drawing call into the offscreen pixmap.
template <typename Draw>
void DrawInto(Fl_Offscreen canvas, Draw draw) {
    fl_begin_offscreen(canvas);
    draw();
    fl_end_offscreen();
}

class MainWindow final : public Fl_Window {
public:
    // width and height: the outer size the tool asked for.
    MainWindow(HWND hwnd, int width, int height, const std::string& title)
        : Fl_Window(width - kFrameWidth, height - kFrameHeight), hwnd_(hwnd), canvasWidth_(width),
          canvasHeight_(height) {
        copy_label(title.c_str());
        color(FL_WHITE);
        callback(OnClose, this);
        size_range(64, 32);  // the frame may be dragged, as the tools' windows allow
        end();
        canvas = fl_create_offscreen(canvasWidth_, canvasHeight_);
        DrawInto(canvas, [this] {
            fl_color(FL_WHITE);
            fl_rectf(0, 0, canvasWidth_, canvasHeight_);
        });
    }

    Fl_Offscreen canvas;

    int handle(int event) override {
        switch (event) {
            case FL_FOCUS:
            case FL_UNFOCUS:
                return 1;
            case FL_KEYBOARD:
            case FL_SHORTCUT:
                return PostTyped() ? 1 : Fl_Window::handle(event);
            default:
                return Fl_Window::handle(event);
        }
    }

    void draw() override {
        fl_color(FL_WHITE);
        fl_rectf(0, 0, w(), h());
        fl_copy_offscreen(0, 0, canvasWidth_, canvasHeight_, canvas, 0, 0);
    }

private:
    // A typed character goes to the window procedure as WM_CHAR, Escape included.
    bool PostTyped() {
        if (Fl::event_key() == FL_Escape) {
            PostInputMessage(hwnd_, WM_CHAR, 27);
            return true;
        }
        const char* text = Fl::event_text();
        if (Fl::event_length() != 1 || static_cast<unsigned char>(text[0]) >= 0x80) return false;
        PostInputMessage(hwnd_, WM_CHAR, static_cast<unsigned char>(text[0]));
        return true;
    }

    // The close button asks; the window procedure decides, and the window stays.
    static void OnClose(Fl_Widget*, void* self) {
        PostInputMessage(static_cast<MainWindow*>(self)->hwnd_, WM_CLOSE, 0);
    }

    HWND hwnd_;
    int canvasWidth_, canvasHeight_;
};

// Box text drawn as it is: '@' in a file name is not an FLTK symbol.
class PlainText final : public Fl_Box {
public:
    PlainText(int x, int y, int w, int h, std::string text, Fl_Font font)
        : Fl_Box(x, y, w, h), text_(std::move(text)), font_(font) {}
    void draw() override {
        fl_font(font_, FL_NORMAL_SIZE);
        fl_color(FL_BLACK);
        fl_draw(text_.c_str(), x(), y(), w(), h(), FL_ALIGN_LEFT | FL_ALIGN_TOP | FL_ALIGN_WRAP |
                FL_ALIGN_INSIDE, nullptr, 0);
    }

private:
    std::string text_;
    Fl_Font font_;
};

struct ButtonSet {
    const char* labels[2];
    int ids[2];
    int count;
    int onEscape;  // 0: Escape and the close button do nothing
};

ButtonSet ButtonsFor(UINT type) {
    const bool ja = Japanese();
    switch (type & 0x0F) {
        case MB_YESNO:
            return {{ja ? "はい" : "Yes", ja ? "いいえ" : "No"}, {IDYES, IDNO}, 2, 0};
        case MB_OKCANCEL:
            return {{"OK", ja ? "キャンセル" : "Cancel"}, {IDOK, IDCANCEL}, 2, IDCANCEL};
        default:
            return {{"OK", nullptr}, {IDOK, 0}, 1, IDOK};
    }
}

// A modal box over the tool's window; the tool's window is repainted while it is up.
class MessageBoxWindow {
public:
    MessageBoxWindow(Fl_Window* owner, const std::string& text, const std::string& caption,
                     UINT type)
        : buttons_(ButtonsFor(type)) {
        const Fl_Font font = Japanese() || HoldsNonAscii(text) ? kTextFont : FL_HELVETICA;
        int textW = 420, textH = 0;
        fl_font(font, FL_NORMAL_SIZE);
        fl_measure(text.c_str(), textW, textH, 0);
        textW = std::max(textW, 160);
        const int width = 70 + textW + 20;
        const int height = 20 + std::max(textH, 40) + 20 + 28 + 12;
        window_ = std::make_unique<Fl_Window>(width, height);
        window_->copy_label(caption.c_str());
        window_->callback(OnClose, this);
        AddIcon(type);
        new PlainText(70, 20, textW, std::max(textH, 40), text, font);
        AddButtons(font, width, height);
        window_->end();
        window_->set_modal();
        if (owner != nullptr)
            window_->position(owner->x() + (owner->w() - width) / 2,
                              owner->y() + (owner->h() - height) / 2);
    }

    int Run() {
        window_->show();
        while (answer_ == 0 && window_->shown()) {
            Fl::wait(0.05);
            PaintInvalidWindows();
        }
        window_->hide();
        Fl::flush();
        return answer_ != 0 ? answer_ : buttons_.onEscape;
    }

private:
    void AddIcon(UINT type) {
        auto* icon = new Fl_Box(15, 20, 40, 40);
        const bool warning = (type & 0xF0) == MB_ICONWARNING;
        icon->box(FL_OVAL_BOX);
        icon->color(warning ? fl_rgb_color(250, 200, 0) : fl_rgb_color(30, 100, 210));
        icon->labelcolor(warning ? FL_BLACK : FL_WHITE);
        icon->labelfont(FL_TIMES_BOLD);
        icon->labelsize(28);
        icon->label(warning ? "!" : "i");
    }

    void AddButtons(Fl_Font font, int width, int height) {
        const int bw = 96, bh = 28, gap = 10, y = height - bh - 12;
        int x = width - buttons_.count * (bw + gap) - 10;
        for (int i = 0; i < buttons_.count; ++i, x += bw + gap) {
            Fl_Button* b = i == 0 ? new Fl_Return_Button(x, y, bw, bh) : new Fl_Button(x, y, bw, bh);
            b->label(buttons_.labels[i]);
            b->labelfont(font);
            choices_[i] = Choice{this, buttons_.ids[i]};
            b->callback(OnButton, &choices_[i]);
        }
    }

    struct Choice {
        MessageBoxWindow* box;
        int id;
    };

    static void OnButton(Fl_Widget*, void* data) {
        const Choice* choice = static_cast<const Choice*>(data);
        choice->box->answer_ = choice->id;
    }

    // Escape and the close button: Cancel where there is one, OK alone, else nothing.
    static void OnClose(Fl_Widget*, void* data) {
        auto* self = static_cast<MessageBoxWindow*>(data);
        self->answer_ = self->buttons_.onEscape;
    }

    ButtonSet buttons_;
    Choice choices_[2] = {};
    std::unique_ptr<Fl_Window> window_;
    int answer_ = 0;
};

class FltkUi final : public UiBackend {
public:
    FltkUi() : mirrorLog_(MirrorWanted()) {}

    bool CreateMainWindow(HWND hwnd, const char* title, DWORD, int width, int height) override {
        const std::string utf8 = ToUtf8Text(title, static_cast<int>(std::strlen(title)));
        window_ = std::make_unique<MainWindow>(hwnd, width, height, utf8);
        return true;
    }

    void ShowMainWindow(HWND) override {
        window_->show();
        window_->wait_for_expose();
    }

    // Called at each look for a message (once per step of a scan while messages come,
    // else once per 4 KB of a page): the display is served every few milliseconds.
    void PollInput() override {
        const long now = CoarseMs();
        if (now - lastPollMs_ < kPollEveryMs) return;
        lastPollMs_ = now;
        Fl::check();
    }

    HDC BeginPaint(HWND) override { return reinterpret_cast<HDC>(this); }

    void EndPaint(HWND) override {
        window_->redraw();
        Fl::flush();
    }

    // Black on opaque white, in cells of 13 pixels.
    void TextOut(HDC, int x, int y, const char* text, int count) override {
        const std::string utf8 = ToUtf8Text(text, count);
        DrawInto(window_->canvas, [&] {
            fl_font(kTextFont, fontSize_);
            fl_color(FL_WHITE);
            fl_rectf(x, y, static_cast<int>(fl_width(utf8.c_str())) + 1, kCellHeight);
            fl_color(FL_BLACK);
            fl_draw(utf8.c_str(), x, y + kCellHeight - fl_descent());
        });
    }

    void SetPixel(HDC, int x, int y, COLORREF colour) override {
        DrawInto(window_->canvas, [&] {
            fl_color(colour & 0xFF, colour >> 8 & 0xFF, colour >> 16 & 0xFF);
            fl_point(x, y);
        });
    }

    int MessageBox(HWND, const char* text, const char* caption, UINT type) override {
        MessageBoxWindow box(window_.get(), ToToolkitBoxText(text), ToToolkitBoxText(caption), type);
        return box.Run();
    }

    // As on Windows, nothing is handled while the tool sleeps; what it drew is shown first.
    void Sleep(DWORD ms) override {
        Fl::flush();
        usleep(ms * 1000u);
    }

    void EchoLog(const char* text, int count) override {
        if (!mirrorLog_) return;
        const std::string shown = ToTerminalText(text, count);
        std::fwrite(shown.data(), 1, shown.size(), stderr);
        std::fflush(stderr);
    }

    bool EchoesLog() const override { return mirrorLog_; }

    void SetFontSize(int size) { fontSize_ = size; }

private:
    static bool MirrorWanted() {
        const char* v = std::getenv("TOVARINE_LOG");
        return v != nullptr && std::strcmp(v, "stderr") == 0;
    }

    std::unique_ptr<MainWindow> window_;
    long lastPollMs_ = 0;
    int fontSize_ = kCellHeight;
    bool mirrorLog_;
};

}  // namespace

UiBackend* OpenWindowBackend(std::string* whyNot) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        const char* name = std::getenv("DISPLAY");
        *whyNot = std::string("cannot open the X display ") + (name != nullptr ? name : "(DISPLAY is not set)");
        return nullptr;
    }
    fl_open_display(display);
    Fl::set_font(kTextFont, " IPAGothic");
    static FltkUi ui;
    ui.SetFontSize(CellFontSize());
    return &ui;
}
