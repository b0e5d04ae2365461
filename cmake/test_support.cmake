# kv_test_support: the test support of tests/support/ beyond the GTest-free
# builders: the headless harness, scratch folders, the loopback HTTP server.
# The tests and the benchmarks link it, so it is defined for either.
find_package(GTest REQUIRED)
file(GLOB _support_src CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/support/*.cpp)
list(REMOVE_ITEM _support_src ${KV_BUILDER_SOURCES})
add_library(kv_test_support STATIC ${_support_src})
target_link_libraries(kv_test_support PUBLIC kv_options kv_builders kv_store kv_platform_gfx GTest::gtest)
# The loopback HTTP server of the download tests and benchmarks.
find_package(PkgConfig REQUIRED)
pkg_check_modules(CPPHTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
target_link_libraries(kv_test_support PRIVATE PkgConfig::CPPHTTPLIB)
# Keep the handler that turns refused builder requests into test failures.
target_link_options(kv_test_support INTERFACE "LINKER:--undefined=kv_builder_failures_fail_tests")
# The seed tests find the committed corpora in the source tree. (Not through
# __FILE__: a compiler cache may compile with paths relative to the build.)
target_compile_definitions(kv_test_support PUBLIC KVPLAY_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
# Support headers are included as "support/...".
target_include_directories(kv_test_support PUBLIC ${PROJECT_SOURCE_DIR}/tests)

