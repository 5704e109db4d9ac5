#pragma once
// Readers of the users' own linetype (.lin) and hatch pattern (.pat) files.
//
// Reading is forgiving: a bad definition is skipped with a warning naming its
// line and the rest of the text is still read. The readers never fail as a
// whole and keep no state; they work on text already read from the file.

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plinwark_doc/entity/table_parts.hpp"
#include "plinwark_doc/tables.hpp"

namespace plinwark_doc::library::files {

using entity::PatternLine;
using tables::Linetype;

// Limits of one file.
inline constexpr std::size_t MAX_ITEMS = 4096;
inline constexpr std::size_t MAX_ELEMENTS = 256;
inline constexpr std::size_t MAX_FAMILIES = 1024;
inline constexpr std::size_t MAX_DASHES = 256;
inline constexpr std::size_t MAX_LINE_CHARS = 4096;
inline constexpr std::size_t MAX_NAME_CHARS = 255;
inline constexpr std::size_t MAX_TEXT_CHARS = 255;
inline constexpr std::size_t MAX_DESCRIPTION_CHARS = 255;
inline constexpr double MAX_NUMBER = 1000000.0;
inline constexpr double MAX_ANGLE = 100000.0;
// Warnings kept with their line; one more says that the rest were dropped.
inline constexpr std::size_t MAX_WARNINGS = 100;

// A hatch pattern from a user's file; the name is upper case.
struct UserPattern {
    std::string name;
    std::string description;
    std::vector<PatternLine> lines;

    friend bool operator==(const UserPattern&, const UserPattern&) = default;
};

// The definitions of one file that were accepted, in file order, and the
// warnings about the rest.
template <class T>
struct Parsed {
    std::vector<T> items;
    std::vector<std::string> warnings;

    // Records "line {line}: {message}" while fewer than 100 warnings are
    // kept; the 101st becomes "more problems not listed" and later ones are
    // dropped.
    void warn(std::size_t line, std::string_view message);
};

extern template struct Parsed<Linetype>;
extern template struct Parsed<UserPattern>;

[[nodiscard]] Parsed<Linetype> parse_lin(std::string_view text);
[[nodiscard]] Parsed<UserPattern> parse_pat(std::string_view text);

// The name and description of a definition line, given the text after its
// asterisk, or the problem with it.
[[nodiscard]] std::expected<std::pair<std::string, std::string>, std::string> header(std::string_view text);

// The text, trimmed, as a decimal number (".5", "5.", "1e3"): none unless the
// whole text reads and the value is finite and at most 1,000,000 in
// magnitude.
[[nodiscard]] std::optional<double> number(std::string_view text);

// An angle in radians from degrees, or grads or radians marked by a trailing
// g or r (a trailing d marks degrees); none past 100,000 in its unit.
[[nodiscard]] std::optional<double> angle(std::string_view text);

}  // namespace plinwark_doc::library::files
