# kv_builders: the project builder, pack builder, BMP and WAV makers of
# tests/support without GoogleTest, so that tools (the demo project builder)
# can use them in a build without tests. kv_test_support links it.
set(KV_BUILDER_SOURCES
  ${PROJECT_SOURCE_DIR}/tests/support/project_builder.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/project_folder.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/pack_builder.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/bmp_maker.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/frame_file_maker.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/wav_maker.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/tex_font_builder.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/builder_failure.cpp)
add_library(kv_builders STATIC ${KV_BUILDER_SOURCES})
target_link_libraries(kv_builders PUBLIC kv_options kv_store kv_platform_gfx kv_platform_os kv_platform_db)
# Their headers are included as "support/...".
target_include_directories(kv_builders PUBLIC ${PROJECT_SOURCE_DIR}/tests)
