# The main window: included from the top-level list where Qt Widgets exists.
set(kve_app_dir ${CMAKE_CURRENT_LIST_DIR})

add_library(kve_window STATIC
  ${kve_app_dir}/busy_panel.cpp
  ${kve_app_dir}/form1.cpp
  ${kve_app_dir}/form1.ui
  ${kve_app_dir}/form1_link.cpp
  ${kve_app_dir}/qt_dialogs.cpp
  ${kve_app_dir}/qt_waiter.cpp
  ${kve_app_dir}/quit_signals.cpp
  ${kve_app_dir}/splash.cpp
)
set_target_properties(kve_window PROPERTIES AUTOMOC ON AUTOUIC ON)
# The generated ui_form1.h is part of the window's interface: tests reach controls through it.
target_include_directories(kve_window PUBLIC ${kve_app_dir} ${CMAKE_SOURCE_DIR}/src
  ${CMAKE_CURRENT_BINARY_DIR}/kve_window_autogen/include)
target_link_libraries(kve_window PUBLIC Qt6::Widgets kve_link kve_pages PRIVATE kve_warnings)

add_executable(kveconf ${kve_app_dir}/main.cpp)
target_link_libraries(kveconf PRIVATE kve_window kve_warnings)
install(TARGETS kveconf RUNTIME DESTINATION bin)
install(FILES ${CMAKE_SOURCE_DIR}/share/kveconf.desktop DESTINATION share/applications)
install(FILES ${CMAKE_SOURCE_DIR}/share/kveconf.svg DESTINATION share/icons/hicolor/scalable/apps)
