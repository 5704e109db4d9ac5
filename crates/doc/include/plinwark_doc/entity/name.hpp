#pragma once
// Name: the text of a table entry an entity refers to by name (its layer,
// linetype and plot style).
//
// Names are interned: each distinct text is stored once, for the life of the
// program, and a Name is one pointer to it. A million entities on layer
// "Walls" therefore share one copy of "Walls", copying a Name copies a
// pointer, and two names are equal exactly when they point at the same text.
// The texts are never freed; there are as many as there are distinct names
// the program has met, which is the number of table entries of the drawings
// it opened.
//
// A Name reads like a string: it compares with std::string, std::string_view
// and C strings (by text, byte for byte, as std::string does), converts to
// std::string_view and const std::string&, and is assigned from text.
// Interning is thread-safe.

#include <compare>
#include <cstddef>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

namespace plinwark_doc::entity {

namespace name_detail {

// The texts of the names every new entity starts with. They are the table's
// own entries for these texts, so a default entity interns nothing. Where
// the standard library's string is usable in constant expressions they are
// constant-initialized; elsewhere (clang with this library) they are
// initialized before main, and a Name made earlier only holds their address.
inline const std::string EMPTY{};
inline const std::string ZERO{"0"};
inline const std::string BY_LAYER{"ByLayer"};

// The stored text equal to `text`, stored first when new.
[[nodiscard]] const std::string* intern(std::string_view text);

}  // namespace name_detail

class Name {
public:
    // The empty name.
    Name() noexcept : text_(&name_detail::EMPTY) {}
    Name(std::string_view text) : text_(name_detail::intern(text)) {}
    Name(const std::string& text) : Name(std::string_view(text)) {}
    Name(const char* text) : Name(std::string_view(text)) {}

    // Layer "0", and "ByLayer", without a look-up.
    [[nodiscard]] static Name zero() noexcept { return Name(&name_detail::ZERO); }
    [[nodiscard]] static Name by_layer() noexcept { return Name(&name_detail::BY_LAYER); }

    Name& operator=(std::string_view text) {
        if (*text_ != text) text_ = name_detail::intern(text);
        return *this;
    }
    Name& operator=(const std::string& text) { return *this = std::string_view(text); }
    Name& operator=(const char* text) { return *this = std::string_view(text); }

    [[nodiscard]] const std::string& str() const noexcept { return *text_; }
    [[nodiscard]] std::string_view view() const noexcept { return *text_; }
    operator const std::string&() const noexcept { return *text_; }
    operator std::string_view() const noexcept { return *text_; }

    [[nodiscard]] const char* c_str() const noexcept { return text_->c_str(); }
    [[nodiscard]] const char* data() const noexcept { return text_->data(); }
    [[nodiscard]] std::size_t size() const noexcept { return text_->size(); }
    [[nodiscard]] bool empty() const noexcept { return text_->empty(); }
    [[nodiscard]] auto begin() const noexcept { return text_->begin(); }
    [[nodiscard]] auto end() const noexcept { return text_->end(); }

    friend bool operator==(Name a, Name b) noexcept { return a.text_ == b.text_; }
    friend bool operator==(Name a, std::string_view b) noexcept { return *a.text_ == b; }
    friend bool operator==(Name a, const std::string& b) noexcept { return *a.text_ == b; }
    friend bool operator==(Name a, const char* b) noexcept { return *a.text_ == b; }

    friend std::strong_ordering operator<=>(Name a, Name b) noexcept { return a.view() <=> b.view(); }
    friend std::strong_ordering operator<=>(Name a, std::string_view b) noexcept { return a.view() <=> b; }
    friend std::strong_ordering operator<=>(Name a, const std::string& b) noexcept {
        return a.view() <=> std::string_view(b);
    }
    friend std::strong_ordering operator<=>(Name a, const char* b) noexcept { return a.view() <=> std::string_view(b); }

    // Writes the text.
    friend std::ostream& operator<<(std::ostream& os, Name n);

private:
    explicit Name(const std::string* text) noexcept : text_(text) {}

    const std::string* text_;
};

}  // namespace plinwark_doc::entity

template <>
struct std::hash<plinwark_doc::entity::Name> {
    std::size_t operator()(plinwark_doc::entity::Name n) const noexcept {
        return std::hash<std::string_view>{}(n.view());
    }
};
