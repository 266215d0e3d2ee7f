# The stored window description: the two descriptions the build writes, damaged copies of
# one, and the writer.
find_package(JPEG REQUIRED)
forms_test(test_description
    description/stored_test.cpp
    description/damaged_test.cpp
    description/writer_test.cpp)
target_link_libraries(test_description PRIVATE JPEG::JPEG pairquest_description
    triquest_description)
target_compile_definitions(test_description PRIVATE
    FORMS_DESCRIPTIONS_DIR="${CMAKE_BINARY_DIR}/descriptions")
add_dependencies(test_description pairquest_description triquest_description)
