# The main window: included from the top-level list where Qt Widgets exists.
set(kve_app_dir ${CMAKE_CURRENT_LIST_DIR})

# Every source of this folder except the program's main and the Widgets-free
# conversions, which are a library of their own.
file(GLOB kve_window_sources CONFIGURE_DEPENDS
  ${kve_app_dir}/*.cpp ${kve_app_dir}/*.h ${kve_app_dir}/*.ui)
list(REMOVE_ITEM kve_window_sources
  ${kve_app_dir}/main.cpp ${kve_app_dir}/numeric.cpp ${kve_app_dir}/numeric.h)
add_library(kve_window STATIC ${kve_window_sources})
set_target_properties(kve_window PROPERTIES AUTOMOC ON AUTOUIC ON)
# The generated ui_form1.h is part of the window's interface: tests reach controls through it.
target_include_directories(kve_window PUBLIC ${kve_app_dir} ${CMAKE_SOURCE_DIR}/src
  ${CMAKE_CURRENT_BINARY_DIR}/kve_window_autogen/include)
target_link_libraries(kve_window PUBLIC Qt6::Widgets kve_link kve_device kve_pages kve_numeric PRIVATE kve_warnings)

add_executable(kveconf ${kve_app_dir}/main.cpp)
target_link_libraries(kveconf PRIVATE kve_window kve_warnings)
install(TARGETS kveconf RUNTIME DESTINATION bin)
install(FILES ${CMAKE_SOURCE_DIR}/share/kveconf.desktop DESTINATION share/applications)
install(FILES ${CMAKE_SOURCE_DIR}/share/kveconf.svg DESTINATION share/icons/hicolor/scalable/apps)
