// runProgram for the Win32 host: the window from the program's stored description, and the
// message loop until the window closes.
#include <windows.h>

#include <exception>
#include <stdexcept>
#include <string>

#include "forms/description.h"
#include "forms/program.h"
#include "forms/text.h"
#include "forms/win32/picture.h"
#include "forms/win32/wide.h"
#include "forms/win32/window.h"

namespace forms {

namespace {

// Positions and sizes follow the screen's real dpi rather than a scaled 96.
void becomeDpiAware() {
    using SetAware = BOOL(WINAPI*)();
    if (HMODULE user = GetModuleHandleW(L"user32.dll"))
        if (auto set = reinterpret_cast<SetAware>(
                reinterpret_cast<void*>(GetProcAddress(user, "SetProcessDPIAware"))))
            set();
}

// The decimal separator of number-to-text, from the user's locale.
char16_t localeDecimalSeparator() {
    wchar_t separator[8] = {};
    if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, separator, 8) >= 2 &&
        separator[1] == L'\0')
        return static_cast<char16_t>(separator[0]);
    return u'.';
}

}  // namespace

int runProgram(int, char**, const Program& program) {
    becomeDpiAware();
    setDecimalSeparator(localeDecimalSeparator());
    const win32::ComApartment com;
    const std::wstring title = win32::wideFromUtf8(program.name);

    int exitCode = 0;
    try {
        Form form(readDescription(program.description));
        win32::Window window(form, program.bind(form), title);
        if (!window.create()) throw std::runtime_error("не удалось создать окно");
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
            if (window.blocksInput(msg)) continue;
            if (window.hwnd() && IsDialogMessageW(window.hwnd(), &msg)) continue;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        exitCode = static_cast<int>(msg.wParam);
    } catch (const std::exception& e) {
        MessageBoxW(nullptr, win32::wideFromUtf8(std::string("Ошибка: ") + e.what()).c_str(),
                    title.c_str(), MB_OK | MB_ICONERROR);
        exitCode = 1;
    }
    return exitCode;
}

}  // namespace forms
