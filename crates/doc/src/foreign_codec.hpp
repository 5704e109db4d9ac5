#pragma once
// The record descriptions of the foreign records, for the files that
// compile their codecs (foreign_json.cpp) or test them.

#include <string>
#include <utility>

#include "plinwark_doc/entity/json_records.hpp"
#include "plinwark_doc/entity/json_values.hpp"
#include "plinwark_doc/foreign.hpp"
#include "plinwark_doc/foreign_json.hpp"
#include "plinwark_support/json.hpp"

namespace plinwark_doc::foreign {

constexpr auto describe(plinwark_support::json::Tag<ForeignExtra>) {
    namespace sj = plinwark_support::json;
    return sj::record<ForeignExtra>(
        "ForeignExtra", sj::field("xdict", &ForeignExtra::xdict), sj::field("reactors", &ForeignExtra::reactors),
        sj::field("xdata", &ForeignExtra::xdata), sj::field("color_book", &ForeignExtra::color_book),
        sj::field("props", &ForeignExtra::props));
}

constexpr auto describe(plinwark_support::json::Tag<ForeignObject>) {
    namespace sj = plinwark_support::json;
    return sj::record<ForeignObject>("ForeignObject", sj::field("handle", &ForeignObject::handle),
                                     sj::field("kind", &ForeignObject::kind), sj::field("tags", &ForeignObject::tags));
}

constexpr auto describe(plinwark_support::json::Tag<Foreign>) {
    namespace sj = plinwark_support::json;
    return sj::record<Foreign>("Foreign", sj::field("classes", &Foreign::classes),
                               sj::field("objects", &Foreign::objects), sj::field("dictionary", &Foreign::dictionary),
                               sj::field("entities", &Foreign::entities), sj::field("records", &Foreign::records),
                               sj::field("targets", &Foreign::targets), sj::field("data_store", &Foreign::data_store));
}

// The form of `records`: an array of entries in map order, each the
// two-element array [[type, name], extra]. Reading refuses an entry when
// 200,000 are already held, then an entry whose key is already held.
namespace record_pairs {

template <class S>
void write(S& s, const RecordMap& records) {
    namespace sj = plinwark_support::json;
    s.begin_array();
    for (const auto& entry : records) {
        if (s.failed()) return;
        s.begin_array();
        sj::Codec<TextPair>::write(s, entry.first);
        sj::Codec<ForeignExtra>::write(s, entry.second);
        s.end_array();
    }
    s.end_array();
}

template <class R>
bool read(R& r, RecordMap& out) {
    namespace sj = plinwark_support::json;
    RecordMap records;
    if (!r.begin_array("a sequence")) return false;
    bool has = false;
    while (r.next_element(has) && has) {
        std::pair<TextPair, ForeignExtra> entry;
        if (!sj::Codec<std::pair<TextPair, ForeignExtra>>::read(r, entry)) return false;
        if (records.size() >= MAX_STORED_RECORDS) return r.fail(std::string(TOO_MANY_RECORDS));
        if (!records.try_emplace(std::move(entry.first), std::move(entry.second)).second)
            return r.fail(std::string(DUPLICATE_RECORD_KEY));
    }
    if (!r.end_array()) return false;
    out = std::move(records);
    return true;
}

}  // namespace record_pairs

}  // namespace plinwark_doc::foreign

namespace plinwark_support::json {

template <>
struct Codec<plinwark_doc::foreign::RecordMap> {
    template <class S>
    static void write(S& s, const plinwark_doc::foreign::RecordMap& v) {
        plinwark_doc::foreign::record_pairs::write(s, v);
    }
    template <class R>
    static bool read(R& r, plinwark_doc::foreign::RecordMap& out) {
        return plinwark_doc::foreign::record_pairs::read(r, out);
    }
};

}  // namespace plinwark_support::json
