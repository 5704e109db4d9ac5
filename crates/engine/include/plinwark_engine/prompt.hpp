#pragma once
// The vocabulary between the session and a running interactive command: the
// Prompt a machine shows, the Input it receives, the Step it answers with,
// the Interactive interface every machine implements, keyword matching and
// the reading of typed points.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <initializer_list>
#include <optional>
#include <ranges>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "plinwark_doc/entity.hpp"
#include "plinwark_engine/error.hpp"
#include "plinwark_engine/snap_pick.hpp"
#include "plinwark_engine/units.hpp"
#include "plinwark_geom/mat.hpp"
#include "plinwark_geom/vec.hpp"
#include "plinwark_support/json.hpp"

namespace plinwark_engine {

class Session;

using plinwark_geom::Vec2;

// The kinds of input a prompt takes. Travels to the interface and to
// control-channel clients with the prompt, as a JSON object with exactly
// these five keys in this order.
struct Accept {
    bool point = false;
    bool number = false;
    bool text = false;
    bool select = false;
    bool enter = false;

    friend bool operator==(const Accept&, const Accept&) = default;
};

// The grip being edited: the entity and the number of its grip. A prompt
// that carries one takes its `base` as the grip's base point.
struct HotGrip {
    plinwark_doc::entity::Handle handle;
    std::size_t grip = 0;

    friend bool operator==(const HotGrip&, const HotGrip&) = default;
};

// What a machine asks for next.
//
// Built with Prompt::make(message, accept) and the builder methods kw
// (the keywords) and with_default (the Enter default); `new` and `default`
// are C++ keywords, hence these names. The builders work on a temporary
// (returning the prompt by value) and on a named prompt (returning it by
// reference).
struct Prompt {
    // Reference point handed to the cursor's snapping and tracking, which
    // measure ortho and polar constraints from it.
    std::optional<Vec2> base;
    // A second reference point, carried unchanged for the drafting aids.
    std::optional<Vec2> extra_point;
    // The question, such as "Specify first point".
    std::string message;
    // The options, each written with its abbreviation in capitals ("Undo",
    // "Close", "3P").
    std::vector<std::string> keywords;
    // The value taken when the user just presses Enter, shown in angle
    // brackets.
    std::optional<std::string> default_text;
    // Carried unchanged for the session and the drafting aids.
    std::optional<std::string> extra_text;
    Accept accept;
    // Perpendicular and tangent object snaps may arrive as a deferred pick
    // (Input::Deferred) while their other end is not known.
    bool defer_snaps = false;
    // Handed to the tracker's hover test of the cursor.
    bool tracking_flag = false;
    // The prompt takes the whole typed line as it stands; its display is the
    // message alone.
    bool raw = false;
    // The hot grip while a grip-editing command asks for the grip's point.
    std::optional<HotGrip> hot_grip;

    friend bool operator==(const Prompt&, const Prompt&) = default;

    // The grip base point: `base` while a hot grip is carried.
    [[nodiscard]] std::optional<Vec2> grip_base() const { return hot_grip ? base : std::nullopt; }

    // A prompt with this message and accepted kinds: no base, keywords,
    // default, extra point or extra text; all three flags clear.
    [[nodiscard]] static Prompt make(std::string message, Accept accept);

    // Replaces the keyword list with copies of the given texts.
    Prompt& kw(std::initializer_list<std::string_view> words) & {
        set_keywords(words);
        return *this;
    }
    [[nodiscard]] Prompt kw(std::initializer_list<std::string_view> words) && {
        set_keywords(words);
        return std::move(*this);
    }
    template <std::ranges::input_range R>
    requires std::convertible_to<std::ranges::range_reference_t<R>, std::string_view> Prompt& kw(const R& words) & {
        set_keywords(words);
        return *this;
    }
    template <std::ranges::input_range R>
    requires std::convertible_to<std::ranges::range_reference_t<R>, std::string_view>
    [[nodiscard]] Prompt kw(const R& words) && {
        set_keywords(words);
        return std::move(*this);
    }

    // Sets the value taken on Enter.
    Prompt& with_default(std::string_view text) & {
        default_text = std::string(text);
        return *this;
    }
    [[nodiscard]] Prompt with_default(std::string_view text) && {
        default_text = std::string(text);
        return std::move(*this);
    }

    // The one-line text shown on the command line, such as
    // "Specify next point or [Close/Undo]:" or "Specify radius <5>:".
    [[nodiscard]] std::string display() const;

    // The keyword (in its own spelling) that the typed text selects: the
    // whole keyword or its abbreviation (its capitals and digits), in any
    // letter case, first; then any prefix at least as long as the
    // abbreviation. The earlier keyword wins a tie.
    [[nodiscard]] std::optional<std::string> match_keyword(std::string_view text) const;

private:
    template <class R>
    void set_keywords(const R& words) {
        keywords.clear();
        for (auto&& w : words) keywords.emplace_back(std::string_view(w));
    }
};

namespace detail {
template <class T, class V>
inline constexpr bool is_alternative_v = false;
template <class T, class... A>
inline constexpr bool is_alternative_v<T, std::variant<A...>> = (std::same_as<T, A> || ...);
}  // namespace detail

// One answer to a prompt. Two inputs are equal when they are the same
// variant with equal payloads: coordinates compare as floating-point numbers
// (a NaN never equals anything), texts byte for byte, selections element by
// element.
struct Input {
    // A point picked on the canvas or typed.
    struct Point {
        double x = 0.0;
        double y = 0.0;
        friend bool operator==(const Point&, const Point&) = default;
    };
    // A perpendicular or tangent snap whose other end is not known yet.
    struct Deferred {
        snap::DeferredSnap pick;
        friend bool operator==(const Deferred&, const Deferred&) = default;
    };
    // A keyword of the current prompt, in the keyword's own spelling.
    struct Keyword {
        std::string text;
        friend bool operator==(const Keyword&, const Keyword&) = default;
    };
    // Free text that is neither a keyword nor a point.
    struct Text {
        std::string text;
        friend bool operator==(const Text&, const Text&) = default;
    };
    // The result of a selection.
    struct Selection {
        std::vector<plinwark_doc::entity::Handle> handles;
        friend bool operator==(const Selection&, const Selection&) = default;
    };
    struct Enter {
        friend bool operator==(const Enter&, const Enter&) = default;
    };
    // Escape.
    struct Cancel {
        friend bool operator==(const Cancel&, const Cancel&) = default;
    };
    // The session's request that the machine take its first step.
    struct Begin {
        friend bool operator==(const Begin&, const Begin&) = default;
    };

    using Variant = std::variant<Point, Deferred, Keyword, Text, Selection, Enter, Cancel, Begin>;

    Variant value;

    Input() = default;
    // From any of the variants: Input{Input::Enter{}}, Input(Input::Point{1, 2}).
    template <class T>
    requires detail::is_alternative_v<std::remove_cvref_t<T>, Variant> Input(T&& v)
        : value(std::forward<T>(v)) {}  // NOLINT(google-explicit-constructor)

    [[nodiscard]] static Input point(double x, double y) { return Input(Point{x, y}); }
    [[nodiscard]] static Input point(Vec2 p) { return Input(Point{p.x, p.y}); }
    [[nodiscard]] static Input deferred(snap::DeferredSnap pick) { return Input(Deferred{std::move(pick)}); }
    [[nodiscard]] static Input keyword(std::string text) { return Input(Keyword{std::move(text)}); }
    [[nodiscard]] static Input text(std::string text) { return Input(Text{std::move(text)}); }
    [[nodiscard]] static Input selection(std::vector<plinwark_doc::entity::Handle> handles) {
        return Input(Selection{std::move(handles)});
    }
    [[nodiscard]] static Input enter() { return Input(Enter{}); }
    [[nodiscard]] static Input cancel() { return Input(Cancel{}); }
    [[nodiscard]] static Input begin() { return Input(Begin{}); }

    // The payload of one variant, or nullptr when the input is another.
    template <class T>
    [[nodiscard]] const T* get() const {
        return std::get_if<T>(&value);
    }
    template <class T>
    [[nodiscard]] bool is() const {
        return std::holds_alternative<T>(value);
    }

    friend bool operator==(const Input&, const Input&) = default;
};

// A machine's answer to begin and input.
enum class Step : std::uint8_t {
    // The command goes on; the session asks for the prompt again.
    Continue,
    // The command has finished.
    Done,
    // The command was cancelled; the session ends it and echoes "*Cancel*".
    Cancel,
};

// Objects that follow the cursor (move, copy, paste, array): their geometry
// and the 2D transform, a linear part and a translation, that carries them
// to the cursor.
struct Drag {
    std::vector<plinwark_doc::entity::EntityKind> objects;
    plinwark_geom::Mat3 transform;

    friend bool operator==(const Drag&, const Drag&) = default;
};

// The in-place multiline-text editing state of a machine that edits text on
// the canvas. Empty for now: the text editor fills it in.
struct MTextEditState {
    friend bool operator==(const MTextEditState&, const MTextEditState&) = default;
};

// A running interactive command: a state machine the session drives one
// input at a time. The operations are declared in slot order.
class Interactive {
public:
    virtual ~Interactive() = default;

    // The command's display name, an upper-case static text such as "LINE".
    [[nodiscard]] virtual std::string_view name() const = 0;
    // The current prompt.
    [[nodiscard]] virtual Prompt prompt(Session& session) const = 0;
    // Consumes one input. A refused answer is an error that leaves the
    // machine's state as it was, so the same prompt is asked again.
    virtual std::expected<Step, EngineError> input(Session& session, Input input) = 0;
    // The first step when the machine is started.
    virtual std::expected<Step, EngineError> begin(Session& /*session*/) { return Step::Continue; }
    // The rubber-band geometry to draw for the cursor position.
    [[nodiscard]] virtual std::vector<plinwark_doc::entity::EntityKind> preview(Session& /*session*/,
                                                                                Vec2 /*cursor*/) const {
        return {};
    }
    // The objects following the cursor, if the machine drags any.
    [[nodiscard]] virtual std::optional<Drag> drag(Session& /*session*/, Vec2 /*cursor*/) const { return std::nullopt; }
    // The in-place text editing state when the machine edits text on the
    // canvas.
    [[nodiscard]] virtual std::optional<MTextEditState> editing_mtext(Session& /*session*/) const {
        return std::nullopt;
    }

protected:
    Interactive() = default;
    Interactive(const Interactive&) = default;
    Interactive& operator=(const Interactive&) = default;
    Interactive(Interactive&&) = default;
    Interactive& operator=(Interactive&&) = default;
};

// The point a typed text describes: "x,y" (an optional third coordinate is
// read and ignored), "dist<angle" (polar), "@" before either for a point
// relative to `base`, "@" alone for `base` itself, "#" for an explicitly
// absolute point; a leading "*" changes nothing. Coordinates and distances
// are read as lengths (units::parse_distance) and angles through `angles`.
// None for anything else or for a coordinate that is not finite.
[[nodiscard]] std::optional<Vec2> parse_point_with(std::string_view text, const units::AngleSettings& angles,
                                                   Vec2 base);

// A distance and an angle (radians, in the given AUNITS form, not turned
// into a direction) from text of the form "@distance<angle"; the distance is
// a plain decimal number. None for anything else or non-finite values.
[[nodiscard]] std::optional<std::pair<double, double>> parse_polar_text(std::string_view text,
                                                                        std::int64_t angle_units);

}  // namespace plinwark_engine
