// Starts one of the executables, types a search into its window, clicks "Решить!" and waits for
// the entries; then makes <signal>.ready and keeps the program open for a screenshot until
// <signal>.done appears, and closes it.
//
//   show_window <pairquest|triquest> <program.exe> <signal> <box>=<text>...
#include <windows.h>

#include <cstdio>
#include <string>

#include "forms/description.h"
#include "pairquest/stored_description.h"
#include "remote_program.h"
#include "triquest/stored_description.h"

int wmain(int argc, wchar_t** argv) {
    if (argc < 4) {
        std::fputs(
            "usage: show_window <pairquest|triquest> <program.exe> <signal> "
            "<box>=<text>...\n",
            stderr);
        return 2;
    }
    const std::wstring which = argv[1];
    const forms::Form form(forms::readDescription(
        which == L"pairquest" ? pairquest::storedDescription() : triquest::storedDescription()));
    win32_testing::RemoteProgram program(argv[2]);
    auto control = [&](const std::wstring& name) {
        const forms::Control* c = form.find(std::string(name.begin(), name.end()));
        return c ? program.control(c->number) : nullptr;
    };

    for (int i = 4; i < argc; ++i) {
        const std::wstring setting = argv[i];
        const auto equals = setting.find(L'=');
        if (equals == std::wstring::npos) continue;
        program.setText(control(setting.substr(0, equals)), setting.substr(equals + 1));
    }
    program.click(control(L"rezylt"));
    // Done once the entries have stopped growing for a while.
    std::wstring last;
    int steady = 0;
    win32_testing::waitUntil(
        [&] {
            const std::wstring now = program.text(control(L"r"));
            steady = !now.empty() && now == last ? steady + 1 : 0;
            last = now;
            return steady >= 25;
        },
        30000);

    const std::wstring signal = argv[3];
    if (FILE* ready = _wfopen((signal + L".ready").c_str(), L"w")) std::fclose(ready);
    const std::wstring done = signal + L".done";
    win32_testing::waitUntil(
        [&] { return GetFileAttributesW(done.c_str()) != INVALID_FILE_ATTRIBUTES; }, 120000);
    return program.closeAndWait(10000) ? 0 : 1;
}
