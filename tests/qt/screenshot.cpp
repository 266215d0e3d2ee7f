// Shows a program's window on a real X display (Xvfb), runs one search typed into it, and saves
// a picture of the whole screen: `test_window_screenshot pairquest|triquest out.png`.
#include <QApplication>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <memory>

#include "forms/description.h"
#include "forms/qt/window.h"
#include "pairquest/handlers.h"
#include "pairquest/stored_description.h"
#include "triquest/handlers.h"
#include "triquest/stored_description.h"

namespace {

struct Example {
    forms::Program program;
    std::vector<std::pair<const char*, const char*>> inputs;
};

Example example(const char* name) {
    if (std::strcmp(name, "triquest") == 0)
        return {{"triquest", triquest::storedDescription(), triquest::bind},
                {{"ta", "1"}, {"tb", "1"}, {"tc", "1"}, {"td", "3"}, {"tx1", "0"}, {"tx2", "1"}}};
    return {{"pairquest", pairquest::storedDescription(), pairquest::bind},
            {{"ta", "-1"}, {"tb", "-1"}, {"tc", "-3"}, {"tx1", "0"}, {"tx2", "5"}}};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s pairquest|triquest out.png\n", argv[0]);
        return 2;
    }
    QApplication app(argc, argv);
    const Example ex = example(argv[1]);
    forms::Form form(forms::readDescription(ex.program.description));
    forms::qt::Window window(ex.program.name, form, ex.program.bind(form));
    window.show();

    for (const auto& [box, text] : ex.inputs)
        window.findChild<QLineEdit*>(box)->setText(QString::fromUtf8(text));
    QObject::connect(&window, &forms::qt::Window::clickHandled, [&] {
        // Give the window time to paint before the picture is taken.
        QTimer::singleShot(1000, [&] {
            const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
            app.exit(!screen.isNull() && screen.save(QString::fromLocal8Bit(argv[2])) ? 0 : 1);
        });
    });
    QTimer::singleShot(500, [&] { window.findChild<QPushButton*>("rezylt")->click(); });
    QTimer::singleShot(30000, [&] { app.exit(3); });
    return app.exec();
}
