// The working folders of a test program (support/main.cpp): each test runs in a new, empty
// folder of its own inside the process's working folder, which holds what the program makes
// once for all its tests.
#pragma once

#include <filesystem>

namespace kaldotest {

const std::filesystem::path& shareddir();

}  // namespace kaldotest
