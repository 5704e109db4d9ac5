#include <gtest/gtest.h>

#include "plinwark_engine/error.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace error_test {

namespace pe = plinwark_engine;

TEST(EngineError, DisplaysEachVariant) {
    struct Case {
        pe::EngineError e;
        const char* text;
    } cases[] = {
        {pe::EngineError::unknown_command("foo"), "unknown command `foo`"},
        {pe::EngineError::not_available("line", "no drawing open"),
         "command `line` is not available right now: no drawing open"},
        {pe::EngineError::invalid_params("ray", "through point equals base"),
         "invalid parameters for `ray`: through point equals base"},
        {pe::EngineError::no_document(), "no active document"},
        {pe::EngineError::message("Nothing to undo"), "Nothing to undo"},
        {pe::EngineError::internal("line", "panic in prompt"),
         "internal error in `line` (the drawing was kept as it was): panic in prompt"},
        {pe::EngineError(plinwark_doc::DocError::no_such_layer("A")), "no such layer `A`"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.e.message(), c.text);
}

}  // namespace error_test
