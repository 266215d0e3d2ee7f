# The executable over whichever host this build has.
if(TARGET forms_qt)
    add_executable(pairquest main.cpp)
    target_link_libraries(pairquest PRIVATE pairquest_handlers pairquest_description forms_qt)
elseif(TARGET forms_win32)
    add_executable(pairquest WIN32 main.cpp pairquest.rc)
    target_link_libraries(pairquest PRIVATE pairquest_handlers pairquest_description forms_win32)
endif()
