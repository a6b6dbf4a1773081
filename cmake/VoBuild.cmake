# Compile and link settings shared by every target of the project.

# Windows 7 is the oldest system the product targets; the text is ANSI.
add_compile_definitions(_WIN32_WINNT=0x0601 WINVER=0x0601 NOMINMAX STRICT)

# Warnings on and kept at zero.
set(VO_WARNINGS -Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers
    -Wno-cast-function-type)

# Sources are UTF-8; the program's own narrow texts are Shift-JIS at run time.
set(VO_CHARSET -finput-charset=UTF-8 -fexec-charset=CP932)

# Applies the project's settings to one of its own targets (not to GoogleTest).
function(vo_target_defaults target)
    target_compile_options(${target} PRIVATE ${VO_WARNINGS} ${VO_CHARSET})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE" OR type STREQUAL "SHARED_LIBRARY")
        # No mingw runtime DLL exists on a user's machine.
        target_link_options(${target} PRIVATE -static -static-libgcc -static-libstdc++)
    endif()
endfunction()

# windres reads the UTF-8 resource scripts with code page 65001.
set(CMAKE_RC_FLAGS "${CMAKE_RC_FLAGS} -c 65001")
