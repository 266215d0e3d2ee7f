#include "forms/win32/window.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <functional>
#include <limits>
#include <optional>
#include <utility>

#include "forms/error.h"
#include "forms/win32/picture.h"
#include "forms/win32/wide.h"

namespace forms::win32 {

namespace {

constexpr wchar_t kClassName[] = L"FormsRuntimeWindow";
// Posted by the worker when its handler has ended.
constexpr UINT kHandlerDone = WM_APP + 1;
// How often the window shows what a running handler has written so far.
constexpr UINT_PTR kRefreshTimer = 1;
constexpr UINT kRefreshMilliseconds = 200;
// Child ids are the control numbers from here on, clear of IDOK and IDCANCEL, which Enter and
// Esc send as WM_COMMAND.
constexpr int kFirstChildId = 1000;

String windowText(HWND hwnd) {
    const int length = GetWindowTextLengthW(hwnd);
    std::wstring buffer(static_cast<std::size_t>(length) + 1, L'\0');
    const int got = std::max(GetWindowTextW(hwnd, buffer.data(), length + 1), 0);
    return String(std::u16string(buffer.begin(), buffer.begin() + got));
}

// Runs a handler and says what the error box must show for what left it: the run-time error's
// number and message, another failure's description, or nothing when it ended normally or was
// stopped because the window closes.
std::optional<std::wstring> wideFailure(const std::function<void()>& handler) {
    const std::optional<std::string> text = runReportingErrors(handler);
    if (!text) return std::nullopt;
    return wideFromUtf8(*text);
}

// The EDIT class's own procedure, under the multi-line boxes' subclass.
WNDPROC editProcedure = nullptr;

// A multi-line edit asks for every key; Tab and Shift+Tab still move the focus, as in a dialog.
LRESULT CALLBACK multiLineEditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = CallWindowProcW(editProcedure, hwnd, message, wParam, lParam);
    if (message == WM_GETDLGCODE && lParam) {
        const MSG* msg = reinterpret_cast<const MSG*>(lParam);
        if ((msg->message == WM_KEYDOWN || msg->message == WM_CHAR) && msg->wParam == VK_TAB)
            result &= ~static_cast<LRESULT>(DLGC_WANTALLKEYS | DLGC_WANTTAB);
    }
    return result;
}

}  // namespace

Window::Window(Form& form, ClickHandlers handlers, std::wstring title)
    : form_(form),
      handlers_(std::move(handlers)),
      title_(std::move(title)),
      background_(GetSysColorBrush(COLOR_ACTIVEBORDER)),
      shownRevision_(form.textRevision()) {
    HDC screen = GetDC(nullptr);
    dpiX_ = GetDeviceCaps(screen, LOGPIXELSX);
    dpiY_ = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);

    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0))
        font_ = CreateFontIndirectW(&metrics.lfMessageFont);
}

Window::~Window() {
    if (worker_.joinable()) {
        requestStop();
        worker_.join();
    }
    if (hwnd_) DestroyWindow(hwnd_);
    for (const Picture& p : pictures_)
        if (p.bitmap) DeleteObject(p.bitmap);
    if (font_) DeleteObject(font_);
}

int Window::pixelsX(std::int32_t twips) const { return MulDiv(twips, dpiX_, 1440); }
int Window::pixelsY(std::int32_t twips) const { return MulDiv(twips, dpiY_, 1440); }

RECT Window::area(const Control& control) const {
    const Rect r = control.position.value_or(Rect{});
    const int left = pixelsX(r.left);
    const int top = pixelsY(r.top);
    return RECT{left, top, left + pixelsX(r.width), top + pixelsY(r.height)};
}

bool Window::create() {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = windowProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = background_;
    wc.lpszClassName = kClassName;
    wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));  // the executable's icon group
    if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;

    const WindowProperties& stored = form_.window();
    const Rect client = stored.clientArea.value_or(Rect{});
    const DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
    RECT frame{0, 0, pixelsX(client.width), pixelsY(client.height)};
    AdjustWindowRectEx(&frame, style, FALSE, 0);
    const std::wstring caption = stored.caption ? wide(stored.caption->view()) : std::wstring();

    // Placed where the system places a new window.
    if (!CreateWindowExW(0, kClassName, caption.c_str(), style, CW_USEDEFAULT, CW_USEDEFAULT,
                         frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                         instance, this))
        return false;
    createChildren();
    ShowWindow(hwnd_, SW_SHOWDEFAULT);
    UpdateWindow(hwnd_);
    if (HWND first = GetNextDlgTabItem(hwnd_, nullptr, FALSE)) SetFocus(first);
    return true;
}

void Window::createChildren() {
    HINSTANCE instance = GetModuleHandleW(nullptr);

    // Created in tab-index order, so that the dialog navigation, which follows the children's
    // order, follows the tab indices. Controls without one come last.
    std::vector<const Control*> order;
    for (const Control& c : form_.controls()) order.push_back(&c);
    std::stable_sort(order.begin(), order.end(), [](const Control* l, const Control* r) {
        return l->tabIndex.value_or(std::numeric_limits<std::int16_t>::max()) <
               r->tabIndex.value_or(std::numeric_limits<std::int16_t>::max());
    });

    for (const Control* c : order) {
        const RECT at = area(*c);
        if (c->kind == Kind::Image) {
            if (c->picture)
                pictures_.push_back(
                    {at, decodePicture(*c->picture, at.right - at.left, at.bottom - at.top)});
            continue;
        }

        const wchar_t* windowClass = nullptr;
        DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
        DWORD exStyle = 0;
        String text;
        switch (c->kind) {
            case Kind::TextBox:
                windowClass = L"EDIT";
                style |= WS_TABSTOP | ES_LEFT;
                // Multi-line boxes wrap: no horizontal scrolling.
                style |= c->isMultiLine()
                             ? ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL
                             : ES_AUTOHSCROLL;
                exStyle = WS_EX_CLIENTEDGE;
                text = form_.text(c->name);
                break;
            case Kind::CommandButton:
                windowClass = L"BUTTON";
                style |= WS_TABSTOP | BS_PUSHBUTTON;
                break;
            case Kind::Label:
                windowClass = L"STATIC";
                style |= SS_LEFT | SS_NOPREFIX;
                break;
            default:
                continue;
        }
        if (c->kind != Kind::TextBox && c->caption) text = *c->caption;

        HWND child = CreateWindowExW(
            exStyle, windowClass, wide(text.view()).c_str(), style, at.left, at.top,
            at.right - at.left, at.bottom - at.top, hwnd_,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFirstChildId + c->number)), instance,
            nullptr);
        if (!child) continue;
        if (font_) SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
        if (c->kind == Kind::TextBox) {
            // No limit on what a box holds (the default stops at 32767 characters).
            SendMessageW(child, EM_SETLIMITTEXT, 0, 0);
            if (c->isMultiLine()) {
                WNDPROC previous = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
                    child, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(multiLineEditProc)));
                if (!editProcedure) editProcedure = previous;
            }
        }
        children_.push_back({c, child, text});
    }
}

LRESULT CALLBACK Window::windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* self = static_cast<Window*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->hwnd_ = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self) return DefWindowProcW(hwnd, message, wParam, lParam);
    // No exception may unwind through the system's frames. What can fail here is memory for a
    // copy of a text being shown, which the next refresh shows again.
    try {
        return self->handle(message, wParam, lParam);
    } catch (const std::exception&) {
        return 0;
    }
}

LRESULT Window::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_ERASEBKGND:
            return 1;  // WM_PAINT covers everything
        case WM_PAINT:
            onPaint();
            return 0;
        case WM_CTLCOLORSTATIC: {
            // Labels are opaque in the window's colour, so their text stays legible over the
            // picture.
            HDC dc = reinterpret_cast<HDC>(wParam);
            SetBkColor(dc, GetSysColor(COLOR_ACTIVEBORDER));
            return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_ACTIVEBORDER));
        }
        case WM_COMMAND:
            if (HIWORD(wParam) == BN_CLICKED && lParam) click(reinterpret_cast<HWND>(lParam));
            return 0;
        case WM_ACTIVATE:
            if (LOWORD(wParam) == WA_INACTIVE) {
                if (HWND focus = GetFocus(); focus && IsChild(hwnd_, focus)) lastFocus_ = focus;
            } else if (lastFocus_ && IsWindow(lastFocus_)) {
                SetFocus(lastFocus_);
                return 0;
            }
            break;
        case WM_SETCURSOR:
            if (busy_ && LOWORD(lParam) == HTCLIENT) {
                SetCursor(LoadCursorW(nullptr, IDC_WAIT));
                return TRUE;
            }
            break;
        case WM_TIMER:
            if (wParam == kRefreshTimer) {
                // An edit control's cost grows with what it is given: keep each refresh short
                // by halving or doubling how much it may append.
                const ULONGLONG start = GetTickCount64();
                showFormTexts(false);
                const ULONGLONG took = GetTickCount64() - start;
                if (took > 50)
                    appendBudget_ = std::max<std::size_t>(256, appendBudget_ / 2);
                else if (took < 20)
                    appendBudget_ = std::min<std::size_t>(1 << 20, appendBudget_ * 2);
            }
            return 0;
        case kHandlerDone:
            handlerDone();
            return 0;
        case WM_CLOSE:
            // Closing ends the program at once, a search under way included.
            if (worker_.joinable()) {
                requestStop();
                worker_.join();
            }
            DestroyWindow(hwnd_);
            return 0;
        case WM_DESTROY:
            hwnd_ = nullptr;
            PostQuitMessage(0);
            return 0;
        default:
            break;
    }
    return DefWindowProcW(hwnd_, message, wParam, lParam);
}

void Window::paintBackground(HDC dc, const RECT& clip, POINT origin) const {
    const int saved = SaveDC(dc);
    HDC memory = CreateCompatibleDC(dc);
    for (const Picture& p : pictures_) {
        RECT part;
        if (!p.bitmap || !IntersectRect(&part, &clip, &p.area)) continue;
        HGDIOBJ old = SelectObject(memory, p.bitmap);
        BitBlt(dc, part.left - origin.x, part.top - origin.y, part.right - part.left,
               part.bottom - part.top, memory, part.left - p.area.left, part.top - p.area.top,
               SRCCOPY);
        SelectObject(memory, old);
        ExcludeClipRect(dc, part.left - origin.x, part.top - origin.y, part.right - origin.x,
                        part.bottom - origin.y);
    }
    DeleteDC(memory);
    RECT rest = clip;
    OffsetRect(&rest, -origin.x, -origin.y);
    FillRect(dc, &rest, background_);
    RestoreDC(dc, saved);
}

void Window::onPaint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd_, &ps);
    paintBackground(dc, ps.rcPaint, POINT{0, 0});
    EndPaint(hwnd_, &ps);
}

bool Window::blocksInput(const MSG& msg) const {
    if (!busy_) return false;
    switch (msg.message) {
        case WM_SYSKEYDOWN:
        case WM_SYSKEYUP:
        case WM_SYSCHAR:
            return false;  // Alt+F4 and the system menu stay usable
        default:
            break;
    }
    if (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) return true;
    if (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST) return true;
    // The controls' own frames (the results box's scroll bar), but not the window's.
    return msg.message >= WM_NCMOUSEMOVE && msg.message <= WM_NCXBUTTONDBLCLK && msg.hwnd != hwnd_;
}

void Window::click(HWND button) {
    if (busy_) return;
    const Child* clicked = nullptr;
    for (const Child& c : children_)
        if (c.hwnd == button) clicked = &c;
    if (!clicked) return;
    const auto handler = handlers_.find(clicked->control->name);
    if (handler == handlers_.end()) return;

    takeTypedTexts();
    clearStopRequest();
    failure_.reset();
    busy_ = true;
    SetTimer(hwnd_, kRefreshTimer, kRefreshMilliseconds, nullptr);
    SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    try {
        worker_ = std::thread([this, hwnd = hwnd_, run = handler->second] {
            failure_ = wideFailure(run);
            PostMessageW(hwnd, kHandlerDone, 0, 0);
        });
    } catch (...) {
        // No thread: the failure to start one is reported like a handler's.
        failure_ = wideFailure([] { throw; });
        PostMessageW(hwnd_, kHandlerDone, 0, 0);
    }
}

void Window::takeTypedTexts() {
    // Only boxes the user changed are written, so the others keep the Form's own Strings.
    for (Child& c : children_) {
        if (c.control->kind != Kind::TextBox) continue;
        String typed = windowText(c.hwnd);
        if (typed == c.shown) continue;
        form_.setText(c.control->name, typed);
        c.shown = std::move(typed);
    }
    shownRevision_ = form_.textRevision();
}

void Window::showFormTexts(bool whole) {
    const std::uint64_t revision = form_.textRevision();
    if (revision == shownRevision_) return;
    bool allShown = true;
    for (Child& c : children_) {
        if (c.control->kind != Kind::TextBox) continue;
        String now = form_.text(c.control->name);
        const std::u16string_view was = c.shown.view();
        const std::u16string_view is = now.view();
        if (is == was) continue;
        if (is.size() > was.size() && is.substr(0, was.size()) == was) {
            // What is new is appended, so a long text is not set again as a whole.
            std::u16string_view tail = is.substr(was.size());
            if (!whole && tail.size() > appendBudget_) tail = tail.substr(0, appendBudget_);
            const std::wstring appended = wide(tail);
            const int end = GetWindowTextLengthW(c.hwnd);
            SendMessageW(c.hwnd, EM_SETSEL, static_cast<WPARAM>(end), end);
            SendMessageW(c.hwnd, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(appended.c_str()));
            if (was.size() + tail.size() < is.size()) {
                now = String(is.substr(0, was.size() + tail.size()));  // what is shown so far
                allShown = false;
            }
        } else {
            SetWindowTextW(c.hwnd, wide(is).c_str());
        }
        c.shown = std::move(now);
    }
    if (allShown) shownRevision_ = revision;
}

void Window::handlerDone() {
    if (!busy_) return;
    if (worker_.joinable()) worker_.join();
    KillTimer(hwnd_, kRefreshTimer);
    showFormTexts(true);
    busy_ = false;
    // Let the cursor follow the pointer again.
    POINT at;
    if (GetCursorPos(&at)) SetCursorPos(at.x, at.y);
    if (failure_) MessageBoxW(hwnd_, failure_->c_str(), title_.c_str(), MB_OK | MB_ICONERROR);
}

}  // namespace forms::win32
