// The widget of one TextBox (a QLineEdit, or a QPlainTextEdit when MultiLine) and the bookkeeping
// that keeps it and the Form's Text in step without needless copies.
#pragma once

#include <QObject>
#include <QString>
#include <string>

#include "forms/form.h"

class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace forms::qt {

class TextBoxView {
  public:
    // Creates the widget on `parent`, showing `initial`.
    TextBoxView(const Control& control, const String& initial, QWidget* parent);

    ~TextBoxView();

    TextBoxView(const TextBoxView&) = delete;
    TextBoxView& operator=(const TextBoxView&) = delete;

    QWidget* widget() const;
    QString text() const;

    // Puts what the user typed into the Form (only when they typed).
    void pushTo(Form& form);
    // Shows the Form's Text: appends only the new tail when the shown text is still its
    // beginning, else replaces the whole text.
    void refreshFrom(const Form& form);

  private:
    void show(const String& value);
    // Has Qt keep the layouts of the multi-line box's paragraphs (all, or the last one, which
    // appends reach) instead of redoing them on every paint.
    void keepLayouts(bool lastBlockOnly);

    std::string name_;
    QLineEdit* line_ = nullptr;
    QPlainTextEdit* multi_ = nullptr;
    QMetaObject::Connection typing_;
    String shown_;            // the Form's Text as last shown or pushed
    bool typedInto_ = false;  // the user typed since the host last synced box and Form
    bool updating_ = false;
};

// Conversions between the runtime's String and QString, both UTF-16.
QString toQString(const String& value);
String fromQString(const QString& value);

}  // namespace forms::qt
