# The libraries that do not come with JUCE, as one target each on every platform:
#   corvane_ebur128      libebur128, the renderer's and the tests' independent loudness meter;
#   corvane_image_codecs libpng, libjpeg and zlib, which Debian's JUCE expects from the system;
#   corvane_flac         libFLAC, the renderer's FLAC reader and writer.
# On Linux they are Debian's shared libraries. For Windows, scripts/build-windows-libs builds them as static
# libraries from Debian's source packages into CORVANE_WINDOWS_LIBS.
if(TARGET corvane_ebur128)
    return()
endif()

add_library(corvane_ebur128 INTERFACE)
add_library(corvane_image_codecs INTERFACE)
add_library(corvane_flac INTERFACE)

if(WIN32)
    set(CORVANE_WINDOWS_LIBS "${CMAKE_BINARY_DIR}/third-party" CACHE PATH
        "Static Windows builds of libpng, libjpeg, libebur128 and libFLAC (scripts/build-windows-libs)")
    function(corvane_static_library target header library)
        foreach(file "include/${header}" "lib/${library}")
            if(NOT EXISTS "${CORVANE_WINDOWS_LIBS}/${file}")
                message(FATAL_ERROR "${CORVANE_WINDOWS_LIBS}/${file} is missing: run scripts/build-windows-libs first")
            endif()
        endforeach()
        target_include_directories(${target} SYSTEM INTERFACE "${CORVANE_WINDOWS_LIBS}/include")
        target_link_libraries(${target} INTERFACE "${CORVANE_WINDOWS_LIBS}/lib/${library}")
    endfunction()
    corvane_static_library(corvane_ebur128 ebur128.h libebur128.a)
    corvane_static_library(corvane_image_codecs png.h libpng16.a)
    corvane_static_library(corvane_image_codecs jpeglib.h libjpeg.a)
    corvane_static_library(corvane_flac FLAC/stream_encoder.h libFLAC.a)
    # The headers would otherwise declare the functions as imported from a DLL; libFLAC is built with the stack
    # protector, whose runtime (libssp) links in statically like the rest.
    target_compile_definitions(corvane_flac INTERFACE FLAC__NO_DLL)
    target_link_libraries(corvane_flac INTERFACE ssp)
    # zlib comes with mingw-w64 (libz-mingw-w64-dev); name the archive so the import library is never taken.
    target_link_libraries(corvane_image_codecs INTERFACE "${CMAKE_FIND_ROOT_PATH}/lib/libz.a")
else()
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(EBUR128 REQUIRED IMPORTED_TARGET libebur128)
    target_link_libraries(corvane_ebur128 INTERFACE PkgConfig::EBUR128)
    pkg_check_modules(FLAC REQUIRED IMPORTED_TARGET flac)
    target_link_libraries(corvane_flac INTERFACE PkgConfig::FLAC)
    # JUCE links Debian's libpng and libjpeg into its GUI targets by itself.
endif()
