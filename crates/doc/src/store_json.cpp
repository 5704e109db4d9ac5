// The entity store's codec, compiled once for every serializer and reader
// the program uses. Each entity goes through the entity codec, itself
// compiled once (entity/entity_json.cpp).
#include "plinwark_doc/store_json.hpp"

#include <string>

#include "plinwark_support/json/compiled_defs.hpp"

namespace plinwark_support::json {

template <>
struct CodecImpl<plinwark_doc::store::EntityStore> {
    template <class S>
    static void write(S& s, const plinwark_doc::store::EntityStore& v) {
        s.begin_array();
        for (const auto& e : v) {
            if (s.failed()) return;
            Codec<plinwark_doc::entity::Entity>::write(s, *e);
        }
        s.end_array();
    }

    template <class R>
    static bool read(R& r, plinwark_doc::store::EntityStore& out) {
        namespace st = plinwark_doc::store;
        st::EntityStore store;
        if (!r.begin_array(st::ENTITIES_EXPECTED)) return false;
        bool has = false;
        while (r.next_element(has) && has) {
            plinwark_doc::entity::Entity e{};
            if (!Codec<plinwark_doc::entity::Entity>::read(r, e)) return false;
            if (store.len() >= st::MAX_STORED_ENTITIES) return r.fail(std::string(st::TOO_MANY_ENTITIES));
            if (e.handle == plinwark_doc::entity::Handle{} || store.chunk_id(e.handle).has_value())
                return r.fail(std::string(st::BAD_ENTITY_HANDLE));
            store.push(std::move(e));
        }
        if (!r.end_array()) return false;
        out = std::move(store);
        return true;
    }
};

}  // namespace plinwark_support::json

namespace plinwark_support::json {

template struct CompiledCodec<plinwark_doc::store::EntityStore>;

}  // namespace plinwark_support::json
