// The real window of a Form: its controls as Qt widgets, Click dispatch to the program's
// handlers on a worker thread, the error box, and a window that stays responsive meanwhile.
#pragma once

#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "forms/form.h"
#include "forms/program.h"

class QTimer;

namespace forms::qt {

class HandlerRun;
class TextBoxView;

class Window : public QWidget {
    Q_OBJECT

  public:
    // Builds the window from `form`; a click on a button with a handler in `handlers` runs it.
    // `programName` titles the error box.
    Window(std::string programName, Form& form, ClickHandlers handlers, QWidget* parent = nullptr);
    // Stops and waits for a handler still running.
    ~Window() override;

    // A handler is under way.
    bool running() const { return run_ != nullptr; }

  signals:
    // A handler has ended, what it changed is shown, and its error box (if any) was closed.
    void clickHandled();

  protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildControls();
    void click(const std::string& control);
    void finish(std::optional<std::string> error);
    void endRun();
    void refreshTexts();

    std::string programName_;
    Form& form_;
    ClickHandlers handlers_;
    std::vector<std::unique_ptr<TextBoxView>> boxes_;
    QTimer* refreshTimer_ = nullptr;
    std::unique_ptr<HandlerRun> run_;
    std::uint64_t shownRevision_ = 0;
    bool closing_ = false;
};

}  // namespace forms::qt
