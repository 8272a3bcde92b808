#pragma once

#include <gtest/gtest.h>

#include <string>

namespace kestavo::testing {

// A parameterised case's name, made from its readable `name` field: what
// the case varies, in words, with every run of other characters turned
// into one underscore, as test names allow only letters, digits and '_'.
template <class Case>
std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    std::string out;
    for (char c : std::string(info.param.name)) {
        bool word = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (word) {
            out += c;
        } else if (!out.empty() && out.back() != '_') {
            out += '_';
        }
    }
    while (!out.empty() && out.back() == '_') out.pop_back();
    return out.empty() ? "case_" + std::to_string(info.index) : out;
}

}  // namespace kestavo::testing
