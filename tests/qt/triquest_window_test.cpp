// triquest's window as the Qt host builds it: layout, focus order, a search typed and clicked,
// clear, the error box, and a long search that leaves the window usable.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QCursor>
#include <QPalette>
#include <QString>
#include <QTest>

#include "window_fixture.h"

namespace window_testing {
namespace {

QString u8(const char* text) { return QString::fromUtf8(text); }

class TriquestWindow : public ::testing::Test {
  protected:
    OpenWindow open{triquestProgram()};

    void typeInputs(const char* a, const char* b, const char* c, const char* d, const char* min,
                    const char* max) {
        open.type("ta", u8(a));
        open.type("tb", u8(b));
        open.type("tc", u8(c));
        open.type("td", u8(d));
        open.type("tx1", u8(min));
        open.type("tx2", u8(max));
    }
};

TEST_F(TriquestWindow, IsBuiltFromItsStoredDescription) {
    EXPECT_EQ(open.window().windowTitle(), u8("Диофантово уравнение (3 неизветных)"));
    EXPECT_EQ(open.window().size(), QSize(694, 478));  // 10410 x 7170 twips
    EXPECT_EQ(open.window().palette().color(QPalette::Window), QColor(212, 208, 200));

    expectControls(
        open, {
                  {"tz", Look::LineEdit, {160, 488, 33, 19}, "Text1"},
                  {"td", Look::LineEdit, {400, 88, 73, 49}, ""},
                  {"ty", Look::LineEdit, {104, 488, 41, 19}, "Text1"},
                  {"tx", Look::LineEdit, {48, 488, 41, 19}, "Text1"},
                  {"Command1", Look::PushButton, {40, 360, 121, 121}, "Очистить экран"},
                  {"r", Look::PlainTextEdit, {200, 160, 473, 361}, ""},
                  {"tx2", Look::LineEdit, {48, 280, 105, 57}, ""},
                  {"tx1", Look::LineEdit, {48, 192, 105, 57}, ""},
                  {"rezylt", Look::PushButton, {488, 88, 193, 49}, "Решить!"},
                  {"tc", Look::LineEdit, {272, 88, 97, 49}, ""},
                  {"tb", Look::LineEdit, {144, 88, 97, 49}, ""},
                  {"ta", Look::LineEdit, {40, 88, 73, 49}, ""},
                  {"Label7", Look::Label, {424, 64, 17, 17}, "\"d\""},
                  {"Label6", Look::Label, {64, 256, 81, 17}, "Макс.диапозон"},
                  {"Label5", Look::Label, {64, 160, 81, 17}, "Мин.диапозон"},
                  {"Label4", Look::Label, {312, 64, 25, 17}, " \"c\""},
                  {"Label3", Look::Label, {184, 64, 25, 17}, " \"b\""},
                  {"Label2", Look::Label, {64, 64, 25, 17}, " \"a\""},
                  {"Label1",
                   Look::Label,
                   {96, 32, 529, 17},
                   " Программа, решающая линейное диофантово уравнение методом перебора (с тремя "
                   "неизвестными)"},
                  {"Image1", Look::Picture, {0, 0, 1366, 768}, ""},
              });
}

TEST_F(TriquestWindow, TabMovesTheFocusByTabIndexFromTheFirstBox) {
    EXPECT_EQ(open.focusByTab(12),
              (std::vector<std::string>{"ta", "tb", "tc", "rezylt", "tx1", "tx2", "r", "Command1",
                                        "tx", "ty", "td", "tz", "ta"}));
}

TEST_F(TriquestWindow, SolveAppendsTheEntriesAndClearEmptiesThem) {
    typeInputs("1", "1", "1", "3", "0", "1");
    EXPECT_FALSE(open.click("rezylt"));
    EXPECT_EQ(open.shown("r"), "(3,0,0)  (2,1,0)  (2,0,1)  (1,1,1)  ");
    EXPECT_EQ(open.shown("tx"), "1");
    EXPECT_EQ(open.shown("ty"), "1");
    EXPECT_EQ(open.shown("tz"), "1");

    EXPECT_FALSE(open.click("Command1"));
    EXPECT_EQ(open.shown("r"), "");
    EXPECT_EQ(open.shown("tx"), "1");
    EXPECT_EQ(open.shown("td"), "3");
}

TEST_F(TriquestWindow, ErrorBoxKeepsTheEntriesAppendedBeforeTheError) {
    // y = -1 gives x = 1e9; at y = 3 the remainder's dividend -3e9 leaves the 32-bit range.
    typeInputs("1", "1000000000", "0", "0", "-1", "3");
    const auto box = open.click("rezylt");
    ASSERT_TRUE(box);
    EXPECT_EQ(box->title, "triquest");
    EXPECT_EQ(box->text, u8("Ошибка 6: Переполнение"));
    EXPECT_EQ(open.shown("r"), "(1000000000,-1,-1)  ");
    EXPECT_EQ(open.shown("tx"), "1000000000");
    EXPECT_EQ(open.shown("tz"), "-1");
    EXPECT_EQ(open.shown("tb"), "1000000000");
    EXPECT_TRUE(open.window().isVisible());
}

TEST_F(TriquestWindow, LongSearchStreamsEntriesIgnoresInputAndStopsOnClose) {
    // 1.6e9 passes; one solution (1, -30000 - z, z) for each z up to -10000.
    typeInputs("30000", "1", "1", "0", "-20000", "20000");
    open.press("rezylt");
    ASSERT_TRUE(open.window().running());
    ASSERT_TRUE(QApplication::overrideCursor());
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor);

    // The entries come while the search runs, not only at its end.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !open.shown("r").isEmpty(); }, 20000));
    const QString first = open.shown("r");
    EXPECT_TRUE(first.startsWith("(1,-10000,-20000)  ")) << first.left(80).toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return open.shown("r").size() > first.size(); }, 20000));
    EXPECT_TRUE(open.shown("r").startsWith(first));
    EXPECT_TRUE(open.window().running());

    // No click and no typing reaches the controls meanwhile.
    open.press("Command1");
    open.type("ta", "5");
    QTest::qWait(300);
    EXPECT_TRUE(open.shown("r").startsWith(first));
    EXPECT_EQ(open.shown("ta"), "30000");
    EXPECT_TRUE(open.window().running());

    EXPECT_TRUE(open.window().close());
    EXPECT_FALSE(open.window().running());
    EXPECT_FALSE(open.window().isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(open.form().text("r").toUtf8().starts_with("(1,-10000,-20000)  "));
}

}  // namespace
}  // namespace window_testing
