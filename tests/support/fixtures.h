// The files the suite carries: the small fixtures (tests/fixtures) and the corpus of
// real pages (tests/corpus). CMake hands both folders to the tests; a test whose file
// is missing fails, whichever clone or build folder it runs in.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

// The bytes of a fixture, by its path under tests/fixtures; a failure of the running
// test when it cannot be read.
inline std::string ReadFixture(const std::string& relative) {
    const std::string path = std::string(TOVARINE_FIXTURES) + "/" + relative;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        ADD_FAILURE() << "the suite's fixture " << path << " cannot be read";
        return "";
    }
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}
