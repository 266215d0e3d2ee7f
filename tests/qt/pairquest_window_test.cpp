// pairquest's window as the Qt host builds it: layout, focus order, searches typed and clicked,
// clear, and the error box.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QPalette>
#include <QString>

#include "window_fixture.h"

namespace window_testing {
namespace {

QString u8(const char* text) { return QString::fromUtf8(text); }

// The entries of a = 0, b = 1, c = 1 for x from `first` to `last`.
QString everyXEntries(int first, int last) {
    QString entries;
    for (int x = first; x <= last; ++x) entries += QString("(%1,1)  ").arg(x);
    return entries;
}

class PairquestWindow : public ::testing::Test {
  protected:
    OpenWindow open{pairquestProgram()};

    void typeInputs(const char* a, const char* b, const char* c, const char* min, const char* max) {
        open.type("ta", u8(a));
        open.type("tb", u8(b));
        open.type("tc", u8(c));
        open.type("tx1", u8(min));
        open.type("tx2", u8(max));
    }
};

TEST_F(PairquestWindow, IsBuiltFromItsStoredDescription) {
    EXPECT_EQ(open.window().windowTitle(), u8("Диофантово уравнение с двумя неизвестными"));
    EXPECT_EQ(open.window().size(), QSize(687, 475));  // 10305 x 7125 twips
    EXPECT_EQ(open.window().palette().color(QPalette::Window), QColor(212, 208, 200));
    EXPECT_TRUE(open.window().autoFillBackground());

    const std::string heading =
        std::string(42, ' ') + "Диофантово уравнение с двумя неизвестными. Ввыедите данные";
    expectControls(open, {
                             {"ty", Look::LineEdit, {48, 552, 97, 49}, "Text1"},
                             {"tx", Look::LineEdit, {48, 488, 97, 49}, "Text1"},
                             {"Command1", Look::PushButton, {40, 352, 121, 121}, "Очистить экран"},
                             {"r", Look::PlainTextEdit, {200, 176, 473, 553}, ""},
                             {"tx2", Look::LineEdit, {48, 280, 105, 57}, ""},
                             {"tx1", Look::LineEdit, {48, 192, 105, 57}, ""},
                             {"rezylt", Look::PushButton, {432, 96, 193, 41}, "Решить!"},
                             {"tc", Look::LineEdit, {272, 88, 121, 49}, ""},
                             {"tb", Look::LineEdit, {144, 88, 97, 49}, ""},
                             {"ta", Look::LineEdit, {40, 88, 73, 49}, ""},
                             {"Label5", Look::Label, {72, 168, 57, 17}, "  Minimum"},
                             {"Label6", Look::Label, {72, 256, 57, 17}, " Maximum"},
                             {"Label4", Look::Label, {320, 64, 17, 17}, " c"},
                             {"Label3", Look::Label, {184, 64, 17, 17}, " b"},
                             {"Label2", Look::Label, {64, 64, 17, 17}, " а"},  // Cyrillic а
                             {"Label1", Look::Label, {80, 16, 521, 25}, heading.c_str()},
                             {"Image1", Look::Picture, {0, 0, 2576, 1752}, ""},
                         });
}

TEST_F(PairquestWindow, TabMovesTheFocusByTabIndexFromTheFirstBox) {
    EXPECT_EQ(open.focusByTab(10),
              (std::vector<std::string>{"ta", "tb", "tc", "rezylt", "tx1", "tx2", "r", "Command1",
                                        "tx", "ty", "ta"}));
}

TEST_F(PairquestWindow, SolveAppendsTheEntriesOfTheTypedEquation) {
    typeInputs("-1", "-1", "-3", "0", "5");
    EXPECT_FALSE(open.click("rezylt"));
    EXPECT_EQ(open.shown("r"), "(0,3)  (1,2)  (2,1)  ");
    EXPECT_EQ(open.shown("tx"), "2");
    EXPECT_EQ(open.shown("ty"), "1");

    // A second search appends after the first.
    EXPECT_FALSE(open.click("rezylt"));
    EXPECT_EQ(open.shown("r"), "(0,3)  (1,2)  (2,1)  (0,3)  (1,2)  (2,1)  ");
}

TEST_F(PairquestWindow, ClearEmptiesTheResultsAndLeavesTheScratchBoxes) {
    typeInputs("-1", "-1", "-3", "0", "5");
    open.click("rezylt");
    EXPECT_FALSE(open.click("Command1"));
    EXPECT_EQ(open.shown("r"), "");
    EXPECT_EQ(open.shown("tx"), "2");
    EXPECT_EQ(open.shown("ty"), "1");
    EXPECT_EQ(open.shown("ta"), "-1");

    // The next search starts the text again.
    open.click("rezylt");
    EXPECT_EQ(open.shown("r"), "(0,3)  (1,2)  (2,1)  ");
}

TEST_F(PairquestWindow, TextTypedIntoTheResultsStaysInFrontOfNewEntries) {
    typeInputs("-1", "-1", "-3", "0", "5");
    open.type("r", u8("заметка "));
    open.click("rezylt");
    EXPECT_EQ(open.shown("r"), u8("заметка (0,3)  (1,2)  (2,1)  "));
    EXPECT_EQ(open.form().text("r").toUtf8(), "заметка (0,3)  (1,2)  (2,1)  ");

    // Typing after the entries, then another search: both stay.
    open.type("r", u8("ещё"));
    open.click("rezylt");
    EXPECT_EQ(open.shown("r"), u8("заметка (0,3)  (1,2)  (2,1)  ещё(0,3)  (1,2)  (2,1)  "));
}

TEST_F(PairquestWindow, UpperBound32767EndsWithTheEighthEntryAndNoError) {
    typeInputs("0", "1", "1", "32760", "32767");
    EXPECT_FALSE(open.click("rezylt"));
    EXPECT_EQ(open.shown("r"), everyXEntries(32760, 32767));
    EXPECT_EQ(open.shown("tx"), "32767");
}

TEST_F(PairquestWindow, FullRangeShowsAll65536Entries) {
    typeInputs("0", "1", "1", "-32768", "32767");
    EXPECT_FALSE(open.click("rezylt", 120000));
    EXPECT_EQ(open.shown("r"), everyXEntries(-32768, 32767));
}

// A run-time error comes up in a box titled with the program's name, and the window keeps
// every text, entries of an earlier search included.
struct ErrorCase {
    const char* what;
    const char* b;
    const char* max;
    const char* message;
};

class PairquestErrors : public PairquestWindow, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(PairquestErrors, ShowTheErrorBoxAndKeepEveryText) {
    typeInputs("-1", "-1", "-3", "0", "5");
    open.click("rezylt");
    open.retype("tb", u8(GetParam().b));
    open.retype("tx2", u8(GetParam().max));
    const auto before = open.allShown();

    const auto box = open.click("rezylt");
    ASSERT_TRUE(box);
    EXPECT_EQ(box->title, "pairquest");
    EXPECT_EQ(box->text, u8(GetParam().message));
    EXPECT_EQ(open.allShown(), before);
    EXPECT_TRUE(open.window().isVisible());

    // The window goes on working.
    open.retype("tb", "-1");
    open.retype("tx2", "5");
    EXPECT_FALSE(open.click("Command1"));
    EXPECT_FALSE(open.click("rezylt"));
    EXPECT_EQ(open.shown("r"), "(0,3)  (1,2)  (2,1)  ");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PairquestErrors,
    ::testing::Values(ErrorCase{"ZeroB", "0", "5", "Ошибка 11: Деление на ноль"},
                      ErrorCase{"UpperBound32768", "-1", "32768", "Ошибка 6: Переполнение"}),
    [](const auto& c) { return std::string(c.param.what); });

}  // namespace
}  // namespace window_testing
