// String, the runtime's text value (UTF-16), and the text <-> number conversions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "variant.h"

namespace forms {

// An immutable UTF-16 text that shares its buffer. Concatenating onto a String that ends
// where its buffer's used part ends appends in place (the bytes before never change), so
// "read the whole text, concatenate, write it back" costs the appended part, not the whole.
// Copies are cheap. Distinct Strings may be used from different threads.
class String {
  public:
    String() = default;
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

  private:
    struct Buffer;
    String(std::shared_ptr<Buffer> buffer, std::size_t length);
    // A new, empty buffer with room for `capacity` characters.
    static std::shared_ptr<Buffer> allocate(std::size_t capacity);

    std::shared_ptr<Buffer> buffer_;
    std::size_t length_ = 0;
};

String vbaStrCat(const String& left, const String& right);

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
