#pragma once
// Grip dynamic input: while a grip is dragged with dynamic input on, small
// editable dimensions next to the grip. The user types an exact length or
// angle, Tab keeps it (with a padlock) and moves on to the next field, and
// Enter puts the grip where the kept values and the line put it.
//
// Which dimensions a grip has and where typed values put the grip are the
// engine's (grip_dims); this module keeps the typed values, reads them, and
// paints the dimensions through a small painter interface that the canvas
// implements with the GUI toolkit and the tests with a recorder.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plinwark_engine/grip_dims.hpp"
#include "plinwark_geom/vec.hpp"

namespace plinwark_ui {
class CadApp;
}

namespace plinwark_ui::grip_dyn {

using plinwark_engine::grip_dims::GripDim;
using plinwark_geom::Vec2;

// The typed values of one grip edit.
struct GripDyn {
    // The values belong to the grip edit whose base point is `base`.
    bool active = false;
    Vec2 base;
    // (field index, text) in the order kept; at most one per field.
    std::vector<std::pair<std::size_t, std::string>> typed;
    // The field that receives the typed line.
    std::size_t field = 0;
};

// The dimensions in force, keeping the state in step with the prompt: a new
// or vanished grip base point drops the kept values.
[[nodiscard]] std::vector<GripDim> dims(CadApp& app);

// The value of a text for a dimension (trimmed; distances in the drawing's
// length units, angles in its angle units), when it reads and is finite.
[[nodiscard]] std::optional<double> read(const CadApp& app, const GripDim& dim, std::string_view text);

// The kept values that still read, in the order kept, then the line's value
// for the current field when it reads.
[[nodiscard]] std::vector<plinwark_engine::grip_dims::Typed> values(CadApp& app, std::span<const GripDim> dims);

// Tab: keeps a readable line for the current field and moves to the next
// field. False when there are no dimensions.
bool tab(CadApp& app);

// Enter: delivers the grip's point from the typed values. False (the line
// goes on to the command line) without dimensions, with an unreadable line
// or with nothing typed.
bool submit(CadApp& app);

// Where the typed values put the grip for this cursor; none without values
// or for a non-finite point.
[[nodiscard]] std::optional<Vec2> constrain(CadApp& app, Vec2 cursor);

// The text a dimension shows for the cursor: a distance in the drawing's
// length units, or an angle in degrees with one decimal and "°".
[[nodiscard]] std::string shown(const CadApp& app, const GripDim& dim, Vec2 cursor);
// An angle in radians as shown: degrees rounded to one decimal, shortest
// form, "°" after.
[[nodiscard]] std::string degrees(double radians);

// ---- painting

struct Point {
    float x = 0;
    float y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};
struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
    friend bool operator==(const Rgba&, const Rgba&) = default;
};

// What painting the dimensions needs of the toolkit's painter.
class Painter {
public:
    virtual ~Painter() = default;
    virtual void line(Point a, Point b, Rgba color, float width) = 0;
    virtual void path(std::span<const Point> points, Rgba color, float width) = 0;
    virtual void rect_filled(Point min, Point max, float rounding, Rgba color) = 0;
    virtual void rect_outline(Point min, Point max, float rounding, Rgba color, float width) = 0;
    // Text in the proportional font, top-left at `at`.
    virtual void text(Point at, std::string_view text, float size, Rgba color) = 0;
    [[nodiscard]] virtual Point text_size(std::string_view text, float size) const = 0;

protected:
    Painter() = default;
    Painter(const Painter&) = default;
    Painter& operator=(const Painter&) = default;
};

// The theme colours the dimensions use.
struct Tokens {
    Rgba text;
    Rgba text_secondary;
    Rgba text_muted;
    Rgba accent;
    Rgba field_fill;
};
[[nodiscard]] Tokens tokens(bool light);

// Paints the dimensions while the canvas has a view, the pointer's drawing
// point is known and the grip has dimensions.
void draw(CadApp& app, Painter& painter);

}  // namespace plinwark_ui::grip_dyn
