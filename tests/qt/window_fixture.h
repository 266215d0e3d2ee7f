// The real window of a program, built by the Qt host from the program's embedded description,
// shown on the offscreen platform, and driven as a user would: typing, clicking, Tab.
#pragma once

#include <QRect>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "forms/form.h"
#include "forms/program.h"
#include "forms/qt/window.h"

// Readable QStrings in test failures.
void PrintTo(const QString& text, std::ostream* out);

namespace window_testing {

forms::Program pairquestProgram();
forms::Program triquestProgram();

// What an error box showed.
struct ErrorBox {
    QString title;
    QString text;
};

class OpenWindow {
  public:
    explicit OpenWindow(const forms::Program& program);
    ~OpenWindow();

    forms::qt::Window& window() { return *window_; }
    forms::Form& form() { return *form_; }

    // The widget of a control, by its name; fails the test when there is none.
    QWidget* widget(const std::string& name);
    template <class W>
    W* widgetAs(const std::string& name) {
        return qobject_cast<W*>(widget(name));
    }

    // Types `text` into a box with key presses, after what it holds.
    void type(const std::string& name, const QString& text);
    // Selects all of a box and types `text` in its place.
    void retype(const std::string& name, const QString& text);
    // The text a box shows.
    QString shown(const std::string& name);
    // Every text box's shown text, by name.
    std::vector<std::pair<std::string, QString>> allShown();

    // Clicks a button with the mouse.
    void press(const std::string& name);
    // Clicks a button and waits until its handler has ended; an error box that comes up is
    // read and closed, and returned.
    std::optional<ErrorBox> click(const std::string& name, int timeoutMs = 20000);

    // The names of the focused control from the start, then after each of `tabs` Tabs.
    std::vector<std::string> focusByTab(int tabs);

  private:
    std::unique_ptr<forms::Form> form_;
    std::unique_ptr<forms::qt::Window> window_;
};

// What a control must look like in the window: its widget kind, geometry in pixels (at the
// offscreen screen's 96 dpi) and text.
enum class Look { LineEdit, PlainTextEdit, PushButton, Label, Picture };
struct ExpectedControl {
    const char* name;
    Look look;
    QRect geometry;
    const char* text;  // UTF-8; the picture has none
};

// Checks every control against `expected` (and that the window holds no other), the picture
// shown at its stored size beneath every other control.
void expectControls(OpenWindow& open, const std::vector<ExpectedControl>& expected);

}  // namespace window_testing
