#include "forms/qt/window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QImage>
#include <QFont>
#include <QLabel>
#include <QMessageBox>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <cstdint>
#include <exception>
#include <utility>

#include "forms/error.h"
#include "forms/qt/handler_run.h"
#include "forms/qt/text_box_view.h"
#include "forms/qt/twips.h"

namespace forms::qt {

namespace {

// How often the window shows what a running handler has written so far.
constexpr int kRefreshMilliseconds = 200;

// The input that never reaches the controls while a handler runs.
bool isInput(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::InputMethod:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return true;
        default:
            return false;
    }
}

// The picture decoded and scaled to the size it is shown at; a picture that does not decode
// shows nothing.
QPixmap scaledPicture(const std::vector<std::uint8_t>& bytes, QSize size) {
    QImage image;
    if (!image.loadFromData(bytes.data(), static_cast<int>(bytes.size()))) return {};
    return QPixmap::fromImage(image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

}  // namespace

Window::Window(std::string programName, Form& form, ClickHandlers handlers, QWidget* parent)
    : QWidget(parent),
      programName_(std::move(programName)),
      form_(form),
      handlers_(std::move(handlers)),
      shownRevision_(form.textRevision()) {
    const WindowProperties& stored = form_.window();
    setObjectName(QString::fromStdString(stored.name));
    // The stored layout was made for the classic 8-point forms font: the desktop's family at that
    // size keeps every caption within its stored width.
    QFont classic = font();
    classic.setPointSize(8);
    setFont(classic);
    if (stored.caption) setWindowTitle(toQString(*stored.caption));
    if (stored.backColor) {
        if (const auto colour = storedColour(*stored.backColor)) {
            QPalette p = palette();
            p.setColor(QPalette::Window, *colour);
            setPalette(p);
            setAutoFillBackground(true);
        }
    }
    buildControls();
    if (stored.clientArea) {
        const QScreen* s = screen();
        const QRect client =
            pixelRect(*stored.clientArea, s->logicalDotsPerInchX(), s->logicalDotsPerInchY());
        resize(client.size());
    }

    refreshTimer_ = new QTimer(this);
    refreshTimer_->setInterval(kRefreshMilliseconds);
    connect(refreshTimer_, &QTimer::timeout, this, &Window::refreshTexts);
}

Window::~Window() {
    if (run_) {
        requestStop();
        endRun();
    }
}

void Window::buildControls() {
    const QScreen* s = screen();
    const double dpiX = s->logicalDotsPerInchX();
    const double dpiY = s->logicalDotsPerInchY();

    std::vector<std::pair<int, QWidget*>> tabOrder;
    QWidget* background = nullptr;
    for (const Control& control : form_.controls()) {
        QWidget* widget = nullptr;
        const QString caption = control.caption ? toQString(*control.caption) : QString();
        switch (control.kind) {
            case Kind::TextBox: {
                boxes_.push_back(
                    std::make_unique<TextBoxView>(control, form_.text(control.name), this));
                widget = boxes_.back()->widget();
                break;
            }
            case Kind::CommandButton: {
                auto* button = new QPushButton(caption, this);
                connect(button, &QPushButton::clicked, this,
                        [this, name = control.name] { click(name); });
                widget = button;
                break;
            }
            case Kind::Label: {
                // Like a classic forms label: opaque in the window's colour, so its text stays
                // legible over the picture, and wrapping within its stored width.
                auto* label = new QLabel(caption, this);
                label->setTextFormat(Qt::PlainText);
                label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
                label->setWordWrap(true);
                label->setAutoFillBackground(true);
                widget = label;
                break;
            }
            case Kind::Image: {
                auto* picture = new QLabel(this);
                if (control.picture && control.position) {
                    picture->setPixmap(scaledPicture(
                        *control.picture, pixelRect(*control.position, dpiX, dpiY).size()));
                }
                widget = background = picture;
                break;
            }
            case Kind::Form:
                continue;
        }
        widget->setObjectName(QString::fromStdString(control.name));
        if (control.position) widget->setGeometry(pixelRect(*control.position, dpiX, dpiY));
        if (widget->focusPolicy() != Qt::NoFocus)
            tabOrder.emplace_back(control.tabIndex.value_or(INT16_MAX), widget);
    }
    // The picture lies beneath every other control.
    if (background) background->lower();

    std::stable_sort(tabOrder.begin(), tabOrder.end(),
                     [](const auto& l, const auto& r) { return l.first < r.first; });
    for (std::size_t i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i - 1].second, tabOrder[i].second);
    if (!tabOrder.empty()) tabOrder.front().second->setFocus();
}

void Window::click(const std::string& control) {
    if (run_ || closing_) return;
    const auto handler = handlers_.find(control);
    if (handler == handlers_.end()) return;

    // The handler reads what the user typed; boxes left alone keep the Form's own Strings.
    for (const auto& box : boxes_) box->pushTo(form_);

    clearStopRequest();
    qApp->installEventFilter(this);
    QApplication::setOverrideCursor(Qt::BusyCursor);
    refreshTimer_->start(kRefreshMilliseconds);
    try {
        run_ =
            std::make_unique<HandlerRun>(handler->second, [this](std::optional<std::string> error) {
                QMetaObject::invokeMethod(
                    this, [this, error = std::move(error)] { finish(error); },
                    Qt::QueuedConnection);
            });
    } catch (const std::exception& e) {
        run_.reset();
        finish(std::string("Ошибка: ") + e.what());
    }
}

void Window::finish(std::optional<std::string> error) {
    // The window closed meanwhile and already waited for the handler.
    if (closing_) return;
    endRun();
    if (error) {
        QMessageBox box(QMessageBox::Critical, QString::fromStdString(programName_),
                        QString::fromStdString(*error), QMessageBox::Ok, this);
        box.exec();
    }
    emit clickHandled();
}

void Window::endRun() {
    if (run_) run_->join();
    run_.reset();
    refreshTimer_->stop();
    qApp->removeEventFilter(this);
    QApplication::restoreOverrideCursor();
    refreshTexts();
}

void Window::refreshTexts() {
    const std::uint64_t revision = form_.textRevision();
    if (revision == shownRevision_) return;
    shownRevision_ = revision;
    QElapsedTimer took;
    took.start();
    for (const auto& box : boxes_) box->refreshFrom(form_);
    // Qt lays out a long text on this thread: keep most of its time free for painting.
    refreshTimer_->setInterval(
        static_cast<int>(std::max<qint64>(kRefreshMilliseconds, 4 * took.elapsed())));
}

void Window::closeEvent(QCloseEvent* event) {
    // Closing ends the program at once, a search under way included.
    if (run_) {
        closing_ = true;
        requestStop();
        endRun();
    }
    event->accept();
}

bool Window::eventFilter(QObject* watched, QEvent* event) {
    if (run_ && isInput(event->type()) && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget == this || isAncestorOf(widget)) return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace forms::qt
