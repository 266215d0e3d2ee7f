#include "remote_program.h"

#include <stdexcept>

namespace win32_testing {

namespace {

// Child ids are the control numbers from 1000 on (the Win32 host's numbering).
constexpr int kFirstChildId = 1000;
// No single message may hang a test.
constexpr UINT kSendTimeoutMs = 10000;

std::wstring className(HWND hwnd) {
    wchar_t name[64] = {};
    GetClassNameW(hwnd, name, 64);
    return name;
}

struct Search {
    DWORD processId;
    const wchar_t* windowClass;
    HWND found;
};

BOOL CALLBACK findWindowOf(HWND hwnd, LPARAM lParam) {
    auto* s = reinterpret_cast<Search*>(lParam);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (pid == s->processId && IsWindowVisible(hwnd) && className(hwnd) == s->windowClass) {
        s->found = hwnd;
        return FALSE;
    }
    return TRUE;
}

HWND visibleWindowOf(DWORD processId, const wchar_t* windowClass) {
    Search s{processId, windowClass, nullptr};
    EnumWindows(findWindowOf, reinterpret_cast<LPARAM>(&s));
    return s.found;
}

}  // namespace

bool waitUntil(const std::function<bool()>& done, DWORD timeoutMs) {
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    for (;;) {
        if (done()) return true;
        if (GetTickCount64() >= end) return false;
        Sleep(20);
    }
}

RemoteProgram::RemoteProgram(const std::wstring& exe) {
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    std::wstring commandLine = L"\"" + exe + L"\"";
    if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process_))
        throw std::runtime_error("cannot start the program");
    waitUntil(
        [this] {
            window_ = visibleWindowOf(process_.dwProcessId, L"FormsRuntimeWindow");
            return window_ != nullptr;
        },
        30000);
    if (!window_) {
        TerminateProcess(process_.hProcess, 1);
        throw std::runtime_error("the program shows no window");
    }
}

RemoteProgram::~RemoteProgram() {
    if (running()) {
        TerminateProcess(process_.hProcess, 1);
        WaitForSingleObject(process_.hProcess, 5000);
    }
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
}

HWND RemoteProgram::control(int number) const {
    return GetDlgItem(window_, kFirstChildId + number);
}

std::wstring RemoteProgram::text(HWND hwnd) const {
    DWORD_PTR length = 0;
    SendMessageTimeoutW(hwnd, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, kSendTimeoutMs, &length);
    std::wstring buffer(length + 1, L'\0');
    DWORD_PTR got = 0;
    SendMessageTimeoutW(hwnd, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(buffer.data()),
                        SMTO_NORMAL, kSendTimeoutMs, &got);
    buffer.resize(got);
    return buffer;
}

void RemoteProgram::setText(HWND hwnd, const std::wstring& text) const {
    DWORD_PTR result = 0;
    SendMessageTimeoutW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()), SMTO_NORMAL,
                        kSendTimeoutMs, &result);
}

void RemoteProgram::click(HWND button) const {
    DWORD_PTR result = 0;
    SendMessageTimeoutW(button, BM_CLICK, 0, 0, SMTO_NORMAL, kSendTimeoutMs, &result);
}

void RemoteProgram::postKey(HWND target, UINT key) const {
    const UINT scan = MapVirtualKeyW(key, MAPVK_VK_TO_VSC);
    PostMessageW(target, WM_KEYDOWN, key, 1 | (scan << 16));
    PostMessageW(target, WM_KEYUP, key, 1 | (scan << 16) | (3u << 30));
}

HWND RemoteProgram::focus() const {
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    if (!GetGUIThreadInfo(process_.dwThreadId, &info)) return nullptr;
    return info.hwndFocus;
}

HWND RemoteProgram::messageBox() const { return visibleWindowOf(process_.dwProcessId, L"#32770"); }

std::optional<MessageBoxSeen> RemoteProgram::closeMessageBox(DWORD timeoutMs) const {
    HWND box = nullptr;
    if (!waitUntil([&] { return (box = messageBox()) != nullptr; }, timeoutMs)) return std::nullopt;
    MessageBoxSeen seen{text(box), {}};
    // The message is the box's one static control with text (the icon's has none).
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (_wcsicmp(className(child).c_str(), L"Static") != 0) continue;
        if (std::wstring t = text(child); !t.empty()) seen.text = t;
    }
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    waitUntil([&] { return !IsWindow(box); }, timeoutMs);
    return seen;
}

bool RemoteProgram::responds(DWORD timeoutMs) const {
    DWORD_PTR result = 0;
    return SendMessageTimeoutW(window_, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, timeoutMs, &result) != 0;
}

bool RemoteProgram::closeAndWait(DWORD timeoutMs) {
    PostMessageW(window_, WM_CLOSE, 0, 0);
    return WaitForSingleObject(process_.hProcess, timeoutMs) == WAIT_OBJECT_0;
}

bool RemoteProgram::running() const {
    return WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT;
}

}  // namespace win32_testing
