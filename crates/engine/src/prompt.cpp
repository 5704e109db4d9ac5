#include "plinwark_engine/prompt.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plinwark_engine/units.hpp"
#include "plinwark_support/unicode.hpp"

namespace plinwark_engine {

namespace {

using plinwark_support::unicode::ascii_lower;
using plinwark_support::unicode::trim;
using plinwark_support::unicode::trim_start;

bool is_ascii_upper(char c) { return c >= 'A' && c <= 'Z'; }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// The keyword's abbreviation, lower-cased: its ASCII capitals and digits in
// order ("Undo" gives "u", "eXit" "x", "3Point" "3p"); a keyword with
// neither gives its first character.
std::string abbreviation(std::string_view keyword) {
    std::string abbr;
    for (char c : keyword) {
        if (is_ascii_upper(c) || is_ascii_digit(c)) abbr.push_back(c);
    }
    if (abbr.empty() && !keyword.empty()) {
        // The whole first character, which may take several bytes.
        std::size_t len = 1;
        const auto lead = static_cast<unsigned char>(keyword.front());
        if (lead >= 0xF0) {
            len = 4;
        } else if (lead >= 0xE0) {
            len = 3;
        } else if (lead >= 0xC0) {
            len = 2;
        }
        abbr = keyword.substr(0, std::min(len, keyword.size()));
    }
    return ascii_lower(abbr);
}

bool is_cr_or_lf(char c) { return c == '\r' || c == '\n'; }

}  // namespace

Prompt Prompt::make(std::string message, Accept accept) {
    Prompt p;
    p.message = std::move(message);
    p.accept = accept;
    return p;
}

std::string Prompt::display() const {
    if (raw) {
        std::string_view m = message;
        while (!m.empty() && is_cr_or_lf(m.front())) m.remove_prefix(1);
        while (!m.empty() && is_cr_or_lf(m.back())) m.remove_suffix(1);
        return std::string(m);
    }
    std::string out = message;
    if (!keywords.empty()) {
        if (message.empty()) {
            out += "[";
        } else if (message.back() == '?' || message.ends_with(" or")) {
            // A message that already ends in the word "or" ("Specify
            // rotation angle or") gets no second one.
            out += " [";
        } else {
            out += " or [";
        }
        for (std::size_t i = 0; i < keywords.size(); ++i) {
            if (i > 0) out += "/";
            out += keywords[i];
        }
        out += "]";
    }
    if (default_text) {
        out += " <";
        out += *default_text;
        out += ">";
    }
    out += ":";
    return out;
}

std::optional<std::string> Prompt::match_keyword(std::string_view text) const {
    const std::string_view t = trim(text);
    if (t.empty()) return std::nullopt;
    const std::string typed = ascii_lower(t);

    std::vector<std::pair<std::string, std::string>> forms;
    forms.reserve(keywords.size());
    for (const auto& k : keywords) forms.emplace_back(ascii_lower(k), abbreviation(k));

    for (std::size_t i = 0; i < keywords.size(); ++i) {
        if (forms[i].first == typed || forms[i].second == typed) return keywords[i];
    }
    for (std::size_t i = 0; i < keywords.size(); ++i) {
        const auto& [spelled, abbr] = forms[i];
        if (typed.size() >= abbr.size() && typed.size() <= keywords[i].size() && spelled.starts_with(typed)) {
            return keywords[i];
        }
    }
    return std::nullopt;
}

std::optional<Vec2> parse_point_with(std::string_view text, const units::AngleSettings& angles, Vec2 base) {
    std::string_view t = trim(text);
    if (t.empty()) return std::nullopt;
    // "*" asks for world coordinates, which are the only ones here.
    if (t.front() == '*') t = trim_start(t.substr(1));

    bool relative = false;
    if (!t.empty() && t.front() == '#') {
        t = trim(t.substr(1));
    } else if (!t.empty() && t.front() == '@') {
        relative = true;
        t = trim(t.substr(1));
        if (!t.empty() && t.front() == '*') t = trim_start(t.substr(1));
    }

    Vec2 p;
    if (relative && t.empty()) {
        p = base;
    } else {
        if (const std::size_t lt = t.find('<'); lt != std::string_view::npos) {
            auto dist = units::parse_distance(t.substr(0, lt));
            if (!dist) return std::nullopt;
            const std::string_view angle_part = t.substr(lt + 1);
            // "<<" (and "<<<") reach the angle reader whole, so that its
            // override forms apply.
            std::optional<double> dir;
            if (angle_part.starts_with('<')) {
                dir = angles.direction(std::string("<") + std::string(angle_part));
            } else {
                dir = angles.direction(angle_part);
            }
            if (!dir) return std::nullopt;
            p = Vec2{*dist * std::cos(*dir), *dist * std::sin(*dir)};
        } else {
            double coords[3] = {0.0, 0.0, 0.0};
            std::size_t count = 0;
            std::size_t start = 0;
            while (true) {
                const std::size_t comma = t.find(',', start);
                if (count == 3) return std::nullopt;
                auto v =
                    units::parse_distance(t.substr(start, comma == std::string_view::npos ? t.npos : comma - start));
                if (!v) return std::nullopt;
                coords[count++] = *v;
                if (comma == std::string_view::npos) break;
                start = comma + 1;
            }
            if (count < 2) return std::nullopt;
            // A third coordinate must read but has no use in the plane.
            p = Vec2{coords[0], coords[1]};
        }
        if (relative) p += base;
    }
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return std::nullopt;
    return p;
}

std::optional<std::pair<double, double>> parse_polar_text(std::string_view text, std::int64_t angle_units) {
    const std::string_view t = trim(text);
    if (!t.starts_with('@')) return std::nullopt;
    const std::string_view rest = t.substr(1);
    const std::size_t lt = rest.find('<');
    if (lt == std::string_view::npos) return std::nullopt;
    auto dist = units::parse_number(trim(rest.substr(0, lt)));
    if (!dist || !std::isfinite(*dist)) return std::nullopt;
    auto angle = units::parse_units(trim(rest.substr(lt + 1)), angle_units);
    if (!angle || !std::isfinite(angle->radians)) return std::nullopt;
    return std::pair{*dist, angle->radians};
}

}  // namespace plinwark_engine
