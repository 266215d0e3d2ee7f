#include "text.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <limits>
#include <new>
#include <stdexcept>
#include <system_error>

#include "error.h"

namespace forms {

// ---- String

// A fixed-capacity character array shared by every String made from it. `used` only grows,
// and characters below it never change: a String is a prefix of its buffer, so appending
// behind the used part leaves every String already made valid, on any thread. A buffer is
// never reallocated; a String that cannot append in place gets a new buffer.
struct String::Buffer {
    explicit Buffer(std::size_t room) : capacity(room) {}

    char16_t* chars() { return reinterpret_cast<char16_t*>(this + 1); }

    std::atomic<std::size_t> used{0};
    const std::size_t capacity;
};

std::shared_ptr<String::Buffer> String::allocate(std::size_t capacity) {
    // The characters follow the header in the same allocation.
    static_assert(sizeof(Buffer) % alignof(char16_t) == 0);
    void* raw = ::operator new(sizeof(Buffer) + capacity * sizeof(char16_t));
    Buffer* buffer = new (raw) Buffer(capacity);
    return std::shared_ptr<Buffer>(buffer, [](Buffer* b) {
        b->~Buffer();
        ::operator delete(b);
    });
}

String::String(std::shared_ptr<Buffer> buffer, std::size_t length)
    : buffer_(std::move(buffer)), length_(length) {}

String::String(std::u16string_view text) {
    if (text.empty()) return;
    buffer_ = allocate(text.size());
    std::copy(text.begin(), text.end(), buffer_->chars());
    buffer_->used.store(text.size(), std::memory_order_relaxed);
    length_ = text.size();
}

std::u16string_view String::view() const {
    if (!buffer_) return {};
    return {buffer_->chars(), length_};
}

String vbaStrCat(const String& left, const String& right) {
    if (right.length_ == 0) return left;
    if (left.length_ == 0) return right;
    const std::size_t length = left.length_ + right.length_;
    String::Buffer& buffer = *left.buffer_;
    if (length <= buffer.capacity) {
        // Claim the room behind left only if left ends where the used part ends; whoever
        // claimed it first owns it, and everyone else copies.
        std::size_t expected = left.length_;
        if (buffer.used.compare_exchange_strong(expected, length, std::memory_order_acq_rel)) {
            std::copy_n(right.view().data(), right.length_, buffer.chars() + left.length_);
            return String(left.buffer_, length);
        }
    }
    // Doubling keeps a chain of appends linear in the characters appended.
    std::shared_ptr<String::Buffer> grown = String::allocate(std::max<std::size_t>(2 * length, 16));
    char16_t* out = grown->chars();
    out = std::copy_n(left.view().data(), left.length_, out);
    std::copy_n(right.view().data(), right.length_, out);
    grown->used.store(length, std::memory_order_relaxed);
    return String(std::move(grown), length);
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

String integerText(std::int64_t value) {
    char digits[24];
    const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    char16_t text[24];
    std::copy(static_cast<const char*>(digits), end, text);
    return String(std::u16string_view(text, static_cast<std::size_t>(end - digits)));
}

// A double rounded to `significant` digits: plain when its decimal exponent is at least -5
// and below `significant`, scientific otherwise; trailing zeros dropped.
String realText(double value, int significant) {
    const char16_t point = decimalSeparator();
    char16_t text[48];
    std::size_t n = 0;
    const auto put = [&](char16_t c) { text[n++] = c; };
    const auto done = [&] { return String(std::u16string_view(text, n)); };

    if (value == 0) return String(u"0");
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

}  // namespace

String vbaStrI2(std::int16_t value) { return integerText(value); }

String vbaStrVarVal(const Variant& value) {
    switch (value.type()) {
        case VT_EMPTY:
            return String();
        case VT_I2:
            return integerText(value.iVal);
        case VT_I4:
            return integerText(value.lVal);
        case VT_BOOL:
            return integerText(value.boolVal);
        case VT_R4:
            return realText(value.fltVal, 7);
        case VT_R8:
            return realText(value.dblVal, 15);
    }
    throw std::logic_error("no text for a Variant of tag " + std::to_string(value.vt));
}

void setDecimalSeparator(char16_t c) noexcept { separator.store(c, std::memory_order_relaxed); }

char16_t decimalSeparator() noexcept { return separator.load(std::memory_order_relaxed); }

}  // namespace forms
