# Fails unless every DLL the executables import is one of Windows' own.
#   cmake -DOBJDUMP=<objdump> -DEXECUTABLES=<exe;...> -P imports.cmake
cmake_minimum_required(VERSION 3.25)

set(system_dlls
    advapi32.dll comctl32.dll gdi32.dll kernel32.dll msvcrt.dll ole32.dll oleaut32.dll
    shell32.dll user32.dll version.dll windowscodecs.dll)

foreach(exe IN LISTS EXECUTABLES)
    execute_process(COMMAND ${OBJDUMP} -p ${exe} OUTPUT_VARIABLE dump RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${OBJDUMP} cannot read ${exe}")
    endif()
    string(REGEX MATCHALL "DLL Name: [^\r\n]+" lines "${dump}")
    if(NOT lines)
        message(FATAL_ERROR "${exe}: no imports found")
    endif()
    foreach(line IN LISTS lines)
        string(REPLACE "DLL Name: " "" dll "${line}")
        string(STRIP "${dll}" dll)
        string(TOLOWER "${dll}" dll)
        if(NOT dll IN_LIST system_dlls)
            message(FATAL_ERROR "${exe} imports ${dll}, which is not a system DLL")
        endif()
        message(STATUS "${exe}: ${dll}")
    endforeach()
endforeach()
