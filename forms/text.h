// String, the runtime's text value (UTF-16), and the text <-> number conversions.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "variant.h"

namespace forms {

// An immutable UTF-16 text that shares its buffer. Concatenating onto a String that ends
// where its buffer's used part ends appends in place (the bytes before never change), so
// "read the whole text, concatenate, write it back" costs the appended part, not the whole.
// Copies are cheap. Distinct Strings may be used from different threads. Number texts are
// short and held inline, in the String itself, with no buffer (a concatenation onto one makes
// a buffer, as onto any text without room).
class String {
  public:
    String() noexcept = default;
    String(const String& other) noexcept : buffer_(other.buffer_), length_(other.length_) {
        std::memcpy(inline_, other.inline_, sizeof inline_);
        retain(buffer_);
    }
    String(String&& other) noexcept : buffer_(other.buffer_), length_(other.length_) {
        std::memcpy(inline_, other.inline_, sizeof inline_);
        other.buffer_ = nullptr;
        other.length_ = 0;
    }
    String& operator=(const String& other) noexcept {
        if (this != &other) {
            retain(other.buffer_);
            release(buffer_);
            buffer_ = other.buffer_;
            length_ = other.length_;
            std::memcpy(inline_, other.inline_, sizeof inline_);
        }
        return *this;
    }
    String& operator=(String&& other) noexcept {
        if (this != &other) {
            release(buffer_);
            buffer_ = other.buffer_;
            length_ = other.length_;
            std::memcpy(inline_, other.inline_, sizeof inline_);
            other.buffer_ = nullptr;
            other.length_ = 0;
        }
        return *this;
    }
    ~String() { release(buffer_); }
    String(std::u16string_view text);  // NOLINT: implicit from literals is the point
    String(const char16_t* text) : String(std::u16string_view(text)) {}

    static String fromUtf8(std::string_view utf8);
    std::string toUtf8() const;

    std::u16string_view view() const;
    std::u16string str() const { return std::u16string(view()); }
    std::size_t size() const { return length_; }
    bool empty() const { return length_ == 0; }

    friend bool operator==(const String& a, const String& b) { return a.view() == b.view(); }

    // left & right (the runtime's concatenation).
    friend String vbaStrCat(const String& left, const String& right);
    // The same with a literal right side, which needs no String (and no allocation) of its own.
    friend String vbaStrCat(const String& left, const char16_t* right);
    String vbaStrCat(String&& left, const String& right);
    String vbaStrCat(String&& left, const char16_t* right);
    // The same onto a left side that is given up: its hold on the buffer passes to the result.
    friend String vbaStrCat(String&& left, const String& right);
    friend String vbaStrCat(String&& left, const char16_t* right);

  private:
    // A fixed-capacity character array shared by every String made from it, its characters
    // following this header in the same allocation. `used` only grows, and characters below it
    // never change: a String is a prefix of its buffer, so appending behind the used part
    // leaves every String already made valid, on any thread. A buffer is never reallocated; a
    // String that cannot append in place gets a new buffer.
    struct Buffer {
        explicit Buffer(std::size_t room) : capacity(room) {}

        char16_t* chars() { return reinterpret_cast<char16_t*>(this + 1); }

        std::atomic<int> owners{1};  // the Strings holding it
        std::atomic<std::size_t> used{0};
        const std::size_t capacity;
    };

    static void retain(Buffer* buffer) noexcept {
        if (buffer) buffer->owners.fetch_add(1, std::memory_order_relaxed);
    }
    static void release(Buffer* buffer) noexcept {
        if (!buffer) return;
        const bool last = buffer->owners.fetch_sub(1, std::memory_order_acq_rel) == 1;
        if (last) destroy(buffer);
    }
    static void destroy(Buffer* buffer) noexcept;

    // Takes over one owner count of `buffer`.
    String(Buffer* buffer, std::size_t length) noexcept : buffer_(buffer), length_(length) {}
    // A new, empty buffer with room for `capacity` characters, owned once.
    static Buffer* allocate(std::size_t capacity);
    // left followed by right: in place behind left when it can be, else in a new buffer.
    static String append(const String& left, std::u16string_view right);
    static String append(String&& left, std::u16string_view right);
    // Claims the room behind left in its buffer and copies right there; false when left does
    // not end where the buffer's used part ends, or there is no room.
    static bool appendInPlace(const String& left, std::u16string_view right);

    // The longest text held inline.
    static constexpr std::size_t kInline = 8;
    // The text inline when it fits, else in a buffer of its own.
    static String number(std::u16string_view text);
    // The decimal digits of an integer, written straight into the String when they fit.
    static String integer(std::int64_t value);
    friend String vbaStrI2(std::int16_t value);
    friend String vbaStrVarVal(const Variant& value);

    Buffer* buffer_ = nullptr;  // null for an empty or inline text
    std::size_t length_ = 0;
    char16_t inline_[kInline]{};  // the characters when there is no buffer
};

String vbaStrCat(const String& left, const String& right);
String vbaStrCat(const String& left, const char16_t* right);
String vbaStrCat(String&& left, const String& right);
String vbaStrCat(String&& left, const char16_t* right);

// Text to number by the runtime's rules: blanks, tabs and line feeds ignored, "&H"/"&O"
// prefixes, the longest numeric prefix, "." the only decimal point. Raises error 6 when out
// of range.
double rtcR8ValFromBstr(const String& text);

// Number to text.
String vbaStrI2(std::int16_t value);
String vbaStrVarVal(const Variant& value);

// The decimal separator of number-to-text; a host sets it once at start from the user's
// locale. Defaults to '.'.
void setDecimalSeparator(char16_t separator) noexcept;
char16_t decimalSeparator() noexcept;

}  // namespace forms
