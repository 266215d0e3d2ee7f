#include "window_source.h"

#include <charconv>
#include <limits>
#include <map>
#include <set>

namespace describe {

SourceError::SourceError(std::size_t line, const std::string& message)
    : std::runtime_error("line " + std::to_string(line) + ": " + message), line_(line) {}

namespace {

struct Token {
    std::string text;
    bool quoted = false;
};

// Splits a line into words and quoted texts; a '#' outside quotes ends the line.
std::vector<Token> tokenize(std::string_view line, std::size_t lineNumber) {
    std::vector<Token> tokens;
    std::size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '#') {
            break;
        } else if (c == '"') {
            Token t{"", true};
            ++i;
            for (;;) {
                if (i >= line.size())
                    throw SourceError(lineNumber, "a text misses its closing quote");
                const char d = line[i++];
                if (d == '"') break;
                if (d == '\\') {
                    if (i >= line.size() || (line[i] != '"' && line[i] != '\\'))
                        throw SourceError(lineNumber, "only \\\" and \\\\ are escapes in a text");
                    t.text += line[i++];
                } else {
                    t.text += d;
                }
            }
            tokens.push_back(std::move(t));
        } else {
            Token t;
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' &&
                   line[i] != '#' && line[i] != '"')
                t.text += line[i++];
            tokens.push_back(std::move(t));
        }
    }
    return tokens;
}

class Parser {
  public:
    Parser(std::size_t line, const std::vector<Token>& tokens) : line_(line), tokens_(tokens) {}

    [[noreturn]] void fail(const std::string& message) const { throw SourceError(line_, message); }

    const std::string& key() const { return tokens_[0].text; }

    void expectCount(std::size_t values) const {
        if (tokens_.size() != values + 1)
            fail(key() + " takes " + std::to_string(values) + " value" + (values == 1 ? "" : "s"));
    }

    const std::string& word(std::size_t i) const {
        if (tokens_[i].quoted) fail(key() + " takes a number or a word here, not a text");
        return tokens_[i].text;
    }

    forms::String text(std::size_t i) const {
        if (!tokens_[i].quoted) fail(key() + " takes a text in double quotes");
        return forms::String::fromUtf8(tokens_[i].text);
    }

    template <typename T>
    T integer(std::size_t i) const {
        std::string_view s = word(i);
        bool negative = false;
        if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
            negative = s[0] == '-';
            s.remove_prefix(1);
        }
        int base = 10;
        if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
            base = 16;
            s.remove_prefix(2);
        }
        std::uint64_t magnitude = 0;
        const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), magnitude, base);
        if (s.empty() || ec != std::errc() || end != s.data() + s.size())
            fail(key() + ": \"" + tokens_[i].text + "\" is not a number");
        const auto value = static_cast<std::int64_t>(magnitude) * (negative ? -1 : 1);
        if (magnitude > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) ||
            value < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
            value > static_cast<std::int64_t>(std::numeric_limits<T>::max()))
            fail(key() + ": " + tokens_[i].text + " is out of range");
        return static_cast<T>(value);
    }

    forms::Rect rect() const {
        expectCount(4);
        return {integer<std::int32_t>(1), integer<std::int32_t>(2), integer<std::int32_t>(3),
                integer<std::int32_t>(4)};
    }

    std::array<std::uint8_t, 4> fourBytes() const {
        expectCount(4);
        std::array<std::uint8_t, 4> bytes{};
        for (std::size_t i = 0; i < 4; ++i) {
            const std::string& w = word(i + 1);
            std::uint8_t b = 0;
            const auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), b, 16);
            if (w.size() != 2 || ec != std::errc() || end != w.data() + w.size())
                fail(key() + " takes four bytes as two hexadecimal digits each");
            bytes[i] = b;
        }
        return bytes;
    }

    // {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}, stored as a GUID is: the first three groups
    // little-endian, the last two as written.
    std::array<std::uint8_t, 16> guid() const {
        expectCount(1);
        const std::string& w = word(1);
        const char* fmt = "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}";
        if (w.size() != std::char_traits<char>::length(fmt))
            fail(key() + " takes an identifier written " + fmt);
        std::vector<std::uint8_t> digits;
        for (std::size_t i = 0; i < w.size(); ++i) {
            if (fmt[i] != 'X') {
                if (w[i] != fmt[i]) fail(key() + " takes an identifier written " + fmt);
                continue;
            }
            std::uint8_t v = 0;
            const auto [end, ec] = std::from_chars(&w[i], &w[i] + 1, v, 16);
            if (ec != std::errc()) fail(key() + " takes an identifier written " + fmt);
            (void)end;
            digits.push_back(v);
        }
        std::array<std::uint8_t, 16> bytes{};
        for (std::size_t i = 0; i < 16; ++i)
            bytes[i] = static_cast<std::uint8_t>(digits[2 * i] << 4 | digits[2 * i + 1]);
        std::swap(bytes[0], bytes[3]);
        std::swap(bytes[1], bytes[2]);
        std::swap(bytes[4], bytes[5]);
        std::swap(bytes[6], bytes[7]);
        return bytes;
    }

  private:
    std::size_t line_;
    const std::vector<Token>& tokens_;
};

forms::Kind kindOf(const Parser& p, const std::string& name) {
    static const std::map<std::string, forms::Kind, std::less<>> kinds = {
        {"Label", forms::Kind::Label},
        {"TextBox", forms::Kind::TextBox},
        {"CommandButton", forms::Kind::CommandButton},
        {"Image", forms::Kind::Image},
    };
    const auto it = kinds.find(name);
    if (it == kinds.end())
        p.fail("\"" + name + "\" is no kind of control (Label, TextBox, CommandButton, Image)");
    return it->second;
}

void windowValue(const Parser& p, forms::Description& d) {
    forms::WindowProperties& w = d.window;
    const std::string& key = p.key();
    if (key == "Identifier1") {
        d.windowId1 = p.guid();
    } else if (key == "Identifier2") {
        d.windowId2 = p.guid();
    } else if (key == "Caption") {
        p.expectCount(1);
        w.caption = p.text(1);
    } else if (key == "BackColor") {
        p.expectCount(1);
        w.backColor = p.integer<std::uint32_t>(1);
    } else if (key == "Property19") {
        w.prop19 = p.fourBytes();
    } else if (key == "Property23") {
        w.prop23 = p.fourBytes();
    } else if (key == "Property24") {
        p.expectCount(1);
        w.prop24 = p.text(1);
    } else if (key == "ClientArea") {
        w.clientArea = p.rect();
    } else if (key == "StartUpPosition") {
        p.expectCount(1);
        w.startUpPosition = p.integer<std::uint8_t>(1);
    } else {
        p.fail("\"" + key + "\" is no value of a window");
    }
}

void controlValue(const Parser& p, forms::Control& c,
                  const std::optional<std::vector<std::uint8_t>>& picture, bool& pictureUsed) {
    const std::string& key = p.key();
    if (key == "Position") {
        c.position = p.rect();
    } else if (key == "TabIndex") {
        p.expectCount(1);
        c.tabIndex = p.integer<std::int16_t>(1);
    } else if (key == "Text") {
        p.expectCount(1);
        c.text = p.text(1);
    } else if (key == "Caption") {
        p.expectCount(1);
        c.caption = p.text(1);
    } else if (key == "MultiLine") {
        p.expectCount(1);
        const std::string& v = p.word(1);
        if (v != "true" && v != "false") p.fail("MultiLine is true or false");
        c.multiLine = static_cast<std::uint8_t>(v == "true" ? 0xFF : 0x00);
    } else if (key == "Picture") {
        p.expectCount(0);
        if (!picture) p.fail("Picture, but the compiler was given no picture");
        c.picture = *picture;
        pictureUsed = true;
    } else {
        p.fail("\"" + key + "\" is no value of a control");
    }
}

}  // namespace

forms::Description parseWindowSource(std::string_view source,
                                     const std::optional<std::vector<std::uint8_t>>& picture) {
    forms::Description d;
    bool haveWindow = false;
    bool pictureUsed = false;
    std::set<std::string> keys;  // of the current block, to refuse a value given twice
    std::size_t lineNumber = 0;
    while (!source.empty()) {
        ++lineNumber;
        const std::size_t eol = source.find('\n');
        const std::string_view line = source.substr(0, eol);
        source.remove_prefix(eol == std::string_view::npos ? source.size() : eol + 1);

        const std::vector<Token> tokens = tokenize(line, lineNumber);
        if (tokens.empty()) continue;
        const Parser p(lineNumber, tokens);
        if (tokens[0].quoted) p.fail("a line starts with a key, not a text");

        if (p.key() == "window") {
            if (haveWindow) p.fail("a source holds one window");
            p.expectCount(1);
            d.window.name = p.word(1);
            haveWindow = true;
            keys.clear();
        } else if (p.key() == "control") {
            if (!haveWindow) p.fail("the window comes before its controls");
            p.expectCount(3);
            forms::Control c;
            c.number = p.integer<std::uint8_t>(1);
            c.name = p.word(2);
            c.kind = kindOf(p, p.word(3));
            d.controls.push_back(std::move(c));
            keys.clear();
        } else {
            if (!haveWindow) p.fail("values come after the window line they belong to");
            if (!keys.insert(p.key()).second) p.fail(p.key() + " is given twice");
            if (d.controls.empty())
                windowValue(p, d);
            else
                controlValue(p, d.controls.back(), picture, pictureUsed);
        }
    }
    if (!haveWindow) throw SourceError(lineNumber, "the source holds no window");
    if (picture && !pictureUsed)
        throw SourceError(lineNumber, "the compiler was given a picture that no control uses");
    return d;
}

}  // namespace describe
