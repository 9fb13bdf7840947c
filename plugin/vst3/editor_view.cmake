# The editor as a VST3 view, part of tessarel_vst3 (included from this
# folder's CMakeLists.txt): the view, and what pumps it (the host's run loop
# on Linux, a timer of the editor's window on Windows).
target_sources(tessarel_vst3 PRIVATE ${CMAKE_CURRENT_LIST_DIR}/editor_view.cpp)
if(TESSAREL_WINDOWS)
  target_sources(tessarel_vst3 PRIVATE ${CMAKE_CURRENT_LIST_DIR}/editor_pump_win32.cpp)
else()
  target_sources(tessarel_vst3 PRIVATE ${CMAKE_CURRENT_LIST_DIR}/editor_pump_run_loop.cpp)
endif()
