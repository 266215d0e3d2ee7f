#include "forms/qt/text_box_view.h"

#include <QLineEdit>
#include <QFont>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextOption>

namespace forms::qt {

QString toQString(const String& value) {
    const std::u16string_view v = value.view();
    return QString(reinterpret_cast<const QChar*>(v.data()), static_cast<qsizetype>(v.size()));
}

String fromQString(const QString& value) {
    return String(std::u16string_view(reinterpret_cast<const char16_t*>(value.utf16()),
                                      static_cast<std::size_t>(value.size())));
}

TextBoxView::TextBoxView(const Control& control, const String& initial, QWidget* parent)
    : name_(control.name), shown_(initial) {
    if (control.isMultiLine()) {
        // Wraps at the box's width, never scrolls sideways, and Tab moves on as in a dialog.
        multi_ = new QPlainTextEdit(parent);
        multi_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        multi_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        multi_->setHorizontalScrollBarPolicy(::Qt::ScrollBarAlwaysOff);
        multi_->setTabChangesFocus(true);
        // A results text is one paragraph of up to hundreds of thousands of characters, and Qt
        // lays a paragraph out whole on every change. So: a vertical scroll bar that never
        // comes and goes (which would lay it all out again at the new width), layouts kept for
        // painting instead of redone on every paint, and no scan of the whole text for its
        // direction.
        multi_->setVerticalScrollBarPolicy(::Qt::ScrollBarAlwaysOn);
        QTextOption option = multi_->document()->defaultTextOption();
        option.setTextDirection(Qt::LeftToRight);
        multi_->document()->setDefaultTextOption(option);
        // Entries are plain digits and punctuation: no text shaping needed to lay them out.
        QFont font = multi_->font();
        font.setStyleStrategy(QFont::PreferNoShaping);
        multi_->setFont(font);
        multi_->setPlainText(toQString(initial));
        keepLayouts(false);
        typing_ = QObject::connect(multi_, &QPlainTextEdit::textChanged, multi_, [this] {
            if (!updating_) typedInto_ = true;
        });
    } else {
        line_ = new QLineEdit(toQString(initial), parent);
        typing_ = QObject::connect(line_, &QLineEdit::textChanged, line_, [this] {
            if (!updating_) typedInto_ = true;
        });
    }
    widget()->setObjectName(QString::fromStdString(name_));
}

// The widget outlives this view (its parent deletes it later): it must not call back.
TextBoxView::~TextBoxView() { QObject::disconnect(typing_); }

QWidget* TextBoxView::widget() const {
    if (multi_) return multi_;
    return line_;
}

QString TextBoxView::text() const { return multi_ ? multi_->toPlainText() : line_->text(); }

void TextBoxView::pushTo(Form& form) {
    if (!typedInto_) return;
    shown_ = fromQString(text());
    form.setText(name_, shown_);
    typedInto_ = false;
}

void TextBoxView::refreshFrom(const Form& form) { show(form.text(name_)); }

void TextBoxView::show(const String& value) {
    const std::u16string_view now = value.view();
    const std::u16string_view before = shown_.view();
    if (now.size() == before.size() && now.data() == before.data()) return;

    updating_ = true;
    // A String that grew in place shares the shown one's bytes, so the check is usually free.
    const bool grown = now.size() >= before.size() &&
                       (now.data() == before.data() || now.substr(0, before.size()) == before);
    if (multi_ && grown) {
        const std::u16string_view tail = now.substr(before.size());
        if (!tail.empty()) {
            QTextCursor cursor(multi_->document());
            cursor.movePosition(QTextCursor::End);
            cursor.insertText(QString(reinterpret_cast<const QChar*>(tail.data()),
                                      static_cast<qsizetype>(tail.size())));
        }
        keepLayouts(true);
    } else if (multi_) {
        multi_->setPlainText(toQString(value));
        keepLayouts(false);
    } else {
        const QString shownText = toQString(value);
        if (line_->text() != shownText) line_->setText(shownText);
    }
    shown_ = value;
    updating_ = false;
}

void TextBoxView::keepLayouts(bool lastBlockOnly) {
    QTextDocument* document = multi_->document();
    for (QTextBlock block = lastBlockOnly ? document->lastBlock() : document->firstBlock();
         block.isValid(); block = block.next())
        block.layout()->setCacheEnabled(true);
}

}  // namespace forms::qt
