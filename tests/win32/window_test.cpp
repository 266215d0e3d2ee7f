// Both executables' windows on the Win32 host under wine, driven from outside through their real
// controls: layout from the stored description, focus order, searches, clear, the error box,
// and a long search that leaves the window responsive and ends when the window closes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "forms/description.h"
#include "forms/form.h"
#include "forms/win32/picture.h"
#include "forms/win32/wide.h"
#include "pairquest/stored_description.h"
#include "remote_program.h"
#include "triquest/stored_description.h"

namespace {

using forms::Control;
using forms::Kind;
using win32_testing::RemoteProgram;
using win32_testing::waitUntil;

// How long a short search may take to show its entries.
constexpr DWORD kSearchMs = 20000;

using forms::win32::wide;
std::wstring w(const char* utf8) { return forms::win32::wideFromUtf8(utf8); }

// Readable wide strings in failures.
std::string narrow(const std::wstring& text) {
    return forms::String(std::u16string(text.begin(), text.end())).toUtf8();
}

struct ProgramCase {
    const char* name;
    const wchar_t* exe;
    std::span<const std::uint8_t> (*description)();
};

const ProgramCase kPairquest{"pairquest", PAIRQUEST_EXE, pairquest::storedDescription};
const ProgramCase kTriquest{"triquest", TRIQUEST_EXE, triquest::storedDescription};

class ProgramWindow {
  public:
    explicit ProgramWindow(const ProgramCase& program)
        : form(forms::readDescription(program.description())), remote(program.exe) {}

    HWND control(const char* name) const {
        const Control* c = form.find(name);
        return c ? remote.control(c->number) : nullptr;
    }
    std::string shown(const char* name) const { return narrow(remote.text(control(name))); }
    void set(const char* name, const char* utf8) const { remote.setText(control(name), w(utf8)); }
    void click(const char* name) const { remote.click(control(name)); }
    bool waitForShown(const char* name, const std::string& expected) const {
        return waitUntil([&] { return shown(name) == expected; }, kSearchMs);
    }
    // The focused control's name, "" for none of the form's.
    std::string focused() const {
        const HWND focus = remote.focus();
        for (const Control& c : form.controls())
            if (focus && remote.control(c.number) == focus) return c.name;
        return "";
    }

    forms::Form form;
    RemoteProgram remote;
};

int pixels(std::int32_t twips, int dpi) { return MulDiv(twips, dpi, 1440); }

// The screen's dpi, which the host scales twips with.
SIZE screenDpi() {
    HDC screen = GetDC(nullptr);
    const SIZE dpi{GetDeviceCaps(screen, LOGPIXELSX), GetDeviceCaps(screen, LOGPIXELSY)};
    ReleaseDC(nullptr, screen);
    return dpi;
}

RECT pixelRect(const forms::Rect& r, SIZE dpi) {
    const int left = pixels(r.left, dpi.cx);
    const int top = pixels(r.top, dpi.cy);
    return {left, top, left + pixels(r.width, dpi.cx), top + pixels(r.height, dpi.cy)};
}

std::wstring classOf(HWND hwnd) {
    wchar_t name[64] = {};
    GetClassNameW(hwnd, name, 64);
    for (wchar_t& ch : name) ch = static_cast<wchar_t>(towlower(ch));
    return name;
}

class EachProgram : public ::testing::TestWithParam<ProgramCase> {
  protected:
    ProgramWindow open{GetParam()};
};

TEST_P(EachProgram, WindowIsBuiltFromItsStoredDescription) {
    const forms::Form& form = open.form;
    const SIZE dpi = screenDpi();
    EXPECT_EQ(open.remote.text(open.remote.window()), wide(form.window().caption->view()));
    RECT client;
    GetClientRect(open.remote.window(), &client);
    const RECT expectedClient = pixelRect(*form.window().clientArea, dpi);
    EXPECT_EQ(client.right, expectedClient.right - expectedClient.left);
    EXPECT_EQ(client.bottom, expectedClient.bottom - expectedClient.top);

    for (const Control& c : form.controls()) {
        SCOPED_TRACE(c.name);
        const HWND child = open.remote.control(c.number);
        if (c.kind == Kind::Image) {
            EXPECT_EQ(child, nullptr);  // painted by the window, beneath every control
            continue;
        }
        ASSERT_NE(child, nullptr);
        RECT at;
        GetWindowRect(child, &at);
        MapWindowPoints(nullptr, open.remote.window(), reinterpret_cast<POINT*>(&at), 2);
        const RECT expected = pixelRect(*c.position, dpi);
        EXPECT_EQ(at.left, expected.left);
        EXPECT_EQ(at.top, expected.top);
        EXPECT_EQ(at.right, expected.right);
        EXPECT_EQ(at.bottom, expected.bottom);

        const LONG style = GetWindowLongW(child, GWL_STYLE);
        switch (c.kind) {
            case Kind::TextBox:
                EXPECT_EQ(classOf(child), L"edit");
                EXPECT_EQ(open.remote.text(child), wide(c.text.value_or(forms::String()).view()));
                // The multi-line box wraps: it scrolls down, never sideways.
                EXPECT_EQ((style & ES_MULTILINE) != 0, c.isMultiLine());
                EXPECT_EQ((style & WS_VSCROLL) != 0, c.isMultiLine());
                EXPECT_EQ((style & ES_AUTOHSCROLL) != 0, !c.isMultiLine());
                break;
            case Kind::CommandButton:
                EXPECT_EQ(classOf(child), L"button");
                EXPECT_EQ(open.remote.text(child), wide(c.caption->view()));
                break;
            case Kind::Label:
                EXPECT_EQ(classOf(child), L"static");
                EXPECT_EQ(open.remote.text(child), wide(c.caption->view()));
                break;
            default:
                ADD_FAILURE() << "unexpected kind";
        }
    }
}

TEST_P(EachProgram, PictureLiesAtTheTopLeftAtItsStoredSize) {
    const forms::Form& form = open.form;
    const Control* image = form.find("Image1");
    ASSERT_TRUE(image && image->picture);
    const RECT area = pixelRect(*image->position, screenDpi());
    const forms::win32::ComApartment com;
    HBITMAP picture = forms::win32::decodePicture(*image->picture, area.right, area.bottom);
    ASSERT_NE(picture, nullptr);
    HDC memory = CreateCompatibleDC(nullptr);
    SelectObject(memory, picture);

    // Points where no control lies show the picture as drawn at its stored size from 0,0.
    RECT client;
    GetClientRect(open.remote.window(), &client);
    const POINT points[] = {{3, 3}, {client.right - 4, 3}, {client.right - 4, client.bottom - 4}};
    HDC screen = GetDC(nullptr);
    for (const POINT p : points) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        POINT onScreen = p;
        ClientToScreen(open.remote.window(), &onScreen);
        const COLORREF expected = GetPixel(memory, p.x, p.y);
        // The window may still be painting its first frame.
        waitUntil([&] { return GetPixel(screen, onScreen.x, onScreen.y) == expected; }, 5000);
        EXPECT_EQ(GetPixel(screen, onScreen.x, onScreen.y), expected);
    }
    ReleaseDC(nullptr, screen);
    DeleteDC(memory);
    DeleteObject(picture);
}

// Made taller than its picture (768 pixels), the window shows its own colour beneath it: the
// system colour 0x8000000A names.
TEST(TriquestWindow, BelowThePictureShowsTheWindowsSystemColour) {
    ProgramWindow open{kTriquest};
    const HWND window = open.remote.window();
    RECT frame;
    GetWindowRect(window, &frame);
    SetWindowPos(window, nullptr, 0, 0, frame.right - frame.left, 860, SWP_NOMOVE | SWP_NOZORDER);
    POINT below{4, 800};
    ClientToScreen(window, &below);
    HDC screen = GetDC(nullptr);
    const COLORREF expected = GetSysColor(COLOR_ACTIVEBORDER);
    waitUntil([&] { return GetPixel(screen, below.x, below.y) == expected; }, 5000);
    EXPECT_EQ(GetPixel(screen, below.x, below.y), expected);
    ReleaseDC(nullptr, screen);
}

INSTANTIATE_TEST_SUITE_P(Programs, EachProgram, ::testing::Values(kPairquest, kTriquest),
                         [](const auto& p) { return std::string(p.param.name); });

// The focused control from the start, then after each Tab.
std::vector<std::string> focusByTab(const ProgramWindow& open, int tabs) {
    std::vector<std::string> seen;
    waitUntil([&] { return !open.focused().empty(); }, kSearchMs);
    seen.push_back(open.focused());
    for (int i = 0; i < tabs; ++i) {
        const HWND before = open.remote.focus();
        open.remote.postKey(before, VK_TAB);
        waitUntil([&] { return open.remote.focus() != before; }, 5000);
        seen.push_back(open.focused());
    }
    return seen;
}

TEST(PairquestWindow, TabMovesTheFocusByTabIndexFromTheFirstBox) {
    ProgramWindow open{kPairquest};
    EXPECT_EQ(focusByTab(open, 10),
              (std::vector<std::string>{"ta", "tb", "tc", "rezylt", "tx1", "tx2", "r", "Command1",
                                        "tx", "ty", "ta"}));
}

TEST(TriquestWindow, TabMovesTheFocusByTabIndexFromTheFirstBox) {
    ProgramWindow open{kTriquest};
    EXPECT_EQ(focusByTab(open, 12),
              (std::vector<std::string>{"ta", "tb", "tc", "rezylt", "tx1", "tx2", "r", "Command1",
                                        "tx", "ty", "td", "tz", "ta"}));
}

TEST(PairquestWindow, SolveAppendsAfterTypedTextAndClearKeepsTheScratchBoxes) {
    ProgramWindow open{kPairquest};
    EXPECT_EQ(open.shown("tx"), "Text1");
    open.set("r", "typed ");
    for (const auto& [box, value] :
         {std::pair{"ta", "-1"}, {"tb", "-1"}, {"tc", "-3"}, {"tx1", "0"}, {"tx2", "5"}})
        open.set(box, value);
    open.click("rezylt");
    EXPECT_TRUE(open.waitForShown("r", "typed (0,3)  (1,2)  (2,1)  ")) << open.shown("r");
    EXPECT_EQ(open.shown("tx"), "2");
    EXPECT_EQ(open.shown("ty"), "1");

    open.click("Command1");
    EXPECT_TRUE(open.waitForShown("r", ""));
    EXPECT_EQ(open.shown("tx"), "2");
    open.click("rezylt");
    EXPECT_TRUE(open.waitForShown("r", "(0,3)  (1,2)  (2,1)  ")) << open.shown("r");
}

TEST(TriquestWindow, SolveAppendsTheEntriesAndClearEmptiesThem) {
    ProgramWindow open{kTriquest};
    for (const auto& [box, value] :
         {std::pair{"ta", "1"}, {"tb", "1"}, {"tc", "1"}, {"td", "3"}, {"tx1", "0"}, {"tx2", "1"}})
        open.set(box, value);
    open.click("rezylt");
    EXPECT_TRUE(open.waitForShown("r", "(3,0,0)  (2,1,0)  (2,0,1)  (1,1,1)  ")) << open.shown("r");
    EXPECT_EQ(open.shown("tz"), "1");
    open.click("Command1");
    EXPECT_TRUE(open.waitForShown("r", ""));
    EXPECT_EQ(open.shown("td"), "3");
}

struct ErrorCase {
    const char* what;
    ProgramCase program;
    std::vector<std::pair<const char*, const char*>> inputs;
    const char* entries;  // what r holds once the error has ended the search
    const char* message;
};

class ErrorBox : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ErrorBox, NamesTheProgramAndTheErrorAndKeepsEveryText) {
    const ErrorCase& k = GetParam();
    ProgramWindow open{k.program};
    for (const auto& [box, value] : k.inputs) open.set(box, value);
    open.click("rezylt");
    const auto box = open.remote.closeMessageBox(kSearchMs);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->title, w(k.program.name));
    EXPECT_EQ(narrow(box->text), k.message);

    EXPECT_EQ(open.shown("r"), k.entries);
    for (const auto& [name, value] : k.inputs) EXPECT_EQ(open.shown(name), value) << name;
    // The program goes on: the window answers and the next click is handled.
    EXPECT_TRUE(open.remote.running());
    open.click("Command1");
    EXPECT_TRUE(open.waitForShown("r", ""));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ErrorBox,
    ::testing::Values(
        ErrorCase{"PairquestZeroB",
                  kPairquest,
                  {{"ta", "-1"}, {"tb", "0"}, {"tc", "-3"}, {"tx1", "0"}, {"tx2", "5"}},
                  "",
                  "Ошибка 11: Деление на ноль"},
        ErrorCase{"PairquestUpperBound32768",
                  kPairquest,
                  {{"ta", "0"}, {"tb", "1"}, {"tc", "1"}, {"tx1", "32767"}, {"tx2", "32768"}},
                  "",
                  "Ошибка 6: Переполнение"},
        // y = -1 gives x = 1e9; at y = 3 the remainder's dividend leaves the 32-bit range.
        ErrorCase{"TriquestAfterAnEntry",
                  kTriquest,
                  {{"ta", "1"},
                   {"tb", "1000000000"},
                   {"tc", "0"},
                   {"td", "0"},
                   {"tx1", "-1"},
                   {"tx2", "3"}},
                  "(1000000000,-1,-1)  ",
                  "Ошибка 6: Переполнение"}),
    [](const auto& c) { return std::string(c.param.what); });

TEST(TriquestWindow, LongSearchStreamsEntriesIgnoresInputAndEndsWhenClosed) {
    ProgramWindow open{kTriquest};
    // 1.6e9 passes; one solution (1, -30000 - z, z) for each z up to -10000.
    for (const auto& [box, value] : {std::pair{"ta", "30000"},
                                     {"tb", "1"},
                                     {"tc", "1"},
                                     {"td", "0"},
                                     {"tx1", "-20000"},
                                     {"tx2", "20000"}})
        open.set(box, value);
    open.click("rezylt");

    // The entries come while the search runs, and the window keeps answering.
    ASSERT_TRUE(waitUntil([&] { return !open.shown("r").empty(); }, kSearchMs));
    const std::string first = open.shown("r");
    EXPECT_EQ(first.rfind("(1,-10000,-20000)  ", 0), 0u) << first.substr(0, 80);
    ASSERT_TRUE(waitUntil([&] { return open.shown("r").size() > first.size(); }, kSearchMs));
    EXPECT_TRUE(open.remote.responds(1000));

    // Clicks, by the mouse or by message, reach no handler meanwhile; keys reach no box.
    const HWND clear = open.control("Command1");
    PostMessageW(clear, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    PostMessageW(clear, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    open.click("Command1");
    open.remote.postKey(open.control("ta"), '5');
    Sleep(500);
    EXPECT_EQ(open.shown("r").rfind(first, 0), 0u);
    EXPECT_EQ(open.shown("ta"), "30000");

    // Closing ends the program at once, the search included.
    const ULONGLONG start = GetTickCount64();
    EXPECT_TRUE(open.remote.closeAndWait(5000));
    EXPECT_LT(GetTickCount64() - start, 1000u);
}

// Number-to-text follows the user's locale, read by the host at start. FORMS_EXPECTED_SEPARATOR
// names the separator the environment's locale gives.
TEST(TriquestWindow, NumbersShowTheLocalesDecimalSeparator) {
    const char* separator = std::getenv("FORMS_EXPECTED_SEPARATOR");
    if (!separator) GTEST_SKIP() << "FORMS_EXPECTED_SEPARATOR is not set";
    ProgramWindow open{kTriquest};
    // Beyond 2^53 the counters are shown in scientific notation; the search ends with error 6.
    for (const auto& [box, value] : {std::pair{"ta", "1"},
                                     {"tb", "0"},
                                     {"tc", "0"},
                                     {"td", "1"},
                                     {"tx1", "9007199254740992"},
                                     {"tx2", "9007199254740994"}})
        open.set(box, value);
    open.click("rezylt");
    ASSERT_TRUE(open.remote.closeMessageBox(kSearchMs));
    const std::string number = std::string("9") + separator + "00719925474099E+15";
    EXPECT_EQ(open.shown("r"), "(1," + number + "," + number + ")  ");
}

}  // namespace
