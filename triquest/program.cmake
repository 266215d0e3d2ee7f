# The executable over whichever host this build has.
if(TARGET forms_qt)
    add_executable(triquest main.cpp)
    target_link_libraries(triquest PRIVATE triquest_handlers triquest_description forms_qt)
elseif(TARGET forms_win32)
    add_executable(triquest WIN32 main.cpp triquest.rc)
    target_link_libraries(triquest PRIVATE triquest_handlers triquest_description forms_win32)
endif()
