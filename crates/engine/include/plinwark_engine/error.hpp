#pragma once
// The engine's error value: returned by every run function, factory and
// machine step, and turned into the line the user reads.

#include <string>
#include <variant>

#include <fmt/format.h>

#include "plinwark_doc/drawing.hpp"

namespace plinwark_engine {

class EngineError {
public:
    struct UnknownCommand {
        std::string word;
        bool operator==(const UnknownCommand&) const = default;
    };
    struct NotAvailable {
        std::string command;
        std::string reason;
        bool operator==(const NotAvailable&) const = default;
    };
    struct InvalidParams {
        std::string command;
        std::string detail;
        bool operator==(const InvalidParams&) const = default;
    };
    struct NoDocument {
        bool operator==(const NoDocument&) const = default;
    };
    struct Message {
        std::string text;
        bool operator==(const Message&) const = default;
    };
    struct Internal {
        std::string command;
        std::string detail;
        bool operator==(const Internal&) const = default;
    };
    using Variant = std::variant<UnknownCommand, NotAvailable, InvalidParams, NoDocument, Message, Internal>;

    EngineError(Variant v) : v_(std::move(v)) {}  // NOLINT(google-explicit-constructor)
    // A document error passing through a command keeps its own text.
    EngineError(const plinwark_doc::DocError& e) : v_(Message{e.message()}) {}  // NOLINT

    static EngineError unknown_command(std::string word) { return Variant{UnknownCommand{std::move(word)}}; }
    static EngineError not_available(std::string cmd, std::string reason) {
        return Variant{NotAvailable{std::move(cmd), std::move(reason)}};
    }
    static EngineError invalid_params(std::string cmd, std::string detail) {
        return Variant{InvalidParams{std::move(cmd), std::move(detail)}};
    }
    static EngineError no_document() { return Variant{NoDocument{}}; }
    static EngineError message(std::string text) { return Variant{Message{std::move(text)}}; }
    static EngineError internal(std::string cmd, std::string detail) {
        return Variant{Internal{std::move(cmd), std::move(detail)}};
    }

    [[nodiscard]] const Variant& variant() const { return v_; }
    template <class T>
    [[nodiscard]] const T* get() const {
        return std::get_if<T>(&v_);
    }
    // The sentence the user reads.
    [[nodiscard]] std::string message() const;

    friend bool operator==(const EngineError&, const EngineError&) = default;

private:
    Variant v_;
};

}  // namespace plinwark_engine

template <>
struct fmt::formatter<plinwark_engine::EngineError> : fmt::formatter<std::string> {
    auto format(const plinwark_engine::EngineError& e, fmt::format_context& ctx) const {
        return fmt::formatter<std::string>::format(e.message(), ctx);
    }
};
