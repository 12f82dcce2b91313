// The text of an identifier or a literal: its own string, or a reference to the text of a
// template's token.
//
// Every expansion copies the tokens of its templates into the output, several per generated
// line; a copy of a `std::string` is an out-of-line call, and an allocation for any name over
// 15 characters (`SerializeStructVariant`, `serialize_newtype_variant`). A template's tokens
// never change and a template lives in a `static const`, so a token copied from one refers to
// the template's text instead (see `Text::of_template`), and copies of it copy the reference.
// Nothing is shared between texts that can change: two threads only ever read a template.
#pragma once

#include <compare>
#include <cstddef>
#include <cstring>
#include <iosfwd>
#include <new>
#include <string>
#include <string_view>
#include <utility>

namespace tarvo::tokens {

class Text {
public:
    Text() { ::new (static_cast<void*>(&own_)) std::string(); }
    Text(std::string s) { ::new (static_cast<void*>(&own_)) std::string(std::move(s)); }
    Text(std::string_view s) { ::new (static_cast<void*>(&own_)) std::string(s); }
    Text(const char* s) { ::new (static_cast<void*>(&own_)) std::string(s); }
    // A shared text is copied and moved as its reference alone.
    Text(const Text& other) : shared_(other.shared_) {
        if (!shared_) ::new (static_cast<void*>(&own_)) std::string(other.own_);
    }
    Text(Text&& other) noexcept : shared_(other.shared_) {
        if (!shared_) ::new (static_cast<void*>(&own_)) std::string(std::move(other.own_));
    }
    Text& operator=(const Text& other) {
        if (this != &other) {
            Text copy(other);
            *this = std::move(copy);
        }
        return *this;
    }
    Text& operator=(Text&& other) noexcept {
        if (this != &other) {
            this->~Text();
            ::new (static_cast<void*>(this)) Text(std::move(other));
        }
        return *this;
    }
    ~Text() {
        if (!shared_) own_.~basic_string();
    }

    // A text that refers to `text`, which must outlive it and every copy of it: for the tokens
    // of a template, which lives as long as the process.
    static Text of_template(const Text& text) { return Text(&text.str()); }

    const std::string& str() const { return shared_ ? *shared_ : own_; }
    operator const std::string&() const { return str(); }
    operator std::string_view() const { return str(); }

    const char* data() const { return str().data(); }
    const char* c_str() const { return str().c_str(); }
    size_t size() const { return str().size(); }
    size_t length() const { return str().size(); }
    bool empty() const { return str().empty(); }
    char front() const { return str().front(); }
    char back() const { return str().back(); }
    char operator[](size_t i) const { return str()[i]; }
    std::string::const_iterator begin() const { return str().begin(); }
    std::string::const_iterator end() const { return str().end(); }

    friend bool operator==(const Text& a, std::string_view b) {
        const std::string& t = a.str();
        return t.size() == b.size() && (b.empty() || std::memcmp(t.data(), b.data(), b.size()) == 0);
    }
    friend bool operator==(const Text& a, const Text& b) { return a == std::string_view(b.str()); }
    friend bool operator==(const Text& a, const char* b) { return a == std::string_view(b); }
    friend bool operator==(const Text& a, const std::string& b) { return a == std::string_view(b); }
    friend std::strong_ordering operator<=>(const Text& a, const Text& b) { return a.str() <=> b.str(); }
    friend std::strong_ordering operator<=>(const Text& a, std::string_view b) {
        return std::string_view(a.str()) <=> b;
    }

    friend std::string operator+(const Text& a, const std::string& b) { return a.str() + b; }
    friend std::string operator+(const std::string& a, const Text& b) { return a + b.str(); }
    friend std::string operator+(std::string&& a, const Text& b) { return std::move(a) + b.str(); }
    friend std::string operator+(const Text& a, const char* b) { return a.str() + b; }
    friend std::string operator+(const char* a, const Text& b) { return a + b.str(); }
    friend std::string operator+(const Text& a, char b) { return a.str() + b; }
    friend std::string operator+(char a, const Text& b) { return a + b.str(); }

private:
    explicit Text(const std::string* shared) : shared_(shared) {}

    union {
        std::string own_;  // built only when not shared
    };
    const std::string* shared_ = nullptr;  // a template token's text
};

std::ostream& operator<<(std::ostream& out, const Text& text);

}  // namespace tarvo::tokens
