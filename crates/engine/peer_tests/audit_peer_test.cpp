// The audit on corpus drawings damaged by the reference library
// (tests/peer/audit_damage_peer.py wrote tests/data/audit_peer/): reading does not
// fail, model space holds what the reference reader counts, the audit lists
// the kinds of damage made, and after the repair a second audit finds
// nothing.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "plinwark_engine/audit.hpp"
#include "plinwark_io/dxf_read.hpp"
#include "plinwark_support/json.hpp"

namespace {

namespace json = plinwark_support::json;
namespace audit = plinwark_engine::audit;

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(AuditPeer, DamagedCorpusDrawings) {
    const auto report = json::parse(slurp("data/audit_peer/audit_peer.json"));
    ASSERT_TRUE(report.has_value());
    ASSERT_FALSE(report->as_array().empty());
    for (const json::Value& entry : report->as_array()) {
        const std::string file = entry.find("file")->as_string();
        SCOPED_TRACE(file);
        const std::string bytes = slurp("data/audit_peer/" + file);
        ASSERT_FALSE(bytes.empty());
        auto read =
            plinwark_io::dxf::read(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
        ASSERT_TRUE(read.has_value()) << read.error().message();
        EXPECT_EQ(read->model.len(), entry.find("entities")->as_uint());

        std::vector<audit::Issue> issues = audit::repair(*read);
        std::set<std::string> kinds;
        for (const auto& i : issues) kinds.insert(i.kind);
        for (const char* want : {"missingBlock", "missingLinetype", "missingCurrent", "invalidGeometry"})
            EXPECT_TRUE(kinds.contains(want)) << want;
        const auto again = audit::repair(*read);
        EXPECT_TRUE(again.empty()) << (again.empty() ? "" : again.front().message);
        EXPECT_EQ((audit::Report{again, true}.message()), "Audit: 0 errors found, 0 fixed.");
    }
}

}  // namespace
