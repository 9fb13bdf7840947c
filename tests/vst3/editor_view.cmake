# The editor view in a host window under a private Xvfb, with a run loop of
# the test's own (included from this folder's CMakeLists.txt).
if(NOT TESSAREL_WINDOWS)
  find_package(X11 REQUIRED)
  add_executable(vst3_view_tests ${CMAKE_CURRENT_LIST_DIR}/editor_view_test.cpp ${CMAKE_SOURCE_DIR}/tests/gui/xvfb_server.cpp)
  target_include_directories(vst3_view_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests/gui)
  target_link_libraries(vst3_view_tests PRIVATE tessarel_vst3 X11::X11 X11::Xtst GTest::gtest_main)
  # The desktop's own scale must not count: GDK_SCALE unset.
  gtest_discover_tests(vst3_view_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120 ENVIRONMENT "GDK_SCALE=")
endif()
