# The window under a long search: a plain timing program on Qt's offscreen platform.
find_package(Qt6 REQUIRED COMPONENTS Widgets)
add_executable(window_bench window_bench.cpp)
target_link_libraries(window_bench PRIVATE
    forms_qt pairquest_handlers pairquest_description triquest_handlers triquest_description)
