#pragma once
// The exact-cut history: which 2D profiles of a drawing (an outer boundary
// and inner loops drawn as entities) were cut into which solid stock
// bodies, with the stock hashes of each cut (stock_hashes.hpp) and the
// identities that are retired. It lives inside the drawing as JSON text in
// one preserved XRECORD registered in the named object dictionary as
// TARKO_EXACT_CUT_PROFILES_V1.
//
// Everything here is bounded before it is read into typed records: at most
// 524,288 bytes of printable ASCII, 32,768 JSON values nested 16 deep,
// 16 keys an object, 1,024 elements an array, 128 profiles of 128 inner
// loops, 128 stock receipts, 1,024 retired and 1,024 live identities.
// Every failure is an IoError whose text begins "Exact-cut history: ".

#include <cstdint>
#include <expected>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "plinwark_doc/drawing.hpp"
#include "plinwark_io/error.hpp"
#include "plinwark_support/json.hpp"

namespace plinwark_io::exact_cut::record {

inline constexpr std::string_view PREFIX = "Exact-cut history: ";
// The dictionary entry of the stored record.
inline constexpr std::string_view RECORD_NAME = "TARKO_EXACT_CUT_PROFILES_V1";

inline constexpr std::size_t MAX_TEXT_BYTES = 524'288;
inline constexpr std::uint64_t MAX_NODES = 32'768;
inline constexpr std::uint64_t MAX_DEPTH = 16;
inline constexpr std::size_t MAX_KEYS = 16;
inline constexpr std::size_t MAX_ELEMENTS = 1'024;
inline constexpr std::size_t MAX_PROFILES = 128;
inline constexpr std::size_t MAX_INNER = 128;
inline constexpr std::size_t MAX_STOCKS = 128;
inline constexpr std::size_t MAX_RETIRED = 1'024;
inline constexpr std::size_t MAX_IDENTITIES = 1'024;
// Stored JSON is cut into chunks of this many bytes (the last one shorter).
inline constexpr std::size_t CHUNK_BYTES = 240;

// The IoError of a message, behind the prefix.
[[nodiscard]] IoError bad(std::string_view message);

// ---------------------------------------------------------------- values

// How an inner loop cuts: through the stock, or a pocket of a depth.
struct ThroughAll {
    friend bool operator==(const ThroughAll&, const ThroughAll&) = default;
};
struct Depth {
    double depthMm = 0.0;
    friend bool operator==(const Depth&, const Depth&) = default;
};
// Stored as {"kind":"through-all"} or {"kind":"depth","depthMm":number}.
using Operation = std::variant<ThroughAll, Depth>;

struct InnerLoop {
    std::string id;
    std::string handle;
    Operation operation;
    friend bool operator==(const InnerLoop&, const InnerLoop&) = default;
};

struct Profile {
    std::string id;
    std::string outerHandle;
    double stockThicknessMm = 0.0;
    std::vector<InnerLoop> innerLoops;
    friend bool operator==(const Profile&, const Profile&) = default;
};

struct StockReceipt {
    std::string profileId;
    std::string bodyId;
    std::string sourceSha256;
    std::string featureSha256;
    friend bool operator==(const StockReceipt&, const StockReceipt&) = default;
};

struct History {
    std::uint8_t version = 1;
    std::string scope;
    std::string originProjectionSha256;
    std::vector<Profile> profiles;
    std::vector<StockReceipt> stocks;
    std::vector<std::string> retiredIds;
    friend bool operator==(const History&, const History&) = default;

    // The rules every stored history keeps (identities, handles, quotas,
    // receipts), checked in a fixed order; the first broken one is named.
    [[nodiscard]] std::expected<void, IoError> validate() const;
    // (handle frontier, body frontier): one more than the largest handle any
    // profile or loop names and than the largest body id of a receipt, each
    // at least 1. Validates first.
    [[nodiscard]] std::expected<std::pair<std::uint64_t, std::uint64_t>, IoError> required_frontiers() const;
};

// How much JSON a history text held: values read and the deepest level
// (the outermost value is level 1).
struct Usage {
    std::uint64_t nodes = 0;
    std::uint64_t deepest = 0;
};

// ---------------------------------------------------------------- texts

// Whether text is an opaque identity: 1 to 80 bytes, an ASCII letter first,
// then ASCII letters, digits, '-', ':' or '_'.
[[nodiscard]] bool opaque_id(std::string_view text);
// A canonical handle: upper-case hexadecimal without leading zeros, value 1
// to 0xFFFFFFFEFFFFFFFE.
[[nodiscard]] std::expected<std::uint64_t, IoError> handle(std::string_view text);
// A canonical body id: decimal without sign or leading zeros, 1 to 2^64 - 2.
[[nodiscard]] std::expected<std::uint64_t, IoError> body_id(std::string_view text);
// Whether text has the form of a UUID (hexadecimal digits of either case).
[[nodiscard]] bool uuid_form(std::string_view text);

// ---------------------------------------------------------------- JSON

// Reads one JSON value of a history text under the record budget into a
// value tree (object members in key order). Exposed for the fuzz target.
// The reader's errors carry their line and column.
[[nodiscard]] std::expected<plinwark_support::json::Value, plinwark_support::json::Error> read_nodes(
    std::string_view text, Usage& usage);

// Parses a history text: size and ASCII check, bounded read, shape checks
// before typed reading, typed reading, validation.
[[nodiscard]] std::expected<std::pair<History, Usage>, IoError> parse_json_history(std::string_view text);

// The compact JSON text of a history, keys in their declared order.
[[nodiscard]] std::string to_json(const History& history);

// ---------------------------------------------------------------- drawing

// True when an entry of the preserved dictionary is named like the record,
// ASCII case ignored.
[[nodiscard]] bool has_history(const plinwark_doc::Drawing& drawing);
// The stored history with its usage; none when the drawing has no entry of
// that name.
[[nodiscard]] std::expected<std::optional<std::pair<History, Usage>>, IoError> read_history_with_usage(
    const plinwark_doc::Drawing& drawing);
[[nodiscard]] std::expected<std::optional<History>, IoError> read_history(const plinwark_doc::Drawing& drawing);
// Stores a history (replacing the stored one) and proves it reads back
// unchanged; on failure the drawing is unchanged.
[[nodiscard]] std::expected<void, IoError> write_history(plinwark_doc::Drawing& drawing, const History& history);
// Raises the drawing's handle seed and the solid model's next id over the
// history's frontiers and every identity in use.
[[nodiscard]] std::expected<void, IoError> reserve_history_frontiers(plinwark_doc::Drawing& drawing,
                                                                     const History& history);
// The first handle from the drawing's seed that is not in `used`; the seed
// moves past it and it joins `used`.
[[nodiscard]] std::expected<std::uint64_t, IoError> fresh_metadata_handle(plinwark_doc::Drawing& drawing,
                                                                          std::set<std::uint64_t>& used);

}  // namespace plinwark_io::exact_cut::record

namespace plinwark_io::exact_cut::record {

constexpr auto describe(plinwark_support::json::Tag<Depth>) {
    namespace json = plinwark_support::json;
    return json::record<Depth>("Depth", json::field("depthMm", &Depth::depthMm)).deny_unknown_fields();
}
constexpr auto describe(plinwark_support::json::Tag<InnerLoop>) {
    namespace json = plinwark_support::json;
    return json::record<InnerLoop>("InnerLoop", json::field("id", &InnerLoop::id),
                                   json::field("handle", &InnerLoop::handle),
                                   json::field("operation", &InnerLoop::operation))
        .deny_unknown_fields();
}
constexpr auto describe(plinwark_support::json::Tag<Profile>) {
    namespace json = plinwark_support::json;
    return json::record<Profile>("Profile", json::field("id", &Profile::id),
                                 json::field("outerHandle", &Profile::outerHandle),
                                 json::field("stockThicknessMm", &Profile::stockThicknessMm),
                                 json::field("innerLoops", &Profile::innerLoops))
        .deny_unknown_fields();
}
constexpr auto describe(plinwark_support::json::Tag<StockReceipt>) {
    namespace json = plinwark_support::json;
    return json::record<StockReceipt>("StockReceipt", json::field("profileId", &StockReceipt::profileId),
                                      json::field("bodyId", &StockReceipt::bodyId),
                                      json::field("sourceSha256", &StockReceipt::sourceSha256),
                                      json::field("featureSha256", &StockReceipt::featureSha256))
        .deny_unknown_fields();
}
constexpr auto describe(plinwark_support::json::Tag<History>) {
    namespace json = plinwark_support::json;
    return json::record<History>("History", json::field("version", &History::version),
                                 json::field("scope", &History::scope),
                                 json::field("originProjectionSha256", &History::originProjectionSha256),
                                 json::field("profiles", &History::profiles), json::field("stocks", &History::stocks),
                                 json::field("retiredIds", &History::retiredIds))
        .deny_unknown_fields();
}

}  // namespace plinwark_io::exact_cut::record

// A through-all cut has no member of its own: any key is refused.
template <>
struct plinwark_support::json::Codec<plinwark_io::exact_cut::record::ThroughAll> {
    template <class S>
    static void write(S& s, const plinwark_io::exact_cut::record::ThroughAll&) {
        s.begin_object();
        s.end_object();
    }
    template <class R>
    static bool read(R& r, plinwark_io::exact_cut::record::ThroughAll&) {
        if (!r.begin_object("struct ThroughAll")) return false;
        std::string_view key;
        bool has = false;
        if (!r.next_key(key, has)) return false;
        if (has) return r.fail(msg_unknown_field(key, {}));
        return r.end_object();
    }
};

// The cut operation is tagged by its "kind" member.
template <>
struct plinwark_support::json::Codec<plinwark_io::exact_cut::record::Operation> {
    using Operation = plinwark_io::exact_cut::record::Operation;
    static constexpr std::string_view KINDS[] = {"through-all", "depth"};

    template <class S>
    static void write(S& s, const Operation& v) {
        s.begin_object();
        s.field("kind");
        if (const auto* d = std::get_if<plinwark_io::exact_cut::record::Depth>(&v)) {
            s.string("depth");
            s.field("depthMm");
            s.f64(d->depthMm);
        } else {
            s.string("through-all");
        }
        s.end_object();
    }
    template <class R>
    static bool read(R& r, Operation& out) {
        return read_internally_tagged(r, "kind", "Operation", KINDS, [&](std::size_t index, NodeReader& nr) {
            if (index == 0) {
                plinwark_io::exact_cut::record::ThroughAll t;
                if (!Codec<plinwark_io::exact_cut::record::ThroughAll>::read(nr, t)) return false;
                out = t;
                return true;
            }
            plinwark_io::exact_cut::record::Depth d;
            if (!Codec<plinwark_io::exact_cut::record::Depth>::read(nr, d)) return false;
            out = d;
            return true;
        });
    }
};
