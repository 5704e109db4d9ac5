// Copy and erase in an identified drawing: the lifecycle's prepared drawing
// replaces the active one only when it agrees with the plain result.

#include <fmt/format.h>

#include <memory>

#include "cmd/modify/lifecycle.hpp"
#include "modify_fixture.hpp"
#include "plinwark_doc/entity/transform.hpp"
#include "plinwark_engine/record_access.hpp"
#include "session_fixture.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace modify_identified_test {

namespace {

using namespace modify_fixture;
namespace pe_ = plinwark_engine;
namespace ra = plinwark_engine::record_access;
namespace modify = plinwark_engine::cmd::modify;
using pe_::identity::Lifecycle;
using pe_::identity::LifecycleError;

// What the scripted lifecycle does: agree with the plain result, or prepare
// a drawing that differs from it (nothing done).
enum class Script : std::uint8_t { Faithful, Differs };

class ScriptedEdits final : public modify::EditLifecycle {
public:
    ScriptedEdits(pd::Drawing drawing, Script script, std::vector<pd::Handle> extra)
        : drawing_(std::move(drawing)), script_(script), extra_(std::move(extra)) {}

    std::expected<std::vector<std::string>, LifecycleError> issued_ids() const override {
        return std::vector<std::string>{};
    }
    std::expected<std::string, LifecycleError> text_creation(const pe::Text&) const override { return "0"; }
    std::expected<pd::Drawing, LifecycleError> create_text(const pe::Text&, pd::Handle,
                                                           const std::string&) const override {
        return drawing_;
    }
    std::expected<std::string, LifecycleError> creation_layer(int) const override { return "0"; }
    std::expected<pd::Drawing, LifecycleError> create(const std::vector<pe_::identity::CreatedRole>&) const override {
        return drawing_;
    }

    std::expected<std::vector<pd::Handle>, LifecycleError> expanded_handles(
        std::span<const pd::Handle> handles) const override {
        std::vector<pd::Handle> out(handles.begin(), handles.end());
        out.insert(out.end(), extra_.begin(), extra_.end());
        return out;
    }
    std::expected<pd::Drawing, LifecycleError> copy(const std::vector<modify::CopiedRole>& roles,
                                                    const plinwark_geom::Mat3& m) const override {
        pd::Drawing out = drawing_;
        if (script_ == Script::Differs) return out;
        for (const auto& r : roles) {
            pe::EntityKind kind = (*out.model.get(r.source))->kind;
            pe::transform(kind, m);
            (void)out.add(pd::Space::model(), (*out.model.get(r.source))->common, kind);
        }
        return out;
    }
    std::expected<bool, LifecycleError> needs_blank_after_erase(std::span<const pd::Handle>) const override {
        return true;
    }
    std::expected<pd::Drawing, LifecycleError> erase(const std::vector<pd::Handle>& removed,
                                                     const std::optional<std::string>& blank,
                                                     const std::string& operation) const override {
        blanks.push_back(blank.value_or(""));
        operations.push_back(operation);
        pd::Drawing out = drawing_;
        if (script_ == Script::Differs) return out;
        for (const pd::Handle h : removed) out.remove_entity(h);
        return out;
    }

    static inline std::vector<std::string> blanks;
    static inline std::vector<std::string> operations;

private:
    pd::Drawing drawing_;
    Script script_;
    std::vector<pd::Handle> extra_;
};

class ScriptedRecords final : public ra::RecordAccess {
public:
    Script script = Script::Faithful;
    std::vector<pd::Handle> extra;
    bool edits = true;

    std::expected<std::optional<ra::IdentifiedRecord>, std::string> read_identified(const pd::Drawing& d,
                                                                                    std::uint64_t) const override {
        if (!ra::is_identified(d)) return std::optional<ra::IdentifiedRecord>{};
        return std::optional<ra::IdentifiedRecord>(ra::IdentifiedRecord{2, ra::IssuedIds{}, std::string(64, 'a')});
    }
    std::expected<std::unique_ptr<Lifecycle>, LifecycleError> begin_lifecycle(const pd::Drawing& d) const override {
        if (!edits) return std::unexpected(LifecycleError{"no such record", false});
        return std::make_unique<ScriptedEdits>(d, script, extra);
    }
};

class IdentifiedTest : public ModifyTest {
protected:
    void SetUp() override {
        session = pe_::testing::isolated_session();
        session.environment().set_record_access(&records);
        ModifyTest::SetUp();
        doc().foreign.make_mut().dictionary.emplace_back(std::string(ra::IDENTIFIED_2D_ENTRY), pd::Handle{0x7F});
        ScriptedEdits::blanks.clear();
        ScriptedEdits::operations.clear();
    }
    void TearDown() override { session.environment().set_record_access(nullptr); }

    ScriptedRecords records;
};

TEST_F(IdentifiedTest, CopyGoesThroughTheLifecycle) {
    EXPECT_TRUE(modify::identified_claims(view()));
    const auto a = line({0, 0}, {1, 0});
    const auto r = run("copy", fmt::format(R"({{"handle": "{}", "delta": [0, 2]}})", hex(a)));
    const auto& made = r.find("handles")->as_array();
    ASSERT_EQ(made.size(), 1u);
    expect_near(xy(as<pe::KindId::Line>(made[0])->a), {0, 2});

    records.script = Script::Differs;
    EXPECT_EQ(refusal("copy", fmt::format(R"({{"handle": "{}", "delta": [0, 2]}})", hex(a))),
              "invalid parameters for `copy`: prepared copy differs from the actual explicit native command output");
    records.edits = false;
    EXPECT_EQ(refusal("copy", fmt::format(R"({{"handle": "{}", "delta": [0, 2]}})", hex(a))),
              "invalid parameters for `copy`: no such record");
    // Moving is no identity change: it stays plain.
    EXPECT_EQ(run("move", fmt::format(R"({{"handle": "{}", "delta": [0, 2]}})", hex(a))), parse(R"({"moved": 1})"));
}

TEST_F(IdentifiedTest, EraseRetiresWholeObjects) {
    const auto a = line({0, 0}, {1, 0});
    const auto inner = line({0, 1}, {1, 1});
    const auto other = line({0, 2}, {1, 2});
    session.set_selection({other});
    EXPECT_EQ(run("erase", R"({"handles": []})"), parse(R"({"erased": 0})"));
    EXPECT_EQ(session.selection(), std::vector<pd::Handle>{other});

    records.extra = {inner};
    records.script = Script::Differs;
    EXPECT_EQ(refusal("erase", fmt::format(R"({{"handle": "{}"}})", hex(a))),
              "invalid parameters for `erase`: prepared erase differs from the actual explicit native removals");
    records.script = Script::Faithful;
    EXPECT_EQ(run("erase", fmt::format(R"({{"handle": "{}"}})", hex(a))), parse(R"({"erased": 2})"));
    EXPECT_EQ(get(inner), nullptr);
    EXPECT_NE(get(other), nullptr);
    ASSERT_EQ(ScriptedEdits::blanks.size(), 2u);
    EXPECT_FALSE(ScriptedEdits::blanks.back().empty());
    EXPECT_NE(ScriptedEdits::operations.back(), ScriptedEdits::blanks.back());
}

}  // namespace

}  // namespace modify_identified_test
