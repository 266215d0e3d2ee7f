// Form: a live window of the runtime, independent of any GUI toolkit. It holds the window's
// stored properties and its controls (by stored order, number and name) and the current Text
// of every TextBox. Text get and put are safe to call from a handler's worker thread while a
// host reads the texts.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "text.h"

namespace forms {

enum class Kind : std::uint8_t {
    Label = 0x01,
    TextBox = 0x02,
    CommandButton = 0x04,
    Form = 0x0D,
    Image = 0x18,
};

const char* kindName(Kind kind);

// Left, top, width and height in twips, from the top-left corner of the client area.
struct Rect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

// The window's own stored properties; absent ones are not stored.
struct WindowProperties {
    std::string name;
    std::optional<String> caption;                      // 0x01
    std::optional<std::uint32_t> backColor;             // 0x03
    std::optional<std::array<std::uint8_t, 4>> prop19;  // 0x19
    std::optional<std::array<std::uint8_t, 4>> prop23;  // 0x23
    std::optional<String> prop24;                       // 0x24
    std::optional<Rect> clientArea;                     // 0x35
    std::optional<std::uint8_t> startUpPosition;        // 0x46
};

// One control with its stored properties; absent ones keep their kind's default.
struct Control {
    std::uint8_t number = 0;
    std::string name;
    Kind kind = Kind::Label;
    std::optional<Rect> position;
    std::optional<std::int16_t> tabIndex;
    std::optional<String> caption;
    std::optional<String> text;                        // the stored (initial) Text
    std::optional<std::uint8_t> multiLine;             // stored byte, 0xFF for true
    std::optional<std::vector<std::uint8_t>> picture;  // JPEG bytes, SOI to EOI

    bool isMultiLine() const { return multiLine.value_or(0) != 0; }
};

// A whole stored window description.
struct Description {
    std::array<std::uint8_t, 16> windowId1{};
    std::array<std::uint8_t, 16> windowId2{};
    WindowProperties window;
    std::vector<Control> controls;  // stored order
};

class Form {
  public:
    explicit Form(Description description);

    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    const WindowProperties& window() const { return description_.window; }
    std::span<const Control> controls() const { return description_.controls; }
    const Description& description() const { return description_; }

    // nullptr when there is no such control.
    const Control* find(std::string_view name) const;
    const Control* find(int number) const;

    // Text get and put of a TextBox; std::invalid_argument for any other name.
    String text(std::string_view name) const;
    void setText(std::string_view name, String value);

    // Counts every Text put, so a host can tell that something changed.
    std::uint64_t textRevision() const;

  private:
    // Guards the texts: held only to copy or swap one String, so waiting spins.
    class TextLock {
      public:
        void lock() noexcept;
        void unlock() noexcept { held_.clear(std::memory_order_release); }

      private:
        std::atomic_flag held_;
    };

    std::size_t textSlot(std::string_view name) const;

    Description description_;
    std::vector<String> texts_;  // by stored order; empty for controls without Text
    mutable TextLock textLock_;
    std::uint64_t revision_ = 0;
};

}  // namespace forms
