// The real window of a Form on the Windows API: a top-level window with an EDIT, BUTTON or
// STATIC child for every TextBox, CommandButton and Label, the pictures of its Image controls
// painted beneath them, and Click dispatch to the program's handlers, each run on a worker
// thread while the window repaints and ignores input to its controls.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "forms/form.h"
#include "forms/program.h"
#include "forms/text.h"

namespace forms::win32 {

class Window {
  public:
    // title names the program in the error box.
    Window(Form& form, ClickHandlers handlers, std::wstring title);
    ~Window();

    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Creates and shows the window at the system's default place; false on failure.
    bool create();
    HWND hwnd() const { return hwnd_; }

    // True for input that must not reach the controls: any key or mouse message for them while
    // a handler runs (the window's frame, and so moving and closing it, stays usable).
    bool blocksInput(const MSG& msg) const;

  private:
    struct Child {
        const Control* control;
        HWND hwnd;
        String shown;  // a TextBox's text as last shown or read
    };
    struct Picture {
        RECT area;  // client pixels
        HBITMAP bitmap;
    };

    static LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);

    int pixelsX(std::int32_t twips) const;
    int pixelsY(std::int32_t twips) const;
    RECT area(const Control& control) const;
    void createChildren();
    void paintBackground(HDC dc, const RECT& clip, POINT origin) const;
    void onPaint();

    void click(HWND button);
    void takeTypedTexts();
    // Shows the Form's texts. While a search runs (`whole` false) at most appendBudget_
    // characters are appended per box, so one refresh never holds the window long.
    void showFormTexts(bool whole);
    void handlerDone();

    Form& form_;
    ClickHandlers handlers_;
    std::wstring title_;
    HWND hwnd_ = nullptr;
    HFONT font_ = nullptr;
    std::size_t appendBudget_ = 4096;
    HBRUSH background_ = nullptr;
    int dpiX_ = 96;
    int dpiY_ = 96;
    std::vector<Child> children_;
    std::vector<Picture> pictures_;
    HWND lastFocus_ = nullptr;

    // The running handler, if any.
    bool busy_ = false;
    std::thread worker_;
    std::optional<std::wstring> failure_;  // set by the worker before it posts its end
    std::uint64_t shownRevision_ = 0;
};

}  // namespace forms::win32
