# Benchmarks of the searches: plain timing programs, run by hand (see README).
foreach(b append_bench triquest_bench)
    add_executable(${b} ${b}.cpp ${PROJECT_SOURCE_DIR}/tests/programs/stored_form.cpp)
    target_include_directories(${b} PRIVATE ${PROJECT_SOURCE_DIR}/tests
        ${PROJECT_SOURCE_DIR}/tests/programs)
    target_compile_definitions(${b} PRIVATE
        FORMS_DESCRIPTIONS_DIR="${CMAKE_BINARY_DIR}/descriptions")
    add_dependencies(${b} pairquest_description triquest_description)
endforeach()
target_link_libraries(append_bench PRIVATE pairquest_handlers)
target_link_libraries(triquest_bench PRIVATE triquest_handlers)
