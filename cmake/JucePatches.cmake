# Faults in Debian's JUCE that reach users are mended by small patches, applied at configure time to a copy of the
# one framework file each patch changes. The copy goes into the build folder under the module's own path and takes
# the place of Debian's file in the target that compiles it, so Debian's JUCE stays the dependency and is never
# changed. A JUCE that already has the fix needs no patch: the step finds the patch applied in reverse, says so and
# leaves the file alone. THIRD-PARTY.md names each patch.
set(CORVANE_JUCE_PATCHES_DIR "${CMAKE_CURRENT_LIST_DIR}/juce-patches")
set(CORVANE_PATCHED_JUCE_DIR "${CMAKE_BINARY_DIR}/juce-patched")

find_program(CORVANE_PATCH_PROGRAM patch REQUIRED)

# Patches a copy of the one file <patch_name> changes (a/<module>/<path> and b/<module>/<path>, relative to the
# modules folder). Sets <out_file> to the file's path below the modules folder and <out_copy> to the patched copy,
# or to nothing when this JUCE has the fix already.
function(_corvane_patched_juce_copy patch_name out_file out_copy)
    set(patch "${CORVANE_JUCE_PATCHES_DIR}/${patch_name}")
    file(STRINGS "${patch}" file_line REGEX "^\\+\\+\\+ b/" LIMIT_COUNT 1)
    string(REGEX REPLACE "^\\+\\+\\+ b/([^\t\r ]+).*$" "\\1" file "${file_line}")
    set(original "${JUCE_MODULES_DIR}/${file}")
    set(copy "${CORVANE_PATCHED_JUCE_DIR}/${file}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${patch}" "${original}")
    set(${out_file} "${file}" PARENT_SCOPE)
    set(${out_copy} "" PARENT_SCOPE)

    execute_process(COMMAND "${CORVANE_PATCH_PROGRAM}" --dry-run --batch --silent -p1 -d "${JUCE_MODULES_DIR}"
                        -i "${patch}"
                    RESULT_VARIABLE applies OUTPUT_QUIET ERROR_QUIET)
    if(NOT applies EQUAL 0)
        execute_process(COMMAND "${CORVANE_PATCH_PROGRAM}" --dry-run --batch --silent --reverse -p1
                            -d "${JUCE_MODULES_DIR}" -i "${patch}"
                        RESULT_VARIABLE already_fixed OUTPUT_QUIET ERROR_QUIET)
        if(already_fixed EQUAL 0)
            message(STATUS "JUCE patch ${patch_name}: this JUCE has the fix already, no patch needed")
            file(REMOVE "${copy}")
            return()
        endif()
        message(FATAL_ERROR "JUCE patch ${patch_name} does not apply to ${original}: "
                            "see THIRD-PARTY.md and update or drop the patch")
    endif()

    get_filename_component(copy_dir "${copy}" DIRECTORY)
    file(MAKE_DIRECTORY "${copy_dir}")
    file(COPY_FILE "${original}" "${copy}")
    execute_process(COMMAND "${CORVANE_PATCH_PROGRAM}" --batch --silent -p1 -d "${CORVANE_PATCHED_JUCE_DIR}"
                        -i "${patch}"
                    RESULT_VARIABLE patched)
    if(NOT patched EQUAL 0)
        message(FATAL_ERROR "JUCE patch ${patch_name} failed on the copy of ${original}")
    endif()
    message(STATUS "JUCE patch ${patch_name}: applied to a copy of ${file}")
    set(${out_copy} "${copy}" PARENT_SCOPE)
endfunction()

# corvane_patch_juce_header(<target> <patch>): <target> includes the patched copy of the header (included by its
# path below the modules folder) instead of Debian's.
function(corvane_patch_juce_header target patch_name)
    _corvane_patched_juce_copy("${patch_name}" file copy)
    if(copy)
        target_include_directories(${target} BEFORE PRIVATE "${CORVANE_PATCHED_JUCE_DIR}")
    endif()
endfunction()

# corvane_patch_juce_source(<target> <unity source> <patch>): <target> compiles the patched copy of the source
# file that the module's <unity source> (below the modules folder) does nothing but include, instead of it. The
# copy's includes relative to its folder's parent are made relative to the modules folder, so that they still
# find Debian's files.
function(corvane_patch_juce_source target unity_source patch_name)
    _corvane_patched_juce_copy("${patch_name}" file copy)
    if(NOT copy)
        return()
    endif()
    get_filename_component(folder "${file}" DIRECTORY)
    get_filename_component(parent "${folder}" DIRECTORY)
    file(READ "${copy}" text)
    string(REPLACE "#include \"../" "#include \"${parent}/" text "${text}")
    file(WRITE "${copy}" "${text}")

    set_source_files_properties("${JUCE_MODULES_DIR}/${unity_source}" TARGET_DIRECTORY ${target}
        PROPERTIES HEADER_FILE_ONLY TRUE)
    target_sources(${target} PRIVATE "${copy}")
endfunction()
