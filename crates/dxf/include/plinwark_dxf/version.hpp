#pragma once
// The DXF and DWG file versions the program writes, oldest first.

#include <cstdint>
#include <optional>
#include <string_view>

namespace plinwark_dxf {

class Version {
public:
    enum Id : std::uint8_t { R2000, R2004, R2007, R2010, R2013, R2018 };

    constexpr Version(Id id) noexcept : id_(id) {}

    [[nodiscard]] constexpr Id id() const noexcept { return id_; }

    // The release year, "2000" ... "2018": the version's display text.
    [[nodiscard]] std::string_view year() const noexcept;

    // The version code written in $ACADVER, "AC1015" ... "AC1032".
    [[nodiscard]] std::string_view code() const noexcept;

    // A version typed by a user or stored in settings: a version code (any
    // ASCII case) or a year with an optional leading "R" or "r", with blanks
    // around it allowed.
    [[nodiscard]] static std::optional<Version> parse(std::string_view text);

    // The version to write a drawing with this $ACADVER as: its own version
    // when it is one of the six, older codes as R2000 and newer ones as R2018.
    [[nodiscard]] static std::optional<Version> for_acadver(std::string_view acadver);

    friend constexpr auto operator<=>(Version, Version) = default;

private:
    Id id_;
};

}  // namespace plinwark_dxf
