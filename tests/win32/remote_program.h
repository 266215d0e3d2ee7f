// One of the Windows executables started in its own process and driven from outside through
// its real window, as another program (or a user) would: texts set and read with WM_SETTEXT and
// WM_GETTEXT, buttons clicked, keys posted, the focus and the error box observed.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace win32_testing {

// Polls `done` every few milliseconds until it holds or `timeoutMs` passes.
bool waitUntil(const std::function<bool()>& done, DWORD timeoutMs);

// What an error box showed.
struct MessageBoxSeen {
    std::wstring title;
    std::wstring text;
};

class RemoteProgram {
  public:
    // Starts the executable and waits for its window; throws std::runtime_error when it does
    // not come.
    explicit RemoteProgram(const std::wstring& exe);
    // Ends the program if it still runs.
    ~RemoteProgram();

    RemoteProgram(const RemoteProgram&) = delete;
    RemoteProgram& operator=(const RemoteProgram&) = delete;

    HWND window() const { return window_; }
    // The child window of a control, by its control number; nullptr when it has none.
    HWND control(int number) const;

    std::wstring text(HWND hwnd) const;
    void setText(HWND hwnd, const std::wstring& text) const;
    // A click on a button, as BM_CLICK makes it.
    void click(HWND button) const;
    // A press of a key, posted to the program's queue as the keyboard would.
    void postKey(HWND target, UINT key) const;
    // The window that has the keyboard focus in the program.
    HWND focus() const;

    // Waits for the program's error box, reads it and closes it with OK.
    std::optional<MessageBoxSeen> closeMessageBox(DWORD timeoutMs) const;
    // A box the program shows now, if any.
    HWND messageBox() const;

    // True when the window answers a message within timeoutMs.
    bool responds(DWORD timeoutMs) const;
    // Posts WM_CLOSE and waits for the process to end.
    bool closeAndWait(DWORD timeoutMs);
    bool running() const;

  private:
    PROCESS_INFORMATION process_{};
    HWND window_ = nullptr;
};

}  // namespace win32_testing
