// runProgram for the Qt host: the window from the program's stored description, and the event
// loop until the window closes.
#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <exception>
#include <memory>

#include "forms/description.h"
#include "forms/program.h"
#include "forms/qt/locale_separator.h"
#include "forms/qt/window.h"
#include "forms/text.h"

namespace forms {

int runProgram(int argc, char** argv, const Program& program) {
    QApplication app(argc, argv);
    setDecimalSeparator(qt::localeDecimalSeparator());

    std::unique_ptr<Form> form;
    try {
        form = std::make_unique<Form>(readDescription(program.description));
    } catch (const std::exception& e) {
        QMessageBox::critical(nullptr, QString::fromUtf8(program.name),
                              QString::fromUtf8("Ошибка: ") + QString::fromUtf8(e.what()));
        return 1;
    }
    qt::Window window(program.name, *form, program.bind(*form));
    window.show();
    return app.exec();
}

}  // namespace forms
