# The runtime's values and operations: tagged-value operations, text conversions, String,
# run-time errors and what a host reports for them.
forms_test(test_operations runtime/operations_test.cpp)
forms_test(test_text_conversions runtime/text_conversions_test.cpp)
forms_test(test_string runtime/string_test.cpp)
forms_test(test_error_report runtime/error_report_test.cpp)
