// The unit that builds the test units' precompiled header (tests/CMakeLists.txt).
