# Window tests: the programs' real windows as the Qt host builds them, on Qt's offscreen
# platform; a screenshot of each under Xvfb; the locale's decimal separator.
find_package(Qt6 REQUIRED COMPONENTS Widgets Test)

add_executable(test_window
    qt/window_fixture.cpp
    qt/pairquest_window_test.cpp
    qt/triquest_window_test.cpp)
target_link_libraries(test_window PRIVATE
    GTest::gtest_main forms_qt Qt6::Test
    pairquest_handlers pairquest_description triquest_handlers triquest_description)
gtest_discover_tests(test_window DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
    PROPERTIES TIMEOUT 600 ENVIRONMENT "QT_QPA_PLATFORM=offscreen")

add_executable(test_window_locale qt/locale_test.cpp)
target_link_libraries(test_window_locale PRIVATE GTest::gtest_main forms_qt)
foreach(locale_case "ru_RU.UTF-8;," "en_US.UTF-8;." "C;.")
    list(GET locale_case 0 locale)
    list(GET locale_case 1 separator)
    add_test(NAME window_locale_separator_${locale} COMMAND test_window_locale)
    set_tests_properties(window_locale_separator_${locale} PROPERTIES
        ENVIRONMENT "LC_ALL=${locale};FORMS_EXPECTED_SEPARATOR=${separator}")
endforeach()

# Screenshots for a person to look at, in test-output/.
add_executable(test_window_screenshot qt/screenshot.cpp)
target_link_libraries(test_window_screenshot PRIVATE
    forms_qt pairquest_handlers pairquest_description triquest_handlers triquest_description)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/test-output)
foreach(program pairquest triquest)
    add_test(NAME window_screenshot_${program}
        COMMAND xvfb-run -a -s "-screen 0 1024x768x24"
            $<TARGET_FILE:test_window_screenshot> ${program}
            ${CMAKE_BINARY_DIR}/test-output/${program}.png)
    set_tests_properties(window_screenshot_${program} PROPERTIES
        TIMEOUT 120
        RESOURCE_LOCK xvfb
        ENVIRONMENT "QT_QPA_PLATFORM=xcb;LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_SOURCE_DIR}/qt/lsan.supp")
endforeach()
