#pragma once
// The sample corpus: real DWG and DXF files written by other CAD programs.
// It is not part of the repository; the tests look for it in
// shared/corpus/dwg-dxf beside the repository's folder (the path below is
// relative to a test's working directory, crates/io/tests) and skip the
// tests that need it, with one line naming the folder, when it is absent.

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

inline const std::string CORPUS_DIR = "../../../../shared/corpus/dwg-dxf/";

[[nodiscard]] inline bool have_corpus() { return std::filesystem::is_directory(CORPUS_DIR); }

// Skips the running test when the corpus folder is missing.
#define SKIP_WITHOUT_CORPUS()                                                                  \
    do {                                                                                       \
        if (!have_corpus())                                                                    \
            GTEST_SKIP() << "sample corpus not found: "                                        \
                         << std::filesystem::absolute(CORPUS_DIR).lexically_normal().string(); \
    } while (0)
