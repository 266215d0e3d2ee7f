#include "text.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstring>
#include <new>
#include <stdexcept>
#include <system_error>
#include <type_traits>
#include <utility>

#include "error.h"

namespace forms {

// ---- String

String::Buffer* String::allocate(std::size_t capacity) {
    static_assert(std::is_trivially_destructible_v<Buffer>);
    static_assert(sizeof(Buffer) % alignof(char16_t) == 0);
    void* raw = ::operator new(sizeof(Buffer) + capacity * sizeof(char16_t));
    return new (raw) Buffer(capacity);
}

void String::destroy(Buffer* buffer) noexcept {
    buffer->~Buffer();
    ::operator delete(buffer);
}

String::String(std::u16string_view text) {
    if (text.empty()) return;
    buffer_ = allocate(text.size());
    std::copy(text.begin(), text.end(), buffer_->chars());
    buffer_->used.store(text.size(), std::memory_order_relaxed);
    length_ = text.size();
}

namespace {

// Copies n characters; the few of a typical append without a call to memmove.
void copyChars(const char16_t* from, std::size_t n, char16_t* to) {
    constexpr std::size_t k = sizeof(char16_t);
    if (n >= 8) {
        std::memcpy(to, from, n * k);
    } else if (n >= 4) {  // two overlapping blocks of four
        std::memcpy(to, from, 4 * k);
        std::memcpy(to + n - 4, from + n - 4, 4 * k);
    } else if (n >= 2) {
        std::memcpy(to, from, 2 * k);
        std::memcpy(to + n - 2, from + n - 2, 2 * k);
    } else if (n == 1) {
        *to = *from;
    }
}

}  // namespace

String String::number(std::u16string_view text) {
    if (text.size() > kInline) return String(text);
    String out;
    copyChars(text.data(), text.size(), out.inline_);
    out.length_ = text.size();
    return out;
}

String String::integer(std::int64_t value) {
    std::uint64_t magnitude =
        value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    std::size_t digits = 1;
    for (std::uint64_t rest = magnitude / 10; rest != 0; rest /= 10) ++digits;
    const std::size_t length = digits + (value < 0 ? 1 : 0);
    String out;
    char16_t* text = out.inline_;
    std::u16string longer;
    if (length > kInline) {
        longer.resize(length);
        text = longer.data();
    }
    if (value < 0) text[0] = u'-';
    for (std::size_t i = length; i-- > length - digits; magnitude /= 10)
        text[i] = static_cast<char16_t>(u'0' + magnitude % 10);
    if (length > kInline) return String(longer);
    out.length_ = length;
    return out;
}

std::u16string_view String::view() const {
    if (!buffer_) return {inline_, length_};
    return {buffer_->chars(), length_};
}

bool String::appendInPlace(const String& left, std::u16string_view right) {
    const std::size_t length = left.length_ + right.size();
    if (!left.buffer_ || length > left.buffer_->capacity) return false;
    // Claim the room behind left only if left ends where the used part ends; whoever claimed
    // it first owns it, and everyone else copies.
    Buffer& buffer = *left.buffer_;
    std::size_t expected = left.length_;
    if (!buffer.used.compare_exchange_strong(expected, length, std::memory_order_acq_rel))
        return false;
    copyChars(right.data(), right.size(), buffer.chars() + left.length_);
    return true;
}

String String::append(const String& left, std::u16string_view right) {
    const std::size_t length = left.length_ + right.size();
    if (appendInPlace(left, right)) {
        retain(left.buffer_);
        return String(left.buffer_, length);
    }
    // Doubling keeps a chain of appends linear in the characters appended.
    Buffer* grown = allocate(std::max<std::size_t>(2 * length, 16));
    copyChars(left.view().data(), left.length_, grown->chars());
    copyChars(right.data(), right.size(), grown->chars() + left.length_);
    grown->used.store(length, std::memory_order_relaxed);
    return String(grown, length);
}

String String::append(String&& left, std::u16string_view right) {
    if (!appendInPlace(left, right)) return append(std::as_const(left), right);
    const std::size_t length = left.length_ + right.size();
    Buffer* buffer = std::exchange(left.buffer_, nullptr);
    left.length_ = 0;
    return String(buffer, length);
}

String vbaStrCat(const String& left, const String& right) {
    if (right.length_ == 0) return left;
    if (left.length_ == 0) return right;
    return String::append(left, right.view());
}

String vbaStrCat(const String& left, const char16_t* right) {
    const std::u16string_view text(right);
    if (text.empty()) return left;
    return String::append(left, text);
}

String vbaStrCat(String&& left, const String& right) {
    if (right.length_ == 0) return std::move(left);
    if (left.length_ == 0) return right;
    return String::append(std::move(left), right.view());
}

String vbaStrCat(String&& left, const char16_t* right) {
    const std::u16string_view text(right);
    if (text.empty()) return std::move(left);
    return String::append(std::move(left), text);
}

// ---- UTF-8

namespace {

constexpr char16_t kReplacement = u'\uFFFD';

void appendUtf16(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out += static_cast<char16_t>(c);
    } else {
        c -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (c >> 10));
        out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    }
}

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

String String::fromUtf8(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        if (lead < 0x80) {
            out += static_cast<char16_t>(lead);
            ++i;
            continue;
        }
        // The sequence length and the allowed range of the second byte, which rules out
        // overlong forms, surrogates and values beyond U+10FFFF.
        std::size_t length = 0;
        unsigned char low = 0x80, high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        }
        if (length == 0) {
            out += kReplacement;
            ++i;
            continue;
        }
        char32_t c = lead & (0x7F >> length);
        std::size_t taken = 1;
        for (; taken < length && i + taken < utf8.size(); ++taken) {
            const auto b = static_cast<unsigned char>(utf8[i + taken]);
            if (b < low || b > high) break;
            c = (c << 6) | (b & 0x3F);
            low = 0x80;
            high = 0xBF;
        }
        // A broken sequence becomes one replacement for the bytes it had so far.
        if (taken < length)
            out += kReplacement;
        else
            appendUtf16(out, c);
        i += taken;
    }
    return String(out);
}

std::string String::toUtf8() const {
    const std::u16string_view text = view();
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            appendUtf8(out, 0x10000 + ((char32_t(c) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            appendUtf8(out, kReplacement);  // a lone surrogate
        } else {
            appendUtf8(out, c);
        }
    }
    return out;
}

// ---- Text to number

namespace {

// Reads a text with every blank, tab and line feed taken out. Characters outside ASCII read
// as '\0', which no number contains.
class Scanner {
  public:
    explicit Scanner(std::u16string_view text) : text_(text) { skipBlanks(); }

    char peek() const {
        if (pos_ >= text_.size() || text_[pos_] >= 0x80) return '\0';
        return static_cast<char>(text_[pos_]);
    }
    void advance() {
        ++pos_;
        skipBlanks();
    }

  private:
    void skipBlanks() {
        while (pos_ < text_.size() &&
               (text_[pos_] == u' ' || text_[pos_] == u'\t' || text_[pos_] == u'\n'))
            ++pos_;
    }

    std::u16string_view text_;
    std::size_t pos_ = 0;
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

int digitValue(char c, int base) {
    int d = -1;
    if (c >= '0' && c <= '9') d = c - '0';
    if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    return d < base ? d : -1;
}

// The digits after "&H" or "&O": up to 16 bits read as a signed 16-bit value, up to 32 bits
// as a signed 32-bit value.
double radixNumber(Scanner& in, int base) {
    std::uint64_t value = 0;
    bool tooLarge = false;
    for (int d; (d = digitValue(in.peek(), base)) >= 0; in.advance()) {
        value = value * base + d;
        if (value > 0xFFFFFFFFu) {
            tooLarge = true;
            value = 0;  // keeps reading the run without wrapping
        }
    }
    if (tooLarge) throw RuntimeError::overflow();
    if (value <= 0xFFFF) return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

// The decimal number of `digits` with the point after the first `point` of them, times
// 10^exponent: the nearest double, error 6 beyond the double range, 0 below it.
double decimalNumber(const std::string& digits, std::int64_t point, std::int64_t exponent) {
    const std::size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) return 0.0;
    const std::size_t last = digits.find_last_not_of('0');
    // The power of ten of the leading digit; far outside the double range needs no conversion.
    const std::int64_t magnitude = point - static_cast<std::int64_t>(first) - 1 + exponent;
    if (magnitude > 400) throw RuntimeError::overflow();
    if (magnitude < -400) return 0.0;

    // The significant digits as an integer and a power of ten, for from_chars, which reads
    // "." whatever the locale.
    std::string number(digits, first, last - first + 1);
    number += 'e';
    number += std::to_string(point - static_cast<std::int64_t>(last) - 1 + exponent);
    double value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    (void)end;
    if (error == std::errc::result_out_of_range) {
        if (magnitude > 0) throw RuntimeError::overflow();
        return 0.0;
    }
    return value;
}

}  // namespace

double rtcR8ValFromBstr(const String& text) {
    Scanner in(text.view());
    if (in.peek() == '&') {
        in.advance();
        const char kind = in.peek();
        in.advance();
        if (kind == 'H' || kind == 'h') return radixNumber(in, 16);
        if (kind == 'O' || kind == 'o') return radixNumber(in, 8);
        return 0.0;
    }

    bool negative = false;
    if (in.peek() == '+' || in.peek() == '-') {
        negative = in.peek() == '-';
        in.advance();
    }
    std::string digits;
    for (; isDigit(in.peek()); in.advance()) digits += in.peek();
    const auto point = static_cast<std::int64_t>(digits.size());
    if (in.peek() == '.') {
        in.advance();
        for (; isDigit(in.peek()); in.advance()) digits += in.peek();
    }
    if (digits.empty()) return 0.0;

    // An exponent needs a digit after its marker and sign; otherwise the number ends before
    // the marker.
    std::int64_t exponent = 0;
    const char marker = in.peek();
    if (marker == 'E' || marker == 'e' || marker == 'D' || marker == 'd') {
        Scanner ahead = in;
        ahead.advance();
        bool negativeExponent = false;
        if (ahead.peek() == '+' || ahead.peek() == '-') {
            negativeExponent = ahead.peek() == '-';
            ahead.advance();
        }
        if (isDigit(ahead.peek())) {
            constexpr std::int64_t kSaturated = 1'000'000'000;  // far beyond any double
            for (; isDigit(ahead.peek()); ahead.advance())
                exponent = std::min(exponent * 10 + (ahead.peek() - '0'), kSaturated);
            if (negativeExponent) exponent = -exponent;
        }
    }

    const double value = decimalNumber(digits, point, exponent);
    if (value == 0) return 0.0;  // +0, whatever the sign
    return negative ? -value : value;
}

// ---- Number to text

namespace {

std::atomic<char16_t> separator{u'.'};

// The characters of a number text, made on the stack.
struct NumberChars {
    char16_t text[48];
    std::size_t size = 0;

    void put(char16_t c) { text[size++] = c; }
    std::u16string_view view() const { return {text, size}; }
};

// A double rounded to `significant` digits: plain when its decimal exponent is at least -5
// and below `significant`, scientific otherwise; trailing zeros dropped.
NumberChars realText(double value, int significant) {
    const char16_t point = decimalSeparator();
    NumberChars out;
    const auto put = [&](char16_t c) { out.put(c); };
    const auto done = [&] { return out; };

    if (value == 0) {
        put(u'0');
        return done();
    }
    if (std::signbit(value)) put(u'-');
    if (std::isinf(value)) {
        for (char16_t c : std::u16string_view(u"1.#INF")) put(c == u'.' ? point : c);
        return done();
    }
    if (std::isnan(value)) {
        for (char16_t c : std::u16string_view(u"1.#QNAN")) put(c == u'.' ? point : c);
        return done();
    }

    // "d.ddde+XX": the rounded digits and the exponent of the rounded value.
    char scientific[40];
    const char* end = std::to_chars(scientific, scientific + sizeof scientific, std::fabs(value),
                                    std::chars_format::scientific, significant - 1)
                          .ptr;
    const char* e = std::find(static_cast<const char*>(scientific), end, 'e');
    char digits[24];
    std::size_t count = 0;
    for (const char* p = scientific; p < e; ++p)
        if (*p != '.') digits[count++] = *p;
    while (count > 1 && digits[count - 1] == '0') --count;
    int exponent = 0;
    std::from_chars(e + 2, end, exponent);
    if (e[1] == '-') exponent = -exponent;

    if (exponent >= -5 && exponent < significant) {
        if (exponent < 0) {
            put(u'0');
            put(point);
            for (int i = -1; i > exponent; --i) put(u'0');
            for (std::size_t i = 0; i < count; ++i) put(static_cast<char16_t>(digits[i]));
        } else {
            const auto whole = static_cast<std::size_t>(exponent) + 1;
            for (std::size_t i = 0; i < whole; ++i)
                put(i < count ? static_cast<char16_t>(digits[i]) : u'0');
            if (count > whole) {
                put(point);
                for (std::size_t i = whole; i < count; ++i) put(static_cast<char16_t>(digits[i]));
            }
        }
        return done();
    }

    put(static_cast<char16_t>(digits[0]));
    if (count > 1) {
        put(point);
        for (std::size_t i = 1; i < count; ++i) put(static_cast<char16_t>(digits[i]));
    }
    put(u'E');
    put(exponent < 0 ? u'-' : u'+');
    const int magnitude = std::abs(exponent);
    if (magnitude < 10) put(u'0');
    char power[8];
    const char* powerEnd = std::to_chars(power, power + sizeof power, magnitude).ptr;
    for (const char* p = power; p < powerEnd; ++p) put(static_cast<char16_t>(*p));
    return done();
}

// Whole numbers with no more digits than are kept (every entry of the searches) are their
// integer digits; the rest as realText has them.
bool isShortWhole(double value, int significant) {
    constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    return std::fabs(value) < kPowersOfTen[significant] && std::trunc(value) == value;
}

}  // namespace

String vbaStrI2(std::int16_t value) { return String::integer(value); }

String vbaStrVarVal(const Variant& value) {
    switch (value.type()) {
        case VT_EMPTY:
            return String();
        case VT_I2:
            return String::integer(value.iVal);
        case VT_I4:
            return String::integer(value.lVal);
        case VT_BOOL:
            return String::integer(value.boolVal);
        case VT_R4:
            if (isShortWhole(value.fltVal, 7)) return String::integer(std::int64_t(value.fltVal));
            return String::number(realText(value.fltVal, 7).view());
        case VT_R8:
            if (isShortWhole(value.dblVal, 15)) return String::integer(std::int64_t(value.dblVal));
            return String::number(realText(value.dblVal, 15).view());
    }
    throw std::logic_error("no text for a Variant of tag " + std::to_string(value.vt));
}

void setDecimalSeparator(char16_t c) noexcept { separator.store(c, std::memory_order_relaxed); }

char16_t decimalSeparator() noexcept { return separator.load(std::memory_order_relaxed); }

}  // namespace forms
