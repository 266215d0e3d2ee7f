// The window during long searches, on Qt's offscreen platform:
// - pairquest's full-range search (65,536 entries): the time from the click to every entry
//   shown, against one set of the final text into the same widget (goal: ratio <= 2), and the
//   longest stall of the user-interface thread meanwhile (goal <= 100 ms);
// - triquest's search of -20000..20000: the longest stall while entries stream in, and how long
//   closing the window takes mid-search (goal < 1 s).
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>

#include "forms/description.h"
#include "forms/qt/window.h"
#include "pairquest/handlers.h"
#include "pairquest/stored_description.h"
#include "triquest/handlers.h"
#include "triquest/stored_description.h"

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Runs the event loop until `done` holds (checked every few ms) or `limitMs` have passed.
void spinUntil(const std::function<bool()>& done, int limitMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < limitMs)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

// A program's window on a fresh Form, with its inputs typed in.
struct Opened {
    std::unique_ptr<forms::Form> form;
    std::unique_ptr<forms::qt::Window> window;

    Opened(const forms::Program& program,
           std::initializer_list<std::pair<const char*, const char*>> inputs)
        : form(std::make_unique<forms::Form>(forms::readDescription(program.description))) {
        window = std::make_unique<forms::qt::Window>(program.name, *form, program.bind(*form));
        window->show();
        for (const auto& [box, text] : inputs)
            window->findChild<QLineEdit*>(box)->setText(QString::fromUtf8(text));
        spinUntil([] { return false; }, 100);  // shown and painted before anything is timed
    }
    QPlainTextEdit* results() const { return window->findChild<QPlainTextEdit*>("r"); }
    void click(const char* button) const { window->findChild<QPushButton*>(button)->click(); }
};

// The longest gaps between the ticks of a timer that fires every 2 ms on the UI thread: over
// all, and those that end while the handler still runs (so not the final showing).
class StallMeter {
  public:
    explicit StallMeter(const forms::qt::Window& window) {
        timer_.setInterval(2);
        QObject::connect(&timer_, &QTimer::timeout, [this, &window] {
            const qint64 gap = clock_.restart();
            longest_ = std::max(longest_, gap);
            if (window.running()) longestWhileRunning_ = std::max(longestWhileRunning_, gap);
        });
        clock_.start();
        timer_.start();
    }
    qint64 longestMs() const { return std::max(longest_, clock_.elapsed()); }
    qint64 longestWhileRunningMs() const { return longestWhileRunning_; }

  private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 longest_ = 0;
    qint64 longestWhileRunning_ = 0;
};

// Lets the widget finish what a new text made it do (scroll bars, layout) and paint it.
void showNow(QPlainTextEdit* box) {
    QApplication::processEvents();
    box->repaint();
}

const std::initializer_list<std::pair<const char*, const char*>> kFullRange = {
    {"ta", "0"}, {"tb", "1"}, {"tc", "1"}, {"tx1", "-32768"}, {"tx2", "32767"}};

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const forms::Program pairquestProgram{"pairquest", pairquest::storedDescription(),
                                          pairquest::bind};
    const forms::Program triquestProgram{"triquest", triquest::storedDescription(), triquest::bind};

    // pairquest, full range: click to every entry shown, and the UI thread's longest stall;
    // the best of three runs, each on a fresh window.
    double search = 1e300;
    qint64 pairStall = 0, pairRunningStall = 0;
    QString finalText;
    for (int run = 0; run < 3; ++run) {
        Opened open(pairquestProgram, kFullRange);
        bool handled = false;
        QObject::connect(open.window.get(), &forms::qt::Window::clickHandled,
                         [&] { handled = true; });
        StallMeter stalls(*open.window);
        const auto start = Clock::now();
        open.click("rezylt");
        spinUntil([&] { return handled; }, 120000);
        showNow(open.results());
        search = std::min(search, millisecondsSince(start));
        spinUntil([] { return false; }, 50);
        pairStall = std::max(pairStall, stalls.longestMs());
        pairRunningStall = std::max(pairRunningStall, stalls.longestWhileRunningMs());
        finalText = open.results()->toPlainText();
    }

    // The same widget given the final text in one set.
    double oneShot = 1e300;
    for (int run = 0; run < 3; ++run) {
        Opened open(pairquestProgram, {});
        QPlainTextEdit* r = open.results();
        showNow(r);
        const auto start = Clock::now();
        r->setPlainText(finalText);
        showNow(r);
        oneShot = std::min(oneShot, millisecondsSince(start));
    }

    std::printf("pairquest full range: %lld characters shown\n",
                static_cast<long long>(finalText.size()));
    std::printf("click to all entries shown: %9.3f ms\n", search);
    std::printf("one-shot set of the text:   %9.3f ms\n", oneShot);
    std::printf("ratio = %.2f (goal <= 2)\n", search / oneShot);
    std::printf("longest UI stall, final showing included: %lld ms (goal <= 100)\n",
                static_cast<long long>(pairStall));
    std::printf("longest UI stall while the handler runs: %lld ms\n",
                static_cast<long long>(pairRunningStall));

    // triquest, -20000..20000: stalls while entries stream in, then closing mid-search.
    {
        Opened open(triquestProgram, {{"ta", "30000"},
                                      {"tb", "1"},
                                      {"tc", "1"},
                                      {"td", "0"},
                                      {"tx1", "-20000"},
                                      {"tx2", "20000"}});
        StallMeter stalls(*open.window);
        open.click("rezylt");
        spinUntil([] { return false; }, 3000);
        const qint64 triStall = stalls.longestMs();
        const qsizetype streamed = open.results()->toPlainText().size();
        const auto start = Clock::now();
        open.window->close();
        const double closing = millisecondsSince(start);
        std::printf("triquest -20000..20000: %lld characters shown after 3 s\n",
                    static_cast<long long>(streamed));
        std::printf("longest UI stall while streaming: %lld ms (goal <= 100)\n",
                    static_cast<long long>(triStall));
        std::printf("closing mid-search: %.3f ms (goal < 1000)\n", closing);
    }
    return finalText.isEmpty() ? 1 : 0;
}
