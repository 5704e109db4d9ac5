#pragma once
// The sample corpus: real DWG and DXF files written by other CAD programs.
// It is not part of the repository; the tests look for it in
// shared/corpus/dwg-dxf beside the repository's folder (the path below is
// relative to a test's working directory, crates/render/tests), or in the
// folder PLINWARK_CORPUS names, and skip the tests that need it, with one
// line naming the folder, when it is absent.

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

[[nodiscard]] inline std::string corpus_dir() {
    if (const char* dir = std::getenv("PLINWARK_CORPUS"); dir != nullptr && *dir != '\0') {
        return std::string(dir) + "/";
    }
    return "../../../../shared/corpus/dwg-dxf/";
}

[[nodiscard]] inline bool have_corpus() { return std::filesystem::is_directory(corpus_dir()); }

// Skips the running test when the corpus folder is missing.
#define SKIP_WITHOUT_CORPUS()                                                                    \
    do {                                                                                         \
        if (!have_corpus())                                                                      \
            GTEST_SKIP() << "sample corpus not found: "                                          \
                         << std::filesystem::absolute(corpus_dir()).lexically_normal().string(); \
    } while (0)
