#include "window_fixture.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "forms/description.h"
#include "pairquest/handlers.h"
#include "pairquest/stored_description.h"
#include "triquest/handlers.h"
#include "triquest/stored_description.h"

void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace window_testing {

namespace {

// One QApplication for the whole test program, on the offscreen platform unless told otherwise.
class QtApplication : public ::testing::Environment {
  public:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        app_ = std::make_unique<QApplication>(argc_, argv_);
    }
    void TearDown() override { app_.reset(); }

  private:
    int argc_ = 1;
    char name_[12] = "window_test";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> app_;
};

[[maybe_unused]] const auto* const registered =
    ::testing::AddGlobalTestEnvironment(new QtApplication);

}  // namespace

forms::Program pairquestProgram() {
    return {"pairquest", pairquest::storedDescription(), pairquest::bind};
}

forms::Program triquestProgram() {
    return {"triquest", triquest::storedDescription(), triquest::bind};
}

OpenWindow::OpenWindow(const forms::Program& program)
    : form_(std::make_unique<forms::Form>(forms::readDescription(program.description))) {
    window_ = std::make_unique<forms::qt::Window>(program.name, *form_, program.bind(*form_));
    window_->show();
    window_->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window_.get()));
}

OpenWindow::~OpenWindow() {
    window_.reset();
    form_.reset();
}

QWidget* OpenWindow::widget(const std::string& name) {
    auto* w =
        window_->findChild<QWidget*>(QString::fromStdString(name), Qt::FindDirectChildrenOnly);
    EXPECT_NE(w, nullptr) << "no widget " << name;
    return w;
}

void OpenWindow::type(const std::string& name, const QString& text) {
    QWidget* box = widget(name);
    if (auto* line = qobject_cast<QLineEdit*>(box)) line->end(false);
    if (auto* multi = qobject_cast<QPlainTextEdit*>(box)) multi->moveCursor(QTextCursor::End);
    // QTest::keyClicks knows Latin-1 only: every character goes as its own key with its text.
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, box, Qt::Key(ch.toUpper().unicode()), QString(ch),
                            Qt::NoModifier);
}

void OpenWindow::retype(const std::string& name, const QString& text) {
    QWidget* box = widget(name);
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Delete);
    type(name, text);
}

QString OpenWindow::shown(const std::string& name) {
    QWidget* box = widget(name);
    if (auto* line = qobject_cast<QLineEdit*>(box)) return line->text();
    if (auto* multi = qobject_cast<QPlainTextEdit*>(box)) return multi->toPlainText();
    ADD_FAILURE() << name << " is not a text box";
    return {};
}

std::vector<std::pair<std::string, QString>> OpenWindow::allShown() {
    std::vector<std::pair<std::string, QString>> texts;
    for (const forms::Control& c : form_->controls())
        if (c.kind == forms::Kind::TextBox) texts.emplace_back(c.name, shown(c.name));
    return texts;
}

void OpenWindow::press(const std::string& name) { QTest::mouseClick(widget(name), Qt::LeftButton); }

std::optional<ErrorBox> OpenWindow::click(const std::string& name, int timeoutMs) {
    std::optional<ErrorBox> seen;
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        seen = ErrorBox{box->windowTitle(), box->text()};
        box->button(QMessageBox::Ok)->click();
    });
    watch.start();
    QSignalSpy handled(window_.get(), &forms::qt::Window::clickHandled);
    press(name);
    EXPECT_TRUE(handled.wait(timeoutMs)) << "the click on " << name << " was not handled";
    return seen;
}

std::vector<std::string> OpenWindow::focusByTab(int tabs) {
    std::vector<std::string> names;
    for (int i = 0;; ++i) {
        QWidget* focused = QApplication::focusWidget();
        names.push_back(focused ? focused->objectName().toStdString() : "(none)");
        if (i == tabs || !focused) break;
        QTest::keyClick(focused, Qt::Key_Tab);
    }
    return names;
}

void expectControls(OpenWindow& open, const std::vector<ExpectedControl>& expected) {
    ASSERT_EQ(open.window().screen()->logicalDotsPerInchX(), 96.0);
    ASSERT_EQ(open.window().screen()->logicalDotsPerInchY(), 96.0);
    const auto children = open.window().findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    EXPECT_EQ(static_cast<std::size_t>(children.size()), expected.size());

    QWidget* picture = nullptr;
    for (const ExpectedControl& e : expected) {
        SCOPED_TRACE(e.name);
        QWidget* w = open.widget(e.name);
        if (!w) continue;
        EXPECT_EQ(w->geometry(), e.geometry);
        EXPECT_TRUE(w->isVisible());
        const QString text = QString::fromUtf8(e.text);
        switch (e.look) {
            case Look::LineEdit:
                ASSERT_NE(qobject_cast<QLineEdit*>(w), nullptr);
                EXPECT_EQ(qobject_cast<QLineEdit*>(w)->text(), text);
                break;
            case Look::PlainTextEdit: {
                auto* box = qobject_cast<QPlainTextEdit*>(w);
                ASSERT_NE(box, nullptr);
                EXPECT_EQ(box->toPlainText(), text);
                EXPECT_EQ(box->lineWrapMode(), QPlainTextEdit::WidgetWidth);
                EXPECT_EQ(box->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
                break;
            }
            case Look::PushButton:
                ASSERT_NE(qobject_cast<QPushButton*>(w), nullptr);
                EXPECT_EQ(qobject_cast<QPushButton*>(w)->text(), text);
                break;
            case Look::Label:
                ASSERT_NE(qobject_cast<QLabel*>(w), nullptr);
                EXPECT_EQ(qobject_cast<QLabel*>(w)->text(), text);
                EXPECT_TRUE(w->autoFillBackground());  // legible over the picture
                EXPECT_TRUE(qobject_cast<QLabel*>(w)->wordWrap());
                break;
            case Look::Picture: {
                auto* label = qobject_cast<QLabel*>(w);
                ASSERT_NE(label, nullptr);
                const QPixmap pixmap = label->pixmap();
                EXPECT_FALSE(pixmap.isNull());
                EXPECT_EQ(pixmap.size(), e.geometry.size());
                picture = w;
                break;
            }
        }
    }
    // Beneath everything: lowest in the stacking order, and every control is found at its own
    // centre rather than the picture.
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(children.front(), picture);
    // Made large enough to show the controls below the stored client area too.
    const QSize stored = open.window().size();
    QRect all;
    for (const ExpectedControl& e : expected)
        if (e.look != Look::Picture) all |= e.geometry;
    open.window().resize(all.right() + 1, all.bottom() + 1);
    for (const ExpectedControl& e : expected) {
        if (e.look == Look::Picture) continue;
        QWidget* atCentre = open.window().childAt(e.geometry.center());
        EXPECT_TRUE(atCentre && (atCentre->objectName() == e.name ||
                                 open.widget(e.name)->isAncestorOf(atCentre)))
            << e.name << " is hidden";
    }
    open.window().resize(stored);
}

}  // namespace window_testing
