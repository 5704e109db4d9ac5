#pragma once
// The error of the DXF tag layer. Only the tag reader produces it; message()
// is the sentence shown to the user.

#include <cstdint>
#include <string>
#include <utility>
#include <variant>

namespace plinwark_dxf {

struct DxfError {
    // The input holds not a single tag.
    struct NotDxf {
        friend bool operator==(const NotDxf&, const NotDxf&) = default;
    };
    // A group-code line that is not a 32-bit integer.
    struct BadGroupCode {
        std::string code;        // the trimmed line, at most 40 characters
        std::uint64_t line = 0;  // counted from 1
        friend bool operator==(const BadGroupCode&, const BadGroupCode&) = default;
    };
    // A value or field cut off by the end of the input.
    struct UnexpectedEof {
        friend bool operator==(const UnexpectedEof&, const UnexpectedEof&) = default;
    };
    // More tags than the caller allows.
    struct TooLarge {
        std::uint64_t count = 0;
        std::uint64_t limit = 0;
        friend bool operator==(const TooLarge&, const TooLarge&) = default;
    };

    std::variant<NotDxf, BadGroupCode, UnexpectedEof, TooLarge> kind;

    DxfError(NotDxf v) : kind(v) {}
    DxfError(BadGroupCode v) : kind(std::move(v)) {}
    DxfError(UnexpectedEof v) : kind(v) {}
    DxfError(TooLarge v) : kind(v) {}

    template <class T>
    [[nodiscard]] bool is() const noexcept {
        return std::holds_alternative<T>(kind);
    }
    template <class T>
    [[nodiscard]] const T* get_if() const noexcept {
        return std::get_if<T>(&kind);
    }

    [[nodiscard]] std::string message() const;

    friend bool operator==(const DxfError&, const DxfError&) = default;
};

}  // namespace plinwark_dxf
