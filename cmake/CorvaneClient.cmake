# Lets a test or tool executable use the plug-in's own code: it links the shared-code library and sees
# the same JUCE include directories and definitions without compiling the framework again.
function(corvane_juce_client target)
    target_link_libraries(${target} PRIVATE Corvane)
    target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:Corvane,INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:Corvane,COMPILE_DEFINITIONS>)
    target_compile_features(${target} PRIVATE cxx_std_17)
endfunction()

# Test programs run the plug-in's code with the framework's assertions live (JUCE_LOG_ASSERTIONS): a failed
# assertion inside JUCE then logs "JUCE Assertion failure in FILE:LINE" in an optimised build too, which fails the
# test (tests/support/JuceTestMain.cpp and the tests' FAIL_REGULAR_EXPRESSION). The shipped plug-in keeps them
# compiled out, so a build that ships compiles the plug-in's sources and the framework once more for its tests
# (CorvaneChecked); the sanitizer builds ship nothing and compile their one copy with the assertions.
function(corvane_checked_client target)
    if(CORVANE_SANITIZE OR CORVANE_TSAN)
        corvane_juce_client(${target})
        return()
    endif()
    if(NOT TARGET CorvaneChecked)
        get_target_property(sources Corvane SOURCES)
        get_target_property(libraries Corvane LINK_LIBRARIES)
        list(REMOVE_ITEM libraries corvane_dsp)
        add_library(CorvaneChecked STATIC EXCLUDE_FROM_ALL ${sources})
        target_compile_definitions(CorvaneChecked PUBLIC $<TARGET_PROPERTY:Corvane,COMPILE_DEFINITIONS>
            $<TARGET_PROPERTY:Corvane,INTERFACE_COMPILE_DEFINITIONS> JUCE_LOG_ASSERTIONS=1)
        target_include_directories(CorvaneChecked PUBLIC $<TARGET_PROPERTY:Corvane,INCLUDE_DIRECTORIES>)
        target_link_libraries(CorvaneChecked PUBLIC corvane_dsp PRIVATE ${libraries})
        target_compile_features(CorvaneChecked PUBLIC cxx_std_17)
    endif()
    target_link_libraries(${target} PRIVATE CorvaneChecked)
endfunction()
