# The two programs' searches and clear actions, run on Forms read from the real stored
# descriptions.
forms_test(test_pairquest_search programs/pairquest_search_test.cpp programs/stored_form.cpp)
target_link_libraries(test_pairquest_search PRIVATE pairquest_handlers)
forms_test(test_triquest_search programs/triquest_search_test.cpp programs/stored_form.cpp)
target_link_libraries(test_triquest_search PRIVATE triquest_handlers)
foreach(t test_pairquest_search test_triquest_search)
    target_include_directories(${t} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}
        ${CMAKE_CURRENT_SOURCE_DIR}/programs)
    target_compile_definitions(${t} PRIVATE
        FORMS_DESCRIPTIONS_DIR="${CMAKE_BINARY_DIR}/descriptions")
    add_dependencies(${t} pairquest_description triquest_description)
endforeach()
