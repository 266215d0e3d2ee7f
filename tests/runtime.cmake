# The runtime's values and operations: tagged-value operations, text conversions, String.
forms_test(test_operations runtime/operations_test.cpp)
forms_test(test_text_conversions runtime/text_conversions_test.cpp)
forms_test(test_string runtime/string_test.cpp)
