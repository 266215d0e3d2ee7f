#include "form.h"

#include <mutex>
#include <stdexcept>
#include <thread>

namespace forms {

const char* kindName(Kind kind) {
    switch (kind) {
        case Kind::Label:
            return "Label";
        case Kind::TextBox:
            return "TextBox";
        case Kind::CommandButton:
            return "CommandButton";
        case Kind::Form:
            return "Form";
        case Kind::Image:
            return "Image";
    }
    return "unknown";
}

Form::Form(Description description) : description_(std::move(description)) {
    texts_.reserve(description_.controls.size());
    for (const Control& c : description_.controls) texts_.push_back(c.text.value_or(String()));
}

const Control* Form::find(std::string_view name) const {
    for (const Control& c : description_.controls)
        if (c.name == name) return &c;
    return nullptr;
}

const Control* Form::find(int number) const {
    for (const Control& c : description_.controls)
        if (c.number == number) return &c;
    return nullptr;
}

namespace {

// Control names are a few characters: a plain loop beats a call to memcmp per control.
bool sameName(const std::string& a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < b.size(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

}  // namespace

std::size_t Form::textSlot(std::string_view name) const {
    for (std::size_t i = 0; i < description_.controls.size(); ++i) {
        const Control& c = description_.controls[i];
        if (sameName(c.name, name)) {
            if (c.kind != Kind::TextBox) break;
            return i;
        }
    }
    throw std::invalid_argument("no text box named " + std::string(name));
}

void Form::TextLock::lock() noexcept {
    while (held_.test_and_set(std::memory_order_acquire))
        while (held_.test(std::memory_order_relaxed)) std::this_thread::yield();
}

String Form::text(std::string_view name) const {
    const std::size_t slot = textSlot(name);
    std::lock_guard lock(textLock_);
    return texts_[slot];
}

void Form::setText(std::string_view name, String value) {
    const std::size_t slot = textSlot(name);
    {
        std::lock_guard lock(textLock_);
        std::swap(texts_[slot], value);
        ++revision_;
    }
    // value now holds the old text, released here, outside the lock.
}

std::uint64_t Form::textRevision() const {
    std::lock_guard lock(textLock_);
    return revision_;
}

}  // namespace forms
