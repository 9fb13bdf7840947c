# The editor view in a host window, with the view's owner played by the
# test (included from this folder's CMakeLists.txt). Linux: under a private
# Xvfb, pumped by a run loop of the test's own. Windows: in a Win32 window
# under Wine on Xvfb (scripts/ci.d/60-windows.sh runs it, not ctest).
if(TESSAREL_WINDOWS)
  add_executable(vst3_win32_view_tests ${CMAKE_CURRENT_LIST_DIR}/win32_view_test.cpp)
  target_link_libraries(vst3_win32_view_tests PRIVATE tessarel_vst3 tessarel_vst3_test_host user32 gdi32 GTest::gtest_main)
else()
  find_package(X11 REQUIRED)
  add_executable(vst3_view_tests ${CMAKE_CURRENT_LIST_DIR}/editor_view_test.cpp ${CMAKE_SOURCE_DIR}/tests/gui/xvfb_server.cpp)
  target_include_directories(vst3_view_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests/gui)
  target_link_libraries(vst3_view_tests PRIVATE tessarel_vst3 X11::X11 X11::Xtst GTest::gtest_main)
  # The desktop's own scale must not count: GDK_SCALE unset.
  gtest_discover_tests(vst3_view_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120 ENVIRONMENT "GDK_SCALE=")

  # The same through the built bundle, as a host reaches it.
  add_executable(vst3_host_view_tests ${CMAKE_CURRENT_LIST_DIR}/editor_view_host_test.cpp
                 ${CMAKE_SOURCE_DIR}/tests/gui/xvfb_server.cpp)
  target_include_directories(vst3_host_view_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests/gui)
  target_compile_definitions(vst3_host_view_tests PRIVATE TESSAREL_VST3_PATH="$<TARGET_FILE:tessarel_vst3_module>")
  target_link_libraries(vst3_host_view_tests PRIVATE tessarel_flags X11::X11 GTest::gtest_main ${CMAKE_DL_LIBS})
  add_dependencies(vst3_host_view_tests tessarel_vst3_module)
  gtest_discover_tests(vst3_host_view_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120 ENVIRONMENT "GDK_SCALE=")
endif()
